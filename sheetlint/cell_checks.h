// Checks of the cells that a row's reader takes, before the row itself is
// checked: a cell in double quotes, as spreadsheets write a cell that holds
// a comma, and a name whose bytes are not UTF-8 text.
#ifndef SHEETLINT_CELL_CHECKS_H_
#define SHEETLINT_CELL_CHECKS_H_

#include <cstddef>
#include <string>

#include "sheetlint/findings.h"
#include "sheetlint/sheet_kind.h"
#include "sheetlint/sheet_line.h"

// The cells of `l` that its reader takes: the row kind's cell `first` to
// `last`. False when the first token is no row kind of `kind`, also when in
// double quotes ('"Planet"' counts as Planet here, to be reported).
bool cells_read(SheetKind kind, const SheetLine& l, int* first, int* last);

// The first cell that the reader takes and that begins with a double
// quote, or -1.
int quoted_cell(SheetKind kind, const SheetLine& l);

// Whether `text` of `size` bytes is well-formed UTF-8: no overlong forms,
// no surrogates, nothing past U+10FFFF.
bool is_utf8(const char* text, std::size_t size);

// Whether some name that `l`'s reader takes is not UTF-8 text; a line
// with a quoted cell gives that finding instead and does not count.
bool line_has_name_not_utf8(SheetKind kind, const SheetLine& l);

// Names that are not UTF-8 text come from a sheet saved in another
// encoding (Latin-1 or another 8-bit code page), so they are one warning
// for the file, at the first line that holds one; the lines are counted
// before the rows are checked, so that the warning can say how many more
// there are.
struct NameEncoding {
  int lines_not_utf8 = 0;  // lines with a name that is not UTF-8 text
  bool reported = false;   // the sheet's one warning is given
  std::size_t finding = 0;  // its index in the sink's findings
  std::string bytes;        // the name it shows
};

// Checks the cells `l`'s reader takes. A quoted cell is one error for the
// line, and the return value is true: the quotes explain every other
// finding the line would give, so the caller drops them. Otherwise the
// first name that is not UTF-8 text gives the sheet's one warning for
// them, unless `names` says it is given.
bool check_line_cells(FindingSink* sink, SheetKind kind, const SheetLine& l,
                      NameEncoding* names);

// For a walk that counts the lines while it checks them: tells the count
// of all of them in the sheet's one warning, once the walk is over.
void finish_name_encoding(FindingSink* sink, const NameEncoding& names);

#endif  // SHEETLINT_CELL_CHECKS_H_
