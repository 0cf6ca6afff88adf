#include "sheetgen/sheetgen.h"

#ifndef _WIN32
#include <sys/resource.h>  // tests only: a file size limit stands in for a full disk
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_util.h"

namespace {

namespace fs = std::filesystem;

const std::string kTestdata = SHEETGEN_TESTDATA;

// One sheetgen run: the design sheet in a scratch folder, the output files
// in its "out" subfolder.
struct Generation {
  ScratchDir dir;
  std::string out_dir = dir.file("out") + "/";
  int status = -1;
  std::string output;

  Generation() { fs::create_directory(dir.file("out")); }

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
#ifndef _WIN32
  // Runs in a child process whose files may not grow past `limit` bytes.
  void run_with_file_limit(const std::string& design, long limit) {
    std::string path = dir.file("design.csv");
    write_file_bytes(path, design);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
      struct rlimit rl = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
      setrlimit(RLIMIT_FSIZE, &rl);
      std::FILE* out = fdopen(fds[1], "w");
      const char* argv[] = {"sheetgen", path.c_str()};
      int st = run_sheetgen(2, argv, out, out_dir.c_str());
      std::fclose(out);
      _exit(st);
    }
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    output.clear();
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
      output.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  }
#endif
  std::string file(const std::string& name) const { return read_text_file(out_dir + name); }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out_dir))
      names.push_back(entry.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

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

  // A cell over 1023 characters is cut to 1023.
  Generation g;
  g.run("Center,A\nStar," + std::string(1500, 'x') + ",S\n");
  EXPECT_EQ(g.file("A.csv"),
            kCenterA + ("\nStar," + std::string(1023, 'x') + ",A_center,0,0,0,1,0,0,0,5.00E+06,5\n"));
  EXPECT_EQ(g.file("A.txt"), "A_center,\"A\"\n" + std::string(1023, 'x') + ",\"" +
                                 std::string(1023, 'x') + "\"\n");
}

TEST(SheetgenDriver, RefusesSystemNamesThatCouldWriteElsewhere) {
  struct Case {
    std::string name;
    std::string shown;
    const char* reason;
  };
  const Case cases[] = {
      {" ", "", "it is empty"},
      {"sub/Evil", "sub/Evil", "it holds a path separator"},
      {"/tmp/Evil", "/tmp/Evil", "it holds a path separator"},
      {"sub\\Evil", "sub\\Evil", "it holds a path separator"},
      {"C:Evil", "C:Evil", "it holds a colon"},
      {"Evil:stream", "Evil:stream", "it holds a colon"},
      {".", ".", "it names a folder"},
      {"..", "..", "it names a folder"},
      {"Ev\til", "Ev\\x09il", "it holds a control character"},
      {"Ev\x1b[2Jil", "Ev\\x1B[2Jil", "it holds a control character"},
      {"Ev\x7fil", "Ev\\x7Fil", "it holds a control character"},
      {std::string(1017, 'e'), std::string(1017, 'e'), "it is longer than 1016 characters"},
  };
  for (const Case& c : cases) {
    Generation g;
    fs::create_directory(g.out_dir + "sub");  // so that a path through it would open
    g.run("Center,Good\nStar,S\nCenter," + c.name + ",note\nStar,T\n");
    EXPECT_EQ(g.status, 1) << c.shown;
    std::string trimmed = c.name == " " ? "" : c.name;
    EXPECT_EQ(g.output, "New System :Good:\nNew System :" + trimmed + ":\nError: line 3: system name :" +
                            c.shown + ": cannot name an output file, " + c.reason + "\n");
    EXPECT_EQ(g.files(), (Names{"Good.csv", "Good.txt", "sub"})) << c.shown;
    EXPECT_TRUE(fs::is_empty(g.out_dir + "sub")) << c.shown;
    EXPECT_EQ(g.file("Good.csv"),
              "Center,Good_center,0,0,0,1,0,0,0,0,,,,\n"
              "\nStar,S,Good_center,0,0,0,1,0,0,0,5.00E+06,5\n");
  }

  // 1016 characters pass the check; here the file system itself refuses the
  // name, which is a failed open like any other.
  Generation g;
  std::string longest(1016, 'e');
  g.run("Center," + longest + "\n");
  EXPECT_EQ(g.status, 1);
  EXPECT_EQ(g.output, "New System :" + longest + ":\nError: trying to open output file " +
                          g.out_dir + longest + ".csv\n");
}

TEST(SheetgenDriver, FailedOpensStopTheRunWithThePreviousSystemComplete) {
  const std::string design = "Center,Good\nStar,S\nCenter,Bad\nStar,T\nCenter,Later\n";
  const std::string good_sheet =
      "Center,Good_center,0,0,0,1,0,0,0,0,,,,\n"
      "\nStar,S,Good_center,0,0,0,1,0,0,0,5.00E+06,5\n";
  for (const char* blocked : {"Bad.csv", "Bad.txt"}) {
    Generation g;
    fs::create_directory(g.out_dir + blocked);  // a folder cannot be opened as a file
    g.run(design);
    EXPECT_EQ(g.status, 1);
    bool sheet_blocked = std::string(blocked) == "Bad.csv";
    std::string message = sheet_blocked ? "Error: trying to open output file "
                                        : "Error: trying to open output text file ";
    EXPECT_EQ(g.output,
              "New System :Good:\nNew System :Bad:\n" + message + g.out_dir + blocked + "\n");
    EXPECT_EQ(g.file("Good.csv"), good_sheet);
    EXPECT_EQ(g.file("Good.txt"), "Good_center,\"Good\"\nS,\"S\"\n");
    if (sheet_blocked) {
      EXPECT_EQ(g.files(), (Names{"Bad.csv", "Good.csv", "Good.txt"}));
    } else {
      EXPECT_EQ(g.files(), (Names{"Bad.csv", "Bad.txt", "Good.csv", "Good.txt"}));
      EXPECT_EQ(g.file("Bad.csv"), "");
    }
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

TEST(SheetgenDriver, LostWritesAndUnreadableSheetsAreErrors) {
#ifndef _WIN32
  // Files may not grow past the limit, as on a full disk (POSIX only: no
  // Windows process limits its file sizes). A system sheet
  // sent to the null device lets the name list be the one that fails.
  struct Case {
    const char* design;
    long limit;
    const char* null_file;
    std::string output;
    Names files;
  };
  const Case cases[] = {
      {"Center,A\nStar,S\n", 50, nullptr, "Error: writing output file A.csv\n",
       {"A.csv", "A.txt"}},
      {"Center,A\nStar,S\n", 10, "A.csv", "Error: writing output text file A.txt\n",
       {"A.csv", "A.txt"}},
      // Found when the next system starts: the run stops there.
      {"Center,A\nStar,S\nCenter,B\nStar,T\n", 50, nullptr,
       "New System :B:\nError: writing output file A.csv\n", {"A.csv", "A.txt"}},
  };
  for (const Case& c : cases) {
    Generation g;
    if (c.null_file)
      fs::create_symlink("/dev/null", g.out_dir + c.null_file);
    g.run_with_file_limit(c.design, c.limit);
    EXPECT_EQ(g.status, 1) << c.design;
    std::string want = c.output;
    want.replace(want.rfind(' ') + 1, 0, g.out_dir);
    EXPECT_EQ(g.output, "New System :A:\n" + want) << c.design;
    EXPECT_EQ(g.files(), c.files) << c.design;
  }
#endif

  // A folder opens for reading on POSIX but gives a read error, not an
  // empty sheet; Windows refuses to open it.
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
