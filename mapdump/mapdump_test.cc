#include "mapdump/mapdump.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapdump/dump_test_util.h"

namespace {

const char kUsage[] = "Usage: mapdump [--json | --svg <picture.svg>] <map file>\n";

struct RunResult {
  int status;
  std::string output;
};

RunResult run(std::vector<std::string> args) {
  args.insert(args.begin(), "mapdump");
  std::vector<const char*> argv;
  for (const std::string& a : args)
    argv.push_back(a.c_str());
  CapturedOutput out;
  RunResult r;
  r.status = run_mapdump(static_cast<int>(argv.size()), argv.data(), out.file);
  r.output = out.text();
  return r;
}

TEST(Command, WrongCommandLinesPrintUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"--json"}, {"--svg", "x.svg"}, {"--xml", "a.map"}, {"a.map", "b.map"},
      {"--svg", "x.svg", "a.map", "b.map"}, {"--json", "a.map", "b.map"}, {"--help"},
  };
  for (const std::vector<std::string>& args : cases) {
    RunResult r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, kUsage);
  }
}

TEST(Command, ShowsTheListingAndTheDocument) {
  std::string map = std::string(MAPBAKE_TESTDATA) + "/full_sheet.map";
  RunResult text = run({map});
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.output, read_file_bytes(mapdump_testdata("full_sheet.txt")));
  RunResult json = run({"--json", map});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.output, read_file_bytes(mapdump_testdata("full_sheet.json")));
}

// A damaged file gives its one error line in every mode, and no picture.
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
    EXPECT_EQ(r.output, error);
  }
  EXPECT_FALSE(file_exists(svg));

  std::string missing = dir.file("missing.map");
  RunResult r = run({missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "Error: cannot open " + missing + "\n");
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
  std::string picture = read_file_bytes(svg);
  EXPECT_NE(picture.find(">odd.map</text>"), std::string::npos);
  EXPECT_EQ(read_file_bytes(map), bytes);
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
    EXPECT_EQ(r.output, "Error: the picture " + same + " would replace the map file\n");
    EXPECT_EQ(read_file_bytes(map), bytes);
  }
  std::string no_dir = dir.file("no/such/folder/x.svg");
  RunResult r = run({"--svg", no_dir, map});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "Error: cannot open output file " + no_dir + "\n");
}

#ifndef _WIN32
// A file size limit makes every write past it fail, as a full disk does
// (POSIX shells only: Windows limits no file's size per process); the
// program's own output goes through a pipe.
TEST(Program, AFailedPictureWriteIsReportedAndRemoved) {
  ScratchDir dir;
  std::string map = dir.file("tarsis.map");
  write_file_bytes(map, tarsis_map());
  std::string svg = dir.file("tarsis.svg");
  std::string log = dir.file("log.txt");
  std::string cmd = "(ulimit -f 1; trap '' XFSZ; '" + std::string(MAPDUMP_BINARY) +
                    "' --svg '" + svg + "' '" + map + "'; echo $? > '" + log +
                    ".status') | cat > '" + log + "'";
  std::system(cmd.c_str());
  EXPECT_EQ(read_file_bytes(log + ".status"), "1\n");
  EXPECT_EQ(read_file_bytes(log), "Error: writing output file " + svg + "\n");
  EXPECT_FALSE(file_exists(svg));
}
#endif

TEST(Program, ExitStatusIsZeroOnSuccessAndOneOnError) {
  ScratchDir dir;
  std::string out = dir.file("out.txt");
  std::string good = std::string(MAPDUMP_BINARY) + " " + MAPBAKE_TESTDATA + "/full_sheet.map > " +
                     out;
  EXPECT_EQ(std::system(good.c_str()), 0);
  EXPECT_EQ(read_text_file(out), read_file_bytes(mapdump_testdata("full_sheet.txt")));
  std::string bad = std::string(MAPDUMP_BINARY) + " " + dir.file("none.map") + " > " + out;
  EXPECT_NE(std::system(bad.c_str()), 0);
  EXPECT_EQ(read_text_file(out), "Error: cannot open " + dir.file("none.map") + "\n");
}

#ifndef _WIN32
// The README's two lines in a real repository: git diff shows map files
// through mapdump, so a changed entity shows as its changed line. Driven
// through a POSIX shell, so not on Windows.
TEST(GitDiff, ShowsTheChangedEntityLine) {
  ScratchDir dir;
  std::string repo = dir.file("repo");
  std::string sheet = read_file_bytes(std::string(MAPBAKE_TESTDATA) + "/full_sheet.csv");
  Baked before = bake(sheet);
  std::string changed_sheet = sheet;
  std::size_t type_cell = changed_sheet.find(",2012512.588885,2,");
  ASSERT_NE(type_cell, std::string::npos);
  changed_sheet.replace(type_cell, 18, ",2012512.588885,4,");  // Ares becomes a giant
  Baked after = bake(changed_sheet);
  ASSERT_EQ(before.status, 0);
  ASSERT_EQ(after.status, 0);

  // A repository of its own, kept from any user or system configuration.
  std::string git = "cd '" + repo + "' && HOME='" + dir.path.string() +
                    "' GIT_CONFIG_NOSYSTEM=1 git -c init.defaultBranch=main ";
  std::string log = " >> '" + dir.file("git.log") + "' 2>&1";
  std::filesystem::create_directory(repo);
  write_file_bytes(repo + "/.gitattributes", "*.map diff=mapdump\n");
  write_file_bytes(repo + "/system.map", before.map);
  for (const std::string& step :
       {std::string("init -q"), std::string("config user.name Tester"),
        std::string("config user.email tester@example.invalid"),
        "config diff.mapdump.textconv '" + std::string(MAPDUMP_BINARY) + "'",
        std::string("add .gitattributes system.map"), std::string("commit -q -m before")})
    ASSERT_EQ(std::system((git + step + log).c_str()), 0) << read_file_bytes(dir.file("git.log"));
  write_file_bytes(repo + "/system.map", after.map);
  ASSERT_EQ(std::system((git + "diff --no-color > ../diff.txt").c_str()), 0);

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
#endif

}  // namespace
