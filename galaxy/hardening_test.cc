// galaxy against an attacker and against bad luck: links planted in the
// output folder, builds stopped halfway, two builds at once, names that
// clash with galaxy's own files, and writes that fail.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "bench/galaxy_gen.h"
#include "galaxy/build.h"
#include "galaxy/galaxy_test_util.h"
#include "galaxy/manifest.h"
#include "galaxy/output_files.h"
#include "galaxy/platform.h"

namespace {

using namespace galaxy_test;

// Every file of the folder but galaxy.lock, whose stamps differ from one
// build to the next; the page names the folder, which is spelt "DIR" here.
Files outputs_of(const std::string& dir) {
  Files f = files_in(dir);
  f.erase(galaxy::kManifestName);
  std::string& page = f["index.html"];
  for (std::size_t at = page.find(dir); at != std::string::npos; at = page.find(dir, at))
    page.replace(at, dir.size(), "DIR");
  return f;
}

// What a build of `design` into an empty folder leaves.
Files clean_build(const std::string& design) {
  Galaxy g(design);
  EXPECT_EQ(g.build(), 0) << g.err_text;
  return outputs_of(g.out);
}

bool can_make_links(const ScratchDir& dir) {
  std::error_code ec;
  fs::create_symlink(dir.file("nowhere"), dir.file("probe"), ec);
  bool ok = !ec;
  fs::remove(dir.file("probe"), ec);
  return ok;
}

// Links at the temporary names earlier versions used for every file a
// build writes, some leading out of the folder (to a file that does not
// stand yet), some to themselves (unreadable): the build follows none.
TEST(GalaxyHardening, LinksPlantedInTheFolderLeadNowhere) {
  Galaxy g(kSmallGalaxy);
  if (!can_make_links(g.scratch))
    GTEST_SKIP() << "no symbolic links here";
  ScratchDir outside;
  fs::create_directories(g.out);
  std::vector<std::string> names = {"galaxy.lock", "index.html", "galaxy.svg", "galaxy.dot"};
  for (const char* system : {"Alpha", "Beta", "Gamma"})
    for (const char* ext : {".csv", ".txt", ".map", ".ini", ".svg"})
      names.push_back(std::string(system) + ext);
  int n = 0;
  for (const std::string& name : names) {
    std::string link = g.path("." + name + galaxy::kTempSuffix);
    if (++n % 3 == 0)
      fs::create_symlink(link, link);
    else
      fs::create_symlink(outside.file(name), link);
  }
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_TRUE(fs::is_empty(outside.path));
  for (const auto& entry : fs::directory_iterator(g.out)) {
    EXPECT_FALSE(entry.is_symlink()) << entry.path();
    EXPECT_FALSE(galaxy::is_temp_name(entry.path().filename().string())) << entry.path();
  }
  EXPECT_EQ(differences(outputs_of(g.out), clean_build(kSmallGalaxy)), "");
}

// The folder of the systems' pages, planted as a link out of DIR: no page
// is written through it.
TEST(GalaxyHardening, ALinkAtThePagesFolderIsRefused) {
  Galaxy g(kSmallGalaxy);
  if (!can_make_links(g.scratch))
    GTEST_SKIP() << "no symbolic links here";
  ScratchDir outside;
  fs::create_directories(g.out);
  fs::create_directory_symlink(outside.path, g.path("systems"));
  EXPECT_EQ(g.build(), 1);
  EXPECT_NE(g.err_text.find("is not a folder of its own"), std::string::npos) << g.err_text;
  EXPECT_TRUE(fs::is_empty(outside.path));
  EXPECT_FALSE(fs::exists(g.path("index.html")));
}

// One way a build can be cut short: stopped after a step (as a kill or a
// power cut would stop it), or with one file's write failing.
struct Interruption {
  const char* what;
  const char* stop_after;  // a step, or null for none
  const char* failing;     // a file whose write fails, or null
};

// Builds `g` once, cut short as `c` says, then leaves its hooks as they were.
void build_interrupted(Galaxy* g, const Interruption& c) {
  std::string step = c.stop_after ? c.stop_after : "";
  g->opt.stop_after = [step](const std::string& s) { return s == step; };
  std::string failing = c.failing ? g->path(c.failing) : "";
  g->opt.write_fault = [failing](const std::string& path) { return path == failing; };
  g->build();
  g->opt.stop_after = nullptr;
  g->opt.write_fault = nullptr;
}

// A build stopped after any step (as a kill or a power cut would stop it)
// or one whose page writes failed is finished by the next build, which
// leaves exactly what a clean build leaves.
TEST(GalaxyHardening, TheBuildAfterAnInterruptionEqualsACleanBuild) {
  const std::string before = kSmallGalaxy;
  const std::string after =
      replaced(replaced(kSmallGalaxy, "Planet,Beta I\n", "Planet,Beta I\nMoon,Beta Ia\n"),
               "Lpoint,Gamma Gate,Gamma Star,Gamma I,1,Beta\n", "");
  const Files wanted = clean_build(after);
  const Interruption cases[] = {
      {"stopped after the sheets", "files", nullptr},
      {"stopped after the bake", "bake", nullptr},
      {"stopped before the pages", "stale", nullptr},
      {"stopped before galaxy.lock", "pages", nullptr},
      {"index.html not written", nullptr, "index.html"},
      {"galaxy.svg not written", nullptr, "galaxy.svg"},
      {"galaxy.lock not written", nullptr, "galaxy.lock"},
  };
  for (const Interruption& c : cases) {
    Galaxy g(before);
    ASSERT_EQ(g.build(), 0) << g.err_text;
    g.save(g.design, after);
    build_interrupted(&g, c);
    EXPECT_EQ(g.build(), 0) << c.what << "\n" << g.err_text;
    EXPECT_EQ(differences(outputs_of(g.out), wanted), "") << c.what;
    EXPECT_EQ(g.build(), 0) << c.what;
    EXPECT_TRUE(g.report.written.empty()) << c.what << ": " << g.report.written.front();
  }
}

// A hand edit of Beta's sheet that adds a body: Beta's map and page parts
// change with it.
std::string with_another_body(const std::string& sheet) {
  std::size_t at = sheet.find("Body,Beta I,");
  EXPECT_NE(at, std::string::npos);
  if (at == std::string::npos)
    return sheet;
  std::string line = sheet.substr(at, sheet.find('\n', at) + 1 - at);
  return sheet.substr(0, at) + line + replaced(line, "Body,Beta I,", "Body,Beta Iz,") +
         sheet.substr(at + line.size());
}

// The pages' parts in the systems folder are made again only where their
// key in galaxy.lock changed, and galaxy.lock is written last: a build
// interrupted after it changed some parts, followed by a build of the
// galaxy as it was before (whose keys are those galaxy.lock still holds),
// leaves every part as a clean build does.
TEST(GalaxyHardening, PagePartsAfterAnInterruptionAndARevertEqualACleanBuild) {
  Galaxy clean(kSmallGalaxy);
  ASSERT_EQ(clean.build(), 0) << clean.err_text;
  const Files wanted = files_in(clean.path("systems"));
  const Interruption cases[] = {
      {"stopped before galaxy.lock", "pages", nullptr},
      {"a system's data not written", nullptr, "systems/Gamma.data.js"},
      {"search.js not written", nullptr, "systems/search.js"},
      {"map.js not written", nullptr, "systems/map.js"},
  };
  for (const Interruption& c : cases) {
    Galaxy g(kSmallGalaxy);
    ASSERT_EQ(g.build(), 0) << g.err_text;
    std::string sheet = g.read("Beta.csv");
    g.save(g.path("Beta.csv"), with_another_body(sheet));
    build_interrupted(&g, c);
    EXPECT_NE(differences(files_in(g.path("systems")), wanted), "") << c.what;
    g.save(g.path("Beta.csv"), sheet);
    EXPECT_EQ(g.build(), 0) << c.what << "\n" << g.err_text;
    EXPECT_EQ(differences(files_in(g.path("systems")), wanted), "") << c.what;
    EXPECT_EQ(g.build(), 0) << c.what;
    EXPECT_TRUE(g.report.written.empty()) << c.what << ": " << g.report.written.front();
  }
}

// The page parts of a system the design sheet no longer makes go, though
// nothing else in the systems folder changed since galaxy.lock.
TEST(GalaxyHardening, ThePagePartsOfARemovedSystemGo) {
  Galaxy g(kSmallGalaxy);
  ASSERT_EQ(g.build(), 0) << g.err_text;
  std::string without_gamma = kSmallGalaxy;
  without_gamma.erase(without_gamma.find("Center,Gamma"));
  g.save(g.design, without_gamma);
  g.build();
  for (const char* gone : {"systems/Gamma.html", "systems/Gamma.data.js"})
    EXPECT_FALSE(fs::exists(g.path(gone))) << gone;
  for (const char* kept : {"systems/Alpha.html", "systems/Beta.data.js"})
    EXPECT_TRUE(fs::exists(g.path(kept))) << kept;
}

// A hand edit of one system changes that system's record in galaxy.lock
// and its own page parts; the other systems' records and parts stay as
// they were.
TEST(GalaxyHardening, AnEditOfOneSystemRewritesItsOwnPagePartsAndRecord) {
  Galaxy g(kSmallGalaxy);
  ASSERT_EQ(g.build(), 0) << g.err_text;
  std::string lock_before = g.read("galaxy.lock");
  Files parts_before = files_in(g.path("systems"));
  g.save(g.path("Beta.csv"), with_another_body(g.read("Beta.csv")));
  ASSERT_EQ(g.build(), 0) << g.err_text;
  for (const std::string& path : g.report.written) {
    std::string name = fs::path(path).filename().string();
    bool beta = name.rfind("Beta.", 0) == 0;
    bool shared = name == "galaxy.lock" || name == "index.html" || name == "galaxy.svg" ||
                  name == "galaxy.dot" || name == "search.js" || name == "map.js";
    EXPECT_TRUE(beta || shared) << path;
  }
  Files parts_after = files_in(g.path("systems"));
  EXPECT_NE(parts_after["Beta.data.js"], parts_before["Beta.data.js"]);
  for (const char* other : {"Alpha", "Gamma"})
    for (const std::string ext : {".html", ".data.js"})
      EXPECT_EQ(parts_after[other + ext], parts_before[other + ext]) << other << ext;
  std::string lock_after = g.read("galaxy.lock");
  auto line_of = [](const std::string& text, const std::string& system) {
    std::size_t at = text.find("\"name\":\"" + system + "\"");
    std::size_t start = text.rfind('\n', at), end = text.find('\n', at);
    return at == std::string::npos ? std::string() : text.substr(start, end - start);
  };
  EXPECT_NE(line_of(lock_after, "Beta"), line_of(lock_before, "Beta"));
  for (const char* other : {"Alpha", "Gamma"}) {
    EXPECT_NE(line_of(lock_after, other), "") << other;
    EXPECT_EQ(line_of(lock_after, other), line_of(lock_before, other)) << other;
  }
}

TEST(GalaxyHardening, ABuildWaitsForTheFolderOrWithNoWaitStops) {
  Galaxy g(kSmallGalaxy);
  fs::create_directories(g.out);
  galaxy::FileLock held;
  std::string lock = g.path(galaxy::kLockName);
  ASSERT_EQ(galaxy::try_lock_file(lock, "galaxy process 4242\n", &held),
            galaxy::LockResult::kTaken);

  g.opt.no_wait = true;
  EXPECT_EQ(g.build(), 2);
  EXPECT_NE(g.err_text.find("galaxy process 4242 is building"), std::string::npos)
      << g.err_text;
  EXPECT_FALSE(fs::exists(g.path("Alpha.csv")));

  g.opt.no_wait = false;
  std::atomic<bool> done{false};
  int status = -1;
  std::thread waiting([&] {
    status = g.build();
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(done.load());
  galaxy::release_lock(&held, lock);
  waiting.join();
  EXPECT_EQ(status, 0) << g.err_text;
  EXPECT_NE(g.err_text.find("waiting for galaxy process 4242"), std::string::npos)
      << g.err_text;
  EXPECT_FALSE(fs::exists(lock));
}

TEST(GalaxyHardening, NamesOfGalaxysOwnFilesAreNoSystemsNames) {
  for (const char* name : {"galaxy", "Galaxy", "GALAXY.old"}) {
    Galaxy g(replaced(kSmallGalaxy, "Center,Beta", std::string("Center,") + name));
    EXPECT_EQ(g.build(), 1) << name;
    EXPECT_NE(g.err_text.find("Error: system name '" + std::string(name) + "' (" + g.design +
                              ":8) is kept for galaxy's own files"),
              std::string::npos)
        << g.err_text;
    EXPECT_FALSE(fs::exists(g.out)) << name;
  }
  for (const char* name : {"Galaxy Prime", "galaxyA", "Milky galaxy"})
    EXPECT_FALSE(galaxy::is_reserved_system_name(name)) << name;
}

// A design sheet kept inside the output folder under a name that galaxy
// writes is never written over.
TEST(GalaxyHardening, ADesignSheetAtAnyNameGalaxyWritesIsRefused) {
  for (const char* name : {"index.html", "galaxy.svg", "galaxy.dot", "Beta.svg",
                           "Beta.generated.csv"}) {
    Galaxy g(kSmallGalaxy);
    fs::create_directories(g.out);
    std::string design = g.path(name);
    fs::copy_file(g.design, design);
    g.opt.design_sheet = design;
    EXPECT_EQ(g.build(), 1) << name;
    EXPECT_NE(g.err_text.find("Error: "), std::string::npos) << g.err_text;
    EXPECT_EQ(read_file_bytes(design), kSmallGalaxy) << name;
  }
}

// A system whose sheet cannot be written gets one error, for that file,
// and counts as failed, not generated.
TEST(GalaxyHardening, AFailedSheetWriteIsOneErrorAndNotGenerated) {
  Galaxy g(kSmallGalaxy);
  std::string target = g.path("Beta.csv");
  g.opt.write_fault = [target](const std::string& path) { return path == target; };
  EXPECT_EQ(g.build(), 1);
  EXPECT_EQ(g.report.errors, 1) << g.err_text;
  EXPECT_NE(g.err_text.find("Error: cannot write " + target + ": "), std::string::npos)
      << g.err_text;
  EXPECT_EQ(g.report.generated, 2) << g.out_text;
  EXPECT_FALSE(fs::exists(target));
}

// Over the file-size limit a write fails like any other: galaxy reports it
// and ends with status 1, instead of being killed by SIGXFSZ.
TEST(GalaxyHardening, TheFileSizeLimitIsAWriteError) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file-size limit (ulimit -f) and no SIGXFSZ";
#else
  Galaxy g(make_design_sheet(3));
  std::string command = "ulimit -f 4; exec '" + std::string(GALAXY_PROGRAM) + "' build '" +
                        g.design + "' --out '" + g.out + "' > '" + g.scratch.file("log") +
                        "' 2>&1";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string log = read_file_bytes(g.scratch.file("log"));
  EXPECT_NE(log.find("Error: cannot write "), std::string::npos) << log;
  EXPECT_NE(log.find("File too large"), std::string::npos) << log;
  for (const auto& entry : fs::directory_iterator(g.out))
    EXPECT_FALSE(galaxy::is_temp_name(entry.path().filename().string())) << entry.path();
#endif
}

// Two galaxy processes started together on one folder: one waits for the
// other, and the folder holds what one clean build leaves. (Processes, not
// threads: the lock is the system's, between processes.)
TEST(GalaxyHardening, TwoBuildsAtOnceTakeTurns) {
#ifdef _WIN32
  GTEST_SKIP() << "starts the two processes through a POSIX shell; the lock's waiting and "
                  "--no-wait are tested on Windows by ABuildWaitsForTheFolderOrWithNoWaitStops";
#else
  const std::string design = make_design_sheet(30);
  Galaxy g(design);
  std::string build = "'" + std::string(GALAXY_PROGRAM) + "' build '" + g.design + "' --out '" +
                      g.out + "'";
  std::string command = "(" + build + " > '" + g.scratch.file("1.log") + "' 2>&1; echo $? > '" +
                        g.scratch.file("1.status") + "') & " + build + " > '" +
                        g.scratch.file("2.log") + "' 2>&1; echo $? > '" +
                        g.scratch.file("2.status") + "'; wait";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* run : {"1", "2"})
    EXPECT_EQ(read_file_bytes(g.scratch.file(std::string(run) + ".status")), "0\n")
        << read_file_bytes(g.scratch.file(std::string(run) + ".log"));
  EXPECT_EQ(differences(outputs_of(g.out), clean_build(design)), "");
#endif
}

// `design` with a planet added after the first Star row of system `index`.
std::string with_planet_in(const std::string& design, int index) {
  std::size_t center = design.find("\nCenter," + galaxy_system_name(index) + ",");
  std::size_t star = design.find("\nStar,", center);
  std::size_t end = design.find('\n', star + 1);
  return design.substr(0, end + 1) + "Planet,Added Planet\n" + design.substr(end + 1);
}

// With --stable-seeds an edit of one system regenerates that system alone;
// sheetgen's own seeding runs its draws on into every later system.
TEST(GalaxyStableSeeds, AnEditChangesOnlyItsSystem) {
  const std::string design = make_design_sheet(12, kGalaxyMinObjects);
  for (bool stable : {true, false}) {
    Galaxy g(design);
    g.opt.stable_seeds = stable;
    ASSERT_EQ(g.build(), 0) << g.err_text;
    g.save(g.design, with_planet_in(design, 3));
    ASSERT_EQ(g.build(), 0) << g.err_text;
    if (stable)
      EXPECT_EQ(g.report.generated, 1) << g.out_text;
    else
      EXPECT_GT(g.report.generated, 1) << g.out_text;
  }
}

// Switching the seeding regenerates every system, keeping hand edits as
// ever; galaxy.lock records the choice.
TEST(GalaxyStableSeeds, SwitchingRegeneratesAndKeepsEdits) {
  const std::string design = make_design_sheet(6, kGalaxyMinObjects);
  Galaxy g(design);
  ASSERT_EQ(g.build(), 0) << g.err_text;
  const Files sheetgen_seeded = outputs_of(g.out);
  std::string edited = g.read(galaxy_system_name(2) + ".csv") + "\n";
  g.save(g.path(galaxy_system_name(2) + ".csv"), edited);

  g.opt.stable_seeds = true;
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(g.report.generated, 5) << g.out_text;
  EXPECT_EQ(g.report.edits_kept, 1) << g.out_text;
  EXPECT_EQ(g.read(galaxy_system_name(2) + ".csv"), edited);
  galaxy::Manifest m;
  std::string why;
  ASSERT_EQ(galaxy::load_manifest(g.path(galaxy::kManifestName), &m, &why),
            galaxy::ManifestState::kLoaded);
  EXPECT_EQ(m.seeds, galaxy::kSeedsPerSystem);
  EXPECT_NE(g.read(galaxy_system_name(4) + ".csv"),
            sheetgen_seeded.at(galaxy_system_name(4) + ".csv"));

  g.opt.stable_seeds = false;
  ASSERT_EQ(g.build(), 0) << g.err_text;
  EXPECT_EQ(g.read(galaxy_system_name(4) + ".csv"),
            sheetgen_seeded.at(galaxy_system_name(4) + ".csv"));
  EXPECT_EQ(g.read(galaxy_system_name(2) + ".csv"), edited);
}

}  // namespace

