// The jump routes of a system sheet, read as mapbake reads them: the route
// names of every Lpoint and JumpRoute row, with the cell each stands in.
#ifndef GALAXY_SHEET_ROUTES_H_
#define GALAXY_SHEET_ROUTES_H_

#include <string>
#include <vector>

#include "galaxy/route_graph.h"

namespace galaxy {

// The routes of the system sheet held in `text`; empty names (a route list
// shorter than its count) are left out.
std::vector<RouteRef> read_sheet_routes(const std::string& text);

}  // namespace galaxy

#endif  // GALAXY_SHEET_ROUTES_H_
