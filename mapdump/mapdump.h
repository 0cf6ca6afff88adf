// The map file viewer: shows a map file as a text listing, a JSON document
// or an SVG picture, and never changes it.
#ifndef MAPDUMP_MAPDUMP_H_
#define MAPDUMP_MAPDUMP_H_

#include <cstdio>

//   mapdump FILE                 the text listing on `out`
//   mapdump --json FILE          the JSON document on `out`
//   mapdump --svg OUT.svg FILE   the picture into OUT.svg
// argv[0] is the program name. Returns the exit status: 0 when the map
// file was good and shown, 1 on a wrong command line, a file that cannot
// be read or written, or a damaged map file (one "Error: " line on `out`).
int run_mapdump(int argc, const char* const* argv, std::FILE* out);

#endif  // MAPDUMP_MAPDUMP_H_
