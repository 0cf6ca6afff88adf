// Hostile sheets and unwritable outputs, each with its outcome pinned:
// exit status, the lines that matter, and which files exist afterwards.
// The table bounds (1000 entities, 100 route lists, 1023 route characters)
// and write failures under a file size limit are pinned beside mapbake.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_util.h"
#include "mapbake/bake_test_util.h"
#include "mapbake/stations.h"
#include "sheetgen/sheetgen.h"

namespace {

namespace fs = std::filesystem;

const char kStart[] = "Entity Size 360 Jump Size 360 All 360\n";
const char kNoRows[] = "Entries 0\nMapbake Ent 0\nJumps 0 \n";

// The whole literal, NUL bytes inside it included.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// A fixed stream of bytes of every value, the same on every platform.
std::string random_bytes(std::size_t n) {
  std::minstd_rand gen(20240613);
  std::string bytes(n, '\0');
  for (char& c : bytes)
    c = static_cast<char>(gen() & 0xFF);
  return bytes;
}

// A row of exactly `length` characters before its line feed: `head`, then
// commas, then BC. A line piece ends after 2047 characters, so BC is read
// whole, cut, or not at all.
std::string padded_line(const std::string& head, std::size_t length) {
  return head + std::string(length - head.size() - 2, ',') + "BC\n";
}

std::string route_line(std::size_t length) {
  return padded_line("JumpRoute,2,A", length);
}

struct SheetCase {
  const char* what;
  std::string sheet;
  std::string output;  // everything printed, exactly
  int entities;        // in the map file
};

// Whatever the sheet holds behind a first line of text (NUL bytes there
// mark UTF-16 text, which is refused), the run ends with status 0, a map
// file and a complete station file; what it read is exactly what it printed.
TEST(HostileSheets, MapbakeReadsWhatFitsAndSkipsTheRest) {
  const std::string warn_bc =
      "Warning: line 1: JumpRoute row ends before column 4, read as an empty name\n";
  const SheetCase cases[] = {
      {"empty file", "", kNoRows, 0},
      {"only separators", ",,,\n \t ,\n\n,, ,\t\r\n,,,", kNoRows, 0},
      {"line of 2047 characters", route_line(2047),
       "Name :A: 0\nName :BC: 1\nJumpRoute loc 0 route :A;BC;: \n"
       "Entries 0\nMapbake Ent 0\nJumps 1 \nRoute :A;BC;:\n", 0},
      {"line of 2048 characters", route_line(2048),
       "Name :A: 0\nName :B: 0\nJumpRoute loc 0 route :A;B;: \n"
       "Entries 0\nMapbake Ent 0\nJumps 1 \nRoute :A;B;:\n", 0},
      {"line of 100000 characters", route_line(100000),
       "Name :A: 0\n" + warn_bc + "JumpRoute loc 0 route :A;;: \n"
       "Entries 0\nMapbake Ent 0\nJumps 1 \nRoute :A;;:\n", 0},
      {"NUL ends what a row holds",
       bytes("Kind,Name\nCenter,Sol\0,junk\nStar,S,Sol,1,0,0,1,0,0,0,2,5\0,9,Star,T\n"),
       "Name :Sol: 2\nNTest b:Sol: a:Sol:\nName :S: 0\nStar :S:\nName :Sol: 2\n"
       "Location d 1.000000, xr 0.000000, yr 0.000000, r 1.000000, p 0.000000, "
       "y 0.000000, sc 0.000000, rad 2.000000 \n"
       "Star: parent Sol type 5\nEntries 2\nMapbake Ent 2\nJumps 0 \n", 2},
      {"NUL inside a row kind", bytes("Kind\nCen\0ter,X\n\0Center,Y\n"), kNoRows, 0},
      {"100000 random bytes", "Kind\n" + random_bytes(100000), kNoRows, 0},
  };
  for (const SheetCase& c : cases) {
    Baked b = bake(c.sheet, true);
    EXPECT_EQ(b.status, 0) << c.what;
    EXPECT_EQ(b.output, kStart + c.output) << c.what;
    EXPECT_TRUE(b.has_map) << c.what;
    EXPECT_EQ(baked_entity_count(b), c.entities) << c.what;
    EXPECT_EQ(b.stations, kStationFileHeader) << c.what;
  }
}

// Names are read into 511 characters and stored in 261; a later row finds
// a parent by its name only when the whole name was stored.
TEST(HostileSheets, LongNamesAreCutAtEachBuffer) {
  for (std::size_t n : {261u, 262u, 511u, 512u, 1023u, 5000u}) {
    std::string name(n, 'n');
    Baked b = bake("Center," + name + "\nStar,S," + name + ",1,0,0,1,0,0,1,1,5\n", true);
    std::string read(n < 511 ? n : 511, 'n');
    std::string stored(n < 261 ? n : 261, 'n');
    EXPECT_EQ(b.status, 0) << n;
    EXPECT_TRUE(b.has_map && b.has_stations) << n;
    EXPECT_NE(b.output.find("NTest b:" + read + ": a:" + stored + ":\n"), std::string::npos) << n;
    ASSERT_EQ(baked_entity_count(b), 2) << n;
    EXPECT_EQ(std::string(baked_entity(b, 0).name), stored) << n;
    bool found = b.output.find("Error: Parent") == std::string::npos;
    EXPECT_EQ(found, n <= 261) << n;
  }
}

struct OutputCase {
  const char* what;
  std::string map, ini;
  std::string error;  // the last line printed
  bool map_exists, ini_exists;
};

// An output that cannot be created stops the run with its error line; the
// other output is either never begun or complete.
TEST(UnwritableOutputs, MapbakeStopsWithTheErrorLineOfThatFile) {
  ScratchDir dir;
  std::string sheet = dir.file("s.csv");
  write_file_bytes(sheet, "Center,C\nStation,S,C,1,0,0,1,0,0,0,0,1,2,3,4\n");
  std::string plain_file = dir.file("plain");
  write_file_bytes(plain_file, "x");
  std::string under_file = plain_file + "/out";
  std::string folder = dir.path.string();
  std::string map = dir.file("m.map");
  std::string ini = dir.file("m.ini");
  const OutputCase cases[] = {
      {"map under a regular file", under_file, ini,
       "Error: trying to open output file " + under_file + "\n", false, true},
      {"map is a folder", folder, ini, "Error: trying to open output file " + folder + "\n",
       false, true},
      {"station file under a regular file", map, under_file,
       "Error: trying to open output station file " + under_file + "\n", false, false},
      {"station file is a folder", map, folder,
       "Error: trying to open output station file " + folder + "\n", false, false},
  };
  for (const OutputCase& c : cases) {
    std::remove(map.c_str());
    std::remove(ini.c_str());
    const char* argv[] = {"mapbake", sheet.c_str(), c.map.c_str(), c.ini.c_str()};
    CapturedOutput out;
    EXPECT_EQ(run_mapbake(4, argv, out.file), 1) << c.what;
    std::string text = out.text();
    ASSERT_GE(text.size(), c.error.size()) << c.what;
    EXPECT_EQ(text.substr(text.size() - c.error.size()), c.error) << c.what;
    EXPECT_EQ(file_exists(map), c.map_exists) << c.what;
    EXPECT_EQ(file_exists(ini), c.ini_exists) << c.what;
    EXPECT_EQ(read_file_bytes(plain_file), "x") << c.what;
    // After a failed map the station file is complete.
    if (c.ini_exists) {
      EXPECT_NE(read_text_file(ini).find("defense_type[0]=\"5\"\n\n\n"), std::string::npos)
          << c.what;
    }
  }
}

// One sheetgen run in a scratch folder: the design sheet on top, the
// output two folders down (up/out/), so that a file that escaped its folder
// shows up in `above`.
struct Generated {
  int status = -1;
  std::string output;
  std::string files;  // in the output folder, sorted, each with a blank after
  std::string above;  // in the two folders above it, as `files`
  std::string sheet;  // A.csv
  std::string list;   // A.txt
};

std::string listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string() + (e.is_directory() ? "/" : ""));
  std::sort(names.begin(), names.end());
  std::string s;
  for (const std::string& n : names)
    s += n + " ";
  return s;
}

