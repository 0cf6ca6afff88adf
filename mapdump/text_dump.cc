/*
 * Writes a parsed map as plain text: the file size and both counts, then the entities and routes
 * in table order, then the warnings. Every function appends to the caller's string, which is not
 * cleared first. Values and references bring their own leading space, so they can be chained
 * without separators. An entity line gives the fields shared by all kinds, then those of its own
 * kind picked from kEntityFields. Parents, index fields and route locations all go through
 * append_reference.
 */
#include "mapdump/text_dump.h"

#include "common/number_text.h"
#include "mapdump/dump_format.h"
#include "mapfile/entity_fields.h"

using common::append_int;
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

// " 3 \"Ares\"", or " 3 (outside)" when no record has that index.
void append_reference(std::string* out, const MapContents& map, int64_t index) {
  out->push_back(' ');
  append_int(out, index);
  out->push_back(' ');
  const EntityRecord* rec = entity_at(map, index);
  if (rec)
    append_quoted(out, entity_name(*rec));
  else
    out->append("(outside)");
}

// " label v1 v2 ...", or " label N \"name\"" for an entity index.
void append_field(std::string* out, const MapContents& map, const EntityRecord& rec,
                  const EntityField& field) {
  out->push_back(' ');
  out->append(field.label);
  for (int i = 0; i < field.count; ++i) {
    if (field.role == FieldRole::kEntityIndex) {
      append_reference(out, map, field_integer(rec, field, i));
      // append_reference has already written the leading space and the value, so the code below
      // must not run for this element.
      continue;
    }
    out->push_back(' ');
    if (field.encoding == FieldEncoding::kF32Le)
      append_float(out, field_float(rec, field, i));
    else if (field.encoding == FieldEncoding::kF64Le)
      append_double(out, field_double(rec, field, i));
    else
      append_int(out, field_integer(rec, field, i));
  }
}

// The fields only some kinds carry, in the record's order, named as in
// the sheet's columns. A center shows none: it holds only zeros there.
void append_kind_fields(std::string* out, const MapContents& map, const EntityRecord& rec) {
  if (is_center_record(rec))
    return;
  for (int f = 0; f < kEntityFieldCount; ++f) {
    const EntityField& field = kEntityFields[f];
    // Common fields are skipped here because append_entity_line has already written them from the
    // record's members.
    if (!is_common_field(field) && kind_uses_field(rec.kind, field))
      append_field(out, map, rec, field);
  }
}

// The index is used unchecked, so it must lie within map.entities; the parent index may be
// anything, as append_reference looks it up.
void append_entity_line(std::string* out, const MapContents& map, int32_t index) {
  const EntityRecord& rec = map.entities[index];
  out->append("entity ");
  append_int(out, index);
  out->push_back(' ');
  out->append(entity_kind_name(rec));
  out->push_back(' ');
  append_quoted(out, entity_name(rec));
  out->append(" parent");
  append_reference(out, map, rec.parent_index);

  // The common fields, every kind alike.
  out->append(" position");
  for (double value : rec.position) {
    out->push_back(' ');
    append_double(out, value);
  }
  out->append(" orientation");
  for (float value : rec.orientation) {
    out->push_back(' ');
    append_float(out, value);
  }
  out->append(" scale ");
  append_float(out, rec.scale);
  out->append(" radius ");
  append_float(out, rec.radius);
  append_kind_fields(out, map, rec);
  out->push_back('\n');
}

void append_route_line(std::string* out, const MapContents& map, int32_t index) {
  const RouteEntry& route = map.routes[index];
  out->append("route ");
  append_int(out, index);
  out->append(" location");
  // A location of 0 is ambiguous: it is printed as entity 0 only if route_owner finds an owner,
  // otherwise as "none". A non-zero location is printed even without an owner, so a stray 99 in a
  // map of 10 entities shows as "99 (outside)".
  if (route_owner(map, route) || route.location != 0)
    append_reference(out, map, route.location);
  else
    out->append(" none");

  // The exact text, then the names it lists.
  std::string_view text = route_text(map, route);
  out->append(" text ");
  append_quoted(out, text);
  int count = 0;
  std::size_t pos = 0;
  std::string_view name;
  // The names are walked twice because their count is printed ahead of them; pos must go back to 0
  // before the second walk.
  while (next_route_name(text, &pos, &name))
    ++count;
  out->append(" names ");
  append_int(out, count);
  pos = 0;
  while (next_route_name(text, &pos, &name)) {
    out->push_back(' ');
    append_quoted(out, name);
  }
  out->push_back('\n');
}

}  // namespace

void dump_text(const MapContents& map, std::string* out) {
  out->append("file size ");
  append_int(out, static_cast<long long>(map.bytes.size()));
  out->append("\nentity count ");
  append_int(out, map.entity_count);
  out->append("\nroute count ");
  append_int(out, map.route_count);
  out->push_back('\n');
  // The loops run to the stored counts, not the vectors' sizes, so whoever changes one must keep
  // the other in step.
  for (int32_t i = 0; i < map.entity_count; ++i)
    append_entity_line(out, map, i);
  for (int32_t i = 0; i < map.route_count; ++i)
    append_route_line(out, map, i);
  for (const MapWarning& w : map.warnings) {
    out->append("warning: ");
    out->append(describe_warning(map, w));
    out->push_back('\n');
  }
}
