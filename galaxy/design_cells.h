// Where the design sheet makes each system: a finding about a system sheet
// that stands as sheetgen wrote it is the designer's to fix in the design
// sheet's row that made the line, not in the generated file.
#ifndef GALAXY_DESIGN_CELLS_H_
#define GALAXY_DESIGN_CELLS_H_

#include <string>
#include <unordered_map>
#include <vector>

#include "sheetlint/route_checks.h"

namespace galaxy {

// A cell of the design sheet.
struct DesignCell {
  int line = 0;
  int column = 0;
};

// One system of the design sheet: its Center row's name cell, the line of
// every row that sheetgen writes a row of its system sheet for (the Center
// first), and each name of its route lists, all in the order its system
// sheet has them.
struct DesignRowLine {
  int line = 0;
  bool same_cells = false;  // the system sheet's row has the design row's cells
};
struct DesignSystemCells {
  DesignCell center;
  std::vector<DesignRowLine> rows;
  std::vector<DesignCell> routes;
};

// The cells of every system of the design sheet at `path`, by system name
// (the first system of a name); empty when it cannot be read.
std::unordered_map<std::string, DesignSystemCells> design_system_cells(const std::string& path);

// The design sheet's cell for a route finding at `line`:`column` of a
// generated system sheet whose routes are `routes`: a route name at its
// route name, anything else (a system no route reaches) at the Center.
DesignCell design_route_cell(const DesignSystemCells& design, const std::vector<SheetRoute>& routes,
                             int line, int column);

// The design sheet's row that made each line of the system sheet `sheet`
// (from line 1), as sheetgen wrote it from `design`: its rows follow the
// design rows one for one, and a blank line between them goes with the
// Center. Empty when the rows do not match.
std::vector<DesignRowLine> design_rows_of(const DesignSystemCells& design,
                                          const std::string& sheet);

}  // namespace galaxy

#endif  // GALAXY_DESIGN_CELLS_H_
