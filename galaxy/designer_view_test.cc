// What a designer sees of a build: each finding once, at the line they
// edit (the design sheet's row for a generated system, the sheet itself
// for a kept one), and counts in the summary and on the page that add up
// to the systems of the galaxy at every step.
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "galaxy/build.h"
#include "galaxy/galaxy_test_util.h"
#include "galaxy/manifest.h"
#include "sheetlint/sheetlint.h"

namespace fs = std::filesystem;

namespace {

using namespace galaxy_test;

// Alpha misspells its route to Beta; Delta is reached by no route.
const std::string kBrokenRoutes =
    replaced(kSmallGalaxy, "1,Beta\nCenter,Beta", "1,Betta\nCenter,Beta") +
    "Center,Delta\n"
    "Star,Delta Star\n";

TEST(DesignerView, EachRouteFindingOnceWhereTheDesignerFixesIt) {
  Galaxy g(kBrokenRoutes);
  ASSERT_EQ(g.build(), 0) << g.err_text;
  const std::string misspelt = g.design +
                               ":7:6: warning: route 'Betta' names no system of the galaxy; did "
                               "you mean 'Beta'?";
  const std::string one_way = g.design +
                              ":11:6: warning: the route from 'Beta' to 'Alpha' runs one way: no "
                              "route list of 'Alpha' names 'Beta'";
  const std::string unreached =
      g.design + ":16:2: warning: no route from another system reaches 'Delta'";
  EXPECT_EQ(finding_lines(g.err_text), (std::vector<std::string>{misspelt, one_way, unreached}))
      << g.err_text;
  EXPECT_EQ(g.report.warnings, 3);
  expect_counts_add_up(g, "first build");

  // Nothing changed: the same findings, at the same rows; with --werror,
  // every one of them is an error alike.
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(finding_lines(g.err_text), (std::vector<std::string>{misspelt, one_way, unreached}))
      << g.err_text;
  g.opt.werror = true;
  EXPECT_EQ(g.build(), 1);
  EXPECT_EQ(g.report.errors, 3) << g.err_text;
  EXPECT_EQ(g.report.warnings, 0) << g.err_text;
  EXPECT_EQ(occurrences(g.err_text, ": error: "), 3) << g.err_text;
  EXPECT_NE(g.err_text.find(g.design + ":7:6: error: route 'Betta'"), std::string::npos)
      << g.err_text;
  g.opt.werror = false;

  // A hand edit of Alpha's sheet that keeps the misspelling: the designer
  // fixes it there now; Beta's and Delta's stay at the design sheet.
  g.save(g.path("Alpha.csv"), replaced(g.read("Alpha.csv"), "Body,Alpha I,Alpha Star,40000000000",
                                       "Body,Alpha I,Alpha Star,45000000000"));
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(finding_lines(g.err_text),
            (std::vector<std::string>{g.path("Alpha.csv") +
                                          ":8:6: warning: route 'Betta' names no system of the "
                                          "galaxy; did you mean 'Beta'?",
                                      one_way, unreached}))
      << g.err_text;
  expect_counts_add_up(g, "kept edit");
  EXPECT_NE(g.read("systems/Alpha.html").find("Alpha.csv:8:6"), std::string::npos);

  // Mended in the kept sheet: the route and the one way are gone.
  g.save(g.path("Alpha.csv"), replaced(g.read("Alpha.csv"), "Betta", "Beta"));
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(finding_lines(g.err_text), (std::vector<std::string>{unreached})) << g.err_text;
  expect_counts_add_up(g, "mended");
}

// What a generated sheet finds that the design check found at the same
// row is said once; the page of the system shows it at the design row.
TEST(DesignerView, AGeneratedSheetsFindingIsTheDesignRowsAndSaidOnce) {
  Galaxy g(replaced(kSmallGalaxy, "Moon,Alpha Ia\n", "Moon,Alpha I\n"));
  ASSERT_EQ(g.build(), 0) << g.err_text;
  std::vector<std::string> found = finding_lines(g.err_text);
  ASSERT_EQ(found.size(), 1u) << g.err_text;
  EXPECT_EQ(found[0].rfind(g.design + ":5:2: warning: 'Alpha I' is already the name", 0), 0u)
      << g.err_text;
  EXPECT_EQ(g.report.warnings, 1);
  expect_counts_add_up(g, "duplicate name");
  std::string page = g.read("systems/Alpha.html");
  EXPECT_NE(page.find("design.csv:5:2"), std::string::npos) << page;
  EXPECT_EQ(page.find("Alpha.csv:"), std::string::npos) << page;
}

// The design check passes only what galaxy can build: a row whose
// generated sheet would fail its own check is an error of the design
// check, at the design row, with the fix, and nothing is written.
TEST(DesignerView, AStationHangingFromTheCenterIsADesignError) {
  Galaxy g("Center,Solo\n"
           "Station,Early Bird,Shipyard,Solvane\n"
           "Star,Sun\n");
  EXPECT_EQ(g.build(), 1);
  EXPECT_EQ(finding_lines(g.err_text),
            (std::vector<std::string>{
                g.design + ":2:1: error: Station row with no Star, Giant, Planet, Belt or Moon "
                           "row before it in its system: sheetgen gives it the parent 'Solo', "
                           "which its system sheet does not define (the center is "
                           "'Solo_center'); put a Star, Giant, Planet, Belt or Moon row before "
                           "it"}))
      << g.err_text;
  EXPECT_EQ(g.err_text.find("did you mean"), std::string::npos) << g.err_text;
  EXPECT_FALSE(fs::exists(g.out));
}

// Every design sheet the design check passes with warnings, built: no
// generated sheet fails, and every finding is said once, at the design
// sheet (every system is generated). A system name that galaxy.lock
// cannot record stops the build, named at its row.
TEST(DesignerView, EveryDesignWarningFixtureBuildsWithoutAFailedSheet) {
  int built = 0;
  for (const auto& entry : fs::directory_iterator(DESIGN_FIXTURES)) {
    std::string fixture = entry.path().string();
    SheetLintResult lint;
    ASSERT_TRUE(lint_sheet_file(fixture, SheetChoice::kDesign, &lint)) << fixture;
    if (lint.errors > 0 || lint.warnings == 0)
      continue;
    Galaxy g(read_file_bytes(fixture));
    int status = g.build();
    std::string context = fixture + "\n" + g.out_text + g.err_text;
    if (entry.path().filename() == "latin1_names.csv") {
      EXPECT_EQ(status, 1) << context;
      EXPECT_NE(g.err_text.find("(" + g.design + ":1) is not UTF-8 text"), std::string::npos)
          << context;
      continue;
    }
    ++built;
    EXPECT_EQ(status, 0) << context;
    EXPECT_EQ(g.report.failed, 0) << context;
    std::vector<std::string> found = finding_lines(g.err_text);
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()).size(), found.size()) << context;
    for (const std::string& f : found)
      EXPECT_EQ(f.rfind(g.design + ":", 0), 0u) << context;
    if (g.report.systems > 0)
      expect_counts_add_up(g, fixture);
  }
  EXPECT_GT(built, 0);
}

}  // namespace

