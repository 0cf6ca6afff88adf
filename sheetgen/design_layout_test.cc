#include <string>

#include <gtest/gtest.h>

#include "common/test_util.h"
#include "sheetgen/sheetgen.h"
#include "sheets/row_tables.h"

namespace {

using sheets::ColumnType;
using sheets::DesignRow;
using sheets::DesignRowKind;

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
    bool route_count = kind.columns[i].type == ColumnType::kRouteCount;
    row += route_count ? "0" : "X" + std::to_string(i);
    row += i + 1 < count ? "," : "";
  }
  return row + "\n";
}

// The table is what the driver really reads: a row with exactly the listed
// cells reads without a warning, one cell less is missed where it says.
TEST(DesignRowTable, ListsExactlyTheCellsEachRowReads) {
  for (int k = 0; k < sheets::kDesignRowCount; ++k) {
    const DesignRowKind& kind = sheets::kDesignRows[k];
    std::string head = kind.id == DesignRow::kCenter ? "" : "Center,Sol\n";
    std::string full = generate(head + row_of(kind, kind.column_count));
    EXPECT_EQ(full.find("Warning"), std::string::npos) << kind.word << "\n" << full;
    std::string short_row = generate(head + row_of(kind, kind.column_count - 1));
    std::string missed = "row ends before column " + std::to_string(kind.column_count + 1) + ",";
    EXPECT_NE(short_row.find(missed), std::string::npos) << kind.word << "\n" << short_row;
  }
  EXPECT_EQ(sheets::find_design_row("Moon")->id, DesignRow::kMoon);
  EXPECT_EQ(sheets::find_design_row("moon"), nullptr);
  EXPECT_EQ(sheets::find_design_row("Body"), nullptr);
}

}  // namespace
