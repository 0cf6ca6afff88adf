// Places an object relative to its parent from the location group of its
// row: distance, angle around, angle above, orientation, scale, radius.
#ifndef MAPBAKE_PLACEMENT_H_
#define MAPBAKE_PLACEMENT_H_

#include <cstdint>
#include <cstdio>

#include "mapbake/row_context.h"

// Reads the eight location columns, sets position, orientation, scale and
// radius of `rec`, and prints the location line. With `station_file` given,
// also writes the station's three orbital lines under `ctx->station_index`.
void place_in_orbit(RowContext* ctx, mapfile::EntityRecord* rec, int32_t parent_index,
                    std::FILE* station_file);

// Degrees to radians with the map format's own half turn of 3.14159.
double map_radians(double degrees);

// Where an object stands that orbits at `distance`, `around` and `above`
// (degrees) from a parent at `parent`: the position place_in_orbit sets.
void orbit_position(const double parent[3], float distance, float around, float above,
                    double position[3]);

#endif  // MAPBAKE_PLACEMENT_H_
