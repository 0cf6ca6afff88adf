// jemalloc's settings, which it reads from this name as the program starts
// (the MALLOC_CONF environment variable still comes after them).
//
// By default jemalloc serves blocks of 8 MiB and more from an arena of
// their own, which hands their pages back to the system the moment they
// are freed, while the pages of smaller blocks stay with the arena that
// freed them for reuse. A big galaxy's largest blocks (its design sheet's
// text and name table, the map's layout arrays, the pages' texts) then
// took new pages while the build held many megabytes of freed ones: a
// 20,000-system build peaked at 277 MiB; served from the thread's own
// arena like every other block, at 219 MiB, in the same CPU time.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "oversize_threshold:0";
}
