#include "mapbake/map_tables.h"

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "common/test_util.h"
#include "mapbake/byte_order.h"

namespace {

std::string hex(const std::string& bytes) {
  std::string s;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02x ", c);
    s += buf;
  }
  if (!s.empty())
    s.pop_back();
  return s;
}

EntityRecord sample_record() {
  EntityRecord rec;
  clear_record(&rec);
  rec.kind = kKindBody;
  store_name(&rec, "Ares");
  rec.marker = kRecordMarker;
  rec.position[0] = 1.5;
  rec.position[1] = -2.0;
  rec.position[2] = 1e11;
  rec.orientation[0] = 1.0f;
  rec.orientation[1] = 0.5f;
  rec.orientation[2] = -0.25f;
  rec.scale = 2.0f;
  rec.parent_index = 3;
  rec.codes[kCodeType] = 2;
  rec.codes[kCodeBodyExtra] = 9;
  rec.radius = 6e6f;
  rec.body_codes[0] = 1;
  rec.body_codes[1] = 17;
  rec.body_codes[2] = 255;
  for (int i = 0; i < 9; ++i)
    rec.triples[i] = static_cast<float>(i * 10);
  rec.tail_codes[0] = 255;
  rec.tail_codes[2] = 7;
  return rec;
}

TEST(EntityRecord, EncodesEveryFieldAtItsOffsetLittleEndian) {
  unsigned char b[kEntityRecordSize];
  encode_entity(sample_record(), b);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b + 1), 5), std::string("Ares\0", 5));
  EXPECT_EQ(b[262], 0);
  EXPECT_EQ(b[263], 215);
  EXPECT_EQ(get_f64_le(b + 264), 1.5);
  EXPECT_EQ(get_f64_le(b + 272), -2.0);
  EXPECT_EQ(get_f64_le(b + 280), 1e11);
  // 1.0f is 00 00 80 3f in little-endian order.
  EXPECT_EQ(hex(std::string(reinterpret_cast<char*>(b + 288), 4)), "00 00 80 3f");
  EXPECT_EQ(get_f32_le(b + 292), 0.5f);
  EXPECT_EQ(get_f32_le(b + 296), -0.25f);
  EXPECT_EQ(get_f32_le(b + 300), 2.0f);
  EXPECT_EQ(hex(std::string(reinterpret_cast<char*>(b + 304), 8)), "03 00 00 00 02 00 00 09");
  EXPECT_EQ(get_f32_le(b + 312), 6e6f);
  EXPECT_EQ(hex(std::string(reinterpret_cast<char*>(b + 316), 4)), "01 11 ff 00");
  EXPECT_EQ(get_f32_le(b + 320), 0.0f);
  EXPECT_EQ(get_f32_le(b + 352), 80.0f);
  EXPECT_EQ(hex(std::string(reinterpret_cast<char*>(b + 356), 4)), "ff 00 07 00");

  EntityRecord back;
  decode_entity(b, &back);
  unsigned char again[kEntityRecordSize];
  encode_entity(back, again);
  EXPECT_EQ(std::memcmp(b, again, kEntityRecordSize), 0);
}

TEST(EntityRecord, NamesKeep261CharactersAndAlwaysEndInZero) {
  EntityRecord rec;
  clear_record(&rec);
  std::string exact(261, 'x');
  store_name(&rec, exact.c_str());
  EXPECT_EQ(std::string(rec.name), exact);
  store_name(&rec, std::string(300, 'y').c_str());
  EXPECT_EQ(std::string(rec.name), std::string(261, 'y'));
  unsigned char b[kEntityRecordSize];
  encode_entity(rec, b);
  EXPECT_EQ(b[261], 'y');
  EXPECT_EQ(b[262], 0);
}

TEST(EntityRecord, LpointSecondIndexFillsBytes308To311) {
  EntityRecord rec;
  clear_record(&rec);
  set_second_index(&rec, 0x01020304);
  unsigned char b[kEntityRecordSize];
  encode_entity(rec, b);
  EXPECT_EQ(hex(std::string(reinterpret_cast<char*>(b + 308), 4)), "04 03 02 01");
  EXPECT_EQ(second_index(rec), 0x01020304);
}

TEST(FindEntityIndex, FindsTheFirstCountedRecordByExactName) {
  std::unique_ptr<MapTables> t(new MapTables());
  const char* names[] = {"Sol", "Earth", "earth", "Earth", "Hidden"};
  for (int i = 0; i < 5; ++i)
    store_name(&t->entities[i], names[i]);
  t->entity_count = 4;  // "Hidden" is filled but not counted
  CapturedOutput out;
  EXPECT_EQ(find_entity_index(*t, "Earth", out.file), 1);
  EXPECT_EQ(find_entity_index(*t, "earth", out.file), 2);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(find_entity_index(*t, "Hidden", out.file), 0);
  EXPECT_EQ(out.text(),
            "\n\nError: Parent Hidden not found. Parents must be listed before children. "
            "Possible typo\n");
}

TEST(MapFile, EmptyTablesGiveSixteenBytes) {
  std::unique_ptr<MapTables> t(new MapTables());
  CapturedOutput out;
  std::string bytes;
  build_map_file(*t, out.file, &bytes);
  EXPECT_EQ(hex(bytes), "00 00 00 00 00 00 00 11 00 00 00 11 00 00 00 00");
  EXPECT_EQ(out.text(), "Mapbake Ent 0\nJumps 0 \n");
}

TEST(MapFile, RouteEntriesCarryLocationMarkerLengthAndText) {
  std::unique_ptr<MapTables> t(new MapTables());
  t->routes[0].location = 3;
  std::strcpy(t->routes[0].route_text, "Sol;Vega;");
  t->routes[1].location = 0;  // empty text: the zero byte alone
  t->route_count = 2;
  CapturedOutput out;
  std::string bytes;
  write_route_block(*t, out.file, &bytes);
  EXPECT_EQ(hex(bytes),
            "00 00 00 11 00 00 00 11 00 00 00 02 "
            "00 00 00 03 80 00 00 0a 53 6f 6c 3b 56 65 67 61 3b 00 "
            "00 00 00 00 80 00 00 01 00");
  EXPECT_EQ(out.text(), "Jumps 2 \nRoute :Sol;Vega;:\nRoute ::\n");
}

TEST(MapFile, LongestRouteTextLengthFitsSixteenBits) {
  std::unique_ptr<MapTables> t(new MapTables());
  std::memset(t->routes[0].route_text, 'a', kRouteTextSize - 1);
  t->route_count = 1;
  CapturedOutput out;
  std::string bytes;
  write_route_block(*t, out.file, &bytes);
  ASSERT_EQ(bytes.size(), 12u + 8u + 1024u);
  EXPECT_EQ(hex(bytes.substr(16, 4)), "80 00 04 00");
}

}  // namespace
