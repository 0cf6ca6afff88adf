// The command line, exit statuses, the summary line, sheets that must pass
// clean, and the map file limits on sheets made here.
#include "sheetlint/sheetlint.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/platform.h"
#include "common/test_util.h"
#include "mapbake/map_tables.h"
#include "mapbake/mapbake.h"
#include "sheetlint/lint_test_util.h"

namespace {

const char kUsage[] = "Usage: sheetlint [--design | --system] <sheet>...\n";

// `count` rows, each `head` with a name of its own and then `tail`.
std::string rows(int count, const std::string& head, const std::string& tail) {
  std::string s;
  for (int i = 0; i < count; ++i)
    s += head + std::to_string(s.size()) + tail;
  return s;
}

TEST(CommandLine, WrongArgumentsPrintUsageAndExit2) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--system"}, {"--frobnicate", "a.csv"}, {"-x", "a.csv"}}) {
    Linted l = lint(args);
    EXPECT_EQ(l.status, 2);
    EXPECT_EQ(l.output, kUsage);
  }
}

// Help and version in first place print on standard output and exit 0;
// after another option they are wrong options like any other.
TEST(CommandLine, HelpAndVersion) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"--help", "a.csv"}}) {
    Linted l = lint(args);
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.output.compare(0, sizeof kUsage - 1, kUsage), 0) << l.output;
    EXPECT_NE(l.output.find("\n      --version "), std::string::npos) << l.output;
  }
  Linted l = lint({"--version"});
  EXPECT_EQ(l.status, 0);
  std::regex version("sheetlint \\(starmap_pipeline\\) [0-9]+\\.[0-9]+\\.[0-9]+\n");
  EXPECT_TRUE(std::regex_match(l.output, version)) << l.output;

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--system", "--help"}, {"--design", "--version", "a.csv"}}) {
    Linted wrong = lint(args);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.output, kUsage);
  }
}

TEST(CommandLine, AnUnreadableSheetExits2AfterTheOthersAreChecked) {
  ScratchDir dir;
  std::string missing = dir.file("missing.csv");
  std::string bad = dir.file("bad.csv");
  write_file_bytes(bad, "center,X\n");
  Linted l = lint({missing, bad, dir.path.string()});
  EXPECT_EQ(l.status, 2);
  // A folder opens for reading on POSIX only; Windows refuses to open it.
#ifdef _WIN32
  const std::string folder_error = "Error: trying to open input file ";
#else
  const std::string folder_error = "Error: reading input file ";
#endif
  EXPECT_EQ(l.output, "Error: trying to open input file " + missing + "\n" + bad +
                          ":1:1: error: 'center' is no row kind, letter case counts: mapbake "
                          "skips the row; did you mean 'Center'?\n" +
                          folder_error + dir.path.string() + "\n"
                          "1 error, 0 warnings in 1 file\n");
}

TEST(CommandLine, SummaryCountsEverySheetAndWarningsAloneExit0) {
  ScratchDir dir;
  std::string a = dir.file("a.csv");
  std::string b = dir.file("b.csv");
  write_file_bytes(a, "Center,C\nPlanet,P\n");
  write_file_bytes(b, "Center,C\n");
  Linted l = lint({"--system", a, b});
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(l.output, a + ":2:1: warning: Planet rows belong in design sheets; mapbake skips the "
                          "row\n0 errors, 1 warning in 2 files\n");
}

