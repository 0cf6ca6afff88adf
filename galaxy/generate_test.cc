/*
 * Runs generate_systems and generate_streamed on the same design sheet and compares what they
 * give, then checks what a failing run leaves behind. stream() gathers both results of a streamed
 * run: the list the call returns and the systems its sink received. The bytes come only through
 * the sink, so the comparison joins the two by system name. Both runs must use the same seeding,
 * since the sheets are compared byte for byte.
 */
#include "galaxy/generate.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/galaxy_gen.h"
#include "common/test_util.h"
#include "galaxy/manifest.h"

namespace {

// Beta is given twice: sheetgen's files of the second one are what stands.
const char kTwiceNamed[] =
    "Kind,Name,Station type,Faction\n"
    "Center,Alpha\n"
    "Star,Alpha Star\n"
    "Center,Beta\n"
    "Star,Beta Star\n"
    "Center,Gamma\n"
    "Star,Gamma Star\n"
    "Center,Beta\n"
    "Star,Beta Second Star\n"
    "Planet,Beta I\n";

struct Streamed {
  bool ok = false;
  std::string err;
  std::vector<galaxy::GeneratedSystem> systems;  // without bytes
  std::vector<galaxy::GeneratedSystem> taken;    // as `take` got them
};

Streamed stream(const std::string& design) {
  Streamed s;
  s.ok = galaxy::generate_streamed(
      design, false, [&s](galaxy::GeneratedSystem&& g) { s.taken.push_back(std::move(g)); },
      &s.systems, &s.err);
  return s;
}

// Streaming hands on the very bytes that generating into memory keeps,
// each system once its files are complete, and keeps none of them itself.
TEST(GenerateSystems, StreamedGivesTheSameSystemsAndKeepsNoBytes) {
  struct Case {
    const char* what;
    std::string design;
    // Empty means that the order of arrival is not checked for this case.
    std::vector<std::string> taken_names;
  } cases[] = {
      {"generated galaxy", make_design_sheet(6), {}},
      {"a name given twice", kTwiceNamed, {"Alpha", "Beta", "Gamma", "Beta"}},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    std::string path = dir.file("design.csv");
    write_file_bytes(path, c.design);
    std::vector<galaxy::GeneratedSystem> kept;
    std::string err;
    ASSERT_TRUE(galaxy::generate_systems(path, false, &kept, &err)) << c.what << err;
    Streamed s = stream(path);
    ASSERT_TRUE(s.ok) << c.what << s.err;
    // Must stop the test on a mismatch: the loop below indexes s.systems with positions in `kept`.
    ASSERT_EQ(s.systems.size(), kept.size()) << c.what;
    // A later system overwrites an earlier one of the same name, as in generate_systems: the
    // second sheet gives four taken systems but three entries here, with Beta pointing at the
    // fourth. The pointers stay good because s.taken no longer grows.
    std::map<std::string, const galaxy::GeneratedSystem*> last_taken;
    std::vector<std::string> taken_names;
    for (const galaxy::GeneratedSystem& t : s.taken) {
      EXPECT_EQ(t.sheet_hash, galaxy::content_hash(t.sheet)) << c.what << t.name;
      EXPECT_EQ(t.list_hash, galaxy::content_hash(t.list)) << c.what << t.name;
      last_taken[t.name] = &t;
      taken_names.push_back(t.name);
    }
    if (!c.taken_names.empty()) {
      EXPECT_EQ(taken_names, c.taken_names) << c.what;
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const galaxy::GeneratedSystem& k = kept[i];
      const galaxy::GeneratedSystem& g = s.systems[i];
      EXPECT_EQ(g.name, k.name) << c.what;
      EXPECT_TRUE(g.sheet.empty() && g.list.empty()) << c.what << g.name;
      EXPECT_EQ(g.sheet_hash, k.sheet_hash) << c.what << g.name;
      EXPECT_EQ(g.list_hash, k.list_hash) << c.what << g.name;
      // For the Beta given twice, this is the lines of both its Center rows, joined in one entry.
      EXPECT_EQ(g.progress, k.progress) << c.what << g.name;
      // Checked before the lookups below, where operator[] would insert a null pointer for a
      // missing name.
      ASSERT_EQ(last_taken.count(k.name), 1u) << c.what << k.name;
      EXPECT_EQ(last_taken[k.name]->sheet, k.sheet) << c.what << k.name;
      EXPECT_EQ(last_taken[k.name]->list, k.list) << c.what << k.name;
    }
  }
}

TEST(GenerateSystems, AFailedRunGivesSheetgensErrorAndNoSystems) {
  ScratchDir dir;
  Streamed missing = stream(dir.file("no such sheet.csv"));
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.systems.empty());
  EXPECT_NE(missing.err.find("trying to open input file"), std::string::npos) << missing.err;
  // The caller puts its own "Error: " in front, so the first one is cut off.
  EXPECT_NE(missing.err.substr(0, 7), "Error: ");

  // A system name that cannot name a file stops sheetgen after the
  // systems before it were handed on.
  std::string path = dir.file("design.csv");
  write_file_bytes(path, "Kind,Name\nCenter,Alpha\nStar,Alpha Star\nCenter,../Beta\n");
  Streamed bad = stream(path);
  EXPECT_FALSE(bad.ok);
  EXPECT_TRUE(bad.systems.empty());
  EXPECT_NE(bad.err.find("cannot name an output file"), std::string::npos) << bad.err;
  // Alpha's two files were closed before the bad name came up, so the sink has it although
  // `systems` was cleared.
  ASSERT_EQ(bad.taken.size(), 1u);
  EXPECT_EQ(bad.taken[0].name, "Alpha");
}

}  // namespace
