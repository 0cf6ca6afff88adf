// Files that are no sheet, and sheets of the other kind than asked for:
// one error each, and nothing more for that file.
#include "sheetlint/file_checks.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/sheet_encoding.h"
#include "sheetlint/lint_test_util.h"

namespace {

TEST(FileChecks, BytesNoSheetHoldsAreOneErrorForTheFile) {
  expect_fixture_findings(
      "files", "--",
      {
          // CRLF line ends as on Windows, and the mark an old editor adds.
          {"eof_mark.csv",
           {"4:1: error: byte 0x1A, an end-of-file mark: on Windows the readers stop reading "
            "the sheet here; remove it"},
           "1 error, 0 warnings in 1 file"},
          {"nul_byte.csv",
           {"3:2: error: a NUL byte: the file holds binary data and is no sheet; the readers "
            "end the line here"},
           "1 error, 0 warnings in 1 file"},
          {"control_bytes.bin",
           {"1:1: error: control byte 0x01, one of many: the file holds binary data and is no "
            "sheet"},
           "1 error, 0 warnings in 1 file"},
          {"utf16_bom.csv",
           {"1:1: error: the sheet is UTF-16 text, which mapbake and sheetgen cannot read; save "
            "it as CSV in UTF-8"},
           "1 error, 0 warnings in 1 file"},
          {"utf16be.csv",
           {"1:1: error: the sheet is UTF-16 text, which mapbake and sheetgen cannot read; save "
            "it as CSV in UTF-8"},
           "1 error, 0 warnings in 1 file"},
          {"stations.ini",
           {"1:1: error: this is a station file (ini text with [starting_stations]), not a "
            "sheet"},
           "1 error, 0 warnings in 1 file"},
      });
}

// What mapbake and sheetgen write beside the sheets, given by mistake.
TEST(FileChecks, OutputsOfTheToolsAreTold) {
  struct OutputCase {
    std::string path;
    std::string finding;
  };
  const OutputCase cases[] = {
      {std::string(MAPBAKE_TESTDATA) + "/full_sheet.map",
       "this is a map file, not a sheet: sheetlint checks the sheets that mapbake and sheetgen "
       "read"},
      {std::string(MAPBAKE_TESTDATA) + "/full_sheet.ini",
       "this is a station file (ini text with [starting_stations]), not a sheet"},
      {std::string(SHEETGEN_TESTDATA) + "/sol/Sol.txt",
       "this is a name list (NAME,\"NAME\" lines, as sheetgen writes next to each system "
       "sheet), not a sheet"},
  };
  for (const OutputCase& c : cases) {
    Linted l = lint({c.path});
    EXPECT_EQ(l.status, 1);
    EXPECT_EQ(l.output, c.path + ":1:1: error: " + c.finding + "\n1 error, 0 warnings in 1 file\n");
  }
}

TEST(FileChecks, ASheetOfTheOtherKindIsOneError) {
  std::string design = std::string(EXAMPLES_DIR) + "/design_sheet.csv";
  Linted l = lint({"--system", design});
  EXPECT_EQ(l.status, 1);
  EXPECT_EQ(l.output, design + ":1:1: error: checked as a system sheet, but it looks like a "
                               "design sheet (Giant, Planet and Moon rows); drop --system or "
                               "give --design\n1 error, 0 warnings in 1 file\n");
  std::string system = std::string(MAPBAKE_TESTDATA) + "/full_sheet.csv";
  l = lint({"--design", system});
  EXPECT_EQ(l.output, system + ":1:1: error: checked as a design sheet, but it looks like a "
                               "system sheet (Body, Gunstar, Nebula and JumpRoute rows); drop "
                               "--design or give --system\n1 error, 0 warnings in 1 file\n");
  // One stray row of the other kind is a slip at its row, not the sheet.
  l = lint_text("Center,Sol\nPlanet,Ares\nStar,Sun\n", {"--system"});
  EXPECT_EQ(l.output.find("looks like"), std::string::npos) << l.output;
}

// A design sheet as a spreadsheet set to a region with decimal commas
// saves it: `systems` systems of five rows, under a heading.
std::string semicolon_galaxy(int systems) {
  std::string s = "Kind;Name;Station type;Faction\n";
  for (int i = 0; i < systems; ++i) {
    std::string n = std::to_string(i);
    s += "Center;S" + n + "\nStar;Sun" + n + "\nPlanet;P" + n + "\nStation;Dock" + n +
         ";Shipyard;Solvane\nLpoint;L" + n + ";Sun" + n + ";P" + n + ";1;S0\n";
  }
  return s;
}

struct SeparatorCase {
  const char* what;
  std::string text;
  std::vector<std::string> options;
  std::string output;
};

// Semicolons between the cells of most rows are one error for the file,
// however long it is; a ';' in a name, or one row slipped among comma
// rows, is no semicolon sheet.
TEST(FileChecks, ASheetSavedWithSemicolonsIsOneError) {
  const SeparatorCase cases[] = {
      {"2,000 systems", semicolon_galaxy(2000), {},
       "sheet.csv:2:1: error: cells are separated by semicolons on this row and 9999 more: "
       "mapbake and sheetgen read only commas and skip them all; save the sheet as CSV with "
       "commas\n1 error, 0 warnings in 1 file\n"},
      {"decimal commas and a comma row", "Center;Sol_center\nStar,Sun,Sol_center,1,0,0,1,0,0,0,1,5\n"
       "Star;Sun;Sol_center;0;0;0;1;0;0;0;5,00E+06;5\n", {"--system"},
       "sheet.csv:1:1: error: cells are separated by semicolons on this row and 1 more: "
       "mapbake reads only commas and skips them all; save the sheet as CSV with commas\n"
       "1 error, 0 warnings in 1 file\n"},
      {"one row", ",Center;Sol\n", {"--design"},
       "sheet.csv:1:2: error: cells are separated by semicolons: sheetgen reads only commas and "
       "skips the row; save the sheet as CSV with commas\n1 error, 0 warnings in 1 file\n"},
      {"a name with a semicolon", "Center,Sol;Prime\nStar,Sun;Lumen\nPlanet,Ares\n", {},
       "0 errors, 0 warnings in 1 file\n"},
      {"one slipped row", "Center,Sol\nStar,Sun\nPlanet;Ares\n", {},
       "sheet.csv:3:1: error: cells are separated by ';', but sheetgen reads only commas and "
       "skips the row\n1 error, 0 warnings in 1 file\n"},
      {"a heading alone", "Kind;Name\nCenter,Sol\n", {"--system"},
       "0 errors, 0 warnings in 1 file\n"},
  };
  for (const SeparatorCase& c : cases) {
    Linted l = lint_text(c.text, c.options);
    EXPECT_EQ(l.output, c.output) << c.what;
    EXPECT_EQ(l.status, c.output.find(": error: ") != std::string::npos ? 1 : 0) << c.what;
  }
}

struct Utf16Case {
  std::string head;
  bool utf16;
};

TEST(FileChecks, Utf16IsToldByItsMarkOrItsZeroBytes) {
  const Utf16Case cases[] = {
      {"\xFF\xFE" "C\0", true},
      {"\xFE\xFF" "\0C", true},
      {std::string("C\0e\0n\0t\0\r\0\n\0", 12), true},
      {std::string("\0C\0e\0n\0t\0\r\0\n", 12), true},
      {"Center,Sol\n", false},
      {std::string("Center\nS\0t\0", 11), false},  // zeros after the first line
      {std::string("C\0\0e", 4), true},            // any zero in the first line
  };
  for (const Utf16Case& c : cases)
    EXPECT_EQ(head_is_utf16(reinterpret_cast<const unsigned char*>(c.head.data()), c.head.size()),
              c.utf16)
        << c.head;
}

// Control bytes are counted wherever they stand among the others: the
// sheet is no sheet from four on, one for every 64 bytes, and the first is
// the one shown.
struct ControlCase {
  std::vector<std::size_t> at;  // where control bytes stand in 256 bytes
  unsigned char byte;
  bool no_sheet;
  int column;  // of the first, when told
};

TEST(FileChecks, ControlBytesAreCountedWhereverTheyStand) {
  const ControlCase cases[] = {
      {{0, 1, 2, 3}, 0x01, true, 1},
      {{0, 1, 2}, 0x01, false, 0},
      {{7, 8, 15, 16}, 0x7F, true, 1},
      {{100, 101, 102, 255}, 0x1F, true, 13},
      {{252, 253, 254, 255}, 0x02, true, 32},
      {{9, 40, 77, 254}, 0x7F, true, 2},
      {{9, 40, 77}, 0x7F, false, 0},
  };
  for (const ControlCase& c : cases) {
    // Plain cells and two-byte UTF-8 letters, a comma every eight bytes.
    std::string text;
    for (std::size_t i = 0; i < 256; ++i)
      text += i % 8 == 7 ? ',' : i % 3 == 0 ? '\xC3' : i % 3 == 1 ? '\xA9' : 'a';
    for (std::size_t i : c.at)
      text[i] = static_cast<char>(c.byte);
    SheetText sheet;
    sheet.bytes.reset(new char[text.size() + kTextPadding]());
    std::memcpy(sheet.bytes.get(), text.data(), text.size());
    sheet.size = text.size();
    std::vector<SheetFinding> found;
    FindingSink sink = {&found, "s.csv", 0, 0, false};
    EXPECT_EQ(check_sheet_file(sheet, &sink), !c.no_sheet) << c.at[0];
    if (!c.no_sheet)
      continue;
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 1);
    EXPECT_EQ(found[0].column, c.column) << c.at[0];
    char want[32];
    std::snprintf(want, sizeof want, "control byte 0x%02X", c.byte);
    EXPECT_EQ(found[0].message.rfind(want, 0), 0u) << found[0].message;
  }
}

}  // namespace
