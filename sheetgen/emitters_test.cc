#include "sheetgen/emitters.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_util.h"

namespace {

// Seeds whose first raw values are known, found by running the generator
// backwards from the state wanted; the first test pins them.
const uint32_t kSeedFirstMax = 4028364353u;       // raw values 32767, 15401, 13854
const uint32_t kSeedFirstBelowMax = 3200710209u;  // raw values 32766, 30764, 19989
const uint32_t kSeedFirstZero = 2708534849u;      // raw values 0, 38, 7719
const uint32_t kSeedThirdMax = 3717145935u;       // raw values 23887, 28699, 32767
const uint32_t kSeedThirdZero = 2004624719u;      // raw values 904, 8560, 0

// Column `n` of a row, counted from 1 at the row kind.
std::string column(const std::string& row, int n) {
  std::size_t start = row.find_first_not_of('\n');
  for (int i = 1; i < n; ++i)
    start = row.find(',', start) + 1;
  return row.substr(start, row.find(',', start) - start);
}

TEST(RandomSource, GivesTheFixedSequenceAndRestartsOnlyWhenSeeded) {
  const int32_t want[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  seed_random(1);
  for (int32_t w : want)
    EXPECT_EQ(next_random(), w);
  seed_random(1);
  EXPECT_EQ(next_random(), 41);
  EXPECT_EQ(next_random(), 18467);

  struct SeedCase {
    uint32_t seed;
    int32_t raw[3];
  };
  const SeedCase seeds[] = {
      {kSeedFirstMax, {32767, 15401, 13854}},   {kSeedFirstBelowMax, {32766, 30764, 19989}},
      {kSeedFirstZero, {0, 38, 7719}},          {kSeedThirdMax, {23887, 28699, 32767}},
      {kSeedThirdZero, {904, 8560, 0}},
  };
  for (const SeedCase& c : seeds) {
    seed_random(c.seed);
    for (int32_t w : c.raw)
      EXPECT_EQ(next_random(), w) << c.seed;
  }
}

TEST(RandomSource, DrawsReachBothEndsOfTheirRanges) {
  // n comes only from the raw value 32767; 32766 gives n - 1, 0 gives 0.
  struct IntCase {
    uint32_t seed;
    int32_t n;
    int32_t want;
  };
  const IntCase int_cases[] = {
      {kSeedFirstMax, 12, 12},      {kSeedFirstBelowMax, 12, 11}, {kSeedFirstZero, 12, 0},
      {kSeedFirstMax, 54, 54},      {kSeedFirstBelowMax, 54, 53}, {1, 12, 0},
      {1, 31, 0},                   {kSeedFirstZero, 54, 0},
  };
  for (const IntCase& c : int_cases) {
    seed_random(c.seed);
    EXPECT_EQ(random_int(c.n), c.want) << c.seed << " " << c.n;
  }

  // The raw value 32767 gives exactly high, 0 exactly low.
  seed_random(kSeedFirstMax);
  EXPECT_EQ(random_real(25000000.0, 100000000.0), 100000000.0);
  seed_random(kSeedFirstZero);
  EXPECT_EQ(random_real(25000000.0, 100000000.0), 25000000.0);
  seed_random(kSeedFirstMax);
  EXPECT_EQ(random_real(2000000.0, 12000000.0), 12000000.0);
  seed_random(kSeedFirstZero);
  EXPECT_EQ(random_real(2000000.0, 12000000.0), 2000000.0);
}

TEST(RandomSource, FirstDrawsOfTheRunHaveTheirKnownValues) {
  // The raw value 41 scaled into each range, to the last bit.
  seed_random(1);
  EXPECT_EQ(random_real(25000000.0, 100000000.0), 25093844.41663869);
  seed_random(1);
  EXPECT_EQ(random_real(2000000.0, 12000000.0), 2012512.5888851588);
  // The raw values 18467 and 6334.
  seed_random(1);
  next_random();
  EXPECT_EQ(random_int(12), 6);
  EXPECT_EQ(random_int(12), 2);
  seed_random(1);
  next_random();
  EXPECT_EQ(random_int(31), 17);
  EXPECT_EQ(random_int(54), 10);
  // A moon after the first giant: the raw value 26500 under its bound.
  seed_random(1);
  for (int i = 0; i < 3; ++i)
    next_random();
  EXPECT_EQ(random_real(250000.0, 6273461.104159673), 5121416.951818333);
}

TEST(Emitters, FirstGiantAndTheMoonAfterItCarryTheirDraws) {
  seed_random(1);
  CapturedOutput sheet;
  double radius = emit_giant(sheet.file, "Zeus", "Sun", 0.4, 0.0);
  EXPECT_EQ(radius, 25093844.41663869);
  emit_moon(sheet.file, "Zeus1", "Zeus", 0.25, 0.0, radius);
  EXPECT_EQ(sheet.text(),
            "\nBody,Zeus,Sun,40000000000.000000,0.000000,0,1,0,0,0,25093844.416639,"
            "4,0,2,6,2,255,255,255,0,0,0,127,116,96,0,5,255,\n"
            "Body,Zeus1,Zeus,250000000.000000,0.000000,0,1,0,0,0,5121416.951818,"
            "3,0,1,18,41,255,255,255,0,0,0,127,44,34,255,0,0,\n");
  EXPECT_EQ(next_random(), 11478);  // six draws, no more
}

TEST(Emitters, FirstPlanetCarriesItsDraws) {
  seed_random(1);
  CapturedOutput sheet;
  double radius = emit_planet(sheet.file, "Ares", "Sun", 0.5, 30.0);
  EXPECT_EQ(sheet.text(),
            "\nBody,Ares,Sun,50000000000.000000,30.000000,0,1,0,0,0,2012512.588885,"
            "2,0,1,17,10,255,255,255,0,0,0,127,44,34,255,0,0,\n");
  EXPECT_EQ(radius, 2012512.5888851588);
  EXPECT_EQ(next_random(), 26500);  // three draws, no more
}

TEST(Emitters, MoonRadiusStaysUnderAQuarterOfItsParentAndTheCap) {
  // With the raw value 32767 first, the moon's radius is its upper bound.
  struct Case {
    double parent_radius;
    const char* radius;
  };
  const Case cases[] = {
      {12000000.0, "3000000.000000"},   {2000000.0, "500000.000000"},
      {40000000.0, "10000000.000000"},  {48000000.0, "12000000.000000"},
      {60000000.0, "12000000.000000"},  {100000000.0, "12000000.000000"},
  };
  for (const Case& c : cases) {
    seed_random(kSeedFirstMax);
    CapturedOutput sheet;
    emit_moon(sheet.file, "M", "P", 0.25, 0.0, c.parent_radius);
    EXPECT_EQ(column(sheet.text(), 11), c.radius) << c.parent_radius;
  }

  // The lowest raw value gives the lower bound whatever the parent.
  seed_random(kSeedFirstZero);
  CapturedOutput low;
  emit_moon(low.file, "M", "P", 0.25, 0.0, 100000000.0);
  EXPECT_EQ(column(low.text(), 11), "250000.000000");
}

TEST(Emitters, MoonCodeInColumn16RunsFrom31To53) {
  const std::pair<uint32_t, const char*> cases[] = {
      {kSeedThirdMax, "53"}, {kSeedThirdZero, "31"}};
  for (const auto& c : cases) {
    seed_random(c.first);
    CapturedOutput sheet;
    emit_moon(sheet.file, "M", "P", 0.25, 0.0, 12000000.0);
    EXPECT_EQ(column(sheet.text(), 16), c.second);
  }
}

TEST(Emitters, StarBeltAndStationRowsDrawNothing) {
  seed_random(1);
  CapturedOutput sheet;
  emit_star(sheet.file, "Sun", "Sol_center");
  emit_belt(sheet.file, "Ring", "Sun", 0.625, 60.0);
  emit_station(sheet.file, "Dock3", "Ring", 0.15, 90.0, 8, 116, 34);
  emit_station(sheet.file, "Dock4", "Ring", 0.15, 120.0, 1, 2, 0);
  EXPECT_EQ(sheet.text(),
            "\nStar,Sun,Sol_center,0,0,0,1,0,0,0,5.00E+06,5\n"
            "\nBelt,Ring,Sun,62500000000.000000,60.000000,0,1,0,0,0,62500000000.000000,"
            "3,0,1,1,1,99,46,40,120,145,14,127,44,34,255,0,0,\n"
            "Station,Dock3,Ring,15000000.000000,90.000000,0,1,0,0,0,0.00E+00,34,116,8,10,\n"
            "Station,Dock4,Ring,15000000.000000,120.000000,0,1,0,0,0,0.00E+00,0,2,1,10,\n");
  EXPECT_EQ(next_random(), 41);
}

}  // namespace
