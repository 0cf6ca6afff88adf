// Walks a sheet one row at a time, keeping each line both as read and as a
// working copy for the field reader, with its spreadsheet cells.
#ifndef SHEETLINT_SHEET_LINE_H_
#define SHEETLINT_SHEET_LINE_H_

#include <climits>
#include <cstddef>
#include <cstdio>

#include "common/line_reader.h"
#include "sheetlint/sheet_cells.h"

struct SheetLine {
  char raw[kLineBufferSize];   // the line as read
  char work[kLineBufferSize];  // the copy that the field reader cuts
  SheetCells cells;            // cells of `raw`
  int line;                    // sheet line, from 1
  int row;                     // rows so far, from 0: a line longer than a
                               // line buffer is several rows, as in mapbake
  int column_base;             // columns of this line before this piece
  bool continued;              // this piece goes on from the one before
};

struct LineWalk {
  LineReader lines;
  int last_line;
  int next_row;
  int next_base;
};

void start_walk(LineWalk* walk, std::FILE* sheet);

// Walks the `size` bytes at `text` instead, as the same bytes in a file.
void start_text_walk(LineWalk* walk, const char* text, std::size_t size);

// Reads the next row into `l`; false at the end of the sheet.
bool next_row(LineWalk* walk, SheetLine* l);

// As next_row, for a pass that looks at few rows: only a row that `wanted`
// accepts (given the row as read) gets its working copy and cells, and
// `taken` says which it was.
bool next_row_if(LineWalk* walk, SheetLine* l, bool (*wanted)(const char* raw), bool* taken);

// As next_row, leaving the working copy and the cells to take_row: for a
// walk that cuts most rows its own way.
bool next_raw_row(LineWalk* walk, SheetLine* l);

// Gives the row that next_raw_row read its working copy and cells.
void take_row(SheetLine* l);

// For a walk over text: when the next row is a whole line, ended by its
// line feed within a line buffer, gives its `size` bytes where they stand
// in the text, line feed included, and sets the row's place in `l` as
// next_raw_row does, without copying it. False, with nothing read, for any
// other row (the first, or a long line's pieces): next_raw_row reads those.
bool next_whole_line(LineWalk* walk, SheetLine* l, const char** text, std::size_t* size);

// The two halves of next_whole_line, for a walk that finds the line's end
// itself: where the next row starts and the most bytes its line may take,
// line feed included (false, as next_whole_line, when the row does not
// start a line of the text)...
// (Inline: nearly every row of a large sheet comes through both.)
inline bool whole_line_start(const LineWalk* walk, const char** text, std::size_t* most) {
  const LineReader& lr = walk->lines;
  if (lr.file != nullptr || !lr.started || lr.pending_next < lr.pending_count ||
      !lr.at_line_start || lr.next >= lr.size)
    return false;
  std::size_t rest = lr.size - lr.next;
  *text = lr.data + lr.next;
  *most = rest < kLineBufferSize - 1 ? rest : kLineBufferSize - 1;
  return true;
}

// ...and the `size` bytes there, line feed last, taken as the next row.
inline void take_whole_line(LineWalk* walk, SheetLine* l, std::size_t size) {
  LineReader& lr = walk->lines;
  // What read_sheet_line and next_row_if do for a piece that ends its line.
  lr.next += size;
  if (lr.line_number < INT_MAX)
    ++lr.line_number;
  l->line = lr.line_number;
  l->row = walk->next_row++;
  l->continued = l->line == walk->last_line;
  l->column_base = l->continued ? walk->next_base : 0;
  walk->next_base = l->column_base - 1;
  walk->last_line = l->line;
}

// Makes the line that next_whole_line gave the row as read in `l->raw`.
void keep_raw(SheetLine* l, const char* text, std::size_t size);

// Spreadsheet column (from 1) of the cell holding `p`, a position in
// `l->work`.
int column_of(const SheetLine& l, const char* p);

#endif  // SHEETLINT_SHEET_LINE_H_
