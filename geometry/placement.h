// Where the map puts things: pure functions over numbers. Every step is a
// 64-bit operation in a fixed order, so the same inputs give the same bits.
#ifndef GEOMETRY_PLACEMENT_H_
#define GEOMETRY_PLACEMENT_H_

namespace geometry {

// Degrees to radians with the map format's own half turn of 3.14159.
double map_radians(double degrees);

// Where an object stands that orbits at `distance`, `around` and `above`
// (degrees) from a parent at `parent`.
void orbit_position(const double parent[3], float distance, float around, float above,
                    double position[3]);

// Where a Lagrange point between bodies at `a` and `b` stands and how it
// is turned. Two bodies at one place give no direction: the point then
// takes that place with a zero vector and orientation (1, 0, 0).
struct LpointGeometry {
  bool degenerate;  // both bodies at the same position
  double unit[3];   // from the second body towards the first
  double position[3];
  float orientation[3];
};
void lpoint_geometry(const double a[3], const double b[3], LpointGeometry* g);

}  // namespace geometry

#endif  // GEOMETRY_PLACEMENT_H_
