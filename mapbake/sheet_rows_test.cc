#include "mapbake/sheet_rows.h"

#include <string>

#include <gtest/gtest.h>

#include "mapbake/bake_test_util.h"

using mapfile::EntityRecord;
using mapfile::kKindBody;
using mapfile::kKindBelt;
using mapfile::kKindStar;
using mapfile::kKindNebula;
using mapfile::kEntityRecordSize;

namespace {

const char kCenter[] = "Center,Sol_center,0,0,0,1,0,0,0,0,,,,\n";

TEST(CenterRow, SetsOnlyNameKindOrientationAndMarker) {
  Baked b = bake(kCenter);
  ASSERT_EQ(b.status, 0);
  EntityRecord c = baked_entity(b, 0);
  EXPECT_STREQ(c.name, "Sol_center");
  EXPECT_EQ(c.kind, kKindBody);
  EXPECT_EQ(c.marker, 215);
  EXPECT_EQ(c.orientation[0], 1.0f);
  EXPECT_EQ(c.orientation[1], 0.0f);
  EXPECT_EQ(c.position[0], 0.0);
  EXPECT_EQ(c.scale, 0.0f);
  EXPECT_EQ(c.radius, 0.0f);
  EXPECT_EQ(c.parent_index, 0);
  EXPECT_EQ(c.type, 0);
  EXPECT_NE(b.output.find("NTest b:Sol_center: a:Sol_center:\n"), std::string::npos);
}

TEST(StarRow, ReadsParentLocationAndType) {
  Baked b = bake(std::string(kCenter) + "Star,Sol,Sol_center,0,0,0,1,0,0,0,5.00E+06,261\n");
  ASSERT_EQ(b.status, 0);
  EntityRecord s = baked_entity(b, 1);
  EXPECT_EQ(s.kind, kKindStar);
  EXPECT_EQ(s.radius, 5e6f);
  EXPECT_EQ(s.orientation[0], 1.0f);
  EXPECT_EQ(s.parent_index, 0);
  EXPECT_EQ(s.type, 5);  // 261 keeps its low 8 bits
  EXPECT_NE(b.output.find("Name :Sol: 2\nStar :Sol:\nName :Sol_center: 9\nLocation d 0.000000, "
                          "xr 0.000000, yr 0.000000, r 1.000000, p 0.000000, y 0.000000, "
                          "sc 0.000000, rad 5000000.000000 \nStar: parent Sol_center type 261\n"),
            std::string::npos)
      << b.output;
}

TEST(BodyRow, FillsCodesTriplesAndTailCodesInColumnOrder) {
  Baked b = bake(std::string(kCenter) +
                 "Body,Ares,Sol_center,1,0,0,1,0,0,0,6e6,300,-1,1,2,3,"
                 "16777217,5,6,7,8,9,10,11,12,13,14,15,junk\n");
  ASSERT_EQ(b.status, 0);
  EntityRecord a = baked_entity(b, 1);
  EXPECT_EQ(a.kind, kKindBody);
  EXPECT_EQ(a.type, 44);
  EXPECT_EQ(a.body_extra, 255);
  EXPECT_EQ(a.body_codes[0], 1);
  EXPECT_EQ(a.body_codes[2], 3);
  EXPECT_EQ(a.triples[0], 16777216.0f);  // the nearest 32-bit real
  EXPECT_EQ(a.triples[8], 12.0f);
  EXPECT_EQ(a.tail_codes[0], 13);
  EXPECT_EQ(a.tail_codes[2], 15);
  EXPECT_EQ(b.output.find("Warning"), std::string::npos);
}

TEST(BodyRow, AnEmptyCellShiftsLaterColumnsAndTheLastOneIsMissing) {
  const std::string row = "Body,Ares,Sol_center,1,0,0,1,0,0,0,6e6,2,0,1,,3,4,5,6,7,8,9,10,11,12,13,14,15";
  Baked with_more = bake(std::string(kCenter) + row + ",99\n");
  ASSERT_EQ(with_more.status, 0);
  EntityRecord a = baked_entity(with_more, 1);
  EXPECT_EQ(a.body_codes[1], 3);
  EXPECT_EQ(a.tail_codes[2], 99);  // taken from behind column 28
  EXPECT_EQ(with_more.output.find("Warning"), std::string::npos);

  Baked ended = bake(std::string(kCenter) + row + "\n");
  ASSERT_EQ(ended.status, 0);
  EXPECT_EQ(baked_entity(ended, 1).tail_codes[1], 15);
  EXPECT_EQ(baked_entity(ended, 1).tail_codes[2], 0);
  EXPECT_NE(ended.output.find("Warning: line 2: Body row ends before column 28, read as 0\n"),
            std::string::npos);
}

TEST(BeltRow, ReadsNothingAfterTheLocationGroup) {
  Baked short_row = bake(std::string(kCenter) + "Belt,Ring,Sol_center,5,30,0,1,0,0,0,5\n");
  Baked body_layout = bake(std::string(kCenter) +
                           "Belt,Ring,Sol_center,5,30,0,1,0,0,0,5,3,0,1,1,1,99,46,40,120,145,"
                           "14,127,44,34,255,0,0,\n");
  ASSERT_EQ(short_row.status, 0);
  EXPECT_EQ(short_row.map, body_layout.map);
  EntityRecord ring = baked_entity(short_row, 1);
  EXPECT_EQ(ring.kind, kKindBelt);
  EXPECT_EQ(ring.type, 0);
}

TEST(NebulaRow, ReadsTypeAndTriplesOnly) {
  Baked b = bake(std::string(kCenter) +
                 "Nebula,Veil,Sol_center,5,0,0,1,0,0,0,5,7,255,2,3,4,5,6,7,8,9,99\n");
  ASSERT_EQ(b.status, 0);
  EntityRecord n = baked_entity(b, 1);
  EXPECT_EQ(n.kind, kKindNebula);
  EXPECT_EQ(n.type, 7);
  EXPECT_EQ(n.triples[0], 255.0f);
  EXPECT_EQ(n.triples[8], 9.0f);
  unsigned char bytes[kEntityRecordSize];
  encode_entity(n, bytes);
  for (int off : {309, 310, 311, 316, 317, 318, 356, 357, 358})
    EXPECT_EQ(bytes[off], 0) << off;
}

TEST(RowKinds, OnlyExactWordsFollowedByASeparatorCount) {
  Baked b = bake(std::string(kCenter) +
                 "star,A,Sol_center,1\nSTAR,B,Sol_center,1\nCenter\nGunstar,G,1,2\n"
                 "Name,Parent,Distance\n\n , ,\n");
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(baked_entity_count(b), 1);
}

TEST(CleanRecord, NothingOfAStationInTheStationFileReachesTheNextEntity) {
  const char* next_rows[] = {
      "Belt,B,Sol_center,1,2,3,4,5,6,7,8\n",
      "Star,S,Sol_center,1,2,3,4,5,6,7,8,9\n",
      "Nebula,N,Sol_center,1,2,3,4,5,6,7,8,9,1,2,3,4,5,6,7,8,9\n",
      "Center,C2\n",
  };
  const std::string station =
      "Station," + std::string(200, 's') + ",Sol_center,9,9,9,9,9,9,9,9,255,255,255,255\n";
  for (const char* row : next_rows) {
    Baked plain = bake(std::string(kCenter) + row);
    Baked after_station = bake(std::string(kCenter) + station + row, true);
    ASSERT_EQ(after_station.status, 0);
    EXPECT_EQ(after_station.map, plain.map) << row;
  }
}

TEST(ParentLookup, AMissingParentHangsTheObjectFromEntityZero) {
  Baked b = bake("Star,First,Nobody,100,0,0,1,0,0,0,1,5\n" + std::string(kCenter) +
                 "Body," + std::string(300, 'x') + ",Sol_center,1,0,0,1,0,0,0,1\n"
                 "Body,Moon," + std::string(300, 'x') + ",1,0,0,1,0,0,0,1\n");
  ASSERT_EQ(b.status, 0);
  EntityRecord first = baked_entity(b, 0);
  EXPECT_EQ(first.position[0], 100.0);  // relative to the origin
  EXPECT_EQ(baked_entity(b, 3).parent_index, 0);
  EXPECT_NE(b.output.find("Error: Parent " + std::string(300, 'x') + " not found."),
            std::string::npos);
}

}  // namespace
