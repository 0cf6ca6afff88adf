#include "sheetgen/sheetgen.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/full_disk_test_util.h"
#include "common/test_util.h"

namespace {

namespace fs = std::filesystem;

const std::string kTestdata = SHEETGEN_TESTDATA;

// One sheetgen run: the design sheet in a scratch folder, the output files
// two folders down in its "up/out" subfolder, so that a file that escaped
// the output folder shows up in above().
struct Generation {
  ScratchDir dir;
  std::string out_dir = dir.file("up/out") + "/";
  int status = -1;
  std::string output;

  Generation() { fs::create_directories(dir.file("up/out")); }

  void run(const std::string& design) {
    write_file_bytes(dir.file("design.csv"), design);
    run_path(dir.file("design.csv"));
  }
  void run_path(const std::string& path) {
    const char* argv[] = {"sheetgen", path.c_str()};
    CapturedOutput out;
    status = run_sheetgen(2, argv, out.file, out_dir.c_str());
    output = out.text();
  }
  // Runs with no file growing past `limit` bytes, as on a full disk.
  void run_with_file_limit(const std::string& design, long limit) {
    std::string path = dir.file("design.csv");
    write_file_bytes(path, design);
    const char* argv[] = {"sheetgen", path.c_str()};
    LimitedRun r = run_with_file_size_limit(
        limit, [&](std::FILE* out) { return run_sheetgen(2, argv, out, out_dir.c_str()); });
    status = r.status;
    output = r.output;
  }
  std::string file(const std::string& name) const { return read_text_file(out_dir + name); }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out_dir))
      names.push_back(entry.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The two folders above the output folder, each sorted, "|" between.
  std::string above() const {
    std::string s;
    for (const std::string& folder : {dir.file(""), dir.file("up")}) {
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
      std::sort(names.begin(), names.end());
      for (const std::string& n : names)
        s += n + " ";
      s += folder == dir.file("") ? "| " : "";
    }
    return s;
  }
};

const char kNothingAbove[] = "design.csv up/ | out/ ";

using Names = std::vector<std::string>;

const char kCenterA[] = "Center,A_center,0,0,0,1,0,0,0,0,,,,\n";
const char kStarS[] = "\nStar,S,A_center,0,0,0,1,0,0,0,5.00E+06,5\n";

TEST(SheetgenDriver, LongExampleGivesTheGoldenFilesOnEveryRun) {
  std::string golden = kTestdata + "/sol/";
  std::string first_sheet;
  for (int run = 0; run < 2; ++run) {
    Generation g;
    g.run_path(golden + "design.csv");
    EXPECT_EQ(g.status, 0);
    EXPECT_EQ(g.output, read_file_bytes(golden + "stdout.txt"));
    EXPECT_EQ(g.files(), (Names{"Sol.csv", "Sol.txt"}));
    EXPECT_EQ(g.file("Sol.csv"), read_file_bytes(golden + "Sol.csv"));
    EXPECT_EQ(g.file("Sol.txt"), read_file_bytes(golden + "Sol.txt"));
  }
}

TEST(SheetgenDriver, CommandLineAndInputErrorsWriteNothing) {
  Generation g;
  std::string missing = g.dir.file("no_such_sheet.csv");
  // Saved as UTF-16 text, a design sheet would read as rows of no kind.
  std::string utf16 = g.dir.file("Corvane.csv");
  write_file_bytes(utf16, std::string("\xFF\xFE" "C\0e\0n\0t\0e\0r\0,\0A\0\n\0", 20));
  struct Case {
    std::vector<const char*> argv;
    std::string output;
  };
  const Case cases[] = {
      {{"sheetgen"}, "Usage: sheetgen <input spreadsheet name>\n"},
      {{"sheetgen", "a.csv", "b.csv"}, "Usage: sheetgen <input spreadsheet name>\n"},
      {{"sheetgen", missing.c_str()}, "Error: trying to open input file " + missing + "\n"},
      {{"sheetgen", utf16.c_str()},
       "Error: " + utf16 + " is UTF-16 text; save it as CSV in UTF-8\n"},
  };
  for (const Case& c : cases) {
    CapturedOutput out;
    EXPECT_EQ(run_sheetgen(static_cast<int>(c.argv.size()), c.argv.data(), out.file,
                           g.out_dir.c_str()),
              1);
    EXPECT_EQ(out.text(), c.output);
  }
  EXPECT_EQ(g.files(), Names{});

  // A sheet without any Center row is read to its end and writes nothing.
  g.run("Star,S\nnotes\n");
  EXPECT_EQ(g.status, 0);
  EXPECT_EQ(g.files(), Names{});
}

