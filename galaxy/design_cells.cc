#include "galaxy/design_cells.h"

#include <cstdio>
#include <memory>

#include "common/field_reader.h"
#include "galaxy/file_layer.h"
#include "sheets/row_tables.h"
#include "sheetlint/sheet_kind.h"
#include "sheetlint/sheet_line.h"

namespace galaxy {

namespace {

const int kNameSize = 1024;  // sheetgen's cells hold 1023 characters

// Notes a row of the design sheet: a Center starts a system (the first of
// its name; a later one is an error of the design check), and every row
// sheetgen writes out counts in the current system. Returns the system.
DesignSystemCells* note_row(SheetLine* l, DesignSystemCells* current,
                            std::unordered_map<std::string, DesignSystemCells>* cells) {
  FieldReader f;
  const char* token = read_row_kind(&f, l->work);
  const sheets::DesignRowKind* kind = token ? sheets::find_design_row(token) : nullptr;
  if (kind == nullptr)
    return current;
  if (kind->id == sheets::DesignRow::kCenter) {
    char name[kNameSize];
    read_name_field(&f, name, sizeof name);
    DesignSystemCells system;
    system.center = {l->line, column_of(*l, f.token ? f.token : token)};
    auto added = cells->emplace(name, system);
    current = added.second ? &added.first->second : nullptr;
  }
  // An Lpoint row of a system sheet is the design's, cell for cell.
  if (current)
    current->rows.push_back({l->line, kind->id == sheets::DesignRow::kLpoint});
  return current;
}

}  // namespace

std::unordered_map<std::string, DesignSystemCells> design_system_cells(const std::string& path) {
  std::unordered_map<std::string, DesignSystemCells> cells;
  std::FILE* sheet = file_layer().open_stream(path);
  if (sheet == nullptr)
    return cells;
  // Big buffers: on the heap, as everywhere in the checker.
  std::unique_ptr<SheetLine> l(new SheetLine);
  std::unique_ptr<RouteBook> book(new RouteBook);
  start_route_sheet(book.get(), kDesignSheet);
  LineWalk walk;
  start_walk(&walk, sheet);
  DesignSystemCells* current = nullptr;
  while (next_row(&walk, l.get())) {
    note_route_row(book.get(), kDesignSheet, *l);
    if (!l->continued)
      current = note_row(l.get(), current, &cells);
  }
  std::fclose(sheet);
  for (const RouteMention& m : book->mentions) {
    auto it = cells.find(book->systems[static_cast<std::size_t>(m.from)]);
    if (it != cells.end() && m.line >= it->second.center.line)
      it->second.routes.push_back({m.line, m.column});
  }
  return cells;
}

DesignCell design_route_cell(const DesignSystemCells& design, const std::vector<SheetRoute>& routes,
                             int line, int column) {
  // sheetgen writes every route name of the design rows, in their order.
  if (routes.size() == design.routes.size())
    for (std::size_t i = 0; i < routes.size(); ++i)
      if (routes[i].line == line && routes[i].column == column)
        return design.routes[i];
  return design.center;
}

std::vector<DesignRowLine> design_rows_of(const DesignSystemCells& design,
                                          const std::string& sheet) {
  std::vector<DesignRowLine> made_by;
  std::size_t rows = 0;
  for (std::size_t at = 0; at < sheet.size();) {
    std::size_t end = sheet.find('\n', at);
    end = end == std::string::npos ? sheet.size() : end;
    bool blank = end == at || (end == at + 1 && sheet[at] == '\r');
    if (blank || rows >= design.rows.size())
      made_by.push_back({design.center.line, false});
    else
      made_by.push_back(design.rows[rows]);
    rows += blank ? 0 : 1;
    at = end + 1;
  }
  if (rows != design.rows.size())
    made_by.clear();
  return made_by;
}

}  // namespace galaxy
