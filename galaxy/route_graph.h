// Checks across the systems of a galaxy, built on sheetlint's route checks:
// every jump route should name a system of the galaxy and lead somewhere
// that has a route back (sheetlint's findings, in its words), and, what
// only a whole galaxy can tell, every system should be reached by some
// route from another system.
#ifndef GALAXY_ROUTE_GRAPH_H_
#define GALAXY_ROUTE_GRAPH_H_

#include <string>
#include <vector>

#include "sheetlint/route_checks.h"

namespace galaxy {

// One system of the galaxy: its name in the design sheet, its system sheet
// as findings name it, and the routes the sheet lists (null when the sheet
// is not known).
struct SystemRoutes {
  std::string system;
  std::string file;
  const std::vector<SheetRoute>* routes = nullptr;
};

// A warning in the form "FILE:LINE:COLUMN: warning: message" without the
// severity, so that the caller can make it an error.
struct RouteFinding {
  std::string file;
  int line = 0;
  int column = 0;
  std::string message;
};

// Findings in system order, and within a system in route order: routes that
// name no system (with the nearest system name), one-way routes, then
// systems that no route from another system reaches (only in a galaxy of
// more than one system).
std::vector<RouteFinding> check_route_graph(const std::vector<SystemRoutes>& systems);

}  // namespace galaxy

#endif  // GALAXY_ROUTE_GRAPH_H_
