/*
 * Runs check_route_graph on small galaxies written as sheet text and compares its findings, joined
 * as FILE:LINE:COLUMN: message, with the expected lists. The helper parses each text with
 * system_sheet_routes, names the sheet after its system, and keeps the order of the findings, so
 * the table checks order as well as wording.
 */
#include "galaxy/route_graph.h"

#include <gtest/gtest.h>

namespace {

using galaxy::SystemRoutes;

struct Sheet {
  const char* system;
  std::string text;
};

std::vector<std::string> messages(const std::vector<Sheet>& sheets) {
  // Routes as read from each sheet's text, as a build keeps them.
  std::vector<std::vector<SheetRoute>> routes;
  for (const Sheet& s : sheets)
    routes.push_back(system_sheet_routes(s.text));
  // Filled only once `routes` is complete: a later push_back there could move its elements and
  // leave the pointers taken here dangling.
  std::vector<SystemRoutes> systems;
  for (std::size_t i = 0; i < sheets.size(); ++i)
    systems.push_back({sheets[i].system, std::string(sheets[i].system) + ".csv", &routes[i]});
  std::vector<std::string> out;
  for (const galaxy::RouteFinding& f : galaxy::check_route_graph(systems))
    out.push_back(f.file + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) + ": " +
                  f.message);
  return out;
}

// The system is the one the design sheet names, whatever the Center row says.
TEST(RouteGraph, FindsUnknownOneWayAndUnreachedSystems) {
  // In the misspelt case 'altair' differs from 'Altair' only in its first letter's case, yet names
  // no system: Altair gets no route back and is unreached, while Altair's own route reaches Vega.
  // The blank second line counts, hence 3:3.
  struct Case {
    const char* what;
    std::vector<Sheet> sheets;
    std::vector<std::string> expected;
  } cases[] = {
      {"two-way pair",
       {{"A", "Center,Elsewhere_center,0,0,0,1,0,0,0,0\nLpoint,L1,Sun,Earth,1,B\n"},
        {"B", "JumpRoute,1,A\n"}},
       {}},
      {"one system alone", {{"A", "Center,A_center\n"}}, {}},
      {"misspelt and unreached",
       {{"Vega", "Center,Vega_center\n\nJumpRoute,1,altair\n"}, {"Altair", "JumpRoute,1,Vega\n"}},
       {"Vega.csv:3:3: route 'altair' names no system of the galaxy; did you mean 'Altair'?",
        "Altair.csv:1:3: the route from 'Altair' to 'Vega' runs one way: no route list of 'Vega' "
        "names 'Altair'",
        "Altair.csv:1:1: no route from another system reaches 'Altair'"}},
      {"a route to itself reaches nothing",
       {{"A", "JumpRoute,2,A,B\nJumpRoute,1,B\n"}, {"B", "JumpRoute,1,A\n"}},
       {}},
      {"a sheet not known routes nowhere",
       {{"A", "JumpRoute,1,B\n"}, {"B", ""}},
       {"A.csv:1:3: the route from 'A' to 'B' runs one way: no route list of 'B' names 'A'",
        "A.csv:1:1: no route from another system reaches 'A'"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(messages(c.sheets), c.expected) << c.what;
}

}  // namespace