Generated generate(const std::string& design, const std::string& out_dir = "") {
  ScratchDir dir;
  fs::create_directories(dir.path / "up" / "out");
  std::string out_path = out_dir.empty() ? dir.file("up/out/") : out_dir;
  std::string design_path = dir.file("design.csv");
  write_file_bytes(design_path, design);
  const char* argv[] = {"sheetgen", design_path.c_str()};
  CapturedOutput out;
  Generated g;
  g.status = run_sheetgen(2, argv, out.file, out_path.c_str());
  g.output = out.text();
  g.files = listing(dir.path / "up" / "out");
  g.above = listing(dir.path) + "| " + listing(dir.path / "up");
  g.sheet = read_text_file(dir.file("up/out/A.csv"));
  g.list = read_text_file(dir.file("up/out/A.txt"));
  return g;
}

const char kNothingAbove[] = "design.csv up/ | out/ ";
const char kCenterA[] = "Center,A_center,0,0,0,1,0,0,0,0,,,,\n";
const char kListA[] = "A_center,\"A\"\n";

struct DesignCase {
  const char* what;
  std::string design;
  std::string output;  // everything printed, exactly
  std::string files;   // in the output folder
  std::string sheet;   // A.csv after its Center row
  std::string list;    // A.txt after its Center line
};

