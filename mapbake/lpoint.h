// Lagrange points: an entity halfway between two earlier bodies.
#ifndef MAPBAKE_LPOINT_H_
#define MAPBAKE_LPOINT_H_

#include "mapbake/row_context.h"

// Reads the Lpoint's name and its two bodies and places it.
void read_lpoint_row(RowContext* ctx, mapfile::EntityRecord* rec);

// Sets position and orientation from the two bodies named by parent_index
// and second_index, and prints the vector and orientation lines.
void place_lpoint(RowContext* ctx, mapfile::EntityRecord* rec);

#endif  // MAPBAKE_LPOINT_H_
