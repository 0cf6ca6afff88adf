/*
 * Pins down the numbers that place and turn map objects, from angle conversion through orbit and
 * Lagrange point positions to the sine and cosine beneath them. The placement tests run table rows
 * through the geometry functions and compare within a tolerance or as six-decimal text. The trig
 * tests compare bit patterns with crmath. The order of calls matters to the last one, because
 * sine_cosine keeps recent answers per thread.
 */
#include "geometry/placement.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crmath/crmath.h"
#include "geometry/trig.h"

namespace {

using geometry::LpointGeometry;

std::string printed(double x, double y, double z) {
  char buf[120];
  std::snprintf(buf, sizeof buf, "%f %f %f", x, y, z);
  return buf;
}

// The half turn is 3.14159, not pi: a right angle and a full turn both
// fall a little short, and the map keeps that.
TEST(OrbitPosition, TurnsDistanceAndAnglesWithTheMapsHalfTurn) {
  struct Case {
    double parent[3];
    float distance, around, above;
    double x, y, z;
  };
  // In the 90 degree row map_radians gives 1.570795, about 0.0000013268 short of a right angle, so
  // at distance 100 x is 0.000132679 rather than 0. That is more than ten times the tolerance, so
  // a change to pi fails here.
  const Case cases[] = {
      {{10, 20, 30}, 0, 77, 12, 10, 20, 30},
      {{0, 0, 0}, 100, 0, 0, 100, 0, 0},
      {{0, 0, 0}, 100, 90, 0, 0.000132679, 0, 99.9999999999},
      {{0, 0, 0}, 100, 360, 0, 99.9999999986, 0, -0.000530718},
      {{0, 0, 0}, 100, 0, 45, 70.71073, 70.71063, 0},
      {{1, 2, 3}, 100, 0, 0, 101, 2, 3},
  };
  for (const Case& c : cases) {
    double p[3];
    geometry::orbit_position(c.parent, c.distance, c.around, c.above, p);
    EXPECT_NEAR(p[0], c.x, 1e-5) << c.around << " " << c.above;
    EXPECT_NEAR(p[1], c.y, 1e-5) << c.around << " " << c.above;
    EXPECT_NEAR(p[2], c.z, 1e-5) << c.around << " " << c.above;
  }
  EXPECT_EQ(geometry::map_radians(180.0), 3.14159);
}

TEST(LpointGeometry, StandsHalfwayAndTurnsTheDirectionAboutY) {
  struct Case {
    double a[3], b[3];
    const char* vector;
    const char* orientation;
    const char* position;
  };
  // In the third row the length is 5, the direction (0.6, 0, 0.8) and the turn 0.8 * 15 + 45 = 57
  // degrees; orientation x is then about 0.5446 * 0.6 - 0.8387 * 0.8 = -0.3442.
  const Case cases[] = {
      {{100, 0, 0}, {0, 0, 0}, "1.000000 0.000000 0.000000", "0.707107 0.000000 0.707106",
       "50.000000 0.000000 0.000000"},
      {{0, 0, 10}, {0, 0, 0}, "0.000000 0.000000 1.000000", "-0.866025 0.000000 0.500001",
       "0.000000 0.000000 5.000000"},
      {{3, 0, 4}, {0, 0, 0}, "0.600000 0.000000 0.800000", "-0.344152 0.000000 0.938914",
       "1.500000 0.000000 2.000000"},
      {{10, 20, 0}, {10, 0, 0}, "0.000000 1.000000 0.000000", "0.000000 1.000000 0.000000",
       "10.000000 10.000000 0.000000"},
  };
  for (const Case& c : cases) {
    LpointGeometry g;
    geometry::lpoint_geometry(c.a, c.b, &g);
    EXPECT_FALSE(g.degenerate);
    EXPECT_EQ(printed(g.unit[0], g.unit[1], g.unit[2]), c.vector);
    EXPECT_EQ(printed(g.orientation[0], g.orientation[1], g.orientation[2]), c.orientation);
    EXPECT_EQ(printed(g.position[0], g.position[1], g.position[2]), c.position);
  }
}

TEST(LpointGeometry, BodiesAtOnePlaceGiveThatPlaceAndNoDirection) {
  const double at[3] = {4, 5, 6};
  LpointGeometry g;
  geometry::lpoint_geometry(at, at, &g);
  EXPECT_TRUE(g.degenerate);
  EXPECT_EQ(printed(g.position[0], g.position[1], g.position[2]), "4.000000 5.000000 6.000000");
  EXPECT_EQ(printed(g.unit[0], g.unit[1], g.unit[2]), "0.000000 0.000000 0.000000");
  EXPECT_EQ(printed(g.orientation[0], g.orientation[1], g.orientation[2]),
            "1.000000 0.000000 0.000000");
}

// Comparing doubles with == takes 0.0 and -0.0 as equal; their bits differ.
uint64_t bits_of(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// The sine and cosine that positions are made with are the correctly
// rounded ones, bit for bit, the sign of a zero angle kept.
TEST(Trig, SineAndCosineAreTheCorrectlyRoundedOnes) {
  const double kAngles[] = {0.0, -0.0, 1e-300, -1e-300, 0.5235983333, 1.570795, 3.14159,
                            -2.0, 6.28318, 1e10, 4.9e-324};
  for (double a : kAngles) {
    EXPECT_EQ(bits_of(geometry::sine(a)), bits_of(crmath::sin(a))) << a;
    EXPECT_EQ(bits_of(geometry::cosine(a)), bits_of(crmath::cos(a))) << a;
  }
  EXPECT_EQ(bits_of(geometry::sine(-0.0)), bits_of(-0.0));
  EXPECT_EQ(geometry::cosine(-0.0), 1.0);
}

// Both at once give the same bits, whether the angle was asked about just
// before, long before (many angles in between fill the kept ones) or never.
TEST(Trig, BothAtOnceAreTheSameAsEachAlone) {
  // Both zeros hash to slot 0 of the 64 kept ones, so the stored bits are what tells them apart.
  std::vector<double> angles = {0.0, -0.0, 0.5235983333, -0.5235983333, 1.570795};
  for (int i = 0; i < 300; ++i)
    angles.push_back(geometry::map_radians(i * 7.5 - 1000.0));
  for (int pass = 0; pass < 3; ++pass) {
    for (double a : angles) {
      // These are the opposite of a zero angle's answers, so an output left unwritten shows there.
      double s = 1.0, c = 0.0;
      geometry::sine_cosine(a, &s, &c);
      ASSERT_EQ(bits_of(s), bits_of(crmath::sin(a))) << a;
      ASSERT_EQ(bits_of(c), bits_of(crmath::cos(a))) << a;
    }
    // Reversed, the list asks its last angle again at once, while the answer is still kept; the
    // first returns after 304 others.
    std::reverse(angles.begin(), angles.end());
  }
}

}  // namespace