// The bytes a build writes are made again by sheetgen while the systems
// are baked. A design sheet saved meanwhile makes other bytes for the
// system it changed: those are not written (they are not what the build
// planned, checked and reported), the others are, and the next build
// takes the change up like any other. On one thread and on several.
TEST(GalaxyHardening, ADesignSheetChangedDuringTheBakeIsNotWrittenHalfway) {
  // The last system changes: the draws of those before it stay the same.
  const std::string changed =
      replaced(replaced(kSmallGalaxy, "Gamma I\n", "Gamma Prime\n"), "Gamma I,", "Gamma Prime,");
  Galaxy clean(kSmallGalaxy);
  ASSERT_EQ(clean.build(), 0) << clean.err_text;
  const Files wanted = clean_build(changed);
  for (int jobs : {1, 3}) {
    Galaxy g(kSmallGalaxy);
    g.opt.jobs = jobs;
    g.opt.stop_after = [&](const std::string& step) {
      if (step == "files")
        g.save(g.design, changed);
      return false;
    };
    EXPECT_EQ(g.build(), 1) << jobs;
    for (const char* file : {"Gamma.csv", "Gamma.txt"})
      EXPECT_NE(g.err_text.find("Error: cannot write " + g.path(file) +
                                ": the design sheet no longer makes it"),
                std::string::npos)
          << jobs << g.err_text;
    EXPECT_EQ(g.report.failed, 1) << jobs << g.out_text;
    EXPECT_FALSE(fs::exists(g.path("Gamma.csv"))) << jobs;
    for (const char* file : {"Alpha.csv", "Beta.txt", "Beta.map"})
      EXPECT_EQ(g.read(file), clean.read(file)) << jobs << file;
    g.opt.stop_after = nullptr;
    EXPECT_EQ(g.build(), 0) << jobs << g.err_text;
    EXPECT_EQ(differences(outputs_of(g.out), wanted), "") << jobs;
  }
}