// The one-sheet call gives what the command prints for that sheet, as
// findings with their place, and counts them.
TEST(LintSheetFile, GivesTheFindingsTheCommandPrints) {
  struct Case {
    const char* fixture;
    SheetChoice kind;
    const char* option;
  } cases[] = {{"design/routes.csv", SheetChoice::kDesign, "--design"},
               {"design/duplicate_object.csv", SheetChoice::kRecognise, "--"},
               {"system/duplicate_name.csv", SheetChoice::kSystem, "--system"}};
  for (const Case& c : cases) {
    std::string path = std::string(SHEETLINT_TESTDATA) + "/" + c.fixture;
    Linted printed = lint({c.option, path});
    SheetLintResult r;
    ASSERT_TRUE(lint_sheet_file(path, c.kind, &r)) << c.fixture;
    std::string text;
    int errors = 0;
    for (const SheetFinding& f : r.findings) {
      text += finding_text(f) + "\n";
      errors += f.severity == kError;
      EXPECT_EQ(f.file, path);
    }
    EXPECT_FALSE(r.findings.empty()) << c.fixture;
    EXPECT_EQ(errors, r.errors) << c.fixture;
    EXPECT_EQ(static_cast<int>(r.findings.size()) - errors, r.warnings) << c.fixture;
    EXPECT_EQ(printed.output.substr(0, text.size()), text) << c.fixture;
    EXPECT_EQ(printed.output.find('\n', text.size()) + 1, printed.output.size()) << c.fixture;
  }
  SheetLintResult missing;
  EXPECT_FALSE(lint_sheet_file("no/such/sheet.csv", SheetChoice::kSystem, &missing));
  EXPECT_EQ(missing.error, "trying to open input file no/such/sheet.csv");
}

// A sheet checked from an open stream (galaxy checks the bytes it has just
// written so) gives exactly what the same file gives, for every system
// sheet fixture: each finding, its place and the counts.
TEST(LintSheetStream, GivesWhatTheFileGives) {
  std::string folder = std::string(SHEETLINT_TESTDATA) + "/system";
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string path = entry.path().string();
    std::string bytes = read_file_bytes(path);
    SheetLintResult from_file, from_stream;
    ASSERT_TRUE(lint_sheet_file(path, SheetChoice::kSystem, &from_file)) << path;
    std::FILE* stream = temporary_file();
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), stream), bytes.size());
    std::rewind(stream);
    ASSERT_TRUE(lint_sheet_stream(stream, path, SheetChoice::kSystem, &from_stream)) << path;
    std::fclose(stream);
    std::string file_text, stream_text;
    for (const SheetFinding& f : from_file.findings)
      file_text += finding_text(f) + "\n";
    for (const SheetFinding& f : from_stream.findings)
      stream_text += finding_text(f) + "\n";
    EXPECT_EQ(stream_text, file_text) << path;
    EXPECT_EQ(from_stream.errors, from_file.errors) << path;
    EXPECT_EQ(from_stream.warnings, from_file.warnings) << path;
    ++compared;
  }
  EXPECT_GT(compared, 10);
}

// Saved as UTF-16 text, every row would read as a row of no kind: one
// error says why. A UTF-8 byte order mark is fine.
struct ShownRows {
  std::string text;  // the rows shown, one after the other
  int last_line = 0;
  bool in_order = true;
};

void note_shown_row(void* context, const char* raw, const FieldCuts*, int line) {
  ShownRows* rows = static_cast<ShownRows*>(context);
  rows->in_order = rows->in_order && line >= rows->last_line;
  rows->last_line = line;
  rows->text += raw;
}

std::string findings_text(const SheetLintResult& r) {
  std::string text;
  for (const SheetFinding& f : r.findings)
    text += finding_text(f) + "\n";
  return text;
}

// Every sheet of the fixtures, the design sheets among them (which give
// the one error of a sheet of the other kind), and the same in memory.
TEST(LintSystemText, GivesWhatTheFileGivesAndShowsEveryRowOnce) {
  int walked = 0;
  int of_other_kind = 0;
  for (const char* kind : {"system", "design", "routes", "files"}) {
    std::string folder = std::string(SHEETLINT_TESTDATA) + "/" + kind;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::string path = entry.path().string();
      std::string bytes = read_file_bytes(path);
      SheetLintResult from_file, from_text;
      if (!lint_sheet_file(path, SheetChoice::kSystem, &from_file))
        continue;  // a workbook, say: not CSV bytes
      ShownRows rows;
      SystemSheetWalk walk;
      walk.row = note_shown_row;
      walk.context = &rows;
      lint_system_text(bytes, path, &from_text, &walk);
      EXPECT_EQ(findings_text(from_text), findings_text(from_file)) << path;
      EXPECT_EQ(from_text.errors, from_file.errors) << path;
      EXPECT_EQ(from_text.warnings, from_file.warnings) << path;
      if (!walk.walked) {
        of_other_kind += from_text.errors == 1 ? 1 : 0;
        continue;
      }
      ++walked;
      EXPECT_TRUE(rows.in_order) << path;
      std::string without_mark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
      if (without_mark.find('\0') == std::string::npos) {
        EXPECT_EQ(rows.text, without_mark) << path;
      }
      std::vector<SheetRoute> routes = system_sheet_routes(bytes);
      ASSERT_EQ(walk.routes.size(), routes.size()) << path;
      for (std::size_t i = 0; i < routes.size(); ++i) {
        EXPECT_EQ(walk.routes[i].to, routes[i].to) << path;
        EXPECT_EQ(walk.routes[i].line, routes[i].line) << path;
        EXPECT_EQ(walk.routes[i].column, routes[i].column) << path;
      }
    }
  }
  EXPECT_GT(walked, 10);
  EXPECT_GT(of_other_kind, 0);
}

