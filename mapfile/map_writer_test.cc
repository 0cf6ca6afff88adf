/*
 * Pins the writer's output down to the byte and then checks it against the reader. The small cases
 * compare a hex dump of the whole output with a literal, so a change of field order, width or byte
 * order shows up there. The long-text case checks sizes and the length field instead. The last
 * case feeds a built file straight to parse_map and compares the fields that come back.
 */
#include "mapfile/map_writer.h"

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "mapfile/entity_fields.h"
#include "mapfile/map_reader.h"

namespace mapfile {
namespace {

std::string hex(const std::string& bytes) {
  std::string s;
  char buf[4];
  // The bytes are taken as unsigned because a negative char would print as ffffff80 and not fit
  // the buffer: two digits, a space and the zero.
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02x ", c);
    s += buf;
  }
  if (!s.empty())
    s.pop_back();
  return s;
}

TEST(MapFile, EmptyTablesGiveSixteenBytes) {
  std::string bytes;
  build_map_file(nullptr, 0, nullptr, 0, &bytes);
  // Entity count, the block tag twice, route count: four fields of 4 bytes each.
  EXPECT_EQ(hex(bytes), "00 00 00 00 00 00 00 11 00 00 00 11 00 00 00 00");
}

TEST(MapFile, RouteEntriesCarryLocationMarkerLengthAndText) {
  std::unique_ptr<RouteRecord[]> routes(new RouteRecord[2]());
  routes[0].location = 3;
  std::strcpy(routes[0].route_text, "Sol;Vega;");
  routes[1].location = 0;  // empty text: the zero byte alone
  std::string bytes;
  write_route_block(routes.get(), 2, &bytes);
  // The length counts the zero: "Sol;Vega;" has 9 characters, so 10, or 00 0a.
  EXPECT_EQ(hex(bytes),
            "00 00 00 11 00 00 00 11 00 00 00 02 "
            "00 00 00 03 80 00 00 0a 53 6f 6c 3b 56 65 67 61 3b 00 "
            "00 00 00 00 80 00 00 01 00");
}

TEST(MapFile, LongestRouteTextLengthFitsSixteenBits) {
  std::unique_ptr<RouteRecord> route(new RouteRecord());
  std::memset(route->route_text, 'a', kRouteTextSize - 1);
  std::string bytes;
  write_route_block(route.get(), 1, &bytes);
  // Block header 12, location, tag and length 8, then 1023 characters and their zero. The tag
  // starts at 12 + 4 = 16, and 04 00 is 1024.
  ASSERT_EQ(bytes.size(), 12u + 8u + 1024u);
  EXPECT_EQ(hex(bytes.substr(16, 4)), "80 00 04 00");
  EXPECT_EQ(bytes.back(), '\0');

  // A text that lost its zero is still written as 1023 characters and one.
  std::memset(route->route_text, 'b', kRouteTextSize);
  std::string cut;
  write_route_block(route.get(), 1, &cut);
  EXPECT_EQ(cut.size(), bytes.size());
  EXPECT_EQ(cut.back(), '\0');
}

// What the writer writes, the reader reads back as it was.
TEST(MapFile, TheReaderTakesBackWhatTheWriterWrote) {
  EntityRecord entities[2];
  clear_record(&entities[0]);
  store_name(&entities[0], "Sol_center");
  entities[0].marker = kRecordMarker;
  entities[0].orientation[0] = 1.0f;
  clear_record(&entities[1]);
  entities[1].kind = kKindLpoint;
  store_name(&entities[1], "L1");
  entities[1].marker = kRecordMarker;
  entities[1].second_index = 0;
  entities[1].position[2] = -4.5;
  std::unique_ptr<RouteRecord[]> routes(new RouteRecord[2]());
  routes[0].location = 1;
  std::strcpy(routes[0].route_text, "Vega;");
  std::strcpy(routes[1].route_text, " ");

  MapContents map;
  build_map_file(entities, 2, routes.get(), 2, &map.bytes);
  std::string err;
  ASSERT_TRUE(parse_map(&map, &err)) << err;
  EXPECT_TRUE(map.warnings.empty());
  ASSERT_EQ(map.entities.size(), 2u);
  EXPECT_STREQ(map.entities[1].name, "L1");
  EXPECT_EQ(map.entities[1].kind, kKindLpoint);
  EXPECT_EQ(map.entities[1].position[2], -4.5);
  ASSERT_EQ(map.routes.size(), 2u);
  EXPECT_EQ(map.routes[0].location, 1);
  // A parsed route holds an offset into map.bytes, and its length leaves out the zero: 5 here,
  // where the file stores 6.
  EXPECT_EQ(map.bytes.substr(map.routes[0].text_offset, map.routes[0].text_length), "Vega;");
  EXPECT_EQ(map.routes[1].text_length, 1u);
}

}  // namespace
}  // namespace mapfile
