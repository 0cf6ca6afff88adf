// Routes against the systems that the sheets define: a route to no system,
// and one that runs one way.
#include "sheetlint/route_checks.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sheetlint/lint_test_util.h"

namespace {

// Tessaly's second Lpoint repeats its one-way route; it is reported once.
TEST(RouteChecks, DesignSheetRoutesAgainstItsCenterRows) {
  expect_fixture_findings(
      "design", "--design",
      {{"routes.csv",
        {"4:7: warning: route 'Tesaly' names no system of this sheet; did you mean 'Tessaly'?",
         "12:6: warning: the route from 'Tessaly' to 'Meridian' runs one way: no route list of "
         "'Meridian' names 'Tessaly'"},
        "0 errors, 2 warnings in 1 file"}});
}

std::string routes_sheet(const char* name) {
  return std::string(SHEETLINT_TESTDATA) + "/routes/" + name;
}

// Corvane's Center lacks "_center", so its file name names the system.
TEST(RouteChecks, SystemSheetsCheckedTogetherAgainstEachOther) {
  std::vector<std::string> sheets = {routes_sheet("Halcyon.csv"), routes_sheet("Meridian.csv"),
                                     routes_sheet("Tessaly.csv"), routes_sheet("Corvane.csv")};
  Linted l = lint(sheets);
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(l.output, sheets[0] + ":4:7: warning: route 'Tesaly' names no system of the sheets "
                                  "checked together; did you mean 'Tessaly'?\n" +
                          sheets[1] + ":6:3: warning: the route from 'Meridian' to 'Tessaly' "
                                      "runs one way: no route list of 'Tessaly' names "
                                      "'Meridian'\n"
                                      "0 errors, 2 warnings in 4 files\n");
}

// Alone, a system sheet cannot know the other systems.
TEST(RouteChecks, OneSystemSheetAloneGetsNoRouteFinding) {
  for (const std::string& sheet :
       {routes_sheet("Halcyon.csv"), std::string(MAPBAKE_TESTDATA) + "/full_sheet.csv"}) {
    Linted l = lint({sheet});
    EXPECT_EQ(l.output, "0 errors, 0 warnings in 1 file\n") << sheet;
  }
}

}  // namespace
