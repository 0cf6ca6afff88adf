// Hostile sheets fed to both tools, each with its outcome pinned: exit
// status, the lines that matter, and which files exist afterwards. What one
// tool's driver does with its files (open and write failures, refused
// system names, the table bounds) is pinned beside that tool.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_util.h"
#include "fuzz/fuzz_support.h"
#include "mapbake/bake_test_util.h"
#include "mapbake/map_tables.h"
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

// The sheet baked in memory, as the fuzzer bakes it: what the program
// would have printed (its "Error: " line from the error text) and written.
Baked bake_in_memory(const std::string& sheet, bool station_file) {
  std::unique_ptr<MapTables> tables(new MapTables());
  std::FILE* in = fuzz_read_stream(reinterpret_cast<const uint8_t*>(sheet.data()), sheet.size());
  std::FILE* stations = station_file ? fuzz_memory_stream() : nullptr;
  std::FILE* out = fuzz_memory_stream();
  Baked b;
  std::string err;
  bool ok = bake_sheet_stream(in, "sheet.csv", stations, out, tables.get(), &b.map, &err);
  std::fclose(in);
  b.status = ok ? 0 : 1;
  b.output = fuzz_close_memory_stream(out);
  if (!ok)
    b.output += "Error: " + err + "\n";
  b.has_map = ok;
  if (stations)
    b.stations = fuzz_close_memory_stream(stations);
  b.has_stations = station_file;
  return b;
}

// The bake in memory and the program on files agree on every line and
// byte, whether the sheet fits or not.
void expect_same_bake(const Baked& in_memory, const Baked& program, const char* what) {
  EXPECT_EQ(in_memory.status, program.status) << what;
  EXPECT_EQ(in_memory.output, program.output) << what;
  EXPECT_EQ(in_memory.has_map, program.has_map) << what;
  EXPECT_EQ(in_memory.map, program.map) << what;
  EXPECT_EQ(in_memory.stations, program.stations) << what;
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
    expect_same_bake(bake_in_memory(c.sheet, true), b, c.what);
  }
}

// Sheets with Station rows, with and without a station file, and one past
// the entity table's bound: the bake in memory prints and writes what the
// program does, and stops where it stops.
TEST(HostileSheets, BakeInMemoryMatchesTheProgram) {
  std::string too_many = "Center,C\n";
  for (int i = 0; i < mapfile::kMaxEntities; ++i)
    too_many += "Star,S" + std::to_string(i) + "\n";
  std::string corpus = std::string(FUZZ_DIR) + "/corpus/mapbake/";
  struct Case {
    const char* what;
    std::string sheet;
    bool station_file;
  };
  const Case cases[] = {
      {"stations to the station file", read_file_bytes(corpus + "stations.csv"), true},
      {"stations to the map", read_file_bytes(corpus + "stations.csv"), false},
      {"every row kind", read_file_bytes(corpus + "every_row_kind.csv"), true},
      {"1001 entities", too_many, false},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.sheet.empty()) << c.what;
    Baked b = bake(c.sheet, c.station_file);
    expect_same_bake(bake_in_memory(c.sheet, c.station_file), b, c.what);
  }
  Baked b = bake(too_many, false);
  EXPECT_EQ(b.status, 1);
  EXPECT_NE(b.output.find("Error: line 1001: Star row would be entity 1001"), std::string::npos);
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

Generated generate(const std::string& design) {
  ScratchDir dir;
  fs::create_directories(dir.path / "up" / "out");
  std::string out_path = dir.file("up/out/");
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

// Every cell keeps 1023 characters, and an object keeps its whole name up
// to that.
TEST(HostileDesignSheets, LongNamesAreCutAtTheCell) {
  struct Case {
    std::string row;    // behind the Center row
    std::string name;   // as kept
    std::string sheet;  // A.csv after its Center row
  };
  std::vector<Case> cases;
  for (std::size_t n : {261u, 262u, 511u, 512u, 1023u, 5000u}) {
    std::string kept(n < 1023 ? n : 1023, 'p');
    cases.push_back({"Planet," + std::string(n, 'p') + "\n", kept,
                     "\nBody," + kept + ",A,40000000000.000000,0.000000,0,1,0,0,0,2012512.588885,"
                                        "2,0,1,17,10,255,255,255,0,0,0,127,44,34,255,0,0,\n"});
  }
  std::string star(1023, 'x');
  cases.push_back({"Star," + std::string(1500, 'x') + ",S\n", star,
                   "\nStar," + star + ",A_center,0,0,0,1,0,0,0,5.00E+06,5\n"});
  for (const Case& c : cases) {
    Generated g = generate("Center,A\n" + c.row);
    EXPECT_EQ(g.status, 0) << c.name.size();
    EXPECT_EQ(g.output, "New System :A:\n") << c.name.size();
    EXPECT_EQ(g.files, "A.csv A.txt ") << c.name.size();
    EXPECT_EQ(g.above, kNothingAbove) << c.name.size();
    EXPECT_EQ(g.list, kListA + c.name + ",\"" + c.name + "\"\n") << c.name.size();
    EXPECT_EQ(g.sheet, kCenterA + c.sheet) << c.name.size();
  }
}

}  // namespace
