// Readers of the Center, Star, Body, Belt and Nebula rows of a system sheet.
// Each fills the clean record at the entity count from the rest of the line.
#ifndef MAPBAKE_SHEET_ROWS_H_
#define MAPBAKE_SHEET_ROWS_H_

#include "mapbake/row_context.h"

void read_center_row(RowContext* ctx, mapfile::EntityRecord* rec);
void read_star_row(RowContext* ctx, mapfile::EntityRecord* rec);
void read_body_row(RowContext* ctx, mapfile::EntityRecord* rec);
void read_belt_row(RowContext* ctx, mapfile::EntityRecord* rec);
void read_nebula_row(RowContext* ctx, mapfile::EntityRecord* rec);

// Reads a parent (or body) name column and looks it up; `name` receives the
// name as read.
int32_t read_parent_field(RowContext* ctx, char name[mapfile::kMapNameSize]);

// An integer from the sheet goes into an 8-bit field as its low 8 bits.
uint8_t low_byte(int32_t value);

#endif  // MAPBAKE_SHEET_ROWS_H_
