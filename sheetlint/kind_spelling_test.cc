// Row kinds a letter or two off: which words count as slips, and the
// finding each gives in a design sheet and a system sheet.
#include "sheetlint/kind_spelling.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sheetlint/lint_test_util.h"

namespace {

const char* const kDesignKinds[] = {"Giant", "Station", "Planet", "Belt",
                                    "Star",  "Moon",    "Center", "Lpoint"};
const char* const kSystemKinds[] = {"Body",   "Station", "Lpoint", "Belt",     "Star",
                                    "Nebula", "Center",  "JumpRoute"};

struct SpellingCase {
  const char* word;
  const char* want;  // the suggested kind, or null for no finding
};

const char* design_kind(const char* word) {
  return misspelled_kind(word, kDesignKinds, sizeof kDesignKinds / sizeof *kDesignKinds);
}

const char* system_kind(const char* word) {
  return misspelled_kind(word, kSystemKinds, sizeof kSystemKinds / sizeof *kSystemKinds);
}

TEST(KindSpelling, NearMissesAreTakenForTheirKind) {
  const SpellingCase design[] = {
      {"Planit", "Planet"},   {"Plnet", "Planet"},  {"Planets", "Planet"},
      {"Moonn", "Moon"},      {"Mon", "Moon"},      {"Statoin", "Station"},
      {"Lpiont", "Lpoint"},   {"Centre", "Center"}, {"Satr", "Star"},
      {"Gaint", "Giant"},     {"Stetoin", "Station"}, {"lpiont", "Lpoint"},
  };
  for (const SpellingCase& c : design)
    EXPECT_STREQ(design_kind(c.word), c.want) << c.word;
  const SpellingCase system[] = {
      {"Bodyy", "Body"}, {"Bdy", "Body"}, {"Nebual", "Nebula"}, {"JumpRuote", "JumpRoute"},
  };
  for (const SpellingCase& c : system)
    EXPECT_STREQ(system_kind(c.word), c.want) << c.word;
}

// Headings, notes, comments and short words that differ by a changed
// letter are other words, not slips.
TEST(KindSpelling, OtherWordsAreNoNearMisses) {
  const char* const words[] = {"Kind", "Name", "Note",  "Notes", "Type", "Best", "Mood",
                               "Stay", "Scar", "Bolt",  "Noon",  "Sun",  "Io",   "Mars",
                               "Moons1", "#Planet", "//", "Sector", "System", "Comment",
                               "Total", "Row", ""};
  for (const char* w : words) {
    EXPECT_EQ(design_kind(w), nullptr) << w;
    EXPECT_EQ(system_kind(w), nullptr) << w;
  }
  // A kind of the other sheet is no slip of this one's.
  EXPECT_EQ(design_kind("Bodyy"), nullptr);
}

TEST(KindSpelling, FindingsNameTheKindMeant) {
  expect_fixture_findings(
      "design", "--design",
      {{"kind_spelling.csv",
        {"5:1: error: 'Planit' is no row kind: sheetgen skips the row; did you mean 'Planet'?",
         "6:1: error: 'Plnet' is no row kind: sheetgen skips the row; did you mean 'Planet'?",
         "7:1: error: 'Moonn' is no row kind: sheetgen skips the row; did you mean 'Moon'?",
         "8:1: error: 'Statoin' is no row kind: sheetgen skips the row; did you mean "
         "'Station'?",
         "9:1: error: 'Lpiont' is no row kind: sheetgen skips the row; did you mean 'Lpoint'?"},
        "5 errors, 0 warnings in 1 file"}});
  expect_fixture_findings(
      "system", "--system",
      {{"kind_spelling.csv",
        {"4:1: error: 'Bodyy' is no row kind: mapbake skips the row; did you mean 'Body'?",
         "5:1: error: 'JumpRuote' is no row kind: mapbake skips the row; did you mean "
         "'JumpRoute'?",
         "6:1: error: 'Nebual' is no row kind: mapbake skips the row; did you mean 'Nebula'?"},
        "3 errors, 0 warnings in 1 file"}});
}

}  // namespace
