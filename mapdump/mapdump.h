// The map file viewer: shows a map file as a text listing, a JSON document
// or an SVG picture, and never changes it.
#ifndef MAPDUMP_MAPDUMP_H_
#define MAPDUMP_MAPDUMP_H_

#include <cstdio>

//   mapdump FILE                 the text listing on `out`
//   mapdump --json FILE          the JSON document on `out`
//   mapdump --svg OUT.svg FILE   the picture into OUT.svg
//   mapdump --help | --version   the help text or the version line on `out`
// argv[0] is the program name. Returns the exit status: 0 when the map
// file was good and shown (or help or version asked for), 1 on a wrong
// command line (the usage line on `err`), a file that cannot be read or
// written, or a damaged map file (one "Error: " line on `err`, so that it
// reaches the person even when `out` is read by another program).
int run_mapdump(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

#endif  // MAPDUMP_MAPDUMP_H_
