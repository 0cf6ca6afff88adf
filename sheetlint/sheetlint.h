// The sheet checker: finds every mistake in design sheets and system sheets
// and points at it by line and column, without writing anything.
#ifndef SHEETLINT_SHEETLINT_H_
#define SHEETLINT_SHEETLINT_H_

#include <cstdio>

// Runs the checker on main's arguments (argv[0] is the program name),
// printing findings and the summary line on `out`. Returns the exit
// status: 0 when no sheet has an error, 1 when one has, 2 for a wrong
// command line or a sheet that cannot be read. A first argument --help or
// --version prints the help text or the version line instead, status 0.
int run_sheetlint(int argc, const char* const* argv, std::FILE* out);

#endif  // SHEETLINT_SHEETLINT_H_
