// Each system sheet check against the small fixture that shows it; every
// finding line is pinned exactly.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sheetlint/lint_test_util.h"

namespace {

// Binds the shared fixture helper to system sheets, so that a case holds just the fixture's file
// name, its finding lines and the closing tally.
void expect_findings(const std::vector<FixtureCase>& cases) {
  expect_fixture_findings("system", "--system", cases);
}

// Positions read line:column, and the kind word is column 1. A placed object therefore has its
// name in column 2, its parent in 3, angle around in 5 and radius in 11, which is why the Belt row
// that ends at column 6 is reported at 3:7, the first column it lacks.
TEST(SystemLint, ColumnsThatDoNotLineUp) {
  // An empty cell does not hold its place: angle around takes the cell of angle above, and so on
  // to the row's last column. Two values in one cell push the other way: '1 000' gives distance 1,
  // and angle around takes the 000. In 'Star Sun' the name comes out of column 1, so the whole row
  // moves.
  expect_findings({
      {"empty_cell.csv",
       {"3:5: error: empty cell where Body reads angle around: angle around to tail code 3 "
        "will each take the value one column to the right",
        // The shifted values are not checked again: "Ares" is no unknown parent here.
        "4:3: error: empty cell where Body reads parent: parent to tail code 3 will each take "
        "the value one column to the right"},
       "2 errors, 0 warnings in 1 file"},
      {"two_values.csv",
       {"3:4: error: cell '1 000' holds two values: angle around to radius will each take the "
        "value one column to the left"},
       "1 error, 0 warnings in 1 file"},
      {"kind_and_name_cell.csv",
       {"2:1: warning: cell 'Star Sun' holds two values: name to type will each take the value "
        "one column to the left"},
       "0 errors, 1 warning in 1 file"},
      {"short_row.csv",
       {"3:7: error: Belt row ends at column 6, but it reads up to column 11 (radius): "
        "orientation x to radius are missing and read as 0",
        "4:4: error: Lpoint row ends at column 3, but it reads up to column 5 (route count): "
        "second body to route count are missing"},
       "2 errors, 0 warnings in 1 file"},
  });
}

// Text that is no number, or no finite one, is an error, while a number that changes on its way
// into the field is a warning. Of '1.5x' the leading 1.5 is kept. The stored values wrap around:
// 300 - 256 = 44, -1 + 256 = 255, 256 - 256 = 0, and 99999999999 less 23 times 2^32 leaves
// 1215752191.
TEST(SystemLint, NumberCells) {
  expect_findings({
      {"not_a_number.csv",
       {"2:12: error: type 'x5' is not a number; it is read as 0",
        "3:5: error: angle around 'abc' is not a number; it is read as 0",
        "3:6: error: angle above '1.5x' is not a number; it is read as 1.5",
        "3:11: error: radius 'nan' is not a finite 32-bit real"},
       "4 errors, 0 warnings in 1 file"},
      // "4.0" in the Star's type column reads as 4 and passes.
      {"not_whole.csv",
       {"3:12: warning: type '3.7' is not a whole number; it is read as 3",
        "3:13: warning: triples value 1 '99999999999' is outside the 32-bit range; it is read "
        "as 1215752191"},
       "0 errors, 2 warnings in 1 file"},
      {"byte_range.csv",
       {"2:12: warning: type 300 does not fit its 8-bit field; it is stored as 44",
        "3:12: warning: template -1 does not fit its 8-bit field; it is stored as 255",
        "3:14: warning: faction 256 does not fit its 8-bit field; it is stored as 0"},
       "0 errors, 3 warnings in 1 file"},
  });
}

// A parent has to stand in an earlier row, so a name that turns up later is still an error; the
// line it stands at can be added only after the whole sheet was walked. Of two rows with one name
// the first is found. A name over the limit is cut with a warning, but a parent over it is an
// error, because the longer text can match no record.
TEST(SystemLint, NamesOfParentsAndBodies) {
  expect_findings({
      {"parent_defined_later.csv",
       {"2:3: error: parent 'Sun' is not defined in an earlier row; it is defined at line 3"},
       "1 error, 0 warnings in 1 file"},
      {"parent_typo.csv",
       {"3:3: error: parent 'Snu' is not defined in an earlier row; did you mean 'Sun'?",
        "4:3: error: parent 'ares' is not defined in an earlier row; did you mean 'Ares'?",
        // A design sheet's system name stands for its center.
        "5:3: error: parent 'Sol' is not defined in an earlier row; did you mean "
        "'Sol_center'?"},
       "3 errors, 0 warnings in 1 file"},
      {"parent_unknown.csv",
       {"3:3: error: parent 'Vega' is not defined in an earlier row",
        "4:3: error: the parent cell is blank",
        "5:3: error: parent 'Loop' is this row's own name; a row can name only rows before it"},
       "3 errors, 0 warnings in 1 file"},
      {"station_parent.csv",
       {"3:3: warning: parent 'Dock' is a Station: with a station file, stations stay out of "
        "the map and mapbake does not find it"},
       "0 errors, 1 warning in 1 file"},
      {"duplicate_name.csv",
       {"4:2: warning: 'Ring' is already the name of the Belt row at line 3; rows that name it "
        "find that one",
        "5:2: warning: the name cell is blank"},
       "0 errors, 2 warnings in 1 file"},
      {"long_name.csv",
       {"2:2: warning: name "
        "'LongLongLongLongLongLongLongLongLongLongLongLongLongLongLong...' is longer than the "
        "261 characters a map record keeps; it is cut",
        "3:3: error: parent "
        "'LongLongLongLongLongLongLongLongLongLongLongLongLongLongLong...' is longer than the "
        "261 characters a map record keeps, so mapbake never finds it"},
       "1 error, 1 warning in 1 file"},
  });
}

// Kind words match letter for letter, so 'center' and 'STAR' are errors, each with the nearest
// kind suggested. Planet is a kind of the design sheet and not of the system sheet, and so it gets
// a warning of its own instead of a suggestion.
TEST(SystemLint, RowKinds) {
  expect_findings({
      {"kind_letter_case.csv",
       {"2:1: error: 'center' is no row kind, letter case counts: mapbake skips the row; did "
        "you mean 'Center'?",
        "3:1: error: 'STAR' is no row kind, letter case counts: mapbake skips the row; did you "
        "mean 'Star'?"},
       "2 errors, 0 warnings in 1 file"},
      // The skipped Center row leaves the Star without its parent; a
      // Gunstar row is skipped either way and gives nothing.
      {"kind_line_end.csv",
       {"1:1: error: 'Center' alone on its line is no row kind: the line end belongs to it, "
        "and mapbake skips the row",
        "2:3: error: parent 'Center' is not defined in an earlier row"},
       "2 errors, 0 warnings in 1 file"},
      // A sheet saved with semicolons is one finding for the file.
      {"semicolons.csv",
       {"1:1: error: cells are separated by semicolons on this row and 1 more: mapbake reads "
        "only commas and skips them all; save the sheet as CSV with commas"},
       "1 error, 0 warnings in 1 file"},
      // The heading row gives nothing.
      {"design_kind.csv",
       {"4:1: warning: Planet rows belong in design sheets; mapbake skips the row"},
       "0 errors, 1 warning in 1 file"},
  });
}

// An Lpoint needs two bodies at different places, so both an equal name and an equal position are
// errors, reported at the second body in column 4. The route count is held against the names after
// it: 3 with 2 names reads 1 empty name, 1 with 3 names loses 2. A negative count loses nothing
// when no name follows, hence only a warning for -1, but an error for -2 with one name.
TEST(SystemLint, LagrangePointsAndRouteLists) {
  expect_findings({
      {"lpoint_same_body.csv",
       {"4:4: error: the first and the second body are both 'Ares': the Lpoint has no "
        "direction"},
       "1 error, 0 warnings in 1 file"},
      // Ares2 stands at 360 degrees, which the map's own half turn does not
      // bring back to Ares; Ares3 differs from Ares only in orientation.
      {"lpoint_same_position.csv",
       {"6:4: error: 'Sun' and 'Sol_center' stand at the same position: the Lpoint has no "
        "direction",
        "8:4: error: 'Ares3' and 'Ares' stand at the same position: the Lpoint has no "
        "direction"},
       "2 errors, 0 warnings in 1 file"},
      {"route_count.csv",
       {"2:2: error: route count is 3, but 2 route names follow: mapbake reads 1 more as an "
        "empty name",
        "3:2: error: route count is 1, but 3 route names follow: the last 2 are left out",
        "4:2: warning: route count -1 is negative: the route text is left empty",
        "5:2: error: route count is -2, but 1 route name follows: all are left out"},
       "3 errors, 1 warning in 1 file"},
      {"blank_route_name.csv",
       {"2:4: warning: blank route name: it adds an empty entry to the route list"},
       "0 errors, 1 warning in 1 file"},
  });
}

}  // namespace
