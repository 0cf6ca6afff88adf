// The map compiler: a system sheet in, a map file (and optionally a station
// file) out.
#ifndef MAPBAKE_MAPBAKE_H_
#define MAPBAKE_MAPBAKE_H_

#include <cstdio>

// Runs the whole compiler on main's arguments (argv[0] is the program
// name), printing every progress and error line on `out`. Returns the exit
// status: 0 when the map file was written, 1 otherwise. A null `out`
// prints (and formats) no line at all; the files are the same.
int run_mapbake(int argc, const char* const* argv, std::FILE* out);

#endif  // MAPBAKE_MAPBAKE_H_
