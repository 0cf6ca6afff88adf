#include "galaxy/picture_data.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <nlohmann/json.hpp>

#include "mapdump/dump_format.h"
#include "sheets/code_tables.h"

namespace galaxy {

namespace {

using json = nlohmann::json;

const char kOpen[] = "galaxyObjects(";
const char kClose[] = ");\n";

std::string shown(std::string_view bytes) {
  std::string text;
  append_escaped(&text, bytes, false);
  return text;
}

// A code with the keyword of the table that gives it, when one does.
std::string coded(int code, const char* (*key_at)(int), int32_t (*code_of)(const char*)) {
  std::string text = std::to_string(code);
  for (int i = 0; key_at(i) != nullptr; ++i)
    if (code_of(key_at(i)) == code)
      return text + " (" + key_at(i) + ")";
  return text;
}

int32_t type_of(const char* keyword) {
  int32_t type = 0;
  std::string unused;
  sheets::station_type_code(keyword, &type, &unused);
  return type;
}

std::string station_type_text(int type) {
  return coded(type, sheets::station_type_key, type_of);
}

std::string faction_text(int faction) {
  return coded(faction, sheets::faction_key, sheets::faction_code);
}

// A distance as a whole number of map units: the same text everywhere.
std::string distance_text(double d) {
  if (!std::isfinite(d) || std::fabs(d) > 9e15)
    return "";
  return std::to_string(static_cast<long long>(std::llround(d)));
}

// A picture coordinate with one decimal.
json coordinate(double v) {
  if (!std::isfinite(v))
    return 0.0;
  return std::round(v * 10) / 10;
}

double distance(const double* a, const double* b) {
  double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

json map_object(const mapfile::MapContents& map, int i, int parent) {
  const mapfile::EntityRecord& rec = map.entities[static_cast<std::size_t>(i)];
  bool station = rec.kind == mapfile::kKindStation;
  bool typed = station || rec.kind == mapfile::kKindStar ||
               (rec.kind == mapfile::kKindBody && !is_center_record(rec));
  const mapfile::EntityRecord* up =
      parent >= 0 ? &map.entities[static_cast<std::size_t>(parent)] : nullptr;
  return json::array({shown(entity_name(rec)), entity_kind_name(rec),
                      !typed ? "" : station ? station_type_text(rec.station_type)
                                            : std::to_string(rec.type),
                      station ? faction_text(rec.station_faction) : "",
                      up ? shown(entity_name(*up)) : "",
                      up ? distance_text(distance(rec.position, up->position)) : ""});
}

json file_station(const FileStation& st) {
  return json::array({shown(st.name), "station", station_type_text(st.type),
                      faction_text(st.faction), shown(st.parent_body),
                      distance_text(st.distance)});
}

}  // namespace

std::string picture_data_name(const std::string& system) {
  return system + ".objects.js";
}

std::string picture_data_js(const std::string& system, const mapfile::MapContents& map,
                            const std::vector<FileStation>& stations,
                            const PictureLayout& layout) {
  json objects = json::array();
  // The picture draws the table's first entity_count records, then the
  // station file's stations.
  int map_count = std::min(static_cast<int>(map.entities.size()), map.entity_count);
  if (map_count < 0)
    map_count = 0;
  for (std::size_t i = 0; i < layout.spots.size(); ++i) {
    const PictureSpot& spot = layout.spots[i];
    int n = static_cast<int>(i);
    json o;
    if (n < map_count)
      o = map_object(map, n, spot.parent < map_count ? spot.parent : -1);
    else if (n - map_count < static_cast<int>(stations.size()))
      o = file_station(stations[static_cast<std::size_t>(n - map_count)]);
    else
      continue;
    o.push_back(coordinate(spot.x));
    o.push_back(coordinate(spot.y));
    o.push_back(coordinate(spot.r));
    objects.push_back(std::move(o));
  }
  json data = {{"system", shown(system)},
               {"width", coordinate(layout.width)},
               {"height", coordinate(layout.height)},
               {"objects", std::move(objects)}};
  return kOpen + data.dump() + kClose;
}

bool picture_data_names(const std::string& js, std::vector<std::string>* names) {
  std::string_view text(js), open(kOpen), close(kClose);
  if (text.size() < open.size() + close.size() || text.substr(0, open.size()) != open ||
      text.substr(text.size() - close.size()) != close)
    return false;
  json data = json::parse(text.substr(open.size(), text.size() - open.size() - close.size()),
                          nullptr, false);
  if (!data.is_object() || !data["objects"].is_array())
    return false;
  names->clear();
  for (const json& o : data["objects"])
    if (o.is_array() && !o.empty() && o[0].is_string())
      names->push_back(o[0].get<std::string>());
  return true;
}

}  // namespace galaxy
