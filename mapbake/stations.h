// Station rows and the ini-style station file.
#ifndef MAPBAKE_STATIONS_H_
#define MAPBAKE_STATIONS_H_

#include <cstdio>

#include "mapbake/row_context.h"

extern const char kStationFileHeader[];

// Reads a Station row into `rec`; with a station file open, also writes the
// station's entry under `ctx->station_index`.
void read_station_row(RowContext* ctx, mapfile::EntityRecord* rec);

// Defence values of a station type code.
int station_defense(int station_type);
int station_defense_type(int station_type);

#endif  // MAPBAKE_STATIONS_H_
