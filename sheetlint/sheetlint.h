// The sheet checker: finds every mistake in design sheets and system sheets
// and points at it by line and column, without writing anything.
#ifndef SHEETLINT_SHEETLINT_H_
#define SHEETLINT_SHEETLINT_H_

#include <cstdio>
#include <string>
#include <vector>

#include "common/field_reader.h"
#include "sheetlint/findings.h"
#include "sheetlint/route_checks.h"
#include "workbook/workbook.h"

// Runs the checker on main's arguments (argv[0] is the program name),
// printing findings and the summary line on `out`. Returns the exit
// status: 0 when no sheet has an error, 1 when one has, 2 for a wrong
// command line or a sheet that cannot be read. A first argument --help or
// --version prints the help text or the version line instead, status 0.
int run_sheetlint(int argc, const char* const* argv, std::FILE* out);

// What kind of sheet to check a file as: recognised from its rows, or
// forced as --system and --design force it.
enum class SheetChoice { kRecognise, kSystem, kDesign };

// The findings of one sheet and their counts.
struct SheetLintResult {
  std::vector<SheetFinding> findings;  // in the order sheetlint prints them
  int errors = 0;
  int warnings = 0;
  std::string error;  // bare text, when the sheet could not be read
};

// Checks the sheet at `path` alone, as `sheetlint [--system|--design] PATH`
// does (the findings name the sheet as `path` is spelt). False, with
// `result->error`, when it cannot be read; findings made before that stay.
// `book` picks the worksheets of a workbook.
bool lint_sheet_file(const std::string& path, SheetChoice kind, SheetLintResult* result,
                     const WorkbookOptions& book = WorkbookOptions());

// As above, on CSV text already open as `sheet` and read from its start
// (a stream over bytes in memory, say); the findings name it `path`. The
// caller closes it.
bool lint_sheet_stream(std::FILE* sheet, const std::string& path, SheetChoice kind,
                       SheetLintResult* result);

// What a caller that reads a system sheet's rows for its own work takes
// from the one walk that checks them.
struct SystemSheetWalk {
  // Shown each row as the check reads it: the line reader's piece, zero
  // ended, the field reader's reads of it (which stand until the next row)
  // and its sheet line. Null: no row is shown.
  void (*row)(void* context, const char* raw, const FieldCuts* cuts, int line) = nullptr;
  void* context = nullptr;
  bool walked = false;  // the rows were checked, and `routes` are theirs
  std::vector<SheetRoute> routes;  // the sheet's route names, in sheet order
};

// Checks the system sheet `text`, held in memory, as lint_sheet_stream
// does with SheetChoice::kSystem (the findings name it `path`), in one walk
// of its rows that also shows them to `walk`. Bytes in memory are always
// readable.
void lint_system_text(const std::string& text, const std::string& path,
                      SheetLintResult* result, SystemSheetWalk* walk);

// Which route findings a design sheet's check gives: all, as sheetlint
// does, or only routes to their own system, for a caller that checks the
// routes across the systems itself and reports each finding once there.
enum class DesignRoutes { kAll, kOwnSystemOnly };

// As above, with the design sheet's route findings chosen by `routes`.
bool lint_sheet_file(const std::string& path, SheetChoice kind, DesignRoutes routes,
                     SheetLintResult* result, const WorkbookOptions& book = WorkbookOptions());

#endif  // SHEETLINT_SHEETLINT_H_
