#include "mapdump/mapdump.h"

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/full_disk_test_util.h"
#include "mapdump/dump_test_util.h"

namespace {

const char kUsage[] =
    "Usage: mapdump [--json | --svg <picture.svg>] <map file> [<station file> with --svg]\n";

struct RunResult {
  int status;
  std::string output;
  std::string errors;
};

RunResult run(std::vector<std::string> args) {
  args.insert(args.begin(), "mapdump");
  std::vector<const char*> argv;
  for (const std::string& a : args)
    argv.push_back(a.c_str());
  CapturedOutput out, err;
  RunResult r;
  r.status = run_mapdump(static_cast<int>(argv.size()), argv.data(), out.file, err.file);
  r.output = out.text();
  r.errors = err.text();
  return r;
}

TEST(Command, WrongCommandLinesPrintUsageOnErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"--json"}, {"--svg", "x.svg"}, {"--xml", "a.map"}, {"a.map", "b.map"},
      {"--svg", "x.svg", "a.map", "b.ini", "c"}, {"--json", "a.map", "b.map"},
  };
  for (const std::vector<std::string>& args : cases) {
    RunResult r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, kUsage);
  }
}

// Help and version go to standard output with status 0, whatever follows.
TEST(Command, HelpAndVersion) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"--help", "a.map"}}) {
    RunResult r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output.compare(0, sizeof kUsage - 1, kUsage), 0) << r.output;
    EXPECT_NE(r.output.find("\n      --version "), std::string::npos) << r.output;
    EXPECT_EQ(r.errors, "");
  }
  RunResult r = run({"--version"});
  EXPECT_EQ(r.status, 0);
  std::regex version("mapdump \\(starmap_pipeline\\) [0-9]+\\.[0-9]+\\.[0-9]+\n");
  EXPECT_TRUE(std::regex_match(r.output, version)) << r.output;
  EXPECT_EQ(r.errors, "");
}

TEST(Command, ShowsTheListingAndTheDocument) {
  std::string map = std::string(MAPBAKE_TESTDATA) + "/full_sheet.map";
  RunResult text = run({map});
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.output, read_file_bytes(mapdump_testdata("full_sheet.txt")));
  EXPECT_EQ(text.errors, "");
  RunResult json = run({"--json", map});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.output, read_file_bytes(mapdump_testdata("full_sheet.json")));
  EXPECT_EQ(json.errors, "");
}

// A damaged file gives its one error line on the error stream in every
// mode, and no picture.
TEST(Command, DamagedOrMissingFilesGiveOneErrorLine) {
  ScratchDir dir;
  std::string map = dir.file("bad.map");
  std::string bytes = full_sheet_map();
  bytes[record_byte(2, 263)] = 0;
  write_file_bytes(map, bytes);
  std::string svg = dir.file("bad.svg");
  const std::string error =
      "Error: " + map + " at byte 987: expected the marker 215 in entity record 2, found 0\n";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {map}, {"--json", map}, {"--svg", svg, map}}) {
    RunResult r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, error);
  }
  EXPECT_FALSE(file_exists(svg));

  std::string missing = dir.file("missing.map");
  RunResult r = run({missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.errors, "Error: cannot open " + missing + "\n");
}

TEST(Command, WritesThePictureAndReportsWarnings) {
  ScratchDir dir;
  std::string map = dir.file("odd.map");
  std::string bytes = full_sheet_map();
  put_u32_le_at(&bytes, record_byte(3, 304), 99);
  write_file_bytes(map, bytes);
  std::string svg = dir.file("odd.svg");
  RunResult r = run({"--svg", svg, map});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output,
            "warning: entity 3: parent index 99 is outside the table of 10\n"
            "Picture of 10 entities and 3 route lists written to " + svg + "\n");
  EXPECT_EQ(r.errors, "");
  std::string picture = read_file_bytes(svg);
  EXPECT_NE(picture.find(">Sol</text>"), std::string::npos);
  EXPECT_EQ(read_file_bytes(map), bytes);
}

