// The spreadsheet cells of one sheet line, as a spreadsheet program saved
// them: cut at every comma, so that an empty cell still counts as a
// column. The field reader cannot tell these columns, since it passes over
// empty cells; the checker needs them to point at a cell.
#ifndef SHEETLINT_SHEET_CELLS_H_
#define SHEETLINT_SHEET_CELLS_H_

#include "common/line_reader.h"

struct SheetCells {
  const char* line;                  // the line as read, not cut
  int count;                         // cells on the line, at least 1
  int start[kLineBufferSize + 1];    // offset of each cell's first character
  int end[kLineBufferSize + 1];      // offset of the comma or line end behind it
  int last_filled;                   // index of the last cell that holds more
                                     // than white space, or -1
};

// Cuts `line` (zero-terminated, not changed, kept by pointer) into cells.
void split_cells(const char* line, SheetCells* cells);

// Index of the cell that holds the character at `offset`.
int cell_at(const SheetCells& cells, int offset);

// The same, for a reader that moves along the line: the search runs on
// from cell `from`, which it is told stands at or before the one sought
// (any other is searched for whole).
int cell_at_from(const SheetCells& cells, int offset, int from);

// Whether cell `i` holds more than white space and the line end.
bool cell_filled(const SheetCells& cells, int i);

// Copies the text of cell `i` without its line end into `buf` of `size`
// bytes, cut short to fit.
void cell_text(const SheetCells& cells, int i, char* buf, int size);

#endif  // SHEETLINT_SHEET_CELLS_H_
