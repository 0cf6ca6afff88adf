#include <string>

#include <gtest/gtest.h>

#include "mapbake/bake_test_util.h"
#include "sheets/row_tables.h"

namespace {

using sheets::ColumnType;
using RowKind = sheets::SystemRowKind;

// A row of `kind` that fills its first `count` columns with plain values.
std::string row_of(const RowKind& kind, int count) {
  std::string row = kind.word;
  row += ",";
  for (int i = 0; i < count; ++i) {
    switch (kind.columns[i].type) {
      case ColumnType::kName: row += "X"; break;
      case ColumnType::kParent: row += "C"; break;
      case ColumnType::kRouteCount: row += "0"; break;
      default: row += "1"; break;
    }
    row += i + 1 < count ? "," : "";
  }
  return row + "\n";
}

// The table is what the readers really take: a row that fills exactly the
// listed columns reads without a warning, and one column less is missed at
// the column the table says.
TEST(RowKindTable, ListsExactlyTheColumnsEachReaderTakes) {
  for (int k = 0; k < sheets::kSystemRowCount; ++k) {
    const RowKind& kind = sheets::kSystemRows[k];
    if (kind.column_count == 0)
      continue;
    Baked full = bake("Center,C\n" + row_of(kind, kind.column_count));
    ASSERT_EQ(full.status, 0) << kind.word;
    EXPECT_EQ(full.output.find("row ends before"), std::string::npos) << full.output;
    EXPECT_EQ(full.output.find("Error"), std::string::npos) << full.output;

    Baked short_row = bake("Center,C\n" + row_of(kind, kind.column_count - 1));
    std::string missed = "Warning: line 2: " + std::string(kind.word) + " row ends before column " +
                         std::to_string(kind.column_count + 1) + ",";
    EXPECT_NE(short_row.output.find(missed), std::string::npos) << short_row.output;
  }
}

TEST(RowKindTable, FindsKindsByTheirExactSpelling) {
  ASSERT_NE(sheets::find_system_row("Lpoint"), nullptr);
  EXPECT_EQ(sheets::find_system_row("Lpoint")->id, sheets::SystemRow::kLpoint);
  EXPECT_EQ(sheets::find_system_row("JumpRoute")->columns[0].type, ColumnType::kRouteCount);
  EXPECT_EQ(sheets::find_system_row("lpoint"), nullptr);
  EXPECT_EQ(sheets::find_system_row("Center\n"), nullptr);
  EXPECT_EQ(sheets::find_system_row("Giant"), nullptr);
}

}  // namespace