// A station file's stations join the picture; a file that is no station
// file is one error line and no picture.
TEST(Command, DrawsTheStationFileOrRefusesIt) {
  ScratchDir dir;
  std::string stations = read_file_bytes(std::string(MAPBAKE_TESTDATA) + "/full_sheet.ini");
  std::string map = dir.file("sol.map"), ini = dir.file("sol.ini"), svg = dir.file("sol.svg");
  write_file_bytes(map, read_file_bytes(std::string(MAPBAKE_TESTDATA) + "/full_sheet_stations.map"));
  write_file_bytes(ini, stations);
  RunResult r = run({"--svg", svg, map, ini});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "Picture of 8 entities, 3 route lists and 2 stations from the station "
                      "file written to " + svg + "\n");
  EXPECT_NE(read_file_bytes(svg).find(">Dock1<"), std::string::npos);
  r = run({"--svg", ini, map, ini});
  EXPECT_EQ(r.errors, "Error: the picture " + ini + " would replace the station file\n");
  EXPECT_EQ(read_file_bytes(ini), stations);

  std::string bad = stations;
  bad.replace(bad.find("orbital_distance[1]=") + 20, 2, "x1");
  write_file_bytes(ini, bad);
  std::string other = dir.file("other.svg");
  r = run({"--svg", other, map, ini});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "Error: " + ini + " line 23: orbital_distance takes a number, found "
                      "'x1000000.000000'\n");
  EXPECT_FALSE(file_exists(other));
}

// The map file is never changed: a picture named like it, by any path, is
// refused, and so is a picture that cannot be created.
TEST(Command, NeverWritesOverTheMapFile) {
  ScratchDir dir;
  std::string map = dir.file("system.map");
  std::string bytes = full_sheet_map();
  write_file_bytes(map, bytes);
  for (const std::string& same : {map, dir.path.string() + "/./system.map"}) {
    RunResult r = run({"--svg", same, map});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "Error: the picture " + same + " would replace the map file\n");
    EXPECT_EQ(read_file_bytes(map), bytes);
  }
  std::string no_dir = dir.file("no/such/folder/x.svg");
  RunResult r = run({"--svg", no_dir, map});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "Error: cannot open output file " + no_dir + "\n");
}

