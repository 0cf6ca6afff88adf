#include "mapbake/placement.h"

#include <cmath>

using mapfile::EntityRecord;

double map_radians(double degrees) {
  // Every map position depends on this exact constant and order of steps.
  return ((degrees + degrees) * 3.14159) / 360.0;
}

void orbit_position(const double parent[3], float distance, float around, float above,
                    double position[3]) {
  // Offset from the parent: the angle above tilts towards +y, the angle
  // around turns within the x-z plane from +x towards +z.
  double b = map_radians(above);
  double a = map_radians(around);
  double vertical = distance * std::sin(b);
  double horizontal = distance * std::cos(b);
  double offset_x = horizontal * std::cos(a);
  double offset_z = horizontal * std::sin(a);
  position[0] = parent[0] + offset_x;
  position[1] = parent[1] + vertical;
  position[2] = parent[2] + offset_z;
}

void place_in_orbit(RowContext* ctx, EntityRecord* rec, int32_t parent_index,
                    std::FILE* station_file) {
  FieldReader* r = ctx->reader;
  float d = read_real_field(r);
  float around = read_real_field(r);
  float above = read_real_field(r);
  float ox = read_real_field(r);
  float oy = read_real_field(r);
  float oz = read_real_field(r);
  float scale = read_real_field(r);
  float radius = read_real_field(r);

  if (station_file) {
    int i = ctx->station_index;
    std::fprintf(station_file, "orbital_distance[%d]=%f\n", i, static_cast<double>(d));
    std::fprintf(station_file, "orbital_angle_around[%d]=%f\n", i, static_cast<double>(around));
    std::fprintf(station_file, "orbital_angle_above[%d]=%f\n", i, static_cast<double>(above));
  }

  const EntityRecord& parent = ctx->tables->entities[parent_index];
  orbit_position(parent.position, d, around, above, rec->position);
  rec->orientation[0] = ox;
  rec->orientation[1] = oy;
  rec->orientation[2] = oz;
  rec->scale = scale;
  rec->radius = radius;

  std::fprintf(ctx->out, "Location d %f, xr %f, yr %f, r %f, p %f, y %f, sc %f, rad %f \n",
               static_cast<double>(d), static_cast<double>(around), static_cast<double>(above),
               static_cast<double>(ox), static_cast<double>(oy), static_cast<double>(oz),
               static_cast<double>(scale), static_cast<double>(radius));
}
