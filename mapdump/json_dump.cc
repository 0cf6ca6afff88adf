/*
 * Builds one ordered JSON document in memory from a parsed map and appends its text to the
 * caller's string. dump_json walks the entity and route tables by index; entity_value writes the
 * shared fields by hand and leaves those that depend on the kind to add_kind_fields, which is
 * driven by the kEntityFields table. An index that refers to an entity is followed by the name it
 * resolves to, or null. Keys come out in the order of assignment, so moving an assignment changes
 * the output.
 */
#include "mapdump/json_dump.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "mapdump/dump_format.h"
#include "mapfile/entity_fields.h"

using mapfile::EntityField;
using mapfile::EntityRecord;
using mapfile::FieldEncoding;
using mapfile::FieldRole;
using mapfile::MapContents;
using mapfile::MapWarning;
using mapfile::RouteEntry;
using mapfile::kEntityFieldCount;
using mapfile::kEntityFields;

namespace {

using Json = nlohmann::ordered_json;  // keys stay in the order written

// JSON has no numbers that are not finite: those become the strings
// "NaN", "Infinity" and "-Infinity".
Json real_value(double value) {
  if (std::isnan(value))
    return "NaN";
  if (std::isinf(value))
    return value > 0 ? "Infinity" : "-Infinity";
  return value;
}

// A 32-bit real as the double of its shortest text, so the document shows
// 0.70710677 and not the 17 digits of the widened value.
Json float_value(float value) {
  // Values that are not finite survive widening, so real_value() can name them; the rest take the
  // way through text.
  if (!std::isfinite(value))
    return real_value(value);
  char buf[64];
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
  double widened = value;
  // 0.70710677f is written as "0.70710677" and read back as the double nearest to that text, which
  // prints with the same digits.
  std::from_chars(buf, r.ptr, widened);
  return widened;
}

Json text_value(std::string_view bytes) {
  std::string s;
  append_utf8_lossy(&s, bytes);
  return s;
}

Json hex_value(std::string_view bytes) {
  std::string s;
  append_hex(&s, bytes);
  return s;
}

Json name_of(const MapContents& map, int64_t index) {
  const EntityRecord* rec = entity_at(map, index);
  // Null means that there is no such record; a record with an empty name gives "" instead.
  return rec ? text_value(entity_name(*rec)) : Json(nullptr);
}

Json float_array(const float* values, int n) {
  Json a = Json::array();
  for (int i = 0; i < n; ++i)
    a.push_back(float_value(values[i]));
  return a;
}

Json field_element(const EntityRecord& rec, const EntityField& field, int i) {
  if (field.encoding == FieldEncoding::kF32Le)
    return float_value(field_float(rec, field, i));
  if (field.encoding == FieldEncoding::kF64Le)
    return real_value(field_double(rec, field, i));
  // Every encoding other than the two reals is read as an integer.
  return field_integer(rec, field, i);
}

// One value as it is, several as an array.
Json field_value(const EntityRecord& rec, const EntityField& field) {
  // The shape follows the table's count and not the data, so a given field is a single value in
  // every record or an array in every record.
  if (field.count == 1)
    return field_element(rec, field, 0);
  Json a = Json::array();
  for (int i = 0; i < field.count; ++i)
    a.push_back(field_element(rec, field, i));
  return a;
}

// "second_index" names its entity under "second_name".
std::string name_key(const char* index_key) {
  std::string key = index_key;
  const std::string suffix = "_index";
  // The key must be longer than the suffix, so a bare "_index" keeps its text. A key without the
  // suffix just gets "_name" added.
  if (key.size() > suffix.size() &&
      key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0)
    key.resize(key.size() - suffix.size());
  return key + "_name";
}

// The fields only some kinds carry, in the record's order.
void add_kind_fields(Json* e, const MapContents& map, const EntityRecord& rec) {
  // A center shares its kind code with bodies, so kind_uses_field() can't tell them apart; without
  // this return a center would list a body's fields too.
  if (is_center_record(rec))
    return;
  for (int f = 0; f < kEntityFieldCount; ++f) {
    const EntityField& field = kEntityFields[f];
    if (is_common_field(field) || !kind_uses_field(rec.kind, field))
      continue;
    (*e)[field.name] = field_value(rec, field);
    // The name goes in straight after its index so that the two stand together in the output.
    if (field.role == FieldRole::kEntityIndex)
      (*e)[name_key(field.name)] = name_of(map, field_integer(rec, field, 0));
  }
}

Json entity_value(const MapContents& map, int32_t index) {
  // The index isn't checked here; it must be within the table, as it is when dump_json counts up
  // to a matching entity_count.
  const EntityRecord& rec = map.entities[index];
  Json e = Json::object();
  e["index"] = index;
  e["kind"] = entity_kind_name(rec);
  // The raw code is kept beside the name because "center" and "body" share one, and kinds shown as
  // "unknown" differ only here.
  e["kind_code"] = rec.kind;
  e["name"] = text_value(entity_name(rec));
  // The hex covers the same bytes as the name, so what follows the zero in the name field doesn't
  // show.
  e["name_hex"] = hex_value(entity_name(rec));
  // The index is written as stored, even when it points outside the table and parent_name is null.
  e["parent_index"] = rec.parent_index;
  e["parent_name"] = name_of(map, rec.parent_index);
  Json position = Json::array();
  for (double value : rec.position)
    position.push_back(real_value(value));
  e["position"] = position;
  e["orientation"] = float_array(rec.orientation, 3);
  e["scale"] = float_value(rec.scale);
  e["radius"] = float_value(rec.radius);
  add_kind_fields(&e, map, rec);
  return e;
}

Json route_value(const MapContents& map, int32_t index) {
  const RouteEntry& route = map.routes[index];
  // route_owner() is used and not name_of(), because location 0 may stand for a list without an
  // owner; its location_name is then null.
  const EntityRecord* owner = route_owner(map, route);
  std::string_view text = route_text(map, route);
  Json r = Json::object();
  r["index"] = index;
  r["location"] = route.location;
  r["location_name"] = owner ? text_value(entity_name(*owner)) : Json(nullptr);
  r["text"] = text_value(text);
  r["text_hex"] = hex_value(text);
  Json names = Json::array();
  std::size_t pos = 0;
  std::string_view name;
  // Splitting works on the raw bytes, and each name is converted afterwards. The single blank of
  // an empty list gives an empty array, while "text" still shows the blank.
  while (next_route_name(text, &pos, &name))
    names.push_back(text_value(name));
  r["names"] = names;
  return r;
}

}  // namespace

void dump_json(const MapContents& map, std::string* out) {
  Json doc = Json::object();
  doc["file_size"] = map.bytes.size();
  doc["entity_count"] = map.entity_count;
  doc["route_count"] = map.route_count;
  Json entities = Json::array();
  // The count bounds the loop, not the vector's size, so map.entities must hold at least that many
  // records. A count of zero or less gives an empty array.
  for (int32_t i = 0; i < map.entity_count; ++i)
    entities.push_back(entity_value(map, i));
  doc["entities"] = std::move(entities);
  Json routes = Json::array();
  for (int32_t i = 0; i < map.route_count; ++i)
    routes.push_back(route_value(map, i));
  doc["routes"] = std::move(routes);
  Json warnings = Json::array();
  for (const MapWarning& w : map.warnings)
    warnings.push_back(describe_warning(map, w));
  doc["warnings"] = std::move(warnings);

  // Every string is valid UTF-8 already; the replacing handler only makes
  // sure that the dump can never throw.
  out->append(doc.dump(2, ' ', false, Json::error_handler_t::replace));
  // dump() itself adds no line end.
  out->push_back('\n');
}