// A picture that cannot be written whole, as on a full disk, is reported
// and removed.
TEST(Program, AFailedPictureWriteIsReportedAndRemoved) {
  SKIP_UNLESS_FILE_SIZE_LIMIT();
  ScratchDir dir;
  std::string map = dir.file("tarsis.map");
  write_file_bytes(map, tarsis_map());
  std::string svg = dir.file("tarsis.svg");
  const char* argv[] = {"mapdump", "--svg", svg.c_str(), map.c_str()};
  LimitedRun r = run_with_file_size_limit(512, [&](std::FILE* out) {
    return run_mapdump(4, argv, out, out);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "Error: writing output file " + svg + "\n");
  EXPECT_FALSE(file_exists(svg));
}

// The listing goes to standard output, errors to standard error.
TEST(Program, ExitStatusIsZeroOnSuccessAndOneOnError) {
  ScratchDir dir;
  std::string out = dir.file("out.txt");
  std::string err = dir.file("err.txt");
  std::string good = std::string(MAPDUMP_BINARY) + " " + MAPBAKE_TESTDATA + "/full_sheet.map > " +
                     out + " 2> " + err;
  EXPECT_EQ(std::system(good.c_str()), 0);
  EXPECT_EQ(read_text_file(out), read_file_bytes(mapdump_testdata("full_sheet.txt")));
  EXPECT_EQ(read_text_file(err), "");
  std::string bad = std::string(MAPDUMP_BINARY) + " " + dir.file("none.map") + " > " + out +
                    " 2> " + err;
  EXPECT_NE(std::system(bad.c_str()), 0);
  EXPECT_EQ(read_text_file(out), "");
  EXPECT_EQ(read_text_file(err), "Error: cannot open " + dir.file("none.map") + "\n");
}

#ifndef _WIN32
// The git tests drive git through a POSIX shell.

// "cd REPO && git " for a repository in `dir`/repo, kept from any user or
// system configuration.
std::string git_in(const ScratchDir& dir) {
  return "cd '" + dir.file("repo") + "' && HOME='" + dir.path.string() +
         "' GIT_CONFIG_NOSYSTEM=1 git -c init.defaultBranch=main ";
}

// Makes that repository with the README's two lines, showing map files
// through mapdump, and commits `map` as system.map.
void commit_map_repo(const ScratchDir& dir, const std::string& map) {
  std::string repo = dir.file("repo");
  std::string log = " >> '" + dir.file("git.log") + "' 2>&1";
  std::filesystem::create_directory(repo);
  write_file_bytes(repo + "/.gitattributes", "*.map diff=mapdump\n");
  write_file_bytes(repo + "/system.map", map);
  for (const std::string& step :
       {std::string("init -q"), std::string("config user.name Tester"),
        std::string("config user.email tester@example.invalid"),
        "config diff.mapdump.textconv '" + std::string(MAPDUMP_BINARY) + "'",
        std::string("add .gitattributes system.map"), std::string("commit -q -m before")})
    ASSERT_EQ(std::system((git_in(dir) + step + log).c_str()), 0)
        << read_file_bytes(dir.file("git.log"));
}

// git diff shows map files through mapdump, so a changed entity shows as
// its changed line.
TEST(GitDiff, ShowsTheChangedEntityLine) {
  ScratchDir dir;
  std::string before = full_sheet_map();
  std::string after = before;
  after[record_byte(2, 308)] = 4;  // Ares's type: it becomes a giant

  ASSERT_NO_FATAL_FAILURE(commit_map_repo(dir, before));
  write_file_bytes(dir.file("repo/system.map"), after);
  ASSERT_EQ(std::system((git_in(dir) + "diff --no-color > ../diff.txt").c_str()), 0);

  std::string diff = read_file_bytes(dir.file("diff.txt"));
  std::string removed, added;
  std::size_t at = 0;
  while (at < diff.size()) {
    std::size_t end = diff.find('\n', at);
    std::string line = diff.substr(at, end - at);
    if (line.compare(0, 2, "--") != 0 && line[0] == '-')
      removed += line + "\n";
    if (line.compare(0, 2, "++") != 0 && line[0] == '+')
      added += line + "\n";
    at = end == std::string::npos ? diff.size() : end + 1;
  }
  const std::string ares = "entity 2 body \"Ares\" parent 1 \"Sun\" position 4e+10 0 0 "
                           "orientation 1 0 0 scale 0 radius 2012512.6 type ";
  const std::string rest = " extra 0 codes 1 17 10 triples 255 255 255 0 0 0 127 44 34 "
                           "tail 255 0 0\n";
  EXPECT_EQ(removed, "-" + ares + "2" + rest) << diff;
  EXPECT_EQ(added, "+" + ares + "4" + rest) << diff;
}

// A damaged map file stops git diff, and the person running it sees why:
// git passes on what mapdump writes to standard error.
TEST(GitDiff, ShowsWhyADamagedMapFileCannotBeShown) {
  ScratchDir dir;
  std::string bytes = full_sheet_map();
  ASSERT_NO_FATAL_FAILURE(commit_map_repo(dir, bytes));
  bytes[record_byte(2, 263)] = 0;
  write_file_bytes(dir.file("repo/system.map"), bytes);
  std::string run = git_in(dir) + "diff --no-color > ../diff.txt 2> ../errors.txt";
  EXPECT_NE(std::system(run.c_str()), 0);
  std::string errors = read_file_bytes(dir.file("errors.txt"));
  // git names the file it hands over as it likes.
  std::regex reason("(^|\n)Error: [^\n]*system\\.map at byte 987: expected the marker 215 in "
                    "entity record 2, found 0\n");
  EXPECT_TRUE(std::regex_search(errors, reason)) << errors;
}
#endif

}  // namespace
