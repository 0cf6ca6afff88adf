/*
 * Runs the finding and suggestion helpers on small inputs and compares whole strings, so a changed
 * word in a message fails here too. Findings go through a sink into a vector and are printed from
 * it; distances, nearest names and key lists are checked on their own, mostly from tables of
 * cases. No test leaves state for another.
 */
#include "sheetlint/findings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_util.h"

namespace {

TEST(Findings, PrintInTheFormCompilersUseAndAreCounted) {
  CapturedOutput out;
  std::vector<SheetFinding> found;
  FindingSink sink = {&found, "sys/Sol.csv", 0, 0, false};
  report(&sink, kError, 12, 4, "parent '%s' is not defined", "Ares");
  report(&sink, kWarning, 3, 28, "tail code 3 %d does not fit", 300);
  // A muted sink makes report return before it keeps or counts anything, so the counts below stay
  // at one each.
  sink.muted = true;
  report(&sink, kError, 5, 1, "dropped");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].line, 12);
  EXPECT_EQ(found[0].column, 4);
  EXPECT_EQ(found[0].severity, kError);
  EXPECT_EQ(found[0].message, "parent 'Ares' is not defined");
  EXPECT_EQ(finding_text(found[1]), "sys/Sol.csv:3:28: warning: tail code 3 300 does not fit");
  for (const SheetFinding& f : found)
    print_finding(out.file, f);
  EXPECT_EQ(out.text(),
            "sys/Sol.csv:12:4: error: parent 'Ares' is not defined\n"
            "sys/Sol.csv:3:28: warning: tail code 3 300 does not fit\n");
  EXPECT_EQ(sink.errors, 1);
  EXPECT_EQ(sink.warnings, 1);
}

TEST(Findings, ShowNamesShortAndWithoutControlCharacters) {
  EXPECT_STREQ(shown("New Haven").text, "New Haven");
  EXPECT_STREQ(shown("a\tb\x7f").text, "a?b?");
  // The 100 letters are cut to 60 and three dots, while a name of exactly 60 stays whole.
  std::string long_name(100, 'n');
  EXPECT_EQ(std::string(shown(long_name.c_str()).text), std::string(60, 'n') + "...");
  EXPECT_EQ(std::string(shown(std::string(60, 'n').c_str()).text), std::string(60, 'n'));
}

struct DistanceCase {
  const char* a;
  const char* b;
  int limit;
  int want;
};

TEST(TextDistance, CountsEditsIgnoringCaseUpToTheLimit) {
  // 'Vega' to 'Sun' takes three substitutions and one deletion, 4 in all; with a limit of 2 the
  // same pair gives 3.
  const DistanceCase cases[] = {
      {"Ares", "Ares", 3, 0},
      {"ares", "ARES", 3, 0},  // letter case is no edit
      {"Snu", "Sun", 3, 1},    // neighbours swapped
      {"Sun", "Suns", 3, 1},
      {"Sun", "Sn", 3, 1},
      {"Vega", "Sun", 5, 4},
      {"Vega", "Sun", 2, 3},   // past the limit: limit + 1
      {"WaterMine", "WaterProc", 5, 4},
      {"", "abc", 5, 3},
  };
  for (const DistanceCase& c : cases)
    EXPECT_EQ(text_distance(c.a, c.b, c.limit), c.want) << c.a << " " << c.b;
  std::string very_long(400, 'x');
  // Texts over 300 characters are not compared, so even two equal ones come back as limit + 1.
  EXPECT_EQ(text_distance(very_long.c_str(), very_long.c_str(), 3), 4);
}

// The suggestion for a name that was not found, among candidates in order.
const char* nearest(const char* sought, std::initializer_list<const char*> candidates) {
  // The search keeps pointers, not copies; the candidates passed here are string literals, so the
  // result outlives n.
  NearestName n;
  nearest_start(&n, sought);
  for (const char* c : candidates)
    nearest_consider(&n, c);
  return n.best;
}

TEST(NearestName, PrefersLetterCaseThenFewestEditsThenTheFirst) {
  EXPECT_STREQ(nearest("watermine", {"WaterProc", "Watermines", "WaterMine"}), "WaterMine");
  // 'Ares' (a swap) and 'Aeros' (an insertion) are both one edit away; only a smaller distance
  // replaces the best, so the first stays.
  EXPECT_STREQ(nearest("Aers", {"Sun", "Ares", "Aeros"}), "Ares");
  EXPECT_STREQ(nearest("Dok", {"Dock", "Doc"}), "Dock");
  EXPECT_EQ(nearest("Vega", {"Sun", "Ares"}), nullptr);
  // Short names allow one edit only, so "Io" does not become "Sun".
  EXPECT_EQ(nearest("Io", {"Sun"}), nullptr);
  EXPECT_EQ(nearest("Sun", {"Sun"}), nullptr);  // the sought name itself is no hint

  NearestName n;
  nearest_start(&n, "Snu");
  nearest_consider(&n, "Sun");
  EXPECT_STREQ(did_you_mean(n).text, "; did you mean 'Sun'?");
  // Starting again clears the best name, so 'Sun' is not offered for 'Vega'.
  nearest_start(&n, "Vega");
  EXPECT_STREQ(did_you_mean(n).text, "");
}

const char* kFewKeys3[] = {"Alpha", "Beta", "Gamma"};
// The null past the last key is how keys_to_show finds the table's length.
const char* few_key(int i) {
  return i >= 0 && i < 3 ? kFewKeys3[i] : nullptr;
}

// Ten keys: more than are listed whole.
const char* kManyKeys[] = {"WaterMine", "WaterProc", "OreMine", "MineLayer", "FTLArray",
                           "Dock",      "DryDock",   "Depot",   "Mint",      "Minaret"};
const char* many_key(int i) {
  return i >= 0 && i < 10 ? kManyKeys[i] : nullptr;
}

struct KeyListCase {
  const char* sought;
  const char* (*key)(int);
  const char* want;
};

// A short table is listed whole; a long one by the keys whose words begin
// most alike (ties: fewest edits, then table order), at most four.
TEST(KeysToShow, ListsAFewTableWholeElseTheNearestFew) {
  // 'Mining' shares 'Min' with five keys, so edits decide: 'Mint' 3, 'Minaret' 4, 'OreMine' 5,
  // 'MineLayer' 6, and 'WaterMine' with 7 drops out.
  const KeyListCase cases[] = {
      {"Delta", few_key, "; the keywords are 'Alpha', 'Beta' and 'Gamma'"},
      {"Mining", many_key,
       "; the nearest of the 10 keywords are 'Mint', 'Minaret', 'OreMine' and 'MineLayer'"},
      {"ftl", many_key, "; the nearest of the 10 keywords is 'FTLArray'"},
      {"Dockyard", many_key, "; the nearest of the 10 keywords are 'Dock' and 'DryDock'"},
      {"Qx", many_key, "; none of the 10 keywords is close; the guide lists them"},
  };
  for (const KeyListCase& c : cases)
    EXPECT_STREQ(keys_to_show(c.sought, c.key, "the guide").text, c.want) << c.sought;
}

}  // namespace