// Whatever the design sheet holds behind a first line of text (NUL bytes
// there mark UTF-16 text, which is refused), the run ends with status 0
// and writes exactly the rows it could read, nothing else and nowhere else.
TEST(HostileDesignSheets, SheetgenWritesWhatFitsAndSkipsTheRest) {
  const std::string a = "New System :A:\n";
  const std::string ab = "A.csv A.txt ";
  const DesignCase cases[] = {
      {"empty file", "", "", "", "", ""},
      {"only separators", ",,,\n \t ,\n\n,, ,\t\r\n,,,", "", "", "", ""},
      {"line of 2047 characters", "Center,A\n" + padded_line("Lpoint,L,X,Y,2,A", 2047), a, ab,
       "Lpoint,L,X,Y,2,A,BC,,,,,\n", "L,\"L\"\n"},
      {"line of 2048 characters", "Center,A\n" + padded_line("Lpoint,L,X,Y,2,A", 2048), a, ab,
       "Lpoint,L,X,Y,2,A,B,,,,,\n", "L,\"L\"\n"},
      {"line of 100000 characters", "Center,A\n" + padded_line("Lpoint,L,X,Y,2,A", 100000),
       a + "Warning: line 2: Lpoint row ends before column 7, read as an empty name\n", ab,
       "Lpoint,L,X,Y,2,A,,,,,,\n", "L,\"L\"\n"},
      {"NUL ends what a row holds", bytes("Kind\nCenter,A\0/../Evil\nLpoint,L,X,Y,1,R\0,S\n"),
       a, ab,
       "Lpoint,L,X,Y,1,R,,,,,\n", "L,\"L\"\n"},
      {"NUL inside a row kind", bytes("Kind\nCen\0ter,A\n\0Center,B\n"), "", "", "", ""},
      {"100000 random bytes", "Kind\n" + random_bytes(100000), "", "", "", ""},
  };
  for (const DesignCase& c : cases) {
    Generated g = generate(c.design);
    EXPECT_EQ(g.status, 0) << c.what;
    EXPECT_EQ(g.output, c.output) << c.what;
    EXPECT_EQ(g.files, c.files) << c.what;
    EXPECT_EQ(g.above, kNothingAbove) << c.what;
    if (!c.files.empty()) {
      EXPECT_EQ(g.sheet, kCenterA + c.sheet) << c.what;
      EXPECT_EQ(g.list, kListA + c.list) << c.what;
    }
  }
}

// Every cell keeps 1023 characters. An object keeps its whole name up to
// that; a system name longer than 1016 characters is refused, and a
// shorter one longer than the file system allows fails to open.
TEST(HostileDesignSheets, LongNamesAreCutAtTheCellAndSystemNamesRefused) {
  for (std::size_t n : {261u, 262u, 511u, 512u, 1023u, 5000u}) {
    std::string kept(n < 1023 ? n : 1023, 'p');
    Generated planet = generate("Center,A\nPlanet," + std::string(n, 'p') + "\n");
    EXPECT_EQ(planet.status, 0) << n;
    EXPECT_EQ(planet.files, "A.csv A.txt ") << n;
    EXPECT_EQ(planet.list, kListA + kept + ",\"" + kept + "\"\n") << n;
    EXPECT_NE(planet.sheet.find("\nBody," + kept + ",A,"), std::string::npos) << n;

    ScratchDir dir;
    Generated center = generate("Center," + std::string(n, 'c') + "\n", dir.file(""));
    std::string read(n < 1023 ? n : 1023, 'c');
    std::string error = n > 1016 ? "Error: line 1: system name :" + read +
                                       ": cannot name an output file, it is longer than 1016 "
                                       "characters\n"
                                 : "Error: trying to open output file " + dir.file(read) + ".csv\n";
    EXPECT_EQ(center.status, 1) << n;
    EXPECT_EQ(center.output, "New System :" + read + ":\n" + error) << n;
    EXPECT_TRUE(fs::is_empty(dir.path)) << n;
  }
}

