#include "sheetlint/sheet_cells.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(SheetCells, CountEveryCommaAndFindTheLastFilledCell) {
  std::unique_ptr<SheetCells> c(new SheetCells());
  const char line[] = "Body,Ares,, ,Sun,\r\n";
  split_cells(line, c.get());
  EXPECT_EQ(c->count, 6);
  EXPECT_EQ(c->last_filled, 4);  // a blank cell and the line end hold nothing
  EXPECT_TRUE(cell_filled(*c, 1));
  EXPECT_FALSE(cell_filled(*c, 2));
  EXPECT_FALSE(cell_filled(*c, 3));
  char text[16];
  cell_text(*c, 4, text, sizeof text);
  EXPECT_STREQ(text, "Sun");
  cell_text(*c, 1, text, 3);  // cut short to fit
  EXPECT_STREQ(text, "Ar");

  // Offsets map to the cell that holds them; a comma ends its cell.
  EXPECT_EQ(cell_at(*c, 0), 0);
  EXPECT_EQ(cell_at(*c, 4), 0);
  EXPECT_EQ(cell_at(*c, 5), 1);
  EXPECT_EQ(cell_at(*c, 10), 2);
  EXPECT_EQ(cell_at(*c, 11), 3);
  EXPECT_EQ(cell_at(*c, 17), 5);
}

TEST(SheetCells, HoldTheMostCellsALineCanHave) {
  std::unique_ptr<SheetCells> c(new SheetCells());
  std::string commas(kLineBufferSize - 1, ',');
  split_cells(commas.c_str(), c.get());
  EXPECT_EQ(c->count, kLineBufferSize);
  EXPECT_EQ(c->last_filled, -1);
  EXPECT_EQ(cell_at(*c, kLineBufferSize - 2), kLineBufferSize - 2);

  split_cells("", c.get());
  EXPECT_EQ(c->count, 1);
  EXPECT_EQ(c->last_filled, -1);
}

// Searching on from any cell finds what the whole search finds, wherever
// the search starts (a start past the cell sought is searched for whole).
TEST(SheetCells, ASearchFromACellFindsTheSameCell) {
  std::unique_ptr<SheetCells> c(new SheetCells());
  const char* const kLines[] = {"Body,Ares,, ,Sun,\r\n", ",,,", "Star", ",a,,bb,\n"};
  for (const char* line : kLines) {
    split_cells(line, c.get());
    int size = static_cast<int>(std::string(line).size());
    for (int offset = 0; offset <= size; ++offset)
      for (int from = -1; from <= c->count; ++from)
        EXPECT_EQ(cell_at_from(*c, offset, from), cell_at(*c, offset))
            << line << " at " << offset << " from " << from;
  }
}

}  // namespace
