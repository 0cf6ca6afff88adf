/*
 * Checks place_in_orbit on rows made by hand. place() sets up a parent as entity 0, reads one
 * location group against it and hands back the child's position; the remaining tests look at the
 * stored values, the printed line and the station lines.
 */
#include "mapbake/placement.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "mapbake/bake_test_util.h"

using mapfile::EntityRecord;

namespace {

struct Placed {
  double x, y, z;
};

// Places a child of entity 0 (at the given position) from `location`.
Placed place(const std::string& location, double px = 0, double py = 0, double pz = 0) {
  RowHarness h;
  h.add_entity("Parent", px, py, pz);
  RowContext* ctx = h.start("Star," + location + "\n");
  EntityRecord* rec = h.next_record();
  place_in_orbit(ctx, rec, 0, nullptr);
  return {rec->position[0], rec->position[1], rec->position[2]};
}

// A tolerance of 0 asks for the exact value.
struct OrbitCase {
  const char* location;
  double x, y, z, tolerance;
};

TEST(PlaceInOrbit, TurnsDistanceAndAnglesIntoAnOffset) {
  // The short half turn also shows at 45 degrees: the angle used is slightly less, so x comes out
  // above 70.71068 and y below it. Near 100000000000 single-precision values lie 8192 apart, and
  // the nearest is 99999997952.
  const OrbitCase cases[] = {
      {"100,0,0,1,0,0,0,0", 100, 0, 0, 0},
      // The half turn is 3.14159, so 90 degrees falls a little short.
      {"100,90,0,1,0,0,0,0", 0.000132679, 0, 99.9999999999, 1e-9},
      {"100,360,0,1,0,0,0,0", 99.9999999986, 0, -0.000530718, 1e-9},
      {"100,0,45,1,0,0,0,0", 70.71073, 70.71063, 0, 1e-5},
      // Reals are read in single precision first.
      {"100000000000,0,0,1,0,0,0,0", 99999997952.0, 0, 0, 0},
      {"150000000000,0,0,1,0,0,0,0", 149999992832.0, 0, 0, 0},
      {"0,123,45,1,0,0,0,0", 0, 0, 0, 0},
  };
  for (const OrbitCase& c : cases) {
    Placed p = place(c.location);
    EXPECT_NEAR(p.x, c.x, c.tolerance) << c.location;
    EXPECT_NEAR(p.y, c.y, c.tolerance) << c.location;
    EXPECT_NEAR(p.z, c.z, c.tolerance) << c.location;
  }
}

TEST(PlaceInOrbit, AddsTheOffsetToTheParentsPosition) {
  // At distance 0 the angles must not matter, so the child sits exactly on its parent.
  Placed p = place("0,30,60,1,0,0,0,0", 10, 20, 30);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  EXPECT_EQ(p.z, 30);
  Placed q = place("100,0,0,1,0,0,0,0", 10, 20, 30);
  EXPECT_EQ(q.x, 110);
  EXPECT_EQ(q.z, 30);
}

TEST(PlaceInOrbit, StoresTheOtherValuesAsReadAndPrintsTheLocationLine) {
  RowHarness h;
  h.add_entity("Parent", 0, 0, 0);
  RowContext* ctx = h.start("Star,1.5,2,0.1,0,3,4,0.5,5.00E+06,rest\n");
  EntityRecord* rec = h.next_record();
  place_in_orbit(ctx, rec, 0, nullptr);
  EXPECT_EQ(rec->orientation[0], 0.0f);  // not normalised
  EXPECT_EQ(rec->orientation[1], 3.0f);
  EXPECT_EQ(rec->orientation[2], 4.0f);
  EXPECT_EQ(rec->scale, 0.5f);
  EXPECT_EQ(rec->radius, 5e6f);
  EXPECT_EQ(h.out.text(),
            "Location d 1.500000, xr 2.000000, yr 0.100000, r 0.000000, p 3.000000, "
            "y 4.000000, sc 0.500000, rad 5000000.000000 \n");
  char rest[512];
  // Exactly eight values may be read: one more would take "rest", one fewer would leave the radius
  // here.
  read_name_field(&h.reader, rest, sizeof rest);  // the cursor stands behind column 11
  EXPECT_STREQ(rest, "rest");
}

TEST(PlaceInOrbit, WritesTheOrbitalLinesOfAStation) {
  RowHarness h;
  h.add_entity("Parent", 0, 0, 0);
  RowContext* ctx = h.start("Station,150000000.000000,30,0.1,1,0,0,0,0\n");
  // This number, not the entity's index, goes into the brackets. The distance 150000000 is exact
  // in single precision, so it prints unchanged.
  ctx->station_index = 4;
  CapturedOutput station_file;
  place_in_orbit(ctx, h.next_record(), 0, station_file.file);
  EXPECT_EQ(station_file.text(),
            "orbital_distance[4]=150000000.000000\n"
            "orbital_angle_around[4]=30.000000\n"
            "orbital_angle_above[4]=0.100000\n");
}

}  // namespace