// A system name that would put a file anywhere but the output folder is
// refused before any file of it is made; the systems before it stay whole.
TEST(HostileDesignSheets, PathLikeSystemNamesAreRefused) {
  struct Case {
    std::string name;
    const char* reason;
  };
  const Case cases[] = {
      {"../Evil", "it holds a path separator"},
      {"../../Evil", "it holds a path separator"},
      {"..\\Evil", "it holds a path separator"},
      {"./Evil", "it holds a path separator"},
      {"out/Evil", "it holds a path separator"},
      {"/tmp/Evil", "it holds a path separator"},
      {"\\\\host\\share\\Evil", "it holds a path separator"},
      {"C:\\Evil", "it holds a colon"},
      {"C:Evil", "it holds a colon"},
      {"Evil:stream", "it holds a colon"},
      {"..", "it names a folder"},
      {".", "it names a folder"},
      {" ", "it is empty"},
      {"Ev\ril", "it holds a control character"},
      {"NUL", "it names a device"},
      {"com1.backup", "it names a device"},
      {"Con .old", "it names a device"},
      {std::string(1017, '.'), "it is longer than 1016 characters"},
  };
  for (const Case& c : cases) {
    Generated g = generate("Center,A\nStar,S\nCenter," + c.name + ",note\nStar,T\n");
    std::string shown = c.name == " " ? "" : c.name == "Ev\ril" ? "Ev\\x0Dil" : c.name;
    std::string read = c.name == " " ? "" : c.name;
    EXPECT_EQ(g.status, 1) << shown;
    EXPECT_EQ(g.output, "New System :A:\nNew System :" + read +
                            ":\nError: line 3: system name :" + shown +
                            ": cannot name an output file, " + c.reason + "\n");
    EXPECT_EQ(g.files, "A.csv A.txt ") << shown;
    EXPECT_EQ(g.above, kNothingAbove) << shown;
    EXPECT_EQ(g.sheet, kCenterA + std::string("\nStar,S,A_center,0,0,0,1,0,0,0,5.00E+06,5\n"));
    EXPECT_EQ(g.list, kListA + std::string("S,\"S\"\n"));
  }
}

// An output folder that cannot be written to stops the run at the first
// system, with nothing written anywhere.
TEST(UnwritableOutputs, SheetgenStopsWithTheErrorLineOfThatFile) {
  ScratchDir dir;
  std::string plain = dir.file("plain");
  write_file_bytes(plain, "x");
  const std::string folders[] = {plain + "/", dir.file("missing/")};
  for (const std::string& folder : folders) {
    Generated g = generate("Center,A\nStar,S\n", folder);
    EXPECT_EQ(g.status, 1) << folder;
    EXPECT_EQ(g.output, "New System :A:\nError: trying to open output file " + folder +
                            "A.csv\n");
    EXPECT_EQ(g.files, "") << folder;
    EXPECT_EQ(g.above, kNothingAbove) << folder;
  }
  EXPECT_EQ(listing(dir.path), "plain ");
  EXPECT_EQ(read_file_bytes(plain), "x");
}

// A full device: every write fails, and the run says so.
TEST(UnwritableOutputs, SheetgenReportsAFullDevice) {
  if (!fs::is_character_file("/dev/full"))
    GTEST_SKIP() << "no /dev/full device here";
  ScratchDir dir;
  fs::create_symlink("/dev/full", dir.file("A.csv"));
  std::string design = dir.file("design.csv");
  write_file_bytes(design, "Center,A\nStar,S\n");
  const char* argv[] = {"sheetgen", design.c_str()};
  CapturedOutput out;
  std::string folder = dir.file("");
  EXPECT_EQ(run_sheetgen(2, argv, out.file, folder.c_str()), 1);
  EXPECT_EQ(out.text(), "New System :A:\nError: writing output file " + folder + "A.csv\n");
}

}  // namespace
