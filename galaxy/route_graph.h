// Checks across the systems of a galaxy: every jump route should name a
// system of the galaxy, lead somewhere that has a route back, and every
// system should be reached by some route. Works on a plain list of systems
// and their routes, wherever those come from.
#ifndef GALAXY_ROUTE_GRAPH_H_
#define GALAXY_ROUTE_GRAPH_H_

#include <string>
#include <vector>

namespace galaxy {

// One route name in a system sheet, and the cell it stands in.
struct RouteRef {
  std::string target;
  int line = 0;
  int column = 0;
};

struct SystemRoutes {
  std::string system;
  std::string file;  // the system sheet, as findings name it
  std::vector<RouteRef> routes;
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
