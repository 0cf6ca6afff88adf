#include "sheetlint/sheet_cells.h"

#include <cstring>

#include "common/field_reader.h"

namespace {

// The bytes that end a cell: a comma, and the zero byte that ends the line.
struct CellEnds {
  bool at[256];
};

constexpr CellEnds cell_ends() {
  CellEnds e{};
  e.at[static_cast<unsigned char>(',')] = true;
  e.at[0] = true;
  return e;
}

constexpr CellEnds kCellEnds = cell_ends();

}  // namespace

void split_cells(const char* line, SheetCells* cells) {
  cells->line = line;
  cells->count = 0;
  cells->last_filled = -1;
  int offset = 0;
  cells->start[0] = 0;
  // A line of at most 2047 characters has at most 2048 cells.
  for (;; ++offset) {
    while (!kCellEnds.at[static_cast<unsigned char>(line[offset])])
      ++offset;
    char c = line[offset];
    int i = cells->count++;
    cells->end[i] = offset;
    if (c == '\0' || cells->count > kLineBufferSize)
      break;
    cells->start[cells->count] = offset + 1;
  }
  // Most lines end in a filled cell or a few empty ones: sought from the end.
  for (int i = cells->count - 1; i >= 0 && cells->last_filled < 0; --i)
    if (cell_filled(*cells, i))
      cells->last_filled = i;
}

int cell_at(const SheetCells& cells, int offset) {
  // Cells are in line order: search for the last that starts at or before.
  int low = 0;
  int high = cells.count - 1;
  while (low < high) {
    int mid = (low + high + 1) / 2;
    if (cells.start[mid] <= offset)
      low = mid;
    else
      high = mid - 1;
  }
  return low;
}

int cell_at_from(const SheetCells& cells, int offset, int from) {
  if (from < 0 || from >= cells.count || cells.start[from] > offset)
    return cell_at(cells, offset);
  int c = from;
  while (c + 1 < cells.count && cells.start[c + 1] <= offset)
    ++c;
  return c;
}

bool cell_filled(const SheetCells& cells, int i) {
  for (int p = cells.start[i]; p < cells.end[i]; ++p)
    if (!is_sheet_space(static_cast<unsigned char>(cells.line[p])))
      return true;
  return false;
}

void cell_text(const SheetCells& cells, int i, char* buf, int size) {
  int begin = cells.start[i];
  int end = cells.end[i];
  while (end > begin && (cells.line[end - 1] == '\n' || cells.line[end - 1] == '\r'))
    --end;
  int n = end - begin;
  if (n > size - 1)
    n = size - 1;
  std::memcpy(buf, cells.line + begin, static_cast<std::size_t>(n));
  buf[n] = '\0';
}
