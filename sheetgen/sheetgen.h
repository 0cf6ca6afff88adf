// The system sheet generator: a design sheet in, one system sheet (NAME.csv)
// and one name list (NAME.txt) out per star system.
#ifndef SHEETGEN_SHEETGEN_H_
#define SHEETGEN_SHEETGEN_H_

#include <cstdio>
#include <functional>
#include <string>

#include "workbook/workbook.h"

// Runs the whole generator on main's arguments (argv[0] is the program
// name), printing every progress, warning and error line on `out`.
// `output_dir` is put in front of every output path as it stands: "" for the
// working folder, or a folder name ending in its separator. Returns the exit
// status: 0 when the whole design sheet was read and every file written.
int run_sheetgen(int argc, const char* const* argv, std::FILE* out, const char* output_dir);

// Where a run's outputs go when not to files of their own: `open` gives the
// stream that takes the output of `path` (null when there is none), and
// `close` takes the stream back once the output is complete, saying whether
// all of it was kept. Then no file is made, so none is refused either.
struct SheetgenOutputs {
  std::function<std::FILE*(const std::string& path)> open;
  std::function<bool(const std::string& path, std::FILE* f)> close;
};

// As run_sheetgen, with the outputs given to `outputs`. With
// `seed_each_system`, each system's random draws start afresh from a seed
// made of its own name, instead of running on from the system before: an
// edit of one system then changes that system's files alone. Its sheets
// differ from sheetgen's own. `book` picks the worksheets of a workbook.
int run_sheetgen_to(int argc, const char* const* argv, std::FILE* out, const char* output_dir,
                    const SheetgenOutputs& outputs, bool seed_each_system = false,
                    const WorkbookOptions& book = WorkbookOptions());

#endif  // SHEETGEN_SHEETGEN_H_
