/*
 * Drives the Lpoint row reader on single lines, over tables filled by hand, and checks both the
 * record and the exact printed text. The harness adds the two bodies, starts the line behind its
 * kind word and hands over the record at the count, as a bake would. The cases cover ordinary
 * directions, coinciding bodies and names that match nothing.
 */
#include "mapbake/lpoint.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "mapbake/bake_test_util.h"

using mapfile::EntityRecord;
using mapfile::kKindLpoint;
using mapfile::kRecordMarker;

namespace {

struct LpointCase {
  double a[3], b[3];
  double position[3];
  const char* lines;
};

// The vector points from the second body to the first: (3, 0, 4) minus (0, 0, 0) has length 5 and
// gives (0.6, 0, 0.8). The turn is not one fixed angle: +x turns by 45 degrees and +z by 60, while
// a vector along y stays as it is.
TEST(PlaceLpoint, StandsHalfwayAndTurnsTheDirectionAboutY) {
  const LpointCase cases[] = {
      {{100, 0, 0}, {0, 0, 0}, {50, 0, 0},
       "Lpoint vector x 1.000000, y 0.000000, z 0.000000\n"
       "Lpoint orient x 0.707107, y 0.000000, z 0.707106\n"},
      {{0, 0, 10}, {0, 0, 0}, {0, 0, 5},
       "Lpoint vector x 0.000000, y 0.000000, z 1.000000\n"
       "Lpoint orient x -0.866025, y 0.000000, z 0.500001\n"},
      {{3, 0, 4}, {0, 0, 0}, {1.5, 0, 2},
       "Lpoint vector x 0.600000, y 0.000000, z 0.800000\n"
       "Lpoint orient x -0.344152, y 0.000000, z 0.938914\n"},
      {{10, 20, 0}, {10, 0, 0}, {10, 10, 0},
       "Lpoint vector x 0.000000, y 1.000000, z 0.000000\n"
       "Lpoint orient x 0.000000, y 1.000000, z 0.000000\n"},
      // Swapped bodies: same midpoint, negated vector and orientation.
      {{0, 0, 0}, {100, 0, 0}, {50, 0, 0},
       "Lpoint vector x -1.000000, y 0.000000, z 0.000000\n"
       "Lpoint orient x -0.707107, y 0.000000, z -0.707106\n"},
  };
  for (const LpointCase& c : cases) {
    RowHarness h;
    h.add_entity("A", c.a[0], c.a[1], c.a[2]);
    h.add_entity("B", c.b[0], c.b[1], c.b[2]);
    h.start("Lpoint,L1,A,B\n");
    // Still uncounted, so the new record sits at index 2 and the lookups see just A at 0 and B at
    // 1.
    EntityRecord* rec = h.next_record();
    read_lpoint_row(&h.ctx, rec);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(rec->position[i], c.position[i], 1e-12);
    EXPECT_EQ(rec->kind, kKindLpoint);
    EXPECT_EQ(rec->marker, kRecordMarker);
    EXPECT_EQ(rec->parent_index, 0);
    EXPECT_EQ(rec->second_index, 1);
    EXPECT_EQ(rec->scale, 0.0f);
    EXPECT_EQ(h.out.text(), std::string("Name :L1: 1\nName :A: 0\nName :B: 0\n") + c.lines);
  }
}

TEST(PlaceLpoint, BodiesAtOnePlaceGiveAWarningAndNoNaN) {
  RowHarness h;
  h.add_entity("A", 7, 8, 9);
  h.add_entity("B", 7, 8, 9);
  h.start("Lpoint,L1,A,B\n");
  // Has to follow start(), which sets the line number to 1; the warning below must show 12.
  h.reader.line_number = 12;
  EntityRecord* rec = h.next_record();
  read_lpoint_row(&h.ctx, rec);
  EXPECT_EQ(rec->position[0], 7);
  EXPECT_EQ(rec->position[1], 8);
  EXPECT_EQ(rec->position[2], 9);
  EXPECT_EQ(rec->orientation[0], 1.0f);
  EXPECT_EQ(rec->orientation[1], 0.0f);
  EXPECT_EQ(rec->orientation[2], 0.0f);
  EXPECT_EQ(h.out.text(),
            "Name :L1: 1\nName :A: 0\nName :B: 0\n"
            "Warning: line 12: Lpoint L1 has both bodies at the same position; placed there "
            "with vector (0, 0, 0) and orientation (1, 0, 0)\n"
            "Lpoint vector x 0.000000, y 0.000000, z 0.000000\n"
            "Lpoint orient x 1.000000, y 0.000000, z 0.000000\n");
}

// Both lookups miss and give 0, and with no entity counted that is the record being filled. Its
// zeroed position then serves as both bodies, the degenerate case, which must still give a number.
TEST(PlaceLpoint, AnLpointBeforeAnyEntityHangsFromItself) {
  RowHarness h;
  h.start("Lpoint,L1,Nowhere,Nothing\n");
  EntityRecord* rec = h.next_record();
  read_lpoint_row(&h.ctx, rec);
  EXPECT_FALSE(std::isnan(rec->position[0]));
  EXPECT_EQ(rec->parent_index, 0);
  EXPECT_EQ(rec->second_index, 0);
  EXPECT_NE(h.out.text().find("Error: Parent Nowhere not found."), std::string::npos);
  EXPECT_NE(h.out.text().find("Error: Parent Nothing not found."), std::string::npos);
}

}  // namespace
