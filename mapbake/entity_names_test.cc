// The name index gives what a look through every counted record gives:
// the first record with exactly those bytes.
#include "mapbake/entity_names.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_util.h"
#include "mapbake/map_tables.h"

namespace {

int32_t first_by_hand(const MapTables& t, const char* name) {
  for (int32_t i = 0; i < t.entity_count; ++i)
    if (std::strcmp(t.entities[i].name, name) == 0)
      return i;
  return -1;
}

// Counts a record named `name` as the driver does, index and all.
void count_record(MapTables* t, const std::string& name) {
  store_name(&t->entities[t->entity_count], name.c_str());
  ++t->entity_count;
  index_counted_names(t);
}

TEST(EntityNames, FirstRecordOfExactlyThoseBytes) {
  std::unique_ptr<MapTables> t(new MapTables());
  const std::string stored(mapfile::kMaxStoredName, 'n');
  const std::string names[] = {"Sol", "", "Earth", "earth", "Earth", "", stored, stored + "x"};
  for (const std::string& n : names)
    count_record(t.get(), n);
  store_name(&t->entities[t->entity_count], "Hidden");  // filled, not counted
  index_counted_names(t.get());

  struct Case {
    std::string name;
    int32_t index;
  };
  const Case cases[] = {
      {"Sol", 0},    {"", 1},     {"Earth", 2},   {"earth", 3},         {"EARTH", -1},
      {stored, 6},   {stored + "x", -1},  // cut when stored: never found
      {"Hidden", -1}, {"So", -1}, {"Sol ", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(find_counted_name(*t, c.name.c_str()), c.index) << c.name;

  CapturedOutput out;
  EXPECT_EQ(find_entity_index(*t, "Earth", out.file), 2);
  EXPECT_EQ(find_entity_index(*t, "Hidden", out.file), 0);
  EXPECT_EQ(out.text(),
            "\n\nError: Parent Hidden not found. Parents must be listed before children. "
            "Possible typo\n");
}

// A full table of names that share hash slots and repeat, some records
// counted by hand without the index: every lookup agrees with a look
// through the records.
TEST(EntityNames, AFullTableAgreesWithALookThroughEveryRecord) {
  std::unique_ptr<MapTables> t(new MapTables());
  std::vector<std::string> names;
  for (int i = 0; i < mapfile::kMaxEntities; ++i)
    names.push_back("Body " + std::to_string(i % 700));
  for (int i = 0; i < 900; ++i)
    count_record(t.get(), names[i]);
  for (int i = 900; i < mapfile::kMaxEntities; ++i)  // filled by hand, as tests do
    store_name(&t->entities[t->entity_count++], (names[i] + "!").c_str());

  for (int i = 0; i < 800; ++i) {
    for (const std::string& n : {"Body " + std::to_string(i), "Body " + std::to_string(i) + "!"})
      EXPECT_EQ(find_counted_name(*t, n.c_str()), first_by_hand(*t, n.c_str())) << n;
  }
}

}  // namespace
