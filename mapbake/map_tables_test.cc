/*
 * Checks the parent lookup and the map bytes on tables filled directly, without a sheet. The names
 * are never indexed here, so the lookups take the record-by-record path.
 */
#include "mapbake/map_tables.h"

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "common/test_util.h"

namespace {

TEST(FindEntityIndex, FindsTheFirstCountedRecordByExactName) {
  std::unique_ptr<MapTables> t(new MapTables());
  const char* names[] = {"Sol", "Earth", "earth", "Earth", "Hidden"};
  for (int i = 0; i < 5; ++i)
    mapfile::store_name(&t->entities[i], names[i]);
  t->entity_count = 4;  // "Hidden" is filled but not counted
  CapturedOutput out;
  EXPECT_EQ(find_entity_index(*t, "Earth", out.file), 1);
  EXPECT_EQ(find_entity_index(*t, "earth", out.file), 2);
  // Checked before the miss, to show that the two matches printed nothing.
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(find_entity_index(*t, "Hidden", out.file), 0);
  EXPECT_EQ(out.text(),
            "\n\nError: Parent Hidden not found. Parents must be listed before children. "
            "Possible typo\n");
}

TEST(MapBytes, EmptyTablesGiveSixteenBytesAndTwoLines) {
  std::unique_ptr<MapTables> t(new MapTables());
  CapturedOutput out;
  std::string bytes;
  build_map_bytes(*t, out.file, &bytes);
  // The length is passed because the literal holds zero bytes: 4 for the entity count, then the 12
  // that follow the entities.
  EXPECT_EQ(bytes, std::string("\0\0\0\0\0\0\0\x11\0\0\0\x11\0\0\0\0", 16));
  EXPECT_EQ(out.text(), "Mapbake Ent 0\nJumps 0 \n");
}

TEST(MapBytes, PrintsEachRouteTextInTableOrder) {
  std::unique_ptr<MapTables> t(new MapTables());
  t->entity_count = 1;
  t->routes[0].location = 3;
  std::strcpy(t->routes[0].route_text, "Sol;Vega;");
  t->route_count = 2;  // the second text is empty
  CapturedOutput out;
  std::string bytes;
  build_map_bytes(*t, out.file, &bytes);
  EXPECT_EQ(out.text(), "Mapbake Ent 1\nJumps 2 \nRoute :Sol;Vega;:\nRoute ::\n");
  // One entity record takes 360 bytes. Each route takes 8 bytes plus its text and a closing zero:
  // 9 + 1 for "Sol;Vega;", 1 for the empty text, 403 in all.
  EXPECT_EQ(bytes.size(), 4u + 360u + 12u + (8u + 10u) + (8u + 1u));
}

}  // namespace