// "--help" and "--version" are answered only as the one argument, and
// only where no file of that name is there: then it is a design sheet.
TEST(SheetgenDriver, HelpAndVersionNeverHideADesignSheetOfThatName) {
  Generation g;
  std::error_code ec;
  fs::path before = fs::current_path(ec);
  ASSERT_FALSE(ec);
  fs::current_path(g.dir.path);
  const std::pair<const char*, std::string> answers[] = {
      {"--help", "Usage: sheetgen <input spreadsheet name>\n"},
      {"--version", "sheetgen (starmap_pipeline) "}};
  for (const auto& a : answers) {
    const char* argv[] = {"sheetgen", a.first};
    CapturedOutput out;
    EXPECT_EQ(run_sheetgen(2, argv, out.file, g.out_dir.c_str()), 0) << a.first;
    EXPECT_EQ(out.text().substr(0, a.second.size()), a.second) << a.first;
  }
  EXPECT_EQ(g.files(), Names{});

  write_file_bytes(g.dir.file("--help"), "Center,Sol\nStar,Sun\n");
  const char* argv[] = {"sheetgen", "--help"};
  CapturedOutput out;
  EXPECT_EQ(run_sheetgen(2, argv, out.file, g.out_dir.c_str()), 0);
  EXPECT_EQ(out.text(), "New System :Sol:\n");
  EXPECT_EQ(g.files(), (Names{"Sol.csv", "Sol.txt"}));
  fs::current_path(before);
}

