// What every row reader of the map compiler works with.
#ifndef MAPBAKE_ROW_CONTEXT_H_
#define MAPBAKE_ROW_CONTEXT_H_

#include <cstdint>
#include <cstdio>

#include "common/field_reader.h"
#include "mapbake/map_tables.h"

struct RowContext {
  FieldReader* reader;         // the current line, with its cursor
  MapTables* tables;
  std::FILE* out;              // progress and diagnostic lines
  std::FILE* station_file;     // null when Station rows go to the map
  int32_t station_index;       // the station counter for this row
};

#endif  // MAPBAKE_ROW_CONTEXT_H_
