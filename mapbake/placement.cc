#include "mapbake/placement.h"

#include "geometry/placement.h"
#include "mapbake/progress.h"

using mapfile::EntityRecord;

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
  geometry::orbit_position(parent.position, d, around, above, rec->position);
  rec->orientation[0] = ox;
  rec->orientation[1] = oy;
  rec->orientation[2] = oz;
  rec->scale = scale;
  rec->radius = radius;

  progress_line(ctx->out, "Location d %f, xr %f, yr %f, r %f, p %f, y %f, sc %f, rad %f \n",
               static_cast<double>(d), static_cast<double>(around), static_cast<double>(above),
               static_cast<double>(ox), static_cast<double>(oy), static_cast<double>(oz),
               static_cast<double>(scale), static_cast<double>(radius));
}
