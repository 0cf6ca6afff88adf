// Checks of a whole file before its rows are checked: files that are no
// sheet at all (UTF-16 text, a map file, binary data, a station file, a
// name list), an end-of-file mark inside, a sheet saved with semicolons
// between its cells, and a sheet of the other kind than the one the
// command line asked for. Each is one error for the file,
// and the file's rows are then not checked: they would only repeat it.
#ifndef SHEETLINT_FILE_CHECKS_H_
#define SHEETLINT_FILE_CHECKS_H_

#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

#include "sheetlint/findings.h"
#include "sheetlint/sheet_kind.h"
#include "sheetlint/sheet_line.h"

// A sheet's bytes, read once for the checks that look at all of them.
// Zero bytes behind a sheet's text: a walk over it may stop at the first,
// and read a word of eight bytes from any byte of the text.
const std::size_t kTextPadding = 8;

struct SheetText {
  std::unique_ptr<char[]> bytes;  // kTextPadding zero bytes behind the text
  std::size_t size = 0;
};

// Reads the open sheet from where it stands to its end; false on a read
// error.
bool read_sheet_text(std::FILE* sheet, SheetText* text);

// Looks at the sheet's bytes. When it cannot be a sheet, reports one error
// and returns false.
bool check_sheet_file(const SheetText& text, FindingSink* sink);

// Looks at the rows of the sheet's bytes. When more rows begin with
// a row kind followed by ';' than with a row kind as the readers cut it,
// the sheet was saved with semicolons between its cells: reports one error
// at the first such row and returns false. A few such rows among comma
// rows are slips, reported at their rows. `readers` names the programs
// that would read the sheet ("mapbake", "sheetgen" or "mapbake and
// sheetgen").
bool check_separators(const SheetText& text, const char* readers, FindingSink* sink);

// For a kind forced on the command line: when the rows of `sheet` (read
// from where it stands) include two or more rows that only the other kind
// has, and none that only `forced` has, reports one error and returns false.
bool check_forced_kind(std::FILE* sheet, SheetKind forced, SheetLine* l, FindingSink* sink);

// The same check for a walk that reads the rows for other checks too: each
// row's kind word is counted as the walk reads it, and the rows' findings
// give way to the error when the sheet turns out to be of the other kind.
struct KindTally {
  SheetKind forced = kSystemSheet;
  std::vector<const char*> only[2];  // row kinds only one kind of sheet has
  std::vector<int> seen[2];          // rows of each of them
  int other_row_count = 0;           // rows of kinds only the other kind has
};
void start_kind_tally(KindTally* t, SheetKind forced);

// Counts a row whose first token is `token` (null: the row holds none).
void tally_row_kind(KindTally* t, const char* token);

// What check_forced_kind tells of the rows counted.
bool check_tallied_kind(const KindTally& t, FindingSink* sink);

#endif  // SHEETLINT_FILE_CHECKS_H_