TEST(SheetgenDriver, RowsFollowTheRunningStateWithinAndAcrossSystems) {
  struct Case {
    const char* what;
    const char* design;
    const char* file;
    std::string want;
  };
  const Case cases[] = {
      {"a moon in a new system keeps the last giant's radius and the draws run on",
       "Center,A\nStar,S\nGiant,G\nCenter,B\nStar,T\nMoon,M\n", "B.csv",
       "Center,B_center,0,0,0,1,0,0,0,0,,,,\n"
       "\nStar,T,B_center,0,0,0,1,0,0,0,5.00E+06,5\n"
       "Body,M,T,250000000.000000,0.000000,0,1,0,0,0,5121416.951818,"
       "3,0,1,18,41,255,255,255,0,0,0,127,44,34,255,0,0,\n"},
      {"a moon before any giant or planet is bounded by the starting radius",
       "Center,A\nStar,S\nMoon,M\nPlanet,P\nStation,D,HQ,Ashmoor\n", "A.csv",
       std::string(kCenterA) + kStarS +
           "Body,M,S,250000000.000000,0.000000,0,1,0,0,0,253440.961943,"
           "3,0,1,17,35,255,255,255,0,0,0,127,44,34,255,0,0,\n"
           "\nBody,P,S,40000000000.000000,0.000000,0,1,0,0,0,10087405.011139,"
           "2,0,1,18,25,255,255,255,0,0,0,127,44,34,255,0,0,\n"
           "Station,D,P,15000000.000000,0.000000,0,1,0,0,0,0.00E+00,17,45,0,10,\n"},
      {"rows before the first star hang from the system name",
       "Center,N\nPlanet,P\nCenter,K\nStation,D,HQ,PLV\nMoon,M\n", "K.csv",
       "Center,K_center,0,0,0,1,0,0,0,0,,,,\n"
       "Station,D,K,25000000.000000,0.000000,0,1,0,0,0,0.00E+00,17,45,5,10,\n"
       "Body,M,K,250000000.000000,0.000000,0,1,0,0,0,454714.984630,"
       "3,0,1,18,41,255,255,255,0,0,0,127,44,34,255,0,0,\n"},
      {"", "Center,N\nPlanet,P\nCenter,K\nStation,D,HQ,PLV\nMoon,M\n", "N.csv",
       "Center,N_center,0,0,0,1,0,0,0,0,,,,\n"
       "\nBody,P,N,40000000000.000000,0.000000,0,1,0,0,0,2012512.588885,"
       "2,0,1,17,10,255,255,255,0,0,0,127,44,34,255,0,0,\n"},
      {"", "Center,N\nPlanet,P\nCenter,K\nStation,D,HQ,PLV\nMoon,M\n", "K.txt",
       "K_center,\"K\"\nD,\"D\"\nM,\"M\"\n"},
      {"Lpoint rows are copied through and change no state",
       "Center,A\nStar,S\nLpoint,L4,Earth,Luna,2,Alpha,Beta\nLpoint,L5,Earth,Luna,0\n"
       "Planet,P\n",
       "A.csv",
       std::string(kCenterA) + kStarS +
           "Lpoint,L4,Earth,Luna,2,Alpha,Beta,,,,,\n"
           "Lpoint,L5,Earth,Luna,0,,,,,\n"
           "\nBody,P,S,40000000000.000000,0.000000,0,1,0,0,0,2012512.588885,"
           "2,0,1,17,10,255,255,255,0,0,0,127,44,34,255,0,0,\n"},
      {"", "Center,A\nStar,S\nLpoint,L4,Earth,Luna,2,Alpha,Beta\nLpoint,L5,Earth,Luna,0\n",
       "A.txt", "A_center,\"A\"\nS,\"S\"\nL4,\"L4\"\nL5,\"L5\"\n"},
      {"a second system of the same name empties and rewrites its files",
       "Center,A\nStar,Old\nPlanet,P\nCenter,A\nStar,S\n", "A.csv",
       std::string(kCenterA) + kStarS},
      {"", "Center,A\nStar,Old\nPlanet,P\nCenter,A\nStar,S\n", "A.txt",
       "A_center,\"A\"\nS,\"S\"\n"},
  };
  for (const Case& c : cases) {
    Generation g;
    g.run(c.design);
    EXPECT_EQ(g.status, 0) << c.design;
    EXPECT_EQ(g.file(c.file), c.want) << c.what << "\n" << c.design;
  }
}

// Column `n` of every row of `kind` in a system sheet, counted from 1.
std::vector<std::string> column_of(const std::string& sheet, const char* kind, int n) {
  std::vector<std::string> values;
  std::size_t pos = 0;
  while (pos < sheet.size()) {
    std::size_t end = sheet.find('\n', pos);
    std::string row = sheet.substr(pos, end - pos);
    pos = end + 1;
    if (row.compare(0, std::strlen(kind) + 1, std::string(kind) + ",") != 0)
      continue;
    std::size_t start = 0;
    for (int i = 1; i < n; ++i)
      start = row.find(',', start) + 1;
    values.push_back(row.substr(start, row.find(',', start) - start));
  }
  return values;
}

TEST(SheetgenDriver, AnglesWrapAfterAFullTurnAndDistancesGrow) {
  std::string design = "Center,A\nStar,S\n";
  for (int i = 1; i <= 13; ++i)
    design += "Belt,B" + std::to_string(i) + "\n";
  design += "Moon,M1\n";
  for (int i = 1; i <= 13; ++i)
    design += "Station,D" + std::to_string(i) + ",HQ,PLV\n";
  for (int i = 2; i <= 13; ++i)
    design += "Moon,M" + std::to_string(i) + "\n";
  Generation g;
  g.run(design);
  std::string sheet = g.file("A.csv");

  // Thirteen rings: 0 to 330 degrees, then 0 again at 0.4 times 1.25^12.
  std::vector<std::string> angles = column_of(sheet, "Belt", 5);
  ASSERT_EQ(angles.size(), 13u);
  EXPECT_EQ(angles[11], "330.000000");
  EXPECT_EQ(angles[12], "0.000000");
  EXPECT_EQ(column_of(sheet, "Belt", 4)[12], "582076609134.674072");

  // Moons of the last belt start at its angle; stations around a moon at 0.
  std::vector<std::string> moon_angles = column_of(sheet, "Body", 5);
  ASSERT_EQ(moon_angles.size(), 13u);
  EXPECT_EQ(moon_angles[0], "0.000000");
  EXPECT_EQ(moon_angles[1], "30.000000");
  EXPECT_EQ(moon_angles[12], "0.000000");
  EXPECT_EQ(column_of(sheet, "Body", 4)[12], "3010000000.000000");  // 0.25 + 12 * 0.23
  std::vector<std::string> station_angles = column_of(sheet, "Station", 5);
  ASSERT_EQ(station_angles.size(), 13u);
  EXPECT_EQ(station_angles[11], "330.000000");
  EXPECT_EQ(station_angles[12], "0.000000");
  EXPECT_EQ(column_of(sheet, "Station", 3)[12], "M1");
}

