#include "galaxy/build.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <filesystem>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bench/galaxy_gen.h"
#include "common/platform.h"
#include "common/test_util.h"
#include "galaxy/galaxy.h"
#include "galaxy/galaxy_test_util.h"
#include "galaxy/manifest.h"
#include "galaxy/watch.h"
#include "workbook/test_workbooks.h"
#include "mapbake/mapbake.h"
#include "sheetgen/sheetgen.h"

namespace fs = std::filesystem;

namespace {

using namespace galaxy_test;

std::map<std::string, fs::file_time_type> stamps_in(const fs::path& dir) {
  std::map<std::string, fs::file_time_type> s;
  for (const auto& e : fs::directory_iterator(dir))
    s[e.path().filename().string()] = e.last_write_time();
  return s;
}

// What the separate tools make: sheetgen, then mapbake on every sheet.
Files separate_tools(const std::string& design) {
  ScratchDir dir;
  std::string out_dir = dir.path.string() + "/";
  CapturedOutput progress;
  const char* gen_argv[] = {"sheetgen", design.c_str()};
  EXPECT_EQ(run_sheetgen(2, gen_argv, progress.file, out_dir.c_str()), 0);
  for (const auto& [name, bytes] : files_in(dir.path)) {
    if (fs::path(name).extension() != ".csv")
      continue;
    std::string base = dir.file(fs::path(name).stem().string());
    std::string sheet = base + ".csv", map = base + ".map", ini = base + ".ini";
    const char* bake_argv[] = {"mapbake", sheet.c_str(), map.c_str(), ini.c_str()};
    EXPECT_EQ(run_mapbake(4, bake_argv, progress.file), 0) << name;
  }
  // The tools write text with the platform's line ends (CR LF on Windows),
  // galaxy with LF everywhere: the same text either way.
  Files files = files_in(dir.path);
  for (auto& [name, bytes] : files) {
    if (fs::path(name).extension() == ".map")
      continue;
    std::string lf;
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
        lf.push_back(bytes[i]);
    bytes = lf;
  }
  return files;
}

// What the separate tools make too: without galaxy.lock and the pictures
// (NAME.svg, NAME.objects.js, galaxy.svg, galaxy.dot, index.html), which
// pages_test checks.
Files without_lock(Files f) {
  f.erase(galaxy::kManifestName);
  for (auto it = f.begin(); it != f.end();) {
    const std::string& name = it->first;
    auto ends = [&name](const std::string& end) {
      return name.size() > end.size() &&
             name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    bool picture = name == "index.html" || name == "galaxy.dot" || ends(".svg") ||
                   ends(".objects.js");
    it = picture ? f.erase(it) : std::next(it);
  }
  return f;
}

TEST(GalaxyBuild, MakesTheSameBytesAsTheSeparateTools) {
  struct Case {
    const char* what;
    std::string design;
  } cases[] = {
      {"bundled example", read_file_bytes(std::string(EXAMPLES_DIR) + "/design_sheet.csv")},
      {"small galaxy", kSmallGalaxy},
      {"generated galaxy", make_design_sheet(40)},
  };
  for (const Case& c : cases) {
    Files expected;
    // 4: more threads than this machine's cores, any order of finishing.
    // 1: every system on the calling thread, in one bake table after the
    // other system's.
    for (int jobs : {4, 1}) {
      Galaxy g(c.design);
      g.opt.jobs = jobs;
      ASSERT_EQ(g.build(), 0) << c.what << g.err_text;
      Files built = files_in(g.out);
      EXPECT_EQ(built.count(galaxy::kManifestName), 1u) << c.what;
      if (expected.empty())
        expected = separate_tools(g.design);
      EXPECT_EQ(without_lock(built), expected) << c.what << ", jobs " << jobs;
      EXPECT_EQ(g.report.generated, g.report.systems) << c.what;
    }
  }
}

TEST(GalaxyBuild, ASecondBuildWithNothingChangedWritesNothing) {
  Galaxy g(kSmallGalaxy);
  ASSERT_EQ(g.build(), 0) << g.err_text;
  auto before = stamps_in(g.out);
  Files bytes = files_in(g.out);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(stamps_in(g.out), before);
  EXPECT_EQ(files_in(g.out), bytes);
  EXPECT_TRUE(g.report.written.empty());
  EXPECT_NE(g.out_text.find("nothing to do"), std::string::npos) << g.out_text;
  EXPECT_NE(g.out_text.find("3 systems: 0 generated, 0 edits kept, 0 baked, 3 up to date, 0 failed"),
            std::string::npos)
      << g.out_text;
}

// A file whose bytes are as recorded but whose time is not (a copy of the
// folder, a checkout, a touch) is vouched for by its bytes once, and its
// new time recorded: the build after that has nothing to do again.
TEST(GalaxyBuild, AFileMerelyTouchedIsRecordedOnceWithItsNewTime) {
  struct Case {
    const char* what;
    std::vector<std::string> touched;  // "" is the design sheet
    int baked;                         // by the first build after the touch
  } cases[] = {
      {"maps", {"Alpha.map", "Beta.map", "Gamma.map"}, 3},
      {"system sheets", {"Alpha.csv", "Beta.csv", "Gamma.csv"}, 0},
      {"design sheet", {""}, 0},
      {"pages and the galaxy map", {"index.html", "galaxy.svg", "galaxy.dot"}, 0},
  };
  for (const Case& c : cases) {
    Galaxy g(kSmallGalaxy);
    ASSERT_EQ(g.build(), 0) << g.err_text;
    Files bytes = files_in(g.out);
    // Older than any galaxy.lock to come, so that its time can vouch.
    auto earlier = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const std::string& name : c.touched)
      fs::last_write_time(name.empty() ? g.design : g.path(name), earlier);
    ASSERT_EQ(g.build(), 0) << c.what << g.err_text;
    EXPECT_EQ(g.report.baked, c.baked) << c.what;
    EXPECT_EQ(g.report.written, std::vector<std::string>{g.path(galaxy::kManifestName)})
        << c.what;
    ASSERT_EQ(g.build(), 0) << c.what << g.err_text;
    EXPECT_TRUE(g.report.written.empty()) << c.what << g.out_text;
    EXPECT_EQ(g.report.up_to_date, 3) << c.what << g.out_text;
    bytes.erase(galaxy::kManifestName);
    Files now = files_in(g.out);
    now.erase(galaxy::kManifestName);
    EXPECT_EQ(now, bytes) << c.what;
  }
}

TEST(GalaxyBuild, AnEditedSheetIsKeptAndBakedFromUntilRegenerated) {
  Galaxy g(kSmallGalaxy);
  ASSERT_EQ(g.build(), 0) << g.err_text;
  auto before = stamps_in(g.out);

  // The designer moves a planet; only that system is baked again.
  std::string edited = replaced(g.read("Beta.csv"), "Body,Beta I,Beta Star,40000000000",
                                "Body,Beta I,Beta Star,50000000000");
  g.save(g.path("Beta.csv"), edited);
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(g.report.edits_kept, 1);
  EXPECT_EQ(g.report.up_to_date, 2);
  EXPECT_EQ(g.read("Beta.csv"), edited);
  EXPECT_EQ(stamps_in(g.out)["Alpha.map"], before["Alpha.map"]);
  std::string sheet = g.path("Beta.csv");
  ScratchDir ref;
  std::string map = ref.file("Beta.map"), ini = ref.file("Beta.ini");
  CapturedOutput progress;
  const char* argv[] = {"mapbake", sheet.c_str(), map.c_str(), ini.c_str()};
  ASSERT_EQ(run_mapbake(4, argv, progress.file), 0);
  EXPECT_EQ(g.read("Beta.map"), read_file_bytes(map));

  // A change of the design sheet that changes Beta's sheet: the edit stays,
  // the new version goes beside it, and the notice says how to take it.
  std::string old_list = g.read("Beta.txt");
  g.save(g.design, replaced(kSmallGalaxy, "Planet,Beta I\n", "Planet,Beta I\nMoon,Beta Ia\n"));
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(g.read("Beta.csv"), edited);
  EXPECT_EQ(g.report.edits_kept, 1);
  Files tools = separate_tools(g.design);
  EXPECT_EQ(g.read("Beta.generated.csv"), tools["Beta.csv"]);
  // The name list goes with the kept sheet: the map and the names come
  // from one version of the system.
  EXPECT_EQ(g.read("Beta.txt"), old_list);
  EXPECT_EQ(g.read("Beta.generated.txt"), tools["Beta.txt"]);
  EXPECT_NE(g.err_text.find(g.path("Beta.txt") + " is kept with the edited " + g.path("Beta.csv")),
            std::string::npos)
      << g.err_text;
  EXPECT_NE(g.err_text.find(g.path("Beta.csv")), std::string::npos) << g.err_text;
  EXPECT_NE(g.err_text.find(g.path("Beta.generated.csv")), std::string::npos) << g.err_text;
  EXPECT_NE(g.err_text.find("galaxy build --regenerate Beta"), std::string::npos) << g.err_text;

  g.opt.regenerate = {"Beta"};
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(g.read("Beta.csv"), tools["Beta.csv"]);
  EXPECT_EQ(g.read("Beta.csv.bak"), edited);
  EXPECT_FALSE(fs::exists(g.path("Beta.generated.csv")));
  EXPECT_FALSE(fs::exists(g.path("Beta.generated.txt")));
  EXPECT_EQ(without_lock(files_in(g.out)).erase("Beta.csv.bak"), 1u);
  Files now = without_lock(files_in(g.out));
  now.erase("Beta.csv.bak");
  EXPECT_EQ(now, tools);
}

TEST(GalaxyBuild, ADamagedManifestLicensesNoOverwrite) {
  for (const char* damage : {"{not json", "{\"galaxy_version\": 1}", ""}) {
    Galaxy g(kSmallGalaxy);
    ASSERT_EQ(g.build(), 0) << g.err_text;
    write_file_bytes(g.path("galaxy.lock"), damage);
    std::string old_beta = g.read("Beta.csv");
    g.save(g.design, replaced(kSmallGalaxy, "Planet,Beta I\n", "Planet,Beta I\nMoon,Beta Ia\n"));
    EXPECT_EQ(g.build(), 0) << g.err_text;
    EXPECT_EQ(g.read("Beta.csv"), old_beta) << damage;
    EXPECT_EQ(g.read("Beta.generated.csv"), separate_tools(g.design)["Beta.csv"]) << damage;
    EXPECT_NE(g.err_text.find("galaxy.lock is damaged"), std::string::npos) << g.err_text;
    // The next build knows again which files are its own.
    galaxy::Manifest m;
    std::string why;
    EXPECT_EQ(galaxy::load_manifest(g.path("galaxy.lock"), &m, &why),
              galaxy::ManifestState::kLoaded);
  }
}

TEST(GalaxyBuild, AFailedWriteLeavesNoPartFileAndIsNotRecorded) {
  Galaxy g(kSmallGalaxy);
  ASSERT_EQ(g.build(), 0) << g.err_text;
  std::string old_map = g.read("Beta.map");
  std::string old_sheet = g.read("Beta.csv");

  std::string changed = replaced(kSmallGalaxy, "Planet,Beta I\n", "Planet,Beta I\nMoon,Beta Ia\n");
  g.save(g.design, changed);
  for (const char* failing : {"Beta.csv", "Beta.map"}) {
    std::string target = g.path(failing);
    g.opt.write_fault = [target](const std::string& path) { return path == target; };
    EXPECT_EQ(g.build(), 1) << failing;
    EXPECT_NE(g.err_text.find("Error: cannot write " + target), std::string::npos) << g.err_text;
    for (const auto& [name, bytes] : files_in(g.out))
      EXPECT_EQ(name.find(".galaxy-tmp"), std::string::npos) << name;
    galaxy::Manifest m;
    std::string why;
    ASSERT_EQ(galaxy::load_manifest(g.path("galaxy.lock"), &m, &why),
              galaxy::ManifestState::kLoaded);
    EXPECT_EQ(m.files[failing].hash, galaxy::content_hash(g.read(failing))) << failing;
  }
  EXPECT_EQ(g.read("Beta.map"), old_map);

  g.opt.write_fault = nullptr;
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(without_lock(files_in(g.out)), separate_tools(g.design));
}

// An edit's galaxy.lock takes its unchanged entries from the old one file
// to file. Where the old one changes before they are copied (here just
// before the new one is written), by its bytes or only its time, nothing
// is copied from it: the new one is made whole, and records this build.
TEST(GalaxyBuild, AGalaxyLockChangedBeforeItIsCopiedFromIsMadeWhole) {
  struct Case {
    const char* what;
    void (*change)(const std::string& lock);
  } cases[] = {
      {"its bytes moved on", [](const std::string& lock) {
         write_file_bytes(lock, " " + read_file_bytes(lock));
       }},
      {"touched", [](const std::string& lock) {
         fs::last_write_time(lock, fs::last_write_time(lock) + std::chrono::seconds(2));
       }},
  };
  for (const Case& c : cases) {
    Galaxy g(kSmallGalaxy);
    ASSERT_EQ(g.build(), 0) << g.err_text;
    std::string edited = replaced(g.read("Beta.csv"), "Body,Beta I,Beta Star,40000000000",
                                  "Body,Beta I,Beta Star,50000000000");
    g.save(g.path("Beta.csv"), edited);
    const std::string lock = g.path("galaxy.lock");
    int changed = 0;
    g.opt.write_fault = [&](const std::string& path) {
      if (path == lock && changed++ == 0)
        c.change(lock);
      return false;
    };
    ASSERT_EQ(g.build(), 0) << c.what << ": " << g.err_text;
    EXPECT_EQ(changed, 2) << c.what;  // the copy given up, then the whole text
    galaxy::Manifest m;
    std::string why;
    ASSERT_EQ(galaxy::load_manifest(lock, &m, &why), galaxy::ManifestState::kLoaded)
        << c.what << ": " << why;
    EXPECT_EQ(g.read("galaxy.lock"), galaxy::manifest_text(m)) << c.what;
    ASSERT_EQ(m.systems.size(), 3u) << c.what;
    EXPECT_EQ(m.systems[1].baked_from, galaxy::content_hash(edited)) << c.what;
    EXPECT_EQ(m.files["Beta.map"].hash, galaxy::content_hash(g.read("Beta.map"))) << c.what;
    for (const auto& [name, bytes] : files_in(g.out))
      EXPECT_EQ(name.find(".galaxy-tmp"), std::string::npos) << name;
    g.opt.write_fault = nullptr;
    ASSERT_EQ(g.build(), 0) << g.err_text;
    EXPECT_TRUE(g.report.written.empty()) << c.what;
  }
}

TEST(GalaxyBuild, ASystemSheetWithErrorsKeepsItsMapAndTheOthersAreBuilt) {
  Galaxy g(kSmallGalaxy);
  ASSERT_EQ(g.build(), 0) << g.err_text;
  std::string old_map = g.read("Gamma.map");
  g.save(g.path("Gamma.csv"), replaced(g.read("Gamma.csv"), "Gamma I,Gamma Star", "Gamma I,Nowhere"));
  g.save(g.path("Alpha.csv"), replaced(g.read("Alpha.csv"), "Body,Alpha I,Alpha Star,40000000000",
                                       "Body,Alpha I,Alpha Star,50000000000"));
  EXPECT_EQ(g.build(), 1);
  EXPECT_EQ(g.read("Gamma.map"), old_map);
  EXPECT_NE(g.err_text.find(g.path("Gamma.csv") + ":"), std::string::npos) << g.err_text;
  EXPECT_NE(g.err_text.find(": error: "), std::string::npos) << g.err_text;
  EXPECT_EQ(g.report.edits_kept, 1) << g.err_text;
  EXPECT_EQ(g.report.failed, 1) << g.err_text;
  EXPECT_EQ(g.report.up_to_date, 1) << g.err_text;
}

// However a build goes, the summary puts each system in exactly one state,
// and the page says what the summary says. A build that stops says so,
// with no counts of systems.
TEST(GalaxyBuild, TheSummaryCountsEachSystemOnce) {
  struct Case {
    const char* what;
    std::function<void(Galaxy*)> change;
    int failed, edits_kept, generated, baked, up_to_date;
    bool stops = false;
  } cases[] = {
      {"nothing changed", [](Galaxy*) {}, 0, 0, 0, 0, 3},
      {"a value edited",
       [](Galaxy* g) {
         g->save(g->path("Beta.csv"), replaced(g->read("Beta.csv"),
                                               "Body,Beta I,Beta Star,40000000000",
                                               "Body,Beta I,Beta Star,50000000000"));
       },
       0, 1, 0, 0, 2},
      {"a row appended to a sheet",
       [](Galaxy* g) {
         std::string sheet = g->read("Beta.csv");
         std::size_t planet = sheet.find("Body,Beta I,");
         std::string row = sheet.substr(planet, sheet.find('\n', planet) + 1 - planet);
         g->save(g->path("Beta.csv"), sheet + replaced(row, "Beta I,", "Beta II,"));
       },
       0, 1, 0, 0, 2},
      {"a sheet saved again unchanged",
       [](Galaxy* g) { g->save(g->path("Beta.csv"), g->read("Beta.csv")); }, 0, 0, 0, 0, 3},
      {"galaxy.lock deleted",
       [](Galaxy* g) { fs::remove(g->path(galaxy::kManifestName)); }, 0, 0, 0, 3, 0},
      {"a map deleted", [](Galaxy* g) { fs::remove(g->path("Gamma.map")); }, 0, 0, 0, 1, 2},
      {"a system added to the design",
       [](Galaxy* g) { g->save(g->design, std::string(kSmallGalaxy) + "Center,Delta\nStar,Delta Star\n"); },
       0, 0, 1, 0, 3},
      {"a failed write",
       [](Galaxy* g) {
         g->save(g->design, replaced(kSmallGalaxy, "Planet,Beta I\n", "Planet,Beta I\nMoon,Beta Ib\n"));
         std::string target = g->path("Beta.csv");
         g->opt.write_fault = [target](const std::string& p) { return p == target; };
       },
       1, 0, 1, 0, 1},  // Gamma comes after Beta in sheetgen's draws
      {"the guard against writing over the design sheet",
       [](Galaxy* g) {
         fs::remove(g->path("Beta.map"));
         fs::create_hard_link(g->design, g->path("Beta.map"));
       },
       0, 0, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    Galaxy g(kSmallGalaxy);
    ASSERT_EQ(g.build(), 0) << g.err_text;
    c.change(&g);
    g.build();
    const galaxy::BuildReport& r = g.report;
    EXPECT_EQ(r.stopped, c.stops) << c.what << "\n" << g.out_text << g.err_text;
    if (c.stops) {
      EXPECT_NE(g.out_text.find("galaxy: stopped before building any system; 1 error"),
                std::string::npos)
          << c.what << "\n" << g.out_text;
      EXPECT_EQ(g.out_text.find("up to date"), std::string::npos) << c.what << g.out_text;
    } else {
      expect_counts_add_up(g, c.what);
    }
    EXPECT_EQ(r.failed, c.failed) << c.what << "\n" << g.out_text << g.err_text;
    EXPECT_EQ(r.edits_kept, c.edits_kept) << c.what << "\n" << g.out_text << g.err_text;
    EXPECT_EQ(r.generated, c.generated) << c.what << "\n" << g.out_text << g.err_text;
    EXPECT_EQ(r.baked, c.baked) << c.what << "\n" << g.out_text << g.err_text;
    EXPECT_EQ(r.up_to_date, c.up_to_date) << c.what << "\n" << g.out_text << g.err_text;
  }
}

TEST(GalaxyBuild, AStoppedBuildSaysSoInItsSummary) {
  Galaxy g(replaced(kSmallGalaxy, "Shipyard", "Shipyrd"));
  EXPECT_EQ(g.build(), 1);
  EXPECT_NE(g.out_text.find("galaxy: stopped before building any system; 1 error"),
            std::string::npos)
      << g.out_text;
}

// The design sheet kept in the output folder under a system's file name,
// by that name or through a link, is never written over.
TEST(GalaxyBuild, ASystemWhoseFileIsTheDesignSheetStopsTheBuild) {
  for (const char* how : {"as Alpha.csv", "linked as Beta.map"}) {
    Galaxy g(kSmallGalaxy);
    fs::create_directories(g.out);
    bool linked = how[0] == 'l';
    std::string inside = g.path(linked ? "Beta.map" : "Alpha.csv");
    if (linked) {
      fs::create_hard_link(g.design, inside);
    } else {
      fs::rename(g.design, inside);
      g.opt.design_sheet = inside;
    }
    std::string before = read_file_bytes(g.opt.design_sheet);
    EXPECT_EQ(g.build(), 1) << how;
    EXPECT_NE(g.err_text.find("would write over the design sheet"), std::string::npos)
        << how << g.err_text;
    EXPECT_EQ(read_file_bytes(g.opt.design_sheet), before) << how;
  }
}

TEST(GalaxyBuild, DesignSheetErrorsStopTheBuildBeforeAnyWrite) {
  Galaxy g(replaced(kSmallGalaxy, "Shipyard", "Shipyrd"));
  EXPECT_EQ(g.build(), 1);
  EXPECT_FALSE(fs::exists(g.out));
  EXPECT_NE(g.err_text.find(g.design + ":6:3: error: "), std::string::npos) << g.err_text;
}

TEST(GalaxyBuild, BrokenRoutesAreWarningsOrWithWerrorErrors) {
  Galaxy g(replaced(kSmallGalaxy, "1,Beta\nCenter,Beta", "1,Betta\nCenter,Beta"));
  ASSERT_EQ(g.build(), 0) << g.err_text;
  // Alpha's sheet stands as generated: the design sheet's row is where the
  // route is mended.
  EXPECT_NE(g.err_text.find(g.design +
                            ":7:6: warning: route 'Betta' names no system of the galaxy; "
                            "did you mean 'Beta'?"),
            std::string::npos)
      << g.err_text;
  EXPECT_NE(g.err_text.find("the route from 'Beta' to 'Alpha' runs one way: no route list of "
                            "'Alpha' names 'Beta'"),
            std::string::npos)
      << g.err_text;
  g.opt.werror = true;
  EXPECT_EQ(g.build(), 1);
  EXPECT_NE(g.err_text.find(":7:6: error: route 'Betta'"), std::string::npos) << g.err_text;

  // Nothing changed: the same findings again. A hand edit that mends the
  // route is seen.
  g.opt.werror = false;
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_NE(g.err_text.find(":7:6: warning: route 'Betta'"), std::string::npos) << g.err_text;
  // An edit that leaves the routes as they were keeps their findings, now
  // at the kept sheet's own line; one that moves a route moves its finding.
  write_file_bytes(g.path("Alpha.csv"),
                   replaced(g.read("Alpha.csv"), ",0,1,0,0,0,", ",0,2,0,0,0,"));
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_NE(g.err_text.find("Alpha.csv:8:6: warning: route 'Betta'"), std::string::npos)
      << g.err_text;
  write_file_bytes(g.path("Alpha.csv"), "\n" + g.read("Alpha.csv"));
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_NE(g.err_text.find("Alpha.csv:9:6: warning: route 'Betta'"), std::string::npos)
      << g.err_text;
  EXPECT_EQ(g.err_text.find(":8:6: warning: route 'Betta'"), std::string::npos) << g.err_text;
  write_file_bytes(g.path("Alpha.csv"), replaced(g.read("Alpha.csv"), "Betta", "Beta"));
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(g.err_text.find("Betta"), std::string::npos) << g.err_text;
  EXPECT_EQ(g.err_text.find("runs one way"), std::string::npos) << g.err_text;
}

// Names are bytes: what galaxy.lock cannot hold as text of a route name
// that is not UTF-8 is worked out again by the next build.
TEST(GalaxyBuild, ARouteNameThatIsNotUtf8IsCheckedAgainByEveryBuild) {
  Galaxy g(replaced(kSmallGalaxy, "1,Beta\nCenter,Beta", "1,Be\xD1ta\nCenter,Beta"));
  ASSERT_EQ(g.build(), 0) << g.err_text;
  // Once, at the design sheet's row: Alpha's sheet stands as generated.
  const std::string unknown = g.design + ":7:6: warning: 'Be\\xD1ta' is not UTF-8 text";
  EXPECT_EQ(occurrences(g.err_text, unknown), 1) << g.err_text;
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(occurrences(g.err_text, unknown), 1) << g.err_text;
  EXPECT_TRUE(g.report.written.empty());
  galaxy::Manifest m;
  std::string why;
  EXPECT_EQ(galaxy::load_manifest(g.path("galaxy.lock"), &m, &why), galaxy::ManifestState::kLoaded)
      << why;
  // The galaxy map names it as text.
  EXPECT_NE(g.read("galaxy.dot").find("\"?Be\\\\xd1ta\""), std::string::npos) << g.read("galaxy.dot");
}

// galaxy.lock vouches for a file by its size and time only when the file
// is older than galaxy.lock: an edit of the same size at once is seen.
TEST(GalaxyBuild, AnEditOfTheSameSizeRightAfterABuildIsSeen) {
  Galaxy g(kSmallGalaxy);
  ASSERT_EQ(g.build(), 0) << g.err_text;
  std::string edited = replaced(g.read("Beta.csv"), "Beta Gate", "Beta Gape");
  write_file_bytes(g.path("Beta.csv"), edited);
  g.save(g.design, replaced(kSmallGalaxy, "Planet,Beta I\n", "Planet,Beta I\nMoon,Beta Ia\n"));
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(g.read("Beta.csv"), edited);
  EXPECT_TRUE(fs::exists(g.path("Beta.generated.csv")));
  EXPECT_EQ(g.report.edits_kept, 1) << g.err_text;
}

TEST(GalaxyBuild, FilesOfARemovedSystemAreListedAndPrunedOnlyWhenGalaxyWroteThem) {
  Galaxy g(kSmallGalaxy);
  ASSERT_EQ(g.build(), 0) << g.err_text;
  write_file_bytes(g.path("notes.txt"), "mine");
  std::string without_gamma = kSmallGalaxy;
  without_gamma.erase(without_gamma.find("Center,Gamma"));
  g.save(g.design, without_gamma);
  g.build();
  EXPECT_TRUE(fs::exists(g.path("Gamma.map")));
  EXPECT_NE(g.err_text.find(g.path("Gamma.map") + " is no longer made"), std::string::npos)
      << g.err_text;
  write_file_bytes(g.path("Gamma.txt"), "edited");
  g.opt.prune = true;
  g.build();
  for (const char* gone : {"Gamma.csv", "Gamma.map", "Gamma.ini"})
    EXPECT_FALSE(fs::exists(g.path(gone))) << gone;
  EXPECT_EQ(g.read("Gamma.txt"), "edited");
  EXPECT_EQ(g.read("notes.txt"), "mine");
  EXPECT_TRUE(fs::exists(g.scratch.file("design.csv")));
}

TEST(GalaxyWatch, BuildsAgainAfterASaveByRename) {
  Galaxy g(kSmallGalaxy);
  galaxy::WatchOptions w;
  w.max_builds = 2;
  w.poll_ms = 20;
  CapturedOutput o, e;
  int last = -1;
  std::thread watcher(
      [&] { galaxy::watch_galaxy(g.opt, w, o.file, e.file, &last); });
  while (!fs::exists(g.path("galaxy.lock")))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::string changed = replaced(kSmallGalaxy, "Planet,Beta I\n", "Planet,Beta I\nMoon,Beta Ia\n");
  g.save(g.design, changed);
  watcher.join();
  EXPECT_EQ(last, 0) << e.text();
  // The design sheet and three system sheets.
  EXPECT_NE(o.text().find("galaxy: watching 4 files; Ctrl-C to stop\n"), std::string::npos)
      << o.text();
  EXPECT_EQ(g.read("Beta.csv"), separate_tools(g.design)["Beta.csv"]);
}

// The lock and owner files a spreadsheet program keeps beside a sheet it
// has open are no saves of a sheet.
TEST(GalaxyWatch, TakesNoSpreadsheetLockFileForASave) {
  for (const char* name : {"~$Beta.csv", ".~lock.Beta.csv#", ".Beta.csv.swp", "Beta.csv~",
                           "Beta.csv.tmp"})
    EXPECT_TRUE(galaxy::is_editor_side_file(name)) << name;
  for (const char* name : {"Beta.csv", "Beta~2.csv", "$Beta.csv", "Beta.generated.csv"})
    EXPECT_FALSE(galaxy::is_editor_side_file(name)) << name;

  // Lock files made while watch looks: its second build is the design
  // sheet's save, and it watches the same four files as before.
  Galaxy g(kSmallGalaxy);
  galaxy::WatchOptions w;
  w.max_builds = 2;
  w.poll_ms = 20;
  CapturedOutput o, e;
  int last = -1;
  std::thread watcher([&] { galaxy::watch_galaxy(g.opt, w, o.file, e.file, &last); });
  while (!fs::exists(g.path("galaxy.lock")))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  write_file_bytes(g.path("~$Beta.csv"), "owner");
  write_file_bytes(g.path(".~lock.Beta.csv#"), "lock");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string changed = replaced(kSmallGalaxy, "Planet,Beta I\n", "Planet,Beta I\nMoon,Beta Ia\n");
  g.save(g.design, changed);
  watcher.join();
  EXPECT_EQ(last, 0) << e.text();
  EXPECT_EQ(o.text().find("watching 5"), std::string::npos) << o.text();
  EXPECT_EQ(g.read("Beta.csv"), separate_tools(g.design)["Beta.csv"]);
}

// kSmallGalaxy kept as a workbook, one region per tab: Alpha and Beta on
// the first, Gamma (after a heading row of its own) on the second.
std::string small_galaxy_workbook(const std::string& design) {
  using namespace test_workbooks;
  std::size_t gamma = design.find("Center,Gamma");
  std::string north = design.substr(0, gamma);
  std::string south = "Kind,Name,Station type,Faction\n" + design.substr(gamma);
  return zip_bytes(xlsx_parts({{"North", xlsx_rows(north)}, {"South", xlsx_rows(south)}}));
}

// Makes `g`'s design sheet that workbook.
void use_workbook(Galaxy* g, const std::string& design) {
  fs::remove(g->design);
  g->design = g->scratch.file("design.xlsx");
  g->opt.design_sheet = g->design;
  write_file_bytes(g->design, small_galaxy_workbook(design));
}

TEST(GalaxyWorkbook, TabsOfADesignWorkbookAreOneDesignSheet) {
  Galaxy csv(kSmallGalaxy);
  ASSERT_EQ(csv.build(), 0) << csv.err_text;
  Galaxy book("");
  use_workbook(&book, kSmallGalaxy);
  ASSERT_EQ(book.build(), 0) << book.err_text;
  for (const char* name : {"Alpha.csv", "Beta.csv", "Gamma.csv", "Gamma.map", "Gamma.txt"})
    EXPECT_EQ(book.read(name), csv.read(name)) << name;

  // A finding names the worksheet's cell.
  Galaxy bad("");
  use_workbook(&bad, replaced(kSmallGalaxy, "Giant,Gamma I\n",
                              "Giant,Gamma I\nStation,Gamma Dock,Shipyard,Nobody\n"));
  EXPECT_EQ(bad.build(), 1);
  EXPECT_NE(bad.err_text.find(bad.design + ":South!D5: error: faction keyword 'Nobody'"),
            std::string::npos)
      << bad.err_text;
}

TEST(GalaxyWatch, BuildsAgainAfterAWorkbookSaveBesideItsLockFiles) {
  Galaxy g("");
  use_workbook(&g, kSmallGalaxy);
  galaxy::WatchOptions w;
  w.max_builds = 2;
  w.poll_ms = 20;
  CapturedOutput o, e;
  int last = -1;
  std::thread watcher([&] { galaxy::watch_galaxy(g.opt, w, o.file, e.file, &last); });
  while (!fs::exists(g.path("galaxy.lock")))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The spreadsheet programs' lock files stand beside the workbook while
  // it is open; the save writes a new file and renames it over the old.
  write_file_bytes(g.scratch.file(".~lock.design.xlsx#"), "lock");
  write_file_bytes(g.scratch.file("~$design.xlsx"), "lock");
  std::string changed = replaced(kSmallGalaxy, "Planet,Beta I\n", "Planet,Beta I\nMoon,Beta Ia\n");
  g.save(g.design, small_galaxy_workbook(changed));
  watcher.join();
  EXPECT_EQ(last, 0) << e.text();
  EXPECT_NE(g.read("Beta.csv").find("Beta Ia"), std::string::npos);
}

TEST(GalaxyCommandLine, HelpVersionAndWrongUse) {
  struct Case {
    std::vector<const char*> args;
    int status;
    const char* out_has;
    const char* err_has;
  } cases[] = {
      {{"--help"}, 0, "Usage: galaxy build", ""},
      {{"--version"}, 0, "galaxy (starmap_pipeline) 0.9.0", ""},
      {{}, 2, "", "no command given"},
      {{"bake", "x.csv"}, 2, "", "unknown command 'bake'"},
      {{"build"}, 2, "", "no design sheet given"},
      {{"build", "x.csv", "--jobs", "0"}, 2, "", "--jobs needs a whole number"},
      {{"build", "x.csv", "--out"}, 2, "", "--out needs a value"},
      {{"build", "x.csv", "--fast"}, 2, "", "unknown option '--fast'"},
      {{"build", "/no/such/design.csv", "--out", "/no/such/out"}, 1, "",
       "Error: trying to open input file /no/such/design.csv"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"galaxy"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CapturedOutput o, e;
    EXPECT_EQ(run_galaxy(static_cast<int>(argv.size()), argv.data(), o.file, e.file), c.status);
    EXPECT_NE(o.text().find(c.out_has), std::string::npos) << o.text();
    EXPECT_NE(e.text().find(c.err_has), std::string::npos) << e.text();
  }
}

}  // namespace

namespace {

// A design sheet saved in an 8-bit code page: the system name that
// galaxy.lock cannot hold is named by its line, readably, with the fix.
TEST(GalaxyBuild, ASystemNameThatIsNotUtf8IsNamedAtItsRow) {
  Galaxy g(replaced(kSmallGalaxy, "Center,Beta\n", "Center,Bor\xE9" "alis\n"));
  EXPECT_EQ(g.build(), 1);
  EXPECT_NE(g.err_text.find("Error: system name 'Bor\\xe9alis' (" + g.design +
                            ":8) is not UTF-8 text; save the design sheet as CSV UTF-8"),
            std::string::npos)
      << g.err_text;
  EXPECT_NE(g.out_text.find("stopped before building any system"), std::string::npos)
      << g.out_text;
}

// Names that would be one file on Windows or macOS stop the build on every
// platform, before anything is written, naming both rows.
TEST(GalaxyBuild, SystemNamesThatWouldBeOneFileOnWindowsStopTheBuild) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> edits;  // of the small galaxy's rows
    std::string both;  // the two names and their rows (@: the design sheet's name)
  };
  const Case cases[] = {
      {{{"Center,Gamma\n", "Center,ALPHA\n"}}, "'Alpha' (@2) and 'ALPHA' (@12)"},
      {{{"Center,Gamma\n", "Center,Beta.\n"}}, "'Beta' (@8) and 'Beta.' (@12)"},
      {{{"Center,Alpha\n", "Center,B\xC3\x89TA\n"}, {"Center,Beta\n", "Center,B\xC3\xA9ta\n"}},
       "'B\xC3\x89TA' (@2) and 'B\xC3\xA9ta' (@8)"},
  };
  for (const Case& c : cases) {
    std::string sheet = kSmallGalaxy;
    for (const auto& [from, to] : c.edits)
      sheet = replaced(sheet, from, to);
    Galaxy g(sheet);
    EXPECT_EQ(g.build(), 1) << c.both;
    EXPECT_FALSE(fs::exists(g.out)) << c.both;
    std::string both = replaced(replaced(c.both, "@", g.design + ":"), "@", g.design + ":");
    EXPECT_NE(g.err_text.find("Error: systems " + both), std::string::npos) << g.err_text;
    EXPECT_NE(g.err_text.find("differ only in case or in trailing dots or spaces"),
              std::string::npos)
        << g.err_text;
  }
}

// A sheet open in a spreadsheet program, which on Windows keeps others from
// renaming or replacing it, is neither replaced nor lost: the error names
// it and says what to do, and once it is closed the same build works.
TEST(GalaxyBuild, ASheetOpenInAnotherProgramIsNamedAndKept) {
  Galaxy g(kSmallGalaxy);
  ASSERT_EQ(g.build(), 0) << g.err_text;
  std::string edited = replaced(g.read("Beta.csv"), "Body,Beta I,Beta Star,40000000000",
                                "Body,Beta I,Beta Star,50000000000");
  g.save(g.path("Beta.csv"), edited);
  ASSERT_EQ(g.build(), 0) << g.err_text;
  HeldFile held;
  if (!hold_file(g.path("Beta.csv").c_str(), &held))
    GTEST_SKIP() << "only Windows keeps a file another program holds open from being renamed";
  g.opt.regenerate = {"Beta"};
  EXPECT_EQ(g.build(), 1);
  let_go(&held);
  EXPECT_NE(g.err_text.find("Error: cannot keep " + g.path("Beta.csv") +
                            " as Beta.csv.bak: it is open in another program (a "
                            "spreadsheet?); close it there, then build again"),
            std::string::npos)
      << g.err_text;
  EXPECT_EQ(g.read("Beta.csv"), edited);
  EXPECT_FALSE(fs::exists(g.path("Beta.csv.bak")));

  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(g.read("Beta.csv.bak"), edited);
}

// Started from the desktop: a design sheet dropped on galaxy is built into
// "out" beside it; with none the window says what to do. Either way it asks
// for a key, since the window closes when galaxy ends.
TEST(GalaxyCommandLine, FromTheDesktopADroppedSheetIsBuiltIntoOutBesideIt) {
  Galaxy g(kSmallGalaxy);
  CapturedOutput o, e;
  const char* dropped[] = {"galaxy.exe", g.design.c_str()};
  EXPECT_EQ(run_galaxy_from_desktop(2, dropped, o.file, e.file), 0) << e.text();
  EXPECT_EQ(g.read("Alpha.map"), separate_tools(g.design)["Alpha.map"]);
  std::string text = o.text();
  EXPECT_NE(text.find("The galaxy is in " + g.out + ": open index.html"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Press any key to close this window."), std::string::npos) << text;

  const char* typed[] = {"galaxy.exe", "--help"};
  EXPECT_TRUE(is_desktop_command_line(1, dropped));
  EXPECT_TRUE(is_desktop_command_line(2, dropped));
  EXPECT_FALSE(is_desktop_command_line(2, typed));
  const char* build[] = {"galaxy.exe", "build", g.design.c_str()};
  EXPECT_FALSE(is_desktop_command_line(3, build));

  CapturedOutput o2, e2;
  const char* alone[] = {"galaxy.exe"};
  EXPECT_EQ(run_galaxy_from_desktop(1, alone, o2.file, e2.file), 2);
  text = o2.text();
  EXPECT_NE(text.find("Drop the design sheet (a .csv file) on galaxy.exe"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Press any key to close this window."), std::string::npos) << text;
}

}  // namespace
