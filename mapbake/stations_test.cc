#include "mapbake/stations.h"

#include <string>

#include <gtest/gtest.h>

#include "mapbake/bake_test_util.h"

using mapfile::EntityRecord;
using mapfile::kKindStation;

namespace {

TEST(StationDefence, FollowsTheTypeCode) {
  struct Case {
    int type, defense, defense_type;
  };
  const Case cases[] = {
      {40, 2, 6},  {41, 2, 6},  {54, 2, 6},  {68, 2, 6},  {74, 2, 6},  {87, 2, 6},
      {101, 2, 6}, {102, 2, 6}, {42, 4, 7},  {43, 4, 7},  {55, 4, 7},  {60, 4, 7},
      {71, 4, 7},  {116, 4, 5}, {0, 4, 5},   {255, 4, 5}, {39, 4, 5},  {72, 4, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(station_defense(c.type), c.defense) << c.type;
    EXPECT_EQ(station_defense_type(c.type), c.defense_type) << c.type;
  }
}

const char kTwoStations[] =
    "Center,Sol_center\n"
    "Station,Dock1,Sol_center,150000000.000000,30,0,1,0,0,0,0.00E+00,300,71,9,10,\n"
    "Station,Dock2,Nowhere,0.1,0.1,0,1,0,0,0,0,34,116,8,99,\n"
    "Star,Sun,Sol_center,0,0,0,1,0,0,0,5.00E+06,5\n";

TEST(StationFile, ListsEachStationWithItsCodesAndDefence) {
  Baked b = bake(kTwoStations, true);
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.stations,
            std::string(kStationFileHeader) +
                "name[0]=\"Dock1\"\n"
                "parent_body[0]=\"Sol_center\"\n"
                "orbital_distance[0]=150000000.000000\n"
                "orbital_angle_around[0]=30.000000\n"
                "orbital_angle_above[0]=0.000000\n"
                "type[0]=71\n"
                "template[0]=44\n"
                "faction[0]=9\n"
                "defense[0]=\"4\"\n"
                "defense_type[0]=\"7\"\n\n\n"
                "name[1]=\"Dock2\"\n"
                "parent_body[1]=\"Nowhere\"\n"
                "orbital_distance[1]=0.100000\n"
                "orbital_angle_around[1]=0.100000\n"
                "orbital_angle_above[1]=0.000000\n"
                "type[1]=116\n"
                "template[1]=34\n"
                "faction[1]=8\n"
                "defense[1]=\"4\"\n"
                "defense_type[1]=\"5\"\n\n\n");
  EXPECT_NE(b.output.find("Error: Parent Nowhere not found."), std::string::npos);
}

TEST(StationFile, StationsLeaveNoTraceInTheMap) {
  Baked with_file = bake(kTwoStations, true);
  Baked without_stations = bake(
      "Center,Sol_center\n"
      "Star,Sun,Sol_center,0,0,0,1,0,0,0,5.00E+06,5\n");
  ASSERT_EQ(with_file.status, 0);
  EXPECT_EQ(baked_entity_count(with_file), 2);
  EXPECT_EQ(with_file.map, without_stations.map);
}

TEST(StationFile, HeaderAloneWithoutStationRows) {
  Baked b = bake("Center,A\n", true);
  EXPECT_EQ(b.stations, ";\n;\n; Auto generated station ini file\n;\n;\n\n\n[starting_stations]\n");
}

TEST(StationRecord, WithoutAStationFileStationsAreEntitiesAndParents) {
  Baked b = bake(std::string(kTwoStations) + "Body,Moonlet,Dock1,0,0,0,1,0,0,0,0\n");
  ASSERT_EQ(b.status, 0);
  EXPECT_FALSE(b.has_stations);
  ASSERT_EQ(baked_entity_count(b), 5);
  EntityRecord dock = baked_entity(b, 1);
  EXPECT_EQ(dock.kind, kKindStation);
  EXPECT_EQ(dock.station_template, 44);
  EXPECT_EQ(dock.station_type, 71);
  EXPECT_EQ(dock.station_faction, 9);
  EXPECT_EQ(dock.station_extra, 10);
  EXPECT_EQ(baked_entity(b, 2).station_extra, 99);
  EXPECT_EQ(baked_entity(b, 4).parent_index, 1);  // Moonlet hangs from Dock1
}

TEST(StationRecord, LongNamesPrintWholeButKeep261Characters) {
  std::string name(300, 'n');
  Baked b = bake("Center,C\nStation," + name + ",C,0,0,0,1,0,0,0,0,1,2,3,4\n", true);
  ASSERT_EQ(b.status, 0);
  EXPECT_NE(b.output.find("Station :" + name + ":\n"), std::string::npos);
  EXPECT_NE(b.stations.find("name[0]=\"" + std::string(261, 'n') + "\"\n"), std::string::npos);
}

}  // namespace