TEST(SheetgenDriver, RowsOfNoKnownKindChangeNothing) {
  const std::string plain = "Center,Sol\nStar,Sun\nPlanet,Ares\nMoon,Luna\n";
  const std::string noisy =
      "Kind,Name,Type,Faction\n"
      "Center,Sol\n"
      "# the home system\n"
      "\n"
      " , ,\t\n"
      "planet,Lower\n"
      "PLANET,Upper\n"
      "Planet\n"
      "Star,Sun\n"
      "Comet,Halley\n"
      "Planet,Ares\n"
      "Moon,Luna\n";
  Generation a;
  a.run(plain);
  Generation b;
  b.run(noisy);
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(b.output, a.output);
  EXPECT_EQ(b.files(), (Names{"Sol.csv", "Sol.txt"}));
  EXPECT_EQ(b.file("Sol.csv"), a.file("Sol.csv"));
  EXPECT_EQ(b.file("Sol.txt"), a.file("Sol.txt"));
}

TEST(SheetgenDriver, RowsOutsideTheRulesWarnAndGoOn) {
  struct Case {
    const char* design;
    std::string output;
    std::string sheet;  // A.csv after the Center row
  };
  const Case cases[] = {
      // Object rows before any system: skipped, drawing nothing.
      {"Giant,G\nStation,D,HQ,PLV\nCenter,A\nPlanet,P\n",
       "Warning: line 1: Giant row before the first Center row, skipped\n"
       "Warning: line 2: Station row before the first Center row, skipped\n"
       "New System :A:\n",
       "\nBody,P,A,40000000000.000000,0.000000,0,1,0,0,0,2012512.588885,"
       "2,0,1,17,10,255,255,255,0,0,0,127,44,34,255,0,0,\n"},
      // Missing cells read as empty names.
      {"Center,A\nStation,D\n",
       "New System :A:\n"
       "Warning: line 2: Station row ends before column 3, read as an empty name\n"
       "Warning: line 2: Station row ends before column 4, read as an empty name\n"
       "Error: invalid station name n->t: \nError: invalid station type n->s: \n",
       "Station,D,A,25000000.000000,0.000000,0,1,0,0,0,0.00E+00,34,116,8,10,\n"},
      // A route count that is no number is 0.
      {"Center,A\nLpoint,L,X,Y,many,R\n",
       "New System :A:\n"
       "Warning: line 2: Lpoint row column 5 is not a number, read as 0\n",
       "Lpoint,L,X,Y,0,,,,,\n"},
      // One route name short: written as an empty name.
      {"Center,A\nLpoint,L,X,Y,3,R1,R2\n",
       "New System :A:\n"
       "Warning: line 2: Lpoint row ends before column 8, read as an empty name\n",
       "Lpoint,L,X,Y,3,R1,R2,,,,,,\n"},
      // A count far beyond the line: the names that are there, no more.
      {"Center,A\nLpoint,L,X,Y,1000000000,R1\n",
       "New System :A:\n"
       "Warning: line 2: Lpoint row ends before column 7, read as an empty name\n"
       "Warning: line 2: Lpoint row ends after 1 of its 1000000000 route names, "
       "the rest left out\n",
       "Lpoint,L,X,Y,1000000000,R1,,,,,,\n"},
      // A byte order mark before the first row is no part of it.
      {"\xEF\xBB\xBF" "Center,A\nStar,S\n", "New System :A:\n",
       "\nStar,S,A_center,0,0,0,1,0,0,0,5.00E+06,5\n"},
      // A row without its name cell is written with an empty name.
      {"Center,A\nStation,D,HQ,Quelt\nStar,\n",
       "New System :A:\n"
       "Warning: line 3: Star row ends before column 2, read as an empty name\n",
       "Station,D,A,25000000.000000,0.000000,0,1,0,0,0,0.00E+00,17,45,27,10,\n"
       "\nStar,,A_center,0,0,0,1,0,0,0,5.00E+06,5\n"},
  };
  for (const Case& c : cases) {
    Generation g;
    g.run(c.design);
    EXPECT_EQ(g.status, 0) << c.design;
    EXPECT_EQ(g.output, c.output) << c.design;
    EXPECT_EQ(g.file("A.csv"), kCenterA + c.sheet) << c.design;
  }

}

