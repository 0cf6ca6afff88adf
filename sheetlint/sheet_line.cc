/*
 * Steps through a sheet's rows, with LineWalk carrying the row count, last line number and column
 * base from one row to the next. One of the start functions must come before any step. Rows read
 * raw need take_row before their working copy or cells are used, and column_of relies on both.
 */
#include "sheetlint/sheet_line.h"

#include <climits>
#include <cstring>

void start_walk(LineWalk* walk, std::FILE* sheet) {
  walk->lines = LineReader();
  walk->lines.file = sheet;
  // Lines count from 1, so 0 keeps the first row from passing for a continuation.
  walk->last_line = 0;
  walk->next_row = 0;
  walk->next_base = 0;
}

void start_text_walk(LineWalk* walk, const char* text, std::size_t size) {
  read_lines_from_text(&walk->lines, text, size);
  walk->last_line = 0;
  walk->next_row = 0;
  walk->next_base = 0;
}

namespace {

// The cells split_cells finds, without finding them.
int count_cells(const char* raw) {
  int count = 1;
  for (const char* p = raw; *p; ++p)
    count += *p == ',';
  return count;
}

}  // namespace

bool next_row(LineWalk* walk, SheetLine* l) {
  bool taken = false;
  return next_row_if(walk, l, nullptr, &taken);
}

bool next_row_if(LineWalk* walk, SheetLine* l, bool (*wanted)(const char* raw), bool* taken) {
  if (!read_sheet_line(&walk->lines, l->raw))
    return false;
  *taken = wanted == nullptr || wanted(l->raw);
  int cell_count = 0;
  if (*taken) {
    std::memcpy(l->work, l->raw, std::strlen(l->raw) + 1);
    split_cells(l->raw, &l->cells);
    cell_count = l->cells.count;
  } else if (!walk->lines.at_line_start) {
    // Only the rest of a long line counts on from this piece's cells.
    cell_count = count_cells(l->raw);
  }
  l->line = walk->lines.line_number;
  l->row = walk->next_row++;

  // The rest of a long line keeps counting the columns of its line.
  l->continued = l->line == walk->last_line;
  l->column_base = l->continued ? walk->next_base : 0;
  // The last cell may run on into the next piece, so it is left out: after "a,b,c" at base 0 the
  // next base is 2, and the next piece starts in column 3.
  walk->next_base = l->column_base + cell_count - 1;
  walk->last_line = l->line;
  return true;
}

namespace {

bool no_row(const char*) {
  return false;
}

}  // namespace

bool next_raw_row(LineWalk* walk, SheetLine* l) {
  bool taken = false;
  return next_row_if(walk, l, no_row, &taken);
}

void take_row(SheetLine* l) {
  std::memcpy(l->work, l->raw, std::strlen(l->raw) + 1);
  split_cells(l->raw, &l->cells);
}

bool next_whole_line(LineWalk* walk, SheetLine* l, const char** text, std::size_t* size) {
  const char* p = nullptr;
  std::size_t most = 0;
  if (!whole_line_start(walk, &p, &most))
    return false;
  const void* feed = std::memchr(p, '\n', most);
  if (feed == nullptr)
    return false;
  std::size_t n = static_cast<std::size_t>(static_cast<const char*>(feed) - p) + 1;
  take_whole_line(walk, l, n);
  *text = p;
  *size = n;
  return true;
}

// `size` must stay below kLineBufferSize for the terminator to fit; the cap in whole_line_start
// sees to that.
void keep_raw(SheetLine* l, const char* text, std::size_t size) {
  std::memcpy(l->raw, text, size);
  l->raw[size] = '\0';
}

int column_of(const SheetLine& l, const char* p) {
  // The cells were split from `raw`, so cuts made in place in `work` do not shift the result.
  return l.column_base + cell_at(l.cells, static_cast<int>(p - l.work)) + 1;
}
