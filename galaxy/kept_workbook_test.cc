// A system sheet kept as a workbook beside the generated NAME.csv: baked
// from, counted and shown as a kept edit, never written over or removed.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_util.h"
#include "galaxy/galaxy_test_util.h"
#include "galaxy/kept_workbook.h"
#include "galaxy/watch.h"
#include "workbook/test_workbooks.h"
#include "workbook/workbook.h"

namespace {

using namespace galaxy_test;

const char kBetaPlanet[] = "Body,Beta I,Beta Star,40000000000.000000";
const char kBetaPlanetMoved[] = "Body,Beta I,Beta Star,50000000000.000000";

// A workbook of kind `ending` (".xlsx", ".xlsm", ".ods") whose one
// worksheet, named `tab`, holds the lines of `csv`.
std::string workbook_of(const std::string& ending, const std::string& tab,
                        const std::string& csv) {
  using namespace test_workbooks;
  if (ending == ".ods")
    return zip_bytes(ods_parts({{tab, ods_rows(csv)}}));
  return zip_bytes(xlsx_parts({{tab, xlsx_rows(csv)}}));
}

// The CSV lines the sheet readers take from a workbook's bytes.
std::string lines_of(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  WorkbookText text;
  std::string err, lines;
  EXPECT_TRUE(workbook_bytes_to_csv(bytes.data(), bytes.size(), "book", WorkbookOptions(), f,
                                    &text, &err))
      << err;
  std::rewind(f);
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;)
    lines.append(block, n);
  std::fclose(f);
  return lines;
}

// Beta's map when the kept edit is a CSV holding `sheet`: what a workbook
// of the same lines must bake to.
std::string map_of_kept_csv(const std::string& sheet) {
  Galaxy g(kSmallGalaxy);
  EXPECT_EQ(g.build(), 0) << g.err_text;
  g.save(g.path("Beta.csv"), sheet);
  EXPECT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(g.report.edits_kept, 1) << g.err_text;
  return g.read("Beta.map");
}

