#include "galaxy/map_summary.h"

#include <string_view>
#include <vector>

#include "mapdump/dump_format.h"
#include "mapdump/station_file.h"
#include "mapfile/map_reader.h"

namespace galaxy {

bool summarise_map(const std::string& map_bytes, const std::string* station_text,
                   MapSummary* summary, std::string* why) {
  mapfile::MapContents map;
  map.bytes = map_bytes;
  std::vector<FileStation> stations;
  if (!mapfile::parse_map(&map, why) ||
      (station_text && !parse_station_file(*station_text, &stations, why)))
    return false;
  *summary = MapSummary();
  summary->entities = map.entity_count;
  summary->route_lists = map.route_count;
  summary->stations = static_cast<int>(stations.size());
  for (const mapfile::EntityRecord& rec : map.entities) {
    summary->bodies += rec.kind == mapfile::kKindBody && !is_center_record(rec);
    summary->stations += rec.kind == mapfile::kKindStation;
  }
  for (const mapfile::RouteEntry& route : map.routes) {
    std::string_view text = route_text(map, route), target;
    std::size_t pos = 0;
    while (next_route_name(text, &pos, &target))
      summary->routes.push_back(std::string(target));
  }
  return true;
}

}  // namespace galaxy
