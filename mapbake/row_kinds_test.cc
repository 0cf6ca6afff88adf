#include "mapbake/row_kinds.h"

#include <string>

#include <gtest/gtest.h>

#include "mapbake/bake_test_util.h"

namespace {

// A row of `kind` that fills its first `count` columns with plain values.
std::string row_of(const RowKind& kind, int count) {
  std::string row = kind.word;
  row += ",";
  for (int i = 0; i < count; ++i) {
    switch (kind.columns[i].type) {
      case kColumnName: row += "X"; break;
      case kColumnParent: row += "C"; break;
      case kColumnRouteCount: row += "0"; break;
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
  for (int k = 0; k < kRowKindCount; ++k) {
    const RowKind& kind = kRowKinds[k];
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
  ASSERT_NE(find_row_kind("Lpoint"), nullptr);
  EXPECT_EQ(find_row_kind("Lpoint")->handler, kRowLpoint);
  EXPECT_EQ(find_row_kind("JumpRoute")->columns[0].type, kColumnRouteCount);
  EXPECT_EQ(find_row_kind("lpoint"), nullptr);
  EXPECT_EQ(find_row_kind("Center\n"), nullptr);
  EXPECT_EQ(find_row_kind("Giant"), nullptr);
}

}  // namespace
