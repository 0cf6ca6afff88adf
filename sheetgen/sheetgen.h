// The system sheet generator: a design sheet in, one system sheet (NAME.csv)
// and one name list (NAME.txt) out per star system.
#ifndef SHEETGEN_SHEETGEN_H_
#define SHEETGEN_SHEETGEN_H_

#include <cstdio>

// Runs the whole generator on main's arguments (argv[0] is the program
// name), printing every progress, warning and error line on `out`.
// `output_dir` is put in front of every output path as it stands: "" for the
// working folder, or a folder name ending in its separator. Returns the exit
// status: 0 when the whole design sheet was read and every file written.
int run_sheetgen(int argc, const char* const* argv, std::FILE* out, const char* output_dir);

#endif  // SHEETGEN_SHEETGEN_H_