// A system name that would put a file anywhere but the output folder is
// refused before any file of it is made; one that passes the check but is
// too long for the file system fails to open. Either way the run stops
// there and the system before it stays whole.
TEST(SheetgenDriver, RefusesSystemNamesThatCouldWriteElsewhere) {
  const char* separator = "it holds a path separator";
  const char* colon = "it holds a colon";
  const char* folder = "it names a folder";
  const char* control = "it holds a control character";
  const char* device = "it names a device";
  const char* too_long = "it is longer than 1016 characters";
  const char* no_file = nullptr;  // passes the check, the open fails
  struct Case {
    std::string name;   // the cell
    std::string shown;  // in the error line: cut to 1023, control characters as \xNN
    const char* reason;
  };
  const Case cases[] = {
      {" ", "", "it is empty"},
      {"sub/Evil", "sub/Evil", separator},
      {"out/Evil", "out/Evil", separator},
      {"./Evil", "./Evil", separator},
      {"../Evil", "../Evil", separator},
      {"../../Evil", "../../Evil", separator},
      {"/tmp/Evil", "/tmp/Evil", separator},
      {"sub\\Evil", "sub\\Evil", separator},
      {"..\\Evil", "..\\Evil", separator},
      {"\\\\host\\share\\Evil", "\\\\host\\share\\Evil", separator},
      {"C:\\Evil", "C:\\Evil", colon},
      {"C:Evil", "C:Evil", colon},
      {"Evil:stream", "Evil:stream", colon},
      {".", ".", folder},
      {"..", "..", folder},
      {"Ev\til", "Ev\\x09il", control},
      {"Ev\ril", "Ev\\x0Dil", control},
      {"Ev\x1b[2Jil", "Ev\\x1B[2Jil", control},
      {"Ev\x7fil", "Ev\\x7Fil", control},
      {"NUL", "NUL", device},
      {"com1.backup", "com1.backup", device},
      {"Con .old", "Con .old", device},
      {std::string(1017, 'e'), std::string(1017, 'e'), too_long},
      {std::string(1017, '.'), std::string(1017, '.'), too_long},
      {std::string(1023, 'c'), std::string(1023, 'c'), too_long},
      {std::string(5000, 'c'), std::string(1023, 'c'), too_long},
      {std::string(261, 'c'), std::string(261, 'c'), no_file},
      {std::string(262, 'c'), std::string(262, 'c'), no_file},
      {std::string(511, 'c'), std::string(511, 'c'), no_file},
      {std::string(512, 'c'), std::string(512, 'c'), no_file},
      {std::string(1016, 'e'), std::string(1016, 'e'), no_file},
  };
  for (const Case& c : cases) {
    Generation g;
    fs::create_directory(g.out_dir + "sub");  // so that a path through it would open
    g.run("Center,Good\nStar,S\nCenter," + c.name + ",note\nStar,T\n");
    EXPECT_EQ(g.status, 1) << c.shown;
    std::string read = c.name == " " ? "" : c.name.substr(0, 1023);
    std::string error = c.reason ? "Error: line 3: system name :" + c.shown +
                                       ": cannot name an output file, " + c.reason + "\n"
                                 : "Error: trying to open output file " + g.out_dir + read +
                                       ".csv\n";
    EXPECT_EQ(g.output, "New System :Good:\nNew System :" + read + ":\n" + error) << c.shown;
    EXPECT_EQ(g.files(), (Names{"Good.csv", "Good.txt", "sub"})) << c.shown;
    EXPECT_TRUE(fs::is_empty(g.out_dir + "sub")) << c.shown;
    EXPECT_EQ(g.above(), kNothingAbove) << c.shown;
    EXPECT_EQ(g.file("Good.csv"),
              "Center,Good_center,0,0,0,1,0,0,0,0,,,,\n"
              "\nStar,S,Good_center,0,0,0,1,0,0,0,5.00E+06,5\n")
        << c.shown;
    EXPECT_EQ(g.file("Good.txt"), "Good_center,\"Good\"\nS,\"S\"\n") << c.shown;
  }
}

