#include "galaxy/route_graph.h"

#include <gtest/gtest.h>

#include "galaxy/sheet_routes.h"

namespace {

using galaxy::RouteRef;
using galaxy::SystemRoutes;

std::vector<std::string> messages(const std::vector<SystemRoutes>& systems) {
  std::vector<std::string> out;
  for (const galaxy::RouteFinding& f : galaxy::check_route_graph(systems))
    out.push_back(f.file + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) + ": " +
                  f.message);
  return out;
}

TEST(RouteGraph, FindsUnknownOneWayAndUnreachedSystems) {
  struct Case {
    const char* what;
    std::vector<SystemRoutes> systems;
    std::vector<std::string> expected;
  } cases[] = {
      {"two-way pair", {{"A", "A.csv", {{"B", 3, 6}}}, {"B", "B.csv", {{"A", 4, 6}}}}, {}},
      {"one system alone", {{"A", "A.csv", {}}}, {}},
      {"misspelt and unreached",
       {{"Vega", "Vega.csv", {{"altair", 5, 6}}}, {"Altair", "Altair.csv", {{"Vega", 2, 6}}}},
       {"Vega.csv:5:6: route to 'altair' names no system of the galaxy; did you mean 'Altair'?",
        "Altair.csv:2:6: route to 'Vega' is one-way: 'Vega' has no route back to 'Altair'",
        "Altair.csv:1:1: no route from another system reaches 'Altair'"}},
      {"a route to itself reaches nothing",
       {{"A", "A.csv", {{"A", 2, 6}, {"B", 2, 7}}}, {"B", "B.csv", {{"A", 2, 6}}}},
       {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(messages(c.systems), c.expected) << c.what;
}

TEST(SheetRoutes, ReadsRouteNamesAsMapbakeDoesWithTheirColumns) {
  std::string sheet =
      "Center,Sol_center,0,0,0,1,0,0,0,0,,,,\n"
      "Lpoint,L1,Sun,Earth,2,Vega,,Altair,,,,\n"
      "JumpRoute,1, Deneb ,\n"
      "Lpoint,L2,Sun,Earth,3,Rigel,\n"
      "lpoint,L3,Sun,Earth,1,Ignored,\n";
  std::vector<RouteRef> routes = galaxy::read_sheet_routes(sheet);
  std::vector<std::string> got;
  for (const RouteRef& r : routes)
    got.push_back(r.target + "@" + std::to_string(r.line) + ":" + std::to_string(r.column));
  EXPECT_EQ(got, (std::vector<std::string>{"Vega@2:6", "Altair@2:8", "Deneb@3:3", "Rigel@4:6"}));
}

}  // namespace