TEST(KeptWorkbook, SystemsOfWorkbookNames) {
  struct Case {
    const char* file;
    const char* system;
  } cases[] = {
      {"Sol.xlsx", "Sol"},       {"Sol.XLSX", "Sol"},      {"Sol.xlsm", "Sol"},
      {"New Sol.ods", "New Sol"}, {"Sol.csv", ""},          {"~$Sol.xlsx", ""},
      {".~lock.Sol.xlsx#", ""},  {"Sol.xlsx.tmp", ""},      {"Sol.ods~", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(galaxy::system_of_workbook(c.file), c.system) << c.file;
}

// One build after a first one into a folder where the files given were
// then put: what it bakes, counts and says.
TEST(KeptWorkbook, BuildsBesideTheGeneratedSheet) {
  Galaxy plain(kSmallGalaxy);
  ASSERT_EQ(plain.build(), 0) << plain.err_text;
  std::string generated = plain.read("Beta.csv");
  std::string moved = replaced(generated, kBetaPlanet, kBetaPlanetMoved);
  std::string broken = replaced(generated, "Body,Beta I,Beta Star,", "Body,Beta I,Nowhere,");
  std::string xlsx = workbook_of(".xlsx", "Beta", moved);
  std::string ods = workbook_of(".ods", "Beta", moved);
  std::string moved_map = map_of_kept_csv(lines_of(xlsx));
  ASSERT_EQ(moved_map, map_of_kept_csv(lines_of(ods)));
  ASSERT_NE(moved_map, plain.read("Beta.map"));

  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // put in the folder
    int status;
    int edits_kept, failed, up_to_date;
    bool moved;           // Beta.map is baked from the workbook
    bool on_page;         // Beta's page says which workbook stands for its sheet
    const char* err_has;  // with "OUT/" for the output folder
  } cases[] = {
      {"an .xlsx", {{"Beta.xlsx", xlsx}}, 0, 1, 0, 2, true, true,
       "galaxy: OUT/Beta.xlsx is the edited sheet of Beta, kept and baked from; the generated "
       "version is in OUT/Beta.csv"},
      {"an .xlsm", {{"Beta.xlsm", xlsx}}, 0, 1, 0, 2, true, true,
       "OUT/Beta.xlsm is the edited sheet"},
      {"an .ods", {{"Beta.ods", ods}}, 0, 1, 0, 2, true, true, "OUT/Beta.ods is the edited sheet"},
      {"two of them", {{"Beta.xlsx", xlsx}, {"Beta.ods", ods}}, 1, 0, 1, 2, false, false,
       "Error: OUT/Beta.xlsx and OUT/Beta.ods are both kept as the edited sheet of Beta; Beta "
       "is not baked"},
      {"one that is no workbook", {{"Beta.xlsx", "PK not a zip"}}, 1, 0, 1, 2, false, true,
       "Error: OUT/Beta.xlsx: not a workbook that can be read"},
      {"one with a finding", {{"Beta.ods", workbook_of(".ods", "Beta", broken)}}, 1, 0, 1, 2,
       false, true, "OUT/Beta.ods:Beta!C5: error: "},
      {"the spreadsheet program's lock files",
       {{"~$Beta.xlsx", "lock"}, {".~lock.Beta.xlsx#", "lock"}}, 0, 0, 0, 3, false, false, ""},
  };
  for (const Case& c : cases) {
    Galaxy g(kSmallGalaxy);
    ASSERT_EQ(g.build(), 0) << g.err_text;
    for (const auto& f : c.files)
      write_file_bytes(g.path(f.first), f.second);
    EXPECT_EQ(g.build(), c.status) << c.what << "\n" << g.err_text;
    EXPECT_EQ(g.report.edits_kept, c.edits_kept) << c.what << "\n" << g.err_text;
    EXPECT_EQ(g.report.failed, c.failed) << c.what << "\n" << g.err_text;
    EXPECT_EQ(g.report.up_to_date, c.up_to_date) << c.what << "\n" << g.err_text;
    expect_counts_add_up(g, c.what);
    std::string err_has = c.err_has;
    for (std::size_t at; (at = err_has.find("OUT/")) != std::string::npos;)
      err_has.replace(at, 4, g.path(""));
    EXPECT_NE(g.err_text.find(err_has), std::string::npos) << c.what << "\n" << g.err_text;
    EXPECT_EQ(g.read("Beta.map"), c.moved ? moved_map : plain.read("Beta.map")) << c.what;
    // Nothing galaxy was not asked for is written over: the files put
    // there stand as they were, and NAME.csv is the generated one.
    for (const auto& f : c.files)
      EXPECT_EQ(g.read(f.first), f.second) << c.what << " " << f.first;
    EXPECT_EQ(g.read("Beta.csv"), generated) << c.what;
    bool noticed = g.read("systems/Beta.html").find("is the edited sheet of Beta") !=
                   std::string::npos;
    EXPECT_EQ(noticed, c.on_page) << c.what;
  }
}

TEST(KeptWorkbook, EditedAgainRegeneratedRemovedAndOrphaned) {
  Galaxy g(kSmallGalaxy);
  ASSERT_EQ(g.build(), 0) << g.err_text;
  std::string generated = g.read("Beta.csv"), first_map = g.read("Beta.map");
  std::string moved = replaced(generated, kBetaPlanet, kBetaPlanetMoved);
  std::string book = workbook_of(".xlsx", "Beta", moved);
  write_file_bytes(g.path("Beta.xlsx"), book);
  ASSERT_EQ(g.build(), 0) << g.err_text;
  std::string moved_map = g.read("Beta.map");
  ASSERT_NE(moved_map, first_map);

  // Nothing changed: nothing is baked, the edit is still counted.
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(g.report.baked, 0);
  EXPECT_EQ(g.report.edits_kept, 1);
  EXPECT_EQ(g.report.up_to_date, 2);

  // Saved again (a new file renamed over the old): baked again from it.
  std::string farther = replaced(generated, kBetaPlanet, "Body,Beta I,Beta Star,60000000000");
  g.save(g.path("Beta.xlsx"), workbook_of(".xlsx", "Beta", farther));
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(g.report.edits_kept, 1);
  EXPECT_NE(g.read("Beta.map"), moved_map);
  EXPECT_NE(g.read("Beta.map"), first_map);
  book = g.read("Beta.xlsx");

  // --regenerate cannot replace a workbook: it says so and leaves it.
  g.opt.regenerate = {"Beta"};
  ASSERT_EQ(g.build(), 0) << g.err_text;
  g.opt.regenerate.clear();
  EXPECT_EQ(g.read("Beta.xlsx"), book);
  EXPECT_EQ(g.report.edits_kept, 1);
  EXPECT_NE(g.err_text.find("warning: --regenerate Beta leaves " + g.path("Beta.xlsx")),
            std::string::npos)
      << g.err_text;

  // Moved away: Beta is baked from its generated sheet again.
  fs::rename(g.path("Beta.xlsx"), g.scratch.file("Beta.xlsx"));
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(g.report.edits_kept, 0);
  EXPECT_EQ(g.read("Beta.map"), first_map);

  // A workbook of a system the design sheet no longer makes is kept, even
  // by --prune, and the warning says so.
  fs::rename(g.scratch.file("Beta.xlsx"), g.path("Beta.xlsx"));
  g.save(g.design, replaced(kSmallGalaxy,
                            "Center,Beta\nStar,Beta Star\nPlanet,Beta I\n"
                            "Lpoint,Beta Gate,Beta Star,Beta I,2,Alpha,Gamma\n",
                            ""));
  g.opt.prune = true;
  g.build();
  EXPECT_EQ(g.read("Beta.xlsx"), book);
  EXPECT_FALSE(fs::exists(g.path("Beta.csv")));
  EXPECT_NE(g.err_text.find("warning: " + g.path("Beta.xlsx") +
                            " is the edited sheet of Beta, which the design sheet no longer "
                            "makes: kept"),
            std::string::npos)
      << g.err_text;
}

// As with an edited CSV sheet, the name list stays with the workbook's
// version of the system; the new one goes beside it, and NAME.csv is the
// new generated sheet.
TEST(KeptWorkbook, TheNameListStaysWithTheWorkbook) {
  Galaxy g(kSmallGalaxy);
  ASSERT_EQ(g.build(), 0) << g.err_text;
  std::string old_list = g.read("Beta.txt"), old_sheet = g.read("Beta.csv");
  std::string moved = replaced(old_sheet, kBetaPlanet, kBetaPlanetMoved);
  write_file_bytes(g.path("Beta.ods"), workbook_of(".ods", "Beta", moved));
  ASSERT_EQ(g.build(), 0) << g.err_text;
  std::string map = g.read("Beta.map");

  g.save(g.design, replaced(kSmallGalaxy, "Planet,Beta I\n", "Planet,Beta I\nMoon,Beta Ia\n"));
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(g.report.edits_kept, 1) << g.err_text;
  EXPECT_EQ(g.read("Beta.txt"), old_list);
  EXPECT_NE(g.read("Beta.generated.txt").find("Beta Ia"), std::string::npos);
  EXPECT_NE(g.read("Beta.csv"), old_sheet);
  EXPECT_FALSE(fs::exists(g.path("Beta.generated.csv")));
  EXPECT_EQ(g.read("Beta.map"), map);
  EXPECT_NE(g.err_text.find(g.path("Beta.txt") + " is kept with the edited " + g.path("Beta.ods")),
            std::string::npos)
      << g.err_text;
}

TEST(KeptWorkbook, WatchBuildsAgainWhenTheWorkbookIsSaved) {
  Galaxy g(kSmallGalaxy);
  ASSERT_EQ(g.build(), 0) << g.err_text;
  std::string generated = g.read("Beta.csv");
  std::string moved = replaced(generated, kBetaPlanet, kBetaPlanetMoved);
  // The workbook stands before the watch begins, so that its save is a
  // change of a file the watch already knows, whenever it comes.
  write_file_bytes(g.path("Beta.xlsx"), workbook_of(".xlsx", "Beta", generated));
  galaxy::WatchOptions w;
  w.max_builds = 2;
  w.poll_ms = 20;
  std::atomic<int> builds{0};
  std::string first_map;
  w.after_build = [&](int, const galaxy::BuildReport&, const std::string&) {
    if (builds == 0)
      first_map = g.read("Beta.map");
    ++builds;
  };
  CapturedOutput o, e;
  int last = -1;
  std::thread watcher([&] { galaxy::watch_galaxy(g.opt, w, o.file, e.file, &last); });
  while (builds == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The lock files start no build of their own; the save, by rename, does.
  write_file_bytes(g.path(".~lock.Beta.xlsx#"), "lock");
  write_file_bytes(g.path("~$Beta.xlsx"), "lock");
  g.save(g.path("Beta.xlsx"), workbook_of(".xlsx", "Beta", moved));
  watcher.join();
  EXPECT_EQ(last, 0) << e.text();
  EXPECT_EQ(builds, 2);
  EXPECT_NE(g.read("Beta.map"), first_map) << e.text();
}

}  // namespace
