// Routes against the systems that the sheets define: a route to no system,
// and one that runs one way.
#include "sheetlint/route_checks.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sheetlint/lint_test_util.h"

namespace {

// Each link is in the set once it went in, and only then: through the
// table's growth, for links that share a half, and for the word that
// marks a free slot.
TEST(LinkSet, HoldsEachLinkOnceThroughItsGrowth) {
  LinkSet set;
  std::vector<uint64_t> links = {0, 1, ~uint64_t{0}, uint64_t{1} << 32, 0xFFFFFFFFull};
  for (uint64_t i = 1; i < 5000; ++i)
    links.push_back((i % 70) << 32 | (i * 7919));
  for (uint64_t link : links) {
    EXPECT_FALSE(has_link(set, link)) << link;
    EXPECT_TRUE(insert_link(&set, link)) << link;
    EXPECT_FALSE(insert_link(&set, link)) << link;
  }
  for (uint64_t link : links)
    EXPECT_TRUE(has_link(set, link)) << link;
  EXPECT_FALSE(has_link(set, uint64_t{3} << 40));
}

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

// A route to its own system is reported once, and counts as no route
// back from it.
TEST(RouteChecks, ARouteToItsOwnSystemInADesignSheet) {
  expect_fixture_findings(
      "design", "--design",
      {{"self_route.csv",
        {"4:7: warning: route 'Halcyon' names its own system: the route leads back where it "
         "starts"},
        "0 errors, 1 warning in 1 file"}});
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

// Checked together, a system sheet's route to its own system is a
// warning; alone, the sheet gets no route finding, as any other.
TEST(RouteChecks, ARouteToItsOwnSystemAmongSystemSheets) {
  ScratchDir dir;
  std::string halcyon = dir.file("Halcyon.csv");
  std::string meridian = dir.file("Meridian.csv");
  write_file_bytes(halcyon,
                   "Center,Halcyon_center\nJumpRoute,2,Meridian,Halcyon\nJumpRoute,1,Halcyon\n");
  write_file_bytes(meridian, "Center,Meridian_center\nJumpRoute,1,Halcyon\n");
  Linted l = lint({halcyon, meridian});
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(l.output, halcyon + ":2:4: warning: route 'Halcyon' names its own system: the route "
                                "leads back where it starts\n0 errors, 1 warning in 2 files\n");
  EXPECT_EQ(lint({halcyon}).output, "0 errors, 0 warnings in 1 file\n");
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