// An output file or folder that cannot be opened stops the run with its
// error line; the systems before it are complete and nothing else is
// written anywhere.
TEST(SheetgenDriver, FailedOpensStopTheRunWithThePreviousSystemComplete) {
  const char* two_systems = "Center,Good\nStar,S\nCenter,Bad\nStar,T\nCenter,Later\n";
  const std::string good_sheet =
      "Center,Good_center,0,0,0,1,0,0,0,0,,,,\n"
      "\nStar,S,Good_center,0,0,0,1,0,0,0,5.00E+06,5\n";
  const std::string good_list = "Good_center,\"Good\"\nS,\"S\"\n";
  using Contents = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    const char* design;
    std::string output_folder;  // under the output folder, given to the run
    std::string blocked;        // a folder made where a file would go
    std::string printed;        // before the error line
    std::string error;          // its text up to the path
    std::string failed;         // the file that could not be opened
    Names files;                // in the output folder afterwards
    Contents contents;
  };
  const Case cases[] = {
      {"a system sheet that is a folder", two_systems, "", "Bad.csv",
       "New System :Good:\nNew System :Bad:\n", "trying to open output file ", "Bad.csv",
       {"Bad.csv", "Good.csv", "Good.txt"},
       {{"Good.csv", good_sheet}, {"Good.txt", good_list}}},
      {"a name list that is a folder", two_systems, "", "Bad.txt",
       "New System :Good:\nNew System :Bad:\n", "trying to open output text file ", "Bad.txt",
       {"Bad.csv", "Bad.txt", "Good.csv", "Good.txt"},
       {{"Good.csv", good_sheet}, {"Good.txt", good_list}, {"Bad.csv", ""}}},
      {"an output folder that is a regular file", "Center,A\nStar,S\n", "plain/", "",
       "New System :A:\n", "trying to open output file ", "A.csv", {"plain"}, {{"plain", "x"}}},
      {"an output folder that is missing", "Center,A\nStar,S\n", "missing/", "",
       "New System :A:\n", "trying to open output file ", "A.csv", {}, {}},
  };
  for (const Case& c : cases) {
    Generation g;
    if (c.output_folder == "plain/")
      write_file_bytes(g.out_dir + "plain", "x");
    if (!c.blocked.empty())
      fs::create_directory(g.out_dir + c.blocked);  // a folder cannot be opened as a file
    std::string base = g.out_dir;
    g.out_dir += c.output_folder;
    g.run(c.design);
    g.out_dir = base;
    EXPECT_EQ(g.status, 1) << c.what;
    EXPECT_EQ(g.output, c.printed + "Error: " + c.error + base + c.output_folder + c.failed + "\n")
        << c.what;
    EXPECT_EQ(g.files(), c.files) << c.what;
    EXPECT_EQ(g.above(), kNothingAbove) << c.what;
    for (const auto& [name, bytes] : c.contents)
      EXPECT_EQ(g.file(name), bytes) << c.what << ": " << name;
  }
}