// A sheet baked as a build bakes one it has just written: from the rows
// the check's walk shows, taking the values the check read.
struct WalkedBake {
  bool walked = false;
  bool ok = false;
  std::string map, stations, output, err;
};

void bake_shown_row(void* bake, const char* raw, const FieldCuts* cuts, int line) {
  bake_cut_row(static_cast<RowBake*>(bake), raw, cuts, line);
}

WalkedBake bake_walked(const std::string& bytes, MapTables* tables) {
  CapturedOutput stations, out;
  std::unique_ptr<RowBake> b(new RowBake);
  start_row_bake(b.get(), bytes.data(), bytes.size(), "sheet.csv", stations.file, out.file,
                 tables);
  SystemSheetWalk walk;
  walk.row = bake_shown_row;
  walk.context = b.get();
  SheetLintResult lint;
  lint_system_text(bytes, "sheet.csv", &lint, &walk);
  WalkedBake r;
  r.walked = walk.walked;
  r.ok = finish_row_bake(b.get(), &r.map, &r.err);
  std::fflush(stations.file);
  r.stations = stations.text();
  r.output = out.text();
  return r;
}

// mapbake on the same bytes, read from a stream.
WalkedBake bake_stream(const std::string& bytes, MapTables* tables) {
  CapturedOutput sheet, stations, out;
  std::fwrite(bytes.data(), 1, bytes.size(), sheet.file);
  std::rewind(sheet.file);
  WalkedBake r;
  r.ok = bake_sheet_stream(sheet.file, "sheet.csv", stations.file, out.file, tables, &r.map,
                           &r.err);
  std::fflush(stations.file);
  r.stations = stations.text();
  r.output = out.text();
  return r;
}

// Every sheet of the fixtures, those with findings and those of the other
// kind among them: where the check walks the rows, the bake that takes
// its reads gives mapbake's bytes, lines and errors.
TEST(LintSystemText, TheBakeOfTheWalkedRowsIsMapbakes) {
  std::unique_ptr<MapTables> tables(new MapTables());
  std::vector<std::string> folders = {MAPBAKE_TESTDATA, EXAMPLES_DIR};
  for (const char* kind : {"system", "design", "routes", "files"})
    folders.push_back(std::string(SHEETLINT_TESTDATA) + "/" + kind);
  int baked = 0;
  for (const std::string& folder : folders) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() != ".csv")
        continue;
      std::string path = entry.path().string();
      std::string bytes = read_file_bytes(path);
      WalkedBake walked = bake_walked(bytes, tables.get());
      if (!walked.walked)
        continue;
      WalkedBake read = bake_stream(bytes, tables.get());
      EXPECT_EQ(walked.ok, read.ok) << path;
      EXPECT_EQ(walked.err, read.err) << path;
      EXPECT_TRUE(walked.map == read.map) << path;
      EXPECT_EQ(walked.stations, read.stations) << path;
      EXPECT_EQ(walked.output, read.output) << path;
      baked += read.ok ? 1 : 0;
    }
  }
  EXPECT_GT(baked, 10);
}

