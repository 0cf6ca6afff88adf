// The entity table and the jump route table of one run. Their records and
// the map file that carries them belong to mapfile/.
#ifndef MAPBAKE_MAP_TABLES_H_
#define MAPBAKE_MAP_TABLES_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "mapbake/entity_names.h"
#include "mapfile/map_format.h"

// Both tables with their counts. The count of each is the number of filled
// records and the index of the record that the next row fills. The entity
// table has one spare record: a Station row that goes to the station file
// fills the record at the count without taking it, also when the table is
// full.
struct MapTables {
  mapfile::EntityRecord entities[mapfile::kMaxEntities + 1];
  int32_t entity_count;
  mapfile::RouteRecord routes[mapfile::kMaxRoutes];
  int32_t route_count;
  EntityNameIndex names;  // of the counted records, for the parent lookups
};

// Index of the first counted record named `name` (exact bytes), or 0 with
// an error line on `out` when none is.
int32_t find_entity_index(const MapTables& tables, const char* name, std::FILE* out);

// Appends the whole map file of both tables to `bytes` and prints the
// entity count, the route count and each route text on `out`.
void build_map_bytes(const MapTables& tables, std::FILE* out, std::string* bytes);

#endif  // MAPBAKE_MAP_TABLES_H_
