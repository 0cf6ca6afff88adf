#include "mapdump/text_dump.h"

#include <cstdio>

#include "mapdump/dump_format.h"

namespace {

void append_int(std::string* out, long long value) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%lld", value);
  out->append(buf);
}

void append_codes(std::string* out, const uint8_t* codes, int n) {
  for (int i = 0; i < n; ++i) {
    out->push_back(' ');
    append_int(out, codes[i]);
  }
}

void append_triples(std::string* out, const EntityRecord& rec) {
  out->append(" triples");
  for (float value : rec.triples) {
    out->push_back(' ');
    append_float(out, value);
  }
}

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

// The fields only some kinds carry, named as in the sheet's columns.
void append_kind_fields(std::string* out, const MapContents& map, const EntityRecord& rec) {
  switch (rec.kind) {
    case kKindBody:
      if (is_center_record(rec))
        break;
      out->append(" type ");
      append_int(out, rec.codes[kCodeType]);
      out->append(" extra ");
      append_int(out, rec.codes[kCodeBodyExtra]);
      out->append(" codes");
      append_codes(out, rec.body_codes, 3);
      append_triples(out, rec);
      out->append(" tail");
      append_codes(out, rec.tail_codes, 3);
      break;
    case kKindStar:
    case kKindNebula:
      out->append(" type ");
      append_int(out, rec.codes[kCodeType]);
      if (rec.kind == kKindNebula)
        append_triples(out, rec);
      break;
    case kKindStation:
      out->append(" template ");
      append_int(out, rec.codes[kCodeStationTemplate]);
      out->append(" type ");
      append_int(out, rec.codes[kCodeStationType]);
      out->append(" faction ");
      append_int(out, rec.codes[kCodeStationFaction]);
      out->append(" extra ");
      append_int(out, rec.codes[kCodeStationExtra]);
      break;
    case kKindLpoint:
      out->append(" second");
      append_reference(out, map, second_index(rec));
      break;
  }
}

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