TEST(CommandLine, AUtf16SheetIsOneErrorAtItsStart) {
  const std::string utf16[] = {
      std::string("\xFF\xFE" "C\0e\0n\0t\0e\0r\0,\0C\0\n\0", 20),
      std::string("\0C\0e\0n\0t\0e\0r\0,\0C\0\n", 18),
  };
  for (const std::string& bytes : utf16) {
    Linted l = lint_text(bytes);
    EXPECT_EQ(l.status, 1);
    EXPECT_EQ(l.output, "sheet.csv:1:1: error: the sheet is UTF-16 text, which mapbake and sheetgen cannot read; save it as CSV in UTF-8\n"
                        "1 error, 0 warnings in 1 file\n");
  }
  Linted bom = lint_text("\xEF\xBB\xBF" "Center,C\n");
  EXPECT_EQ(bom.status, 0);
  EXPECT_EQ(bom.output, "0 errors, 0 warnings in 1 file\n");
}

TEST(CommandLine, OneSheetKindAtATime) {
  Linted l = lint({"--design", "--system", "a.csv"});
  EXPECT_EQ(l.status, 2);
  EXPECT_EQ(l.output, kUsage);
}

struct KindCase {
  const char* rows;
  const char* reader;  // the program whose rules the sheet was checked by
};

// A lower-case row kind names the program that would skip it, which shows
// how the sheet was taken.
TEST(Recognition, TellsDesignFromSystemSheetsByTheirRows) {
  const KindCase cases[] = {
      {"Center,Sol\nPlanet,Ares\n", "sheetgen"},
      {"Center,Sol_center\nBody,Ares,Sol_center,1,0,0,1,0,0,0,1,2,0,1,1,1,1,1,1,1,1,1,1,1,1,"
       "1,1,1\n",
       "mapbake"},
      {"Gunstar,G\nGiant,Zeus\n", "mapbake"},  // the first telling row decides
      {"JumpRoute,0\n", "mapbake"},
      // Only rows both sheets have: a number in the fourth cell tells.
      {"Kind,Name\nCenter,Sol,,,Notes\nStar,Sun\n", "sheetgen"},
      {"Center,Sol_center,0,0,0,1,0,0,0,0,,,,\n", "mapbake"},
      {"Station,Dock,Sun,1.5e7,0,0,1,0,0,0,0,7,36,1,10\nStar,Sun\n", "mapbake"},
      {"Kind,Name\n", "mapbake"},
  };
  for (const KindCase& c : cases) {
    Linted l = lint_text(std::string(c.rows) + "star,S\n");
    std::string skipper = std::string(c.reader) + " skips the row";
    EXPECT_NE(l.output.find(skipper), std::string::npos) << c.rows << "\n" << l.output;
  }
  // An option overrides what the rows say.
  Linted forced = lint_text("Center,Sol\nPlanet,Ares\nstar,S\n", {"--system"});
  EXPECT_NE(forced.output.find("mapbake skips the row"), std::string::npos);
}

TEST(CommandLine, OptionsEndAtDoubleDash) {
  ScratchDir dir;
  std::string dash = dir.file("--system");
  write_file_bytes(dash, "Center,C\n");
  Linted l = lint({"--system", "--", dash});
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(l.output, "0 errors, 0 warnings in 1 file\n");
}

// The sheet that uses every row kind, with headings, blank lines and CRLF
// line ends, is what a clean sheet looks like.
TEST(CleanSheets, MapbakesFullSheetGivesNoFinding) {
  Linted l = lint({std::string(MAPBAKE_TESTDATA) + "/full_sheet.csv"});
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(l.output, "0 errors, 0 warnings in 1 file\n");
}

TEST(Limits, EntitiesPastTheTableStopMapbake) {
  // The Center is entity 1; line 1001 would be entity 1001, reported once.
  Linted l = lint_text("Center,C\n" + rows(1001, "Belt,B", ",C,1,0,0,1,0,0,0,1\n"));
  EXPECT_EQ(l.status, 1);
  EXPECT_EQ(l.output,
            "sheet.csv:1001:1: error: Belt row would be entity 1001, more than the 1000 entities "
            "a map file holds; mapbake stops here\n"
            "1 error, 0 warnings in 1 file\n");
}

TEST(Limits, StationsPastTheTableMatterOnlyWithoutAStationFile) {
  Linted l = lint_text("Center,C\n" + rows(998, "Belt,B", ",C,1,0,0,1,0,0,0,1\n") +
                       rows(3, "Station,S", ",C,1,0,0,1,0,0,0,0,7,36,1,10\n"));
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(l.output,
            "sheet.csv:1001:1: warning: without a station file this Station row would be entity "
            "1001, more than the 1000 entities a map file holds\n"
            "0 errors, 1 warning in 1 file\n");
}