namespace {

using namespace galaxy_test;

// Six systems in a ring of routes, as a newcomer writes them from the docs.
std::string ring_system(const std::string& name, const std::string& before,
                        const std::string& after) {
  return "Center," + name + "\n" + "Star," + name + " Star\n" + "Planet," + name + " I\n" +
         "Moon," + name + " Ia\n" + "Station," + name + " Dock,Shipyard,Solvane\n" + "Lpoint," +
         name + " Gate," + name + " Star," + name + " I,2," + before + "," + after + "\n";
}

std::string ring(const std::vector<std::string>& names) {
  std::string sheet = "Kind,Name,Station type,Faction\n";
  for (std::size_t i = 0; i < names.size(); ++i)
    sheet += ring_system(names[i], names[(i + names.size() - 1) % names.size()],
                         names[(i + 1) % names.size()]);
  return sheet;
}

// Write a design sheet, build, hand-edit, change the design, regenerate,
// prune: at every step the summary and the page add up, without a finding.
TEST(DesignerView, TheNewcomersWalkThroughAddsUpAtEveryStep) {
  const std::vector<std::string> six = {"Aurora", "Borealis", "Cinder",
                                        "Drift",  "Ember",    "Fallow"};
  Galaxy g(ring(six));
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(g.report.generated, 6) << g.out_text;
  expect_counts_add_up(g, "first build");

  // A planet added by hand to Drift's sheet: kept, baked from, counted.
  std::string drift = g.read("Drift.csv");
  std::size_t planet = drift.find("Body,Drift I,");
  std::string row = drift.substr(planet, drift.find('\n', planet) + 1 - planet);
  g.save(g.path("Drift.csv"), drift + replaced(row, "Drift I,", "Drift II,"));
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(g.report.edits_kept, 1) << g.out_text;
  EXPECT_EQ(g.report.up_to_date, 5) << g.out_text;
  expect_counts_add_up(g, "hand edit");

  // A moon added to Drift in the design sheet: the edit stays, with its
  // name list, and the new version goes beside them.
  std::string design = replaced(ring(six), "Moon,Drift Ia\n", "Moon,Drift Ia\nMoon,Drift Ib\n");
  g.save(g.design, design);
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(g.report.edits_kept, 1) << g.out_text;
  EXPECT_TRUE(fs::exists(g.path("Drift.generated.csv")));
  EXPECT_EQ(g.read("Drift.txt").find("Drift Ib"), std::string::npos);
  expect_counts_add_up(g, "design changed");

  g.opt.regenerate = {"Drift"};
  ASSERT_EQ(g.build(), 0) << g.err_text;
  g.opt.regenerate.clear();
  EXPECT_EQ(g.report.edits_kept, 0) << g.out_text;
  EXPECT_EQ(g.report.generated, 1) << g.out_text;
  EXPECT_NE(g.read("Drift.txt").find("Drift Ib"), std::string::npos);
  expect_counts_add_up(g, "regenerated");

  // Fallow leaves the ring: its files go with --prune.
  std::vector<std::string> five(six.begin(), six.end() - 1);
  g.save(g.design, replaced(ring(five), "Moon,Drift Ia\n", "Moon,Drift Ia\nMoon,Drift Ib\n"));
  g.opt.prune = true;
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(g.report.systems, 5) << g.out_text;
  EXPECT_FALSE(fs::exists(g.path("Fallow.map")));
  expect_counts_add_up(g, "pruned");
  EXPECT_EQ(finding_lines(g.err_text), std::vector<std::string>()) << g.err_text;
}

}  // namespace
