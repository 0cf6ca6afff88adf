#include "galaxy/route_graph.h"

#include <map>
#include <set>

#include "sheetlint/findings.h"

namespace galaxy {

namespace {

using RouteSets = std::map<std::string, std::set<std::string>>;

std::string unknown_target_message(const std::string& target,
                                   const std::vector<SystemRoutes>& systems) {
  NearestName nearest;
  nearest_start(&nearest, target.c_str());
  for (const SystemRoutes& s : systems)
    nearest_consider(&nearest, s.system.c_str());
  return "route to '" + std::string(shown(target.c_str()).text) +
         "' names no system of the galaxy" + did_you_mean(nearest).text;
}

std::string one_way_message(const std::string& from, const std::string& to) {
  return "route to '" + std::string(shown(to.c_str()).text) + "' is one-way: '" +
         shown(to.c_str()).text + "' has no route back to '" + shown(from.c_str()).text + "'";
}

}  // namespace

std::vector<RouteFinding> check_route_graph(const std::vector<SystemRoutes>& systems) {
  std::set<std::string> names;
  RouteSets routes_from;
  for (const SystemRoutes& s : systems) {
    names.insert(s.system);
    for (const RouteRef& r : s.routes)
      routes_from[s.system].insert(r.target);
  }

  std::vector<RouteFinding> findings;
  std::set<std::string> reached;
  for (const SystemRoutes& s : systems) {
    std::set<std::string> reported;  // one finding per target and system
    for (const RouteRef& r : s.routes) {
      if (r.target == s.system || !reported.insert(r.target).second)
        continue;
      if (names.count(r.target) == 0) {
        findings.push_back({s.file, r.line, r.column, unknown_target_message(r.target, systems)});
        continue;
      }
      reached.insert(r.target);
      if (routes_from[r.target].count(s.system) == 0)
        findings.push_back({s.file, r.line, r.column, one_way_message(s.system, r.target)});
    }
  }
  if (systems.size() < 2)
    return findings;
  for (const SystemRoutes& s : systems)
    if (reached.count(s.system) == 0)
      findings.push_back({s.file, 1, 1,
                          "no route from another system reaches '" +
                              std::string(shown(s.system.c_str()).text) + "'"});
  return findings;
}

}  // namespace galaxy
