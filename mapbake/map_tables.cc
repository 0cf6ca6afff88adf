/*
 * Resolves parent names to record indices through the name index, and hands both tables to the map
 * writer after printing their counts and route texts.
 */
#include "mapbake/map_tables.h"

#include <cstring>

#include "mapfile/map_writer.h"
#include "mapbake/progress.h"

int32_t find_entity_index(const MapTables& tables, const char* name, std::FILE* out) {
  int32_t found = find_counted_name(tables, name);
  if (found >= 0)
    return found;
  progress_line(out,
               "\n\nError: Parent %s not found. Parents must be listed before children. "
               "Possible typo\n",
               name);
  // Also the index of the first record, so a caller cannot tell a miss from a match there; only
  // the printed line shows it.
  return 0;
}

void build_map_bytes(const MapTables& tables, std::FILE* out, std::string* bytes) {
  progress_line(out, "Mapbake Ent %d\n", tables.entity_count);
  progress_line(out, "Jumps %d \n", tables.route_count);
  for (int32_t i = 0; i < tables.route_count; ++i)
    progress_line(out, "Route :%s:\n", tables.routes[i].route_text);
  mapfile::build_map_file(tables.entities, tables.entity_count, tables.routes,
                          tables.route_count, bytes);
}
