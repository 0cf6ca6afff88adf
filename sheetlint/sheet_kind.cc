/*
 * Settles a sheet's kind by looking up each row's kind word in both row tables: a word that only
 * one table knows ends the walk, and words that both know are weighed by a later cell.
 */
#include "sheetlint/sheet_kind.h"

#include <cstdlib>
#include <cstring>

#include "common/field_reader.h"
#include "sheets/row_tables.h"

namespace {

// Whether the cell `offset` cells after the one holding `token` begins
// with a number.
bool number_after(const SheetLine& l, const char* token, int offset) {
  int cell = cell_at(l.cells, static_cast<int>(token - l.work)) + offset;
  if (cell >= l.cells.count)
    return false;
  char text[64];
  cell_text(l.cells, cell, text, sizeof text);
  char* end = nullptr;
  // With no number to read, as in a blank cell, strtod leaves `end` at `text`.
  std::strtod(text, &end);
  return end != text;
}

}  // namespace

SheetKind recognise_sheet(std::FILE* sheet, SheetLine* l) {
  LineWalk walk;
  start_walk(&walk, sheet);
  int system_votes = 0;
  int design_votes = 0;
  while (next_row(&walk, l)) {
    FieldReader f;
    const char* token = read_row_kind(&f, l->work);
    if (token == nullptr)
      continue;
    bool system_kind = sheets::find_system_row(token) != nullptr;
    bool design_kind = sheets::find_design_row(token) != nullptr;
    if (system_kind && !design_kind)
      return kSystemSheet;
    if (design_kind && !system_kind)
      return kDesignSheet;
    // Past the two returns, a system word is a design word too; Lpoint rows cast no vote.
    if (system_kind && std::strcmp(token, "Lpoint") != 0)
      ++(number_after(*l, token, 3) ? system_votes : design_votes);
  }
  return design_votes > system_votes ? kDesignSheet : kSystemSheet;
}