// Sheets are read as bytes on every platform: a CR LF sheet gives what an
// LF sheet does, and a 0x1A byte (end of file to Windows in text mode) is
// one more byte of a row.
TEST(SheetgenDriver, ReadsCrLfAndSubstituteBytesAlikeEverywhere) {
  Generation plain;
  plain.run("Center,A\nStar,S\nPlanet,P\n");
  Generation crlf;
  crlf.run("Center,A\r\nStar,S\r\n\x1a\r\nPlanet,P\r\n");
  EXPECT_EQ(crlf.status, 0);
  EXPECT_EQ(crlf.output, plain.output);
  EXPECT_EQ(crlf.file("A.csv"), plain.file("A.csv"));
  EXPECT_EQ(crlf.file("A.txt"), plain.file("A.txt"));
  EXPECT_NE(crlf.file("A.txt").find("P,\"P\""), std::string::npos);
}

// A UTF-8 system name names its files in UTF-8 on every platform (on
// Windows through the programs' UTF-8 manifest).
TEST(SheetgenDriver, AUtf8SystemNameGivesFilesOfThatName) {
  Generation g;
  g.run("Center,Caf\xC3\xA9\nStar,S\n");
  EXPECT_EQ(g.status, 0) << g.output;
  EXPECT_EQ(g.files(), (Names{"Caf\xC3\xA9.csv", "Caf\xC3\xA9.txt"}));
  EXPECT_TRUE(fs::exists(fs::u8path(g.out_dir + "Caf\xC3\xA9.csv")));
}

TEST(SheetgenDriver, NeverOverwritesTheDesignSheetItIsReading) {
  // A designer may well name the design sheet after its first system.
  for (const char* design_name : {"Sol.csv", "Sol.txt"}) {
    Generation g;
    const std::string design = "Center,Sol\nStar,Sun\n";
    std::string path = g.out_dir + design_name;
    write_file_bytes(path, design);
    g.run_path(path);
    EXPECT_EQ(g.status, 1);
    EXPECT_EQ(g.output, "New System :Sol:\nError: line 1: output file " + path +
                            " is the design sheet being read, not overwritten\n");
    EXPECT_EQ(g.files(), Names{design_name});
    EXPECT_EQ(read_file_bytes(path), design);
  }
}

TEST(SheetgenDriver, LostWritesAreErrors) {
  SKIP_UNLESS_FILE_SIZE_LIMIT();
  // Files may not grow past the limit, as on a full disk. A system sheet
  // sent to the null device lets the name list be the one that fails.
  struct Case {
    const char* what;
    const char* design;
    long limit;
    const char* null_file;
    std::string output;
    Names files;
  };
  const Case cases[] = {
      {"the system sheet outgrows the limit", "Center,A\nStar,S\n", 50, nullptr,
       "Error: writing output file A.csv\n", {"A.csv", "A.txt"}},
      {"a full device: not one byte fits", "Center,A\nStar,S\n", 0, nullptr,
       "Error: writing output file A.csv\n", {"A.csv", "A.txt"}},
      {"the name list outgrows the limit", "Center,A\nStar,S\n", 10, "A.csv",
       "Error: writing output text file A.txt\n", {"A.csv", "A.txt"}},
      {"found when the next system starts", "Center,A\nStar,S\nCenter,B\nStar,T\n", 50, nullptr,
       "New System :B:\nError: writing output file A.csv\n", {"A.csv", "A.txt"}},
  };
  for (const Case& c : cases) {
    Generation g;
    if (c.null_file)
      fs::create_symlink("/dev/null", g.out_dir + c.null_file);
    g.run_with_file_limit(c.design, c.limit);
    EXPECT_EQ(g.status, 1) << c.what;
    std::string want = c.output;
    want.replace(want.rfind(' ') + 1, 0, g.out_dir);
    EXPECT_EQ(g.output, "New System :A:\n" + want) << c.what;
    EXPECT_EQ(g.files(), c.files) << c.what;
  }
}

// A folder opens for reading here but gives a read error, not an empty sheet.
TEST(SheetgenDriver, AnUnreadableSheetIsAnError) {
  Generation g;
  g.run_path(g.out_dir);
  EXPECT_EQ(g.status, 1);
#ifdef _WIN32
  EXPECT_EQ(g.output, "Error: trying to open input file " + g.out_dir + "\n");
#else
  EXPECT_EQ(g.output, "Error: trying to read input file " + g.out_dir + "\n");
#endif
}

}  // namespace
