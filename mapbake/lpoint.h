// Lagrange points: an entity halfway between two earlier bodies.
#ifndef MAPBAKE_LPOINT_H_
#define MAPBAKE_LPOINT_H_

#include "mapbake/row_context.h"

// Reads the Lpoint's name and its two bodies and places it.
void read_lpoint_row(RowContext* ctx, mapfile::EntityRecord* rec);

// Where a Lagrange point between bodies at `a` and `b` stands and how it
// is turned. Two bodies at one place give no direction: the point then
// takes that place with a zero vector and the Center's orientation.
struct LpointGeometry {
  bool degenerate;  // both bodies at the same position
  double unit[3];   // from the second body towards the first
  double position[3];
  float orientation[3];
};
void lpoint_geometry(const double a[3], const double b[3], LpointGeometry* g);

// Sets position and orientation from the two bodies named by parent_index
// and second_index, and prints the vector and orientation lines.
void place_lpoint(RowContext* ctx, mapfile::EntityRecord* rec);

#endif  // MAPBAKE_LPOINT_H_
