// Checks of the cells that a row's reader takes, before the row itself is
// checked: a cell in double quotes, as spreadsheets write a cell that holds
// a comma, and a name whose bytes are not UTF-8 text.
#ifndef SHEETLINT_CELL_CHECKS_H_
#define SHEETLINT_CELL_CHECKS_H_

#include <cstddef>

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

// Checks the cells `l`'s reader takes. A quoted cell is one error for the
// line, and the return value is true: the quotes explain every other
// finding the line would give, so the caller drops them. Otherwise the
// first name that is not UTF-8 text is a warning.
bool check_line_cells(FindingSink* sink, SheetKind kind, const SheetLine& l);

#endif  // SHEETLINT_CELL_CHECKS_H_