TEST(Limits, RouteListsPastTheTableStopMapbake) {
  Linted l = lint_text(rows(102, "JumpRoute,1,R", "\n"));
  EXPECT_EQ(l.output,
            "sheet.csv:101:1: error: JumpRoute row would be route list 101, more than the 100 "
            "route lists a map file holds; mapbake stops here\n"
            "1 error, 0 warnings in 1 file\n");
}

TEST(Limits, RouteTextsAndNamesPastTheirBuffers) {
  std::string name400(400, 'r');
  std::string name600(600, 'q');
  Linted l = lint_text("JumpRoute,3," + name400 + "," + name400 + "," + name400 + "\n" +
                       "JumpRoute,1," + name600 + "\n" + "JumpRoute,1100\n");
  EXPECT_EQ(l.output,
            "sheet.csv:1:5: error: the route list passes the 1023 characters a map file keeps; "
            "mapbake stops here\n"
            "sheet.csv:2:3: warning: route name "
            "'qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq...' is longer than "
            "the 511 characters mapbake reads; it is cut\n"
            "sheet.csv:3:2: error: route count 1100 makes the route list pass the 1023 "
            "characters a map file keeps; mapbake stops here\n"
            "sheet.csv:3:2: error: route count is 1100, but 0 route names follow: mapbake reads "
            "1100 more as empty names\n"
            "3 errors, 1 warning in 1 file\n");
}

// However many rows name objects, the last ones are checked as the first:
// a duplicate and a typo at the end of a long sheet are found.
TEST(Limits, NamesLateInALongSheetAreChecked) {
  const int kRows = 9000;
  std::string design = "Center,Big\nStar,Sun\n";
  for (int i = 0; i < kRows; ++i)
    design += "Planet,P" + std::to_string(i) + "\n";
  design += "Moon,P7\nLpoint,L,P8999,Sun,0\nLpoint,M,P8999,Sunn,0\n";
  Linted d = lint_text(design);
  const std::string late = std::to_string(kRows + 3);
  EXPECT_EQ(d.output,
            "sheet.csv:" + late + ":2: warning: 'P7' is already the name of the Planet row at "
            "line 10 in this system; rows that name it find that one\n"
            "sheet.csv:" + std::to_string(kRows + 5) + ":4: error: second body 'Sunn' is not "
            "defined in an earlier row; did you mean 'Sun'?\n"
            "1 error, 1 warning in 1 file\n");

  std::string system = "Center,C\n";
  for (int i = 0; i < kRows; ++i)
    system += "Station,S" + std::to_string(i) + ",C,1,0,0,1,0,0,0,0,7,36,1,10\n";
  system += "Station,S7,C,1,0,0,1,0,0,0,0,7,36,1,10\nStation,T,Cc,1,0,0,1,0,0,0,0,7,36,1,10\n";
  Linted s = lint_text(system);
  EXPECT_EQ(s.output,
            "sheet.csv:1001:1: warning: without a station file this Station row would be entity "
            "1001, more than the 1000 entities a map file holds\n"
            "sheet.csv:" + std::to_string(kRows + 2) + ":2: warning: 'S7' is already the name of "
            "the Station row at line 9; rows that name it find that one\n"
            "sheet.csv:" + std::to_string(kRows + 3) + ":3: error: parent 'Cc' is not defined "
            "in an earlier row; did you mean 'C'?\n"
            "1 error, 2 warnings in 1 file\n");
}

TEST(Limits, ALineLongerThanTheLineBufferIsReadAsTwoRows) {
  // 2047 characters end inside the 5th cell; the rest would be a row.
  std::string cell(500, 'x');
  std::string line = "Notes," + cell + "," + cell + "," + cell + "," + cell + "," + cell;
  Linted l = lint_text(line + "\nCenter,C\n", {"--system"});
  EXPECT_EQ(l.output,
            "sheet.csv:1:6: error: the line is longer than the 2047 characters mapbake reads at "
            "a time; the rest is read as a row of its own\n"
            "1 error, 0 warnings in 1 file\n");
}

}  // namespace
