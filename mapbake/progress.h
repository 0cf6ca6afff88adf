// mapbake's progress lines: what it read and placed, one line each, on the
// stream the caller gave. A caller that wants only the files gives no
// stream, and then the lines are not even formatted.
#ifndef MAPBAKE_PROGRESS_H_
#define MAPBAKE_PROGRESS_H_

#include <cstdio>

#if defined(__GNUC__)
#define MAPBAKE_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define MAPBAKE_PRINTF(fmt, args)
#endif

// printf to `out`, or nothing when `out` is null.
void progress_line(std::FILE* out, const char* format, ...) MAPBAKE_PRINTF(2, 3);

#endif  // MAPBAKE_PROGRESS_H_
