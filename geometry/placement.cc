#include "geometry/placement.h"

#include <cmath>

#include "geometry/trig.h"

namespace geometry {

namespace {

// The map format's half turn: not pi, and every position depends on it.
const double kHalfTurn = 3.14159;

}  // namespace

double map_radians(double degrees) {
  return ((degrees + degrees) * kHalfTurn) / 360.0;
}

void orbit_position(const double parent[3], float distance, float around, float above,
                    double position[3]) {
  // Offset from the parent: the angle above tilts towards +y, the angle
  // around turns within the x-z plane from +x towards +z.
  double sin_b, cos_b, sin_a, cos_a;
  sine_cosine(map_radians(above), &sin_b, &cos_b);
  sine_cosine(map_radians(around), &sin_a, &cos_a);
  double vertical = distance * sin_b;
  double horizontal = distance * cos_b;
  double offset_x = horizontal * cos_a;
  double offset_z = horizontal * sin_a;
  position[0] = parent[0] + offset_x;
  position[1] = parent[1] + vertical;
  position[2] = parent[2] + offset_z;
}

void lpoint_geometry(const double a[3], const double b[3], LpointGeometry* g) {
  double dx = a[0] - b[0];
  double dy = a[1] - b[1];
  double dz = a[2] - b[2];
  double len = std::sqrt(dx * dx + dy * dy + dz * dz);

  // Rather than dividing by a zero length into values that are not numbers,
  // a point without direction keeps the second body's place.
  *g = LpointGeometry{len == 0.0, {0.0, 0.0, 0.0}, {b[0], b[1], b[2]}, {1.0f, 0.0f, 0.0f}};
  if (g->degenerate)
    return;
  double ux = dx / len;
  double uy = dy / len;
  double uz = dz / len;
  g->unit[0] = ux;
  g->unit[1] = uy;
  g->unit[2] = uz;
  g->position[0] = ux * len * 0.5 + b[0];
  g->position[1] = uy * len * 0.5 + b[1];
  g->position[2] = uz * len * 0.5 + b[2];
  // The turn about the y axis grows from just under 45 to just under 60
  // degrees as the direction leans towards z.
  double angle = (std::fabs(uz) * 15 + 45) * kHalfTurn / 180;
  double sin_angle, cos_angle;
  sine_cosine(angle, &sin_angle, &cos_angle);
  g->orientation[0] = static_cast<float>(cos_angle * ux - sin_angle * uz);
  g->orientation[1] = static_cast<float>(uy);
  g->orientation[2] = static_cast<float>(cos_angle * uz + sin_angle * ux);
}

}  // namespace geometry
