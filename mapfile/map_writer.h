// Writes a map file into memory: the entity count, the records, and the
// route block. The caller puts the bytes where they belong.
#ifndef MAPFILE_MAP_WRITER_H_
#define MAPFILE_MAP_WRITER_H_

#include <cstdint>
#include <string>

#include "mapfile/map_format.h"

namespace mapfile {

// Appends the whole file to `bytes`: the entity count, records 0 to
// entity_count - 1 in their layout, and the route block.
void build_map_file(const EntityRecord* entities, int32_t entity_count,
                    const RouteRecord* routes, int32_t route_count, std::string* bytes);

// Appends the route block: header, route count, one entry per list.
void write_route_block(const RouteRecord* routes, int32_t route_count, std::string* bytes);

}  // namespace mapfile

#endif  // MAPFILE_MAP_WRITER_H_
