/*
 * Tallies a map's entity records by kind and flattens the names in its route texts into one list,
 * in map order with repeats kept.
 */
#include "galaxy/map_summary.h"

#include <string>
#include <string_view>

#include "mapdump/dump_format.h"

namespace galaxy {

MapSummary summarise_map(const mapfile::MapContents& map, const std::vector<FileStation>& stations) {
  MapSummary summary;
  summary.entities = map.entity_count;
  summary.route_lists = map.route_count;
  summary.stations = static_cast<int>(stations.size());
  for (const mapfile::EntityRecord& rec : map.entities) {
    // The comparison adds 0 or 1; a body that is a center record adds nothing.
    summary.bodies += rec.kind == mapfile::kKindBody && !is_center_record(rec);
    // Adds to the station file's count: 2 there and 3 records here give 5.
    summary.stations += rec.kind == mapfile::kKindStation;
  }
  for (const mapfile::RouteEntry& route : map.routes) {
    std::string_view text = route_text(map, route), target;
    // Starts afresh for each route, whose text may yield several names or none.
    std::size_t pos = 0;
    while (next_route_name(text, &pos, &target))
      summary.routes.push_back(std::string(target));
  }
  return summary;
}

}  // namespace galaxy
