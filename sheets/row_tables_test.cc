#include "sheets/row_tables.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sheets/design_parents.h"

namespace {

using sheets::DesignRow;

// Messages and docs/sheets.md name a column by its label, so within a row
// kind no two columns may share one.
template <typename Id>
void expect_unique_labels(const sheets::RowKind<Id>* kinds, int count) {
  for (int k = 0; k < count; ++k) {
    std::set<std::string> labels;
    for (int i = 0; i < kinds[k].column_count; ++i)
      EXPECT_TRUE(labels.insert(kinds[k].columns[i].label).second)
          << kinds[k].word << ": " << kinds[k].columns[i].label;
  }
}

TEST(RowTables, LabelsNameOneColumnOfTheirRowKind) {
  expect_unique_labels(sheets::kSystemRows, sheets::kSystemRowCount);
  expect_unique_labels(sheets::kDesignRows, sheets::kDesignRowCount);
}

TEST(RowTables, KindsAreFoundByTheirExactSpellingInTheirOwnSheetKind) {
  EXPECT_EQ(sheets::find_system_row("Nebula")->id, sheets::SystemRow::kNebula);
  EXPECT_EQ(sheets::find_design_row("Giant")->id, DesignRow::kGiant);
  EXPECT_EQ(sheets::find_design_row("Nebula"), nullptr);
  EXPECT_EQ(sheets::find_system_row("Giant"), nullptr);
  EXPECT_EQ(sheets::find_system_row("STAR"), nullptr);
  EXPECT_EQ(sheets::find_design_row("Star "), nullptr);
}

// The lookup by a token's length finds what the lookup of the same bytes
// ended by a zero finds: every kind, its prefixes and longer spellings,
// other letter case, and the kinds of the other sheet.
TEST(RowTables, DesignKindsByLengthMatchTheLookupOfTheSameText) {
  std::vector<std::string> tokens = {"", "S", "St", "Sta", "Statio", "Stationx", "Starx",
                                     "star", "STATION", "Nebula", "JumpRoute", "LpointLpoint",
                                     "Centre", "Moon\xC3", "\xC3Moon", "Mood", "Stamion", "Stor",
                                     "Lpoinx", "Giand", "Bel\x00"};
  for (int i = 0; i < sheets::kDesignRowCount; ++i)
    tokens.push_back(sheets::kDesignRows[i].word);
  for (int i = 0; i < sheets::kSystemRowCount; ++i)
    tokens.push_back(sheets::kSystemRows[i].word);
  for (const std::string& t : tokens) {
    // Followed by bytes that are no part of it, as a cell of a line is.
    std::string line = t + ",Star,x";
    EXPECT_EQ(sheets::find_design_row(line.data(), t.size()), sheets::find_design_row(t.c_str()))
        << t;
  }
}

// The rule that sheetgen lays systems out by and sheetlint checks parents
// by: which running parent each design row hangs from and which it becomes.
TEST(DesignParents, EachRowHangsFromOneSlotAndBecomesTheParentsBelowIt) {
  using sheets::ParentSlot;
  struct Case {
    DesignRow kind;
    ParentSlot hangs_from;
    bool planet, moon, station;
  };
  const Case cases[] = {
      {DesignRow::kCenter, ParentSlot::kNone, true, true, true},
      {DesignRow::kStar, ParentSlot::kNone, true, true, true},
      {DesignRow::kGiant, ParentSlot::kPlanet, false, true, true},
      {DesignRow::kPlanet, ParentSlot::kPlanet, false, true, true},
      {DesignRow::kBelt, ParentSlot::kPlanet, false, true, true},
      {DesignRow::kMoon, ParentSlot::kMoon, false, false, true},
      {DesignRow::kStation, ParentSlot::kStation, false, false, false},
      {DesignRow::kLpoint, ParentSlot::kNone, false, false, false},
  };
  ASSERT_EQ(sizeof cases / sizeof cases[0], static_cast<std::size_t>(sheets::kDesignRowCount));
  for (const Case& c : cases) {
    const char* word = "";
    for (int k = 0; k < sheets::kDesignRowCount; ++k)
      if (sheets::kDesignRows[k].id == c.kind)
        word = sheets::kDesignRows[k].word;
    EXPECT_EQ(sheets::parent_slot_of(c.kind), c.hangs_from) << word;
    sheets::ParentSlots set = sheets::parents_set_by(c.kind);
    EXPECT_EQ(set.planet, c.planet) << word;
    EXPECT_EQ(set.moon, c.moon) << word;
    EXPECT_EQ(set.station, c.station) << word;
  }
}

}  // namespace
