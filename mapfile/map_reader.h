// Reads a map file back: the entity count, the 360-byte entity records and
// the route block, checking every byte against the layout that mapbake
// writes. It never changes the file.
#ifndef MAPFILE_MAP_READER_H_
#define MAPFILE_MAP_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mapfile/map_format.h"

namespace mapfile {

// The largest map file mapbake writes is under 470 KB; anything far larger
// is no map file, and is not read into memory whole.
const std::size_t kMaxMapFileBytes = 4u << 20;

// One route list of the route block. Its text stays in MapContents::bytes.
struct RouteEntry {
  int32_t location;
  std::size_t offset;       // where the entry starts in the file
  std::size_t text_offset;  // where its text starts in the file
  std::size_t text_length;  // without the terminating zero
};

// Things a map file may legally hold but mapbake would not write.
enum WarningKind {
  kWarnManyEntities,     // value: entity count
  kWarnManyRoutes,       // value: route count
  kWarnParentOutside,    // index: entity, value: parent index
  kWarnParentLater,      // index: entity, value: parent index
  kWarnSecondOutside,    // index: entity, value: second index
  kWarnNotFinite,        // index: entity, field: which real
  kWarnLocationOutside,  // index: route list, value: location
  kWarnLocationNotLpoint,  // index: route list, value: location
  kWarnLongRouteText,    // index: route list, value: text length
};

struct MapWarning {
  WarningKind kind;
  int32_t index;
  int64_t value;
  const char* field;  // a static name, only for kWarnNotFinite
};

struct MapContents {
  std::string bytes;  // the whole file, as read
  int32_t entity_count = 0;
  int32_t route_count = 0;
  std::vector<EntityRecord> entities;
  std::vector<RouteEntry> routes;
  std::vector<MapWarning> warnings;
};

// Reads the file at `path` whole into `bytes`. Fails on a file that cannot
// be opened or read, or that holds more than kMaxMapFileBytes.
bool read_map_bytes(const char* path, std::string* bytes, std::string* err);

// Parses and checks map->bytes, filling the rest of `map`. On a damaged
// file returns false with `err` as "at byte N: expected ..., found ...".
bool parse_map(MapContents* map, std::string* err);

// The warning as one line of text, without a line end.
std::string describe_warning(const MapContents& map, const MapWarning& w);

}  // namespace mapfile

#endif  // MAPFILE_MAP_READER_H_
