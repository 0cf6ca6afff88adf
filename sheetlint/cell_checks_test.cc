// Quoted cells, one finding for the line, and names that are not UTF-8.
#include "sheetlint/cell_checks.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sheetlint/lint_test_util.h"

namespace {

// The Center's quoted note is never read and gives nothing. The Lpoint's
// bodies are missing for real: sheetgen writes 'Lumen', which no row
// defines, and the Moon row is skipped; no suggestion points at '"Lumen'.
TEST(CellChecks, AQuotedCellIsOneFindingForItsLine) {
  expect_fixture_findings(
      "design", "--design",
      {{"quoted_cells.csv",
        {"3:2: error: cell '\"Lumen' begins with a double quote: these sheets know no quoting, "
         "so the quotes stay part of the name and the comma in '\"Lumen, the star\"' splits "
         "it into 2 cells",
         "4:2: error: cell '\"Verdance\"' begins with a double quote: these sheets know no "
         "quoting, so the quotes stay part of the name",
         "5:1: error: cell '\"Moon\"' begins with a double quote: these sheets know no quoting, "
         "so the quotes stay part of the row kind: sheetgen skips the row",
         "7:3: error: first body 'Lumen' is not defined in an earlier row",
         "7:4: error: second body 'Thorn' is not defined in an earlier row"},
        "5 errors, 0 warnings in 1 file"}});
  // Without the quote finding, line 2 would report a parent, a distance
  // and a type out of place.
  expect_fixture_findings(
      "system", "--system",
      {{"quoted_cells.csv",
        {"2:2: error: cell '\"Sun' begins with a double quote: these sheets know no quoting, so "
         "the quotes stay part of the name and the comma in '\"Sun, the star\"' splits it into "
         "2 cells",
         "3:3: error: parent 'Sun' is not defined in an earlier row"},
        "2 errors, 0 warnings in 1 file"}});
}

TEST(CellChecks, AQuoteThatNeverClosesSaysTheCommaSplitsTheCell) {
  Linted l = lint_text("Center,Sol\nStar,\"Sun, the star\nPlanet,Ares\n");
  EXPECT_EQ(l.output,
            "sheet.csv:2:2: error: cell '\"Sun' begins with a double quote: these sheets know no "
            "quoting, so the quotes stay part of the name and a comma inside splits the cell\n"
            "1 error, 0 warnings in 1 file\n");
}

// Well-formed UTF-8 (here 'été') and cells that no reader takes pass; the
// names that are not UTF-8 are one warning for the sheet.
TEST(CellChecks, NamesThatAreNotUtf8AreWarnedOnce) {
  expect_fixture_findings(
      "design", "--design",
      {{"latin1_names.csv",
        {"1:2: warning: 'Caf\\xE9' is not UTF-8 text, nor are names on 1 later line: the sheet "
         "was saved in another encoding, such as Latin-1; names become file names and text in "
         "the game; save the sheet as CSV in UTF-8"},
        "0 errors, 1 warning in 1 file"}});
}

// A design sheet saved as Latin-1: `systems` systems whose planets, from
// the second system on, have an accented name; the heading and the first
// system are plain ASCII.
std::string latin1_galaxy(int systems) {
  std::string s = "Kind,Name,Station type,Faction\n";
  for (int i = 0; i < systems; ++i) {
    std::string n = std::to_string(i);
    s += "Center,S" + n + "\nStar,Sun" + n + "\nPlanet," + (i > 0 ? "M\xE9ridian" : "Ares") +
         n + "\nStation,Dock" + n + ",Shipyard,Solvane,Caf\xE9 note\n";
  }
  return s;
}

// However many names a Latin-1 sheet holds, it is one warning at its
// first, for each sheet of the run.
TEST(CellChecks, ALatin1SheetIsOneWarningAtItsFirstName) {
  Linted l = lint_text(latin1_galaxy(2000));
  EXPECT_EQ(l.status, 0);
  EXPECT_EQ(l.output,
            "sheet.csv:8:2: warning: 'M\\xE9ridian1' is not UTF-8 text, nor are names on 1998 "
            "later lines: the sheet was saved in another encoding, such as Latin-1; names become "
            "file names and text in the game; save the sheet as CSV in UTF-8\n"
            "0 errors, 1 warning in 1 file\n");

  ScratchDir dir;
  std::vector<std::string> sheets = {dir.file("a.csv"), dir.file("b.csv")};
  for (const std::string& sheet : sheets)
    write_file_bytes(sheet, latin1_galaxy(3));
  Linted two = lint(sheets);
  std::string want;
  for (const std::string& sheet : sheets)
    want += sheet + ":8:2: warning: 'M\\xE9ridian1' is not UTF-8 text, nor are names on 1 "
                    "later line: the sheet was saved in another encoding, such as Latin-1; "
                    "names become file names and text in the game; save the sheet as CSV in "
                    "UTF-8\n";
  EXPECT_EQ(two.output, want + "0 errors, 2 warnings in 2 files\n");
}

struct Utf8Case {
  const char* bytes;
  bool valid;
};

TEST(CellChecks, Utf8IsCheckedStrictly) {
  const Utf8Case cases[] = {
      {"Sol", true},
      {"\xC3\xA9t\xC3\xA9", true},          // été
      {"\xE2\x82\xAC", true},               // the euro sign
      {"\xF0\x9F\x9A\x80", true},           // U+1F680
      {"Caf\xE9", false},                   // Latin-1
      {"\xC0\xAF", false},                  // overlong '/'
      {"\xE0\x80\xAF", false},              // overlong '/'
      {"\xED\xA0\x80", false},              // a surrogate
      {"\xF4\x90\x80\x80", false},          // past U+10FFFF
      {"\xE2\x82", false},                  // cut short
      {"\x80", false},                      // a lone continuation byte
  };
  for (const Utf8Case& c : cases)
    EXPECT_EQ(is_utf8(c.bytes, std::string(c.bytes).size()), c.valid) << c.bytes;
}

}  // namespace
