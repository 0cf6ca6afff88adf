// The galaxy command: one build from a design sheet to every map of the
// galaxy, or a watch that builds again on every save.
#ifndef GALAXY_GALAXY_H_
#define GALAXY_GALAXY_H_

#include <cstdio>

// Runs galaxy on main's arguments (argv[0] is the program name): help and
// version on `out` as well as each build's summary line, findings and
// notices on `err`. Returns the exit status: 0, 1 after any error, 2 for a
// wrong command line. `process_ends`: main returns right after, and a build
// leaves its memory to the system (see BuildOptions).
int run_galaxy(int argc, const char* const* argv, std::FILE* out, std::FILE* err,
               bool process_ends = false);

// Whether a command line is one the desktop gives: none (the program was
// double-clicked) or one file (a design sheet dropped on it). Any other is
// typed, and runs as usual even in a console of galaxy's own.
bool is_desktop_command_line(int argc, const char* const* argv);

// galaxy started from the desktop (see galaxy/platform.h) with such a
// command line: a dropped design sheet is built into the folder `out`
// beside it; with none the window says how to use galaxy. Ends asking for a
// key, for main to wait for: the window closes when galaxy ends.
int run_galaxy_from_desktop(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

#endif  // GALAXY_GALAXY_H_
