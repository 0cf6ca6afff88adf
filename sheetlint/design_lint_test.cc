// Each design sheet check against the small fixture that shows it, and the
// bundled example with every system sheet that sheetgen writes from it.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sheetgen/sheetgen.h"
#include "sheetlint/design_lint.h"
#include "sheetlint/lint_test_util.h"
#include "sheets/code_tables.h"

namespace {

// Runs each case with --design, which names the sheet kind outright, so a fixture with no row to
// tell it by, such as header_only.csv, is still checked as a design sheet. A case holds the
// fixture's file name, its findings as line:column, severity and message, and the closing summary
// with its counts.
void expect_findings(const std::vector<FixtureCase>& cases) {
  expect_fixture_findings("design", "--design", cases);
}

// The entity name of a design row, cut short to its buffer as snprintf
// cuts: a Center's "_center" goes first when the room runs out.
TEST(DesignLint, EntityNameIsCutToItsBuffer) {
  // The size counts the terminating zero. "Sol_center" has 10 characters and just fits in 11; a
  // size of 6 leaves five, "Sol_c"; a size of 4 cuts into the name itself, "Tar"; and a size of 1
  // holds the zero alone.
  const struct {
    sheets::DesignRow kind;
    const char* name;
    int size;
    const char* want;
  } cases[] = {
      {sheets::DesignRow::kCenter, "Sol", 64, "Sol_center"},
      {sheets::DesignRow::kCenter, "Sol", 11, "Sol_center"},
      {sheets::DesignRow::kCenter, "Sol", 6, "Sol_c"},
      {sheets::DesignRow::kCenter, "Tarsis", 4, "Tar"},
      {sheets::DesignRow::kPlanet, "Mars", 64, "Mars"},
      {sheets::DesignRow::kStation, "Mars", 3, "Ma"},
      {sheets::DesignRow::kCenter, "", 64, "_center"},
      {sheets::DesignRow::kMoon, "Io", 1, ""},
  };
  for (const auto& c : cases) {
    // No size in the table may be above 64, the room there is here.
    char buf[64];
    // Filled with 'x' so that a result without its zero at the right place compares as a longer
    // string and fails.
    std::memset(buf, 'x', sizeof buf);
    design_entity_name(c.kind, c.name, buf, c.size);
    EXPECT_STREQ(buf, c.want) << c.name << " in " << c.size;
  }
}

TEST(DesignLint, StationKeywords) {
  expect_findings({
      {"unknown_station_type.csv",
       {"4:3: error: station type keyword 'Watermine' is in no table: sheetgen writes type 116 "
        "and template 34; did you mean 'WaterMine'?",
        "5:3: error: station type keyword 'Shipyrad' is in no table: sheetgen writes type 116 "
        "and template 34; did you mean 'Shipyard'?",
        "6:3: error: station type keyword 'ListeningPost' is in no table: sheetgen writes type "
        "116 and template 34; none of the 70 keywords is close; docs/sheets.md lists them"},
       "3 errors, 0 warnings in 1 file"},
      // Without a close key, the keys whose words begin as the keyword's do.
      {"keyword_lists.csv",
       {"4:3: error: station type keyword 'Mining' is in no table: sheetgen writes type 116 and "
        "template 34; the nearest of the 70 keywords are 'WaterMine', 'BiomassMine', "
        "'OrganicsMine' and 'InorganicsMine'",
        "5:3: error: station type keyword 'Naval' is in no table: sheetgen writes type 116 and "
        "template 34; the nearest of the 70 keywords are 'NavalAcademy', 'NavalTraining' and "
        "'NavalResearch'",
        "5:4: error: faction keyword 'Krov' is in no table: sheetgen writes faction 8; the "
        "nearest of the 52 keywords are 'Krovane' and 'Krovanetide'",
        "6:3: error: station type keyword 'Pharma' is in no table: sheetgen writes type 116 and "
        "template 34; the nearest of the 70 keywords is 'PharmaceuticalsMan'",
        "6:4: error: faction keyword 'Pirates' is in no table: sheetgen writes faction 8; none "
        "of the 52 keywords is close; docs/sheets.md lists them"},
       "5 errors, 0 warnings in 1 file"},
      {"unknown_faction.csv",
       {"3:4: error: faction keyword 'solvane' is in no table: sheetgen writes faction 8; did "
        "you mean 'Solvane'?",
        "4:4: error: faction keyword 'Ostral' is in no table: sheetgen writes faction 8; did "
        "you mean 'Ostrel'?",
        "5:4: error: the faction keyword cell is blank: sheetgen writes faction 8"},
       "3 errors, 0 warnings in 1 file"},
  });
}

// Every keyword of both tables is found as it stands, and none with any
// one of its bytes changed: a row per change, in one sheet.
TEST(DesignLint, KeywordsDifferingInOneByteAreInNoTable) {
  struct Table {
    // Gives the key at an index, and null past the last one, which ends the loops below.
    const char* (*key)(int);
    int column;  // 3 station type, 4 faction
    const char* what;
  };
  const Table tables[] = {{sheets::station_type_key, 3, "station type"},
                          {sheets::faction_key, 4, "faction"}};
  for (const Table& t : tables) {
    auto is_key = [&](const std::string& w) {
      for (int i = 0; t.key(i) != nullptr; ++i)
        if (w == t.key(i))
          return true;
      return false;
    };
    std::string sheet = "Center,Sol\nStar,Sun\n";
    std::vector<std::string> want;
    int line = 2;
    for (int k = 0; t.key(k) != nullptr; ++k) {
      std::string key = t.key(k);
      // Runs one step past the last byte: that last round leaves the key unchanged, as the row
      // that must give no finding. "Shipyard" with its 8 bytes makes up to 9 rows, 8 changed and
      // one as it stands.
      for (std::size_t i = 0; i <= key.size(); ++i) {
        std::string word = key;
        // A byte that is already 'x' becomes 'y', so the word differs from its key in every such
        // round while its length stays the same.
        if (i < key.size())
          word[i] = word[i] == 'x' ? 'y' : 'x';
        // A changed word can happen to be another key of the table. Such a word is rightly
        // accepted, so it gets no row and no expected error.
        if (i < key.size() && is_key(word))
          continue;
        // The column not under test gets a keyword that its table holds, so that a row can fail
        // only in the changed cell.
        std::string type = t.column == 3 ? word : "Shipyard";
        std::string faction = t.column == 4 ? word : "Solvane";
        // The line number makes each name unique, S3, S4 and so on, since a name repeated within a
        // system brings a warning of its own.
        sheet += "Station,S" + std::to_string(++line) + "," + type + "," + faction + "\n";
        // Only the start of the message is kept, up to "is in no table"; the suggestion behind it
        // depends on the word.
        if (i < key.size())
          want.push_back(std::to_string(line) + ":" + std::to_string(t.column) + ": error: " +
                         t.what + " keyword '" + word + "' is in no table");
      }
    }
    Linted l = lint_text(sheet, {"--design"});
    // The search is for the file name with its colon in front of the line number; without them
    // "3:3:" would also be found inside "13:3:".
    for (const std::string& w : want)
      EXPECT_NE(l.output.find("sheet.csv:" + w), std::string::npos) << w;
    // The loop above notices only missing findings. The total covers the other side: the rows with
    // unchanged keywords must add no errors.
    EXPECT_NE(l.output.find(std::to_string(want.size()) + " errors, "), std::string::npos)
        << t.what;
    EXPECT_EQ(l.status, 1);
  }
}

TEST(DesignLint, SystemsAndTheirNames) {
  expect_findings({
      // sheetgen writes nothing and says nothing of it.
      {"header_only.csv",
       {"1:1: warning: no Center row: sheetgen makes 0 systems from this sheet; each star "
        "system starts with a Center row"},
       "0 errors, 1 warning in 1 file"},
      {"no_center.csv",
       {"1:1: warning: no Center row: sheetgen makes 0 systems from this sheet; each star "
        "system starts with a Center row",
        "2:1: error: Planet row before the first Center row: sheetgen skips it",
        "3:1: error: Moon row before the first Center row: sheetgen skips it"},
       "2 errors, 1 warning in 1 file"},
      {"before_first_center.csv",
       {"1:1: error: Star row before the first Center row: sheetgen skips it"},
       "1 error, 0 warnings in 1 file"},
      // The last Center is glued to its line end and is no row at all.
      {"refused_system_name.csv",
       {"1:2: error: system name '../Sol' cannot name an output file, it holds a path "
        "separator: sheetgen stops here",
        "2:2: error: system name 'C:Sol' cannot name an output file, it holds a colon: "
        "sheetgen stops here",
        "3:2: error: system name '' cannot name an output file, it is empty: sheetgen stops "
        "here",
        "4:1: error: 'Center' alone on its line is no row kind: the line end belongs to it, "
        "and sheetgen skips the row"},
       "4 errors, 0 warnings in 1 file"},
      {"duplicate_system.csv",
       {"4:2: error: system 'Sol' is already defined at line 1; sheetgen writes its files "
        "again, and only this system's rows remain in them",
        "5:2: warning: system 'sol' differs from the system at line 1 only in letter case; "
        "where file names ignore case, as on Windows, both write the same files"},
       "1 error, 1 warning in 1 file"},
      // Until a Star (or a body for moons, or any for stations) comes, the
      // parent is the system's name, which the system sheet does not define;
      // a Moon sets the next Station's parent.
      {"parent_before_star.csv",
       {"2:1: error: Planet row with no Star row before it in its system: sheetgen gives it "
        "the parent 'Sol', which its system sheet does not define (the center is "
        "'Sol_center'); put a Star row before it",
        "6:1: error: Moon row with no Star, Giant, Planet or Belt row before it in its "
        "system: sheetgen gives it the parent 'Vega', which its system sheet does not define "
        "(the center is 'Vega_center'); put a Star, Giant, Planet or Belt row before it"},
       "2 errors, 0 warnings in 1 file"},
      // A name used again in another system is fine: each has its own sheet.
      {"duplicate_object.csv",
       {"4:2: warning: 'Ares' is already the name of the Planet row at line 3 in this system; "
        "rows that name it find that one"},
       "0 errors, 1 warning in 1 file"},
  });
}

// kind_after_kind.csv guards the kept row kinds, whose slot is chosen by length and the low five
// bits of the first byte. 'P' (0x50) and 'p' (0x70) both give 16, so 'Planet' and 'planet' share a
// slot, as do 'Moon', 'MOON' and 'moon'. Only comparing all the bytes of the key tells them apart.
TEST(DesignLint, RowKindsAndColumns) {
  expect_findings({
      {"kind_letter_case.csv",
       {"2:1: error: 'planet' is no row kind, letter case counts: sheetgen skips the row; did "
        "you mean 'Planet'?",
        "3:1: error: 'MOON' is no row kind, letter case counts: sheetgen skips the row; did "
        "you mean 'Moon'?"},
       "2 errors, 0 warnings in 1 file"},
      // The same spellings after the kinds they miss were read in full rows.
      {"kind_after_kind.csv",
       {"4:1: error: 'planet' is no row kind, letter case counts: sheetgen skips the row; did "
        "you mean 'Planet'?",
        "6:1: error: 'MOON' is no row kind, letter case counts: sheetgen skips the row; did "
        "you mean 'Moon'?",
        "8:1: error: 'moon' is no row kind, letter case counts: sheetgen skips the row; did "
        "you mean 'Moon'?"},
       "3 errors, 0 warnings in 1 file"},
      {"kind_line_end.csv",
       {"2:1: error: 'Moon' alone on its line is no row kind: the line end belongs to it, and "
        "sheetgen skips the row"},
       "1 error, 0 warnings in 1 file"},
      {"system_kind.csv",
       {"3:1: warning: Body rows belong in system sheets; sheetgen skips the row"},
       "0 errors, 1 warning in 1 file"},
      {"empty_and_short.csv",
       {"3:3: error: empty cell where Station reads station type keyword: station type "
        "keyword to faction keyword will each take the value one column to the right",
        "4:4: error: Station row ends at column 3, but it reads up to column 4 (faction "
        "keyword): faction keyword is missing and read as an empty name"},
       "2 errors, 0 warnings in 1 file"},
  });
}

TEST(DesignLint, LagrangePointsAndRouteLists) {
  expect_findings({
      {"lpoint_bodies.csv",
       {"3:4: error: second body 'Ares' is not defined in an earlier row; it is defined at "
        "line 4",
        "5:3: error: first body 'Sol' is the system's own name; its center is 'Sol_center'",
        "6:4: error: second body 'Aers' is not defined in an earlier row; did you mean 'Ares'?",
        "7:4: error: the first and the second body are both 'Ares': the Lpoint has no "
        "direction",
        "8:4: error: second body 'Altair' belongs to another star system (line 10); an Lpoint "
        "names rows of its own system"},
       "5 errors, 0 warnings in 1 file"},
      {"route_count.csv",
       {"4:5: error: route count is 2, but 1 route name follows: mapbake reads 1 more as an "
        "empty name",
        "4:6: warning: route 'Vega' names no system of this sheet",
        "5:5: error: route count is 0, but 2 route names follow: the last 2 are left out"},
       "2 errors, 1 warning in 1 file"},
  });
}

const std::string kExample = std::string(EXAMPLES_DIR) + "/design_sheet.csv";

// No --design is given here, so the lint has to tell the sheet's kind by itself. Comparing the
// whole output makes a single warning fail the test too.
TEST(CleanSheets, TheExampleDesignSheetIsClean) {
  Linted l = lint({kExample});
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(l.output, "0 errors, 0 warnings in 1 file\n");
}

// Ties the two programs together: a change to what sheetgen writes or to what the lint accepts
// fails here when they no longer agree.
TEST(CleanSheets, EverySystemSheetSheetgenWritesFromTheExampleIsClean) {
  ScratchDir dir;
  std::string out_dir = dir.path.string() + "/";
  const char* argv[] = {"sheetgen", kExample.c_str()};
  CapturedOutput progress;
  // Stops the test on failure, with sheetgen's own output as the message, since the rest needs the
  // sheets it writes.
  ASSERT_EQ(run_sheetgen(2, argv, progress.file, out_dir.c_str()), 0) << progress.text();

  std::vector<std::string> sheets;
  // sheetgen also writes a name list next to each system sheet, which the lint refuses as no
  // sheet, so only the .csv files are taken. The order in which the folder lists them does not
  // matter, as the expected output is the summary alone.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path))
    if (entry.path().extension() == ".csv")
      sheets.push_back(entry.path().string());
  // Keeps the test from passing on an empty folder, and makes the plural in the summary below
  // right: a single sheet would read "in 1 file".
  ASSERT_GE(sheets.size(), 2u);
  Linted l = lint(sheets);
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(l.output, "0 errors, 0 warnings in " + std::to_string(sheets.size()) + " files\n");
}

}  // namespace
