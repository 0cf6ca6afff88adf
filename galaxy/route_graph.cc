/*
 * Collects the systems' routes in one RouteBook, has sheetlint's report_routes_among judge them
 * together, and copies its findings out. Given two or more systems, it then adds a finding for
 * each one that no other system's route names. Both steps need the full book, as a route may name
 * a system later in the list.
 */
#include "galaxy/route_graph.h"

#include <unordered_set>

#include "sheetlint/findings.h"
#include "sheetlint/route_checks.h"

namespace galaxy {

namespace {

// The systems that a route from another system names.
std::unordered_set<std::string> reached_systems(const RouteBook& book) {
  std::unordered_set<std::string> reached;
  for (const RouteMention& m : book.mentions) {
    const std::string& from = book.systems[static_cast<std::size_t>(m.from)];
    // A route from A to A does not make A reached.
    if (m.to != from && names_system(book, m))
      reached.insert(m.to);
  }
  return reached;
}

}  // namespace

std::vector<RouteFinding> check_route_graph(const std::vector<SystemRoutes>& systems) {
  RouteBook book;
  // Takes the place of a null route list, so that such a system is still noted under its name.
  const std::vector<SheetRoute> none;
  for (const SystemRoutes& s : systems)
    note_system_routes(&book, s.system, s.routes ? *s.routes : none, s.file.c_str());
  std::vector<SheetFinding> found;
  FindingSink sink = {&found, "", 0, 0, false};
  report_routes_among(&book, &sink, "of the galaxy");

  std::vector<RouteFinding> findings;
  for (const SheetFinding& f : found)
    findings.push_back({f.file, f.line, f.column, f.message});
  if (systems.size() < 2)
    return findings;
  std::unordered_set<std::string> reached = reached_systems(book);
  for (const SystemRoutes& s : systems)
    if (reached.count(s.system) == 0)
      findings.push_back({s.file, 1, 1,
                          "no route from another system reaches '" +
                              std::string(shown(s.system.c_str()).text) + "'"});
  return findings;
}

}  // namespace galaxy
