// Places an object relative to its parent from the location group of its
// row: distance, angle around, angle above, orientation, scale, radius.
#ifndef MAPBAKE_PLACEMENT_H_
#define MAPBAKE_PLACEMENT_H_

#include <cstdint>
#include <cstdio>

#include "common/number_text.h"
#include "mapbake/row_context.h"

// Starts a station file line: "key[index]=".
void put_station_key(common::TextWriter* w, const char* key, int index);

// Reads the eight location columns, sets position, orientation, scale and
// radius of `rec`, and prints the location line. With `station_file` given,
// also writes the station's three orbital lines under `ctx->station_index`.
void place_in_orbit(RowContext* ctx, mapfile::EntityRecord* rec, int32_t parent_index,
                    std::FILE* station_file);

#endif  // MAPBAKE_PLACEMENT_H_
