/*
 * Checks the row table against the real driver and the file name rule against a list of names. For
 * the table, row_of builds a row from an entry, generate runs sheetgen on it, and the test
 * searches the printed lines for warnings. An entry that lists too many or too few cells therefore
 * fails here. The name rule is called directly, without a run.
 */
#include "sheetgen/design_rows.h"

#include <string>

#include <gtest/gtest.h>

#include "common/test_util.h"
#include "sheetgen/sheetgen.h"

namespace {

// sheetgen's output lines for `design`, run in a scratch folder.
std::string generate(const std::string& design) {
  ScratchDir dir;
  std::string path = dir.file("design.csv");
  write_file_bytes(path, design);
  std::string out_dir = dir.path.string() + "/";
  const char* argv[] = {"sheetgen", path.c_str()};
  CapturedOutput out;
  run_sheetgen(2, argv, out.file, out_dir.c_str());
  return out.text();
}

// A row of `kind` that fills its first `count` cells.
std::string row_of(const DesignRowKind& kind, int count) {
  std::string row = kind.word;
  row += ",";
  for (int i = 0; i < count; ++i) {
    // A route count of 0 asks for no route names, so an Lpoint row is complete as
    // "Lpoint,X0,X1,X2,0".
    bool route_count = kind.route_count_last && i == kind.cell_count - 1;
    row += route_count ? "0" : "X" + std::to_string(i);
    row += i + 1 < count ? "," : "";
  }
  return row + "\n";
}

// The table is what the driver really reads: a row with exactly the listed
// cells reads without a warning, one cell less is missed where it says.
TEST(DesignRowTable, ListsExactlyTheCellsEachRowReads) {
  for (int k = 0; k < kDesignRowKindCount; ++k) {
    const DesignRowKind& kind = kDesignRowKinds[k];
    // A Center row brings its own system name; the other kinds are placed under one.
    std::string head = kind.id == kCenter ? "" : "Center,Sol\n";
    std::string full = generate(head + row_of(kind, kind.cell_count));
    // Made-up station keywords such as X1 may print an "Error:" line, which this search for
    // "Warning" passes over.
    EXPECT_EQ(full.find("Warning"), std::string::npos) << kind.word << "\n" << full;
    std::string short_row = generate(head + row_of(kind, kind.cell_count - 1));
    // The kind is column 1, so the last cell is in column cell_count + 1: a Station row cut to two
    // cells misses column 4.
    std::string missed = "row ends before column " + std::to_string(kind.cell_count + 1) + ",";
    EXPECT_NE(short_row.find(missed), std::string::npos) << kind.word << "\n" << short_row;
  }
  EXPECT_EQ(find_design_row_kind("Moon")->id, kMoon);
  EXPECT_EQ(find_design_row_kind("moon"), nullptr);
  // Body is a row kind of the system sheets that sheetgen writes, not of a design sheet.
  EXPECT_EQ(find_design_row_kind("Body"), nullptr);
}

TEST(DesignRowTable, SystemNamesThatCannotNameAFileAreRefused) {
  struct Case {
    std::string name;
    const char* reason;
  };
  // A null reason means the name is accepted. 1016 characters plus "_center" and the zero make
  // exactly 1024. Device names match in either letter case and with an extension, as "Aux.old"
  // shows, but not as the mere start of a longer word such as "Console".
  const Case cases[] = {
      {"Sol", nullptr},
      {"New Haven", nullptr},
      {std::string(1016, 'a'), nullptr},
      {"", "it is empty"},
      {std::string(1017, 'a'), "it is longer than 1016 characters"},
      {"..", "it names a folder"},
      {"a/b", "it holds a path separator"},
      {"a\\b", "it holds a path separator"},
      {"C:", "it holds a colon"},
      {"a\tb", "it holds a control character"},
      {"CON", "it names a device"},
      {"nul", "it names a device"},
      {"Aux.old", "it names a device"},
      {"PRN .x", "it names a device"},
      {"com1", "it names a device"},
      {"LPT9", "it names a device"},
      {"COM0", nullptr},
      {"Console", nullptr},
      {"Conrad", nullptr},
      {"LPT", nullptr},
  };
  for (const Case& c : cases) {
    const char* reason = unsafe_system_name_reason(c.name.c_str());
    if (c.reason == nullptr)
      EXPECT_EQ(reason, nullptr) << c.name;
    else
      EXPECT_STREQ(reason, c.reason) << c.name;
  }
}

}  // namespace
