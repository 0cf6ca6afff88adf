#include "mapbake/map_tables.h"

#include <cstring>

#include "mapbake/byte_order.h"
#include "mapbake/progress.h"

void clear_record(EntityRecord* rec) {
  std::memset(rec, 0, sizeof *rec);
}

void store_name(EntityRecord* rec, const char* name) {
  std::memset(rec->name, 0, sizeof rec->name);
  std::size_t n = std::strlen(name);
  if (n > kMaxStoredName)
    n = kMaxStoredName;
  std::memcpy(rec->name, name, n);
}

void set_second_index(EntityRecord* rec, int32_t index) {
  put_u32_le(rec->codes, static_cast<uint32_t>(index));
}

int32_t second_index(const EntityRecord& rec) {
  return static_cast<int32_t>(get_u32_le(rec.codes));
}

int32_t find_entity_index(const MapTables& tables, const char* name, std::FILE* out) {
  int32_t found = find_counted_name(tables, name);
  if (found >= 0)
    return found;
  progress_line(out,
               "\n\nError: Parent %s not found. Parents must be listed before children. "
               "Possible typo\n",
               name);
  return 0;
}

void encode_entity(const EntityRecord& rec, unsigned char b[kEntityRecordSize]) {
  std::memset(b, 0, kEntityRecordSize);
  b[0] = rec.kind;
  std::memcpy(b + 1, rec.name, kMaxStoredName);  // byte 262 stays zero
  b[263] = rec.marker;
  for (int i = 0; i < 3; ++i)
    put_f64_le(b + 264 + 8 * i, rec.position[i]);
  for (int i = 0; i < 3; ++i)
    put_f32_le(b + 288 + 4 * i, rec.orientation[i]);
  put_f32_le(b + 300, rec.scale);
  put_u32_le(b + 304, static_cast<uint32_t>(rec.parent_index));
  std::memcpy(b + 308, rec.codes, 4);
  put_f32_le(b + 312, rec.radius);
  std::memcpy(b + 316, rec.body_codes, 3);  // byte 319 stays zero
  for (int i = 0; i < 9; ++i)
    put_f32_le(b + 320 + 4 * i, rec.triples[i]);
  std::memcpy(b + 356, rec.tail_codes, 3);  // byte 359 stays zero
}

void decode_entity(const unsigned char b[kEntityRecordSize], EntityRecord* rec) {
  clear_record(rec);
  rec->kind = b[0];
  std::memcpy(rec->name, b + 1, kMaxStoredName);
  rec->marker = b[263];
  for (int i = 0; i < 3; ++i)
    rec->position[i] = get_f64_le(b + 264 + 8 * i);
  for (int i = 0; i < 3; ++i)
    rec->orientation[i] = get_f32_le(b + 288 + 4 * i);
  rec->scale = get_f32_le(b + 300);
  rec->parent_index = static_cast<int32_t>(get_u32_le(b + 304));
  std::memcpy(rec->codes, b + 308, 4);
  rec->radius = get_f32_le(b + 312);
  std::memcpy(rec->body_codes, b + 316, 3);
  for (int i = 0; i < 9; ++i)
    rec->triples[i] = get_f32_le(b + 320 + 4 * i);
  std::memcpy(rec->tail_codes, b + 356, 3);
}

namespace {

void append_u32_be(std::string* bytes, uint32_t v) {
  unsigned char b[4];
  put_u32_be(b, v);
  bytes->append(reinterpret_cast<const char*>(b), 4);
}

}  // namespace

void write_route_block(const MapTables& tables, std::FILE* out, std::string* bytes) {
  progress_line(out, "Jumps %d \n", tables.route_count);
  append_u32_be(bytes, 17);
  append_u32_be(bytes, 17);
  append_u32_be(bytes, static_cast<uint32_t>(tables.route_count));
  for (int32_t i = 0; i < tables.route_count; ++i) {
    const RouteRecord& route = tables.routes[i];
    append_u32_be(bytes, static_cast<uint32_t>(route.location));
    // The text is at most 1023 characters, so its length with the zero
    // always fits the 16-bit field.
    std::size_t length = std::strlen(route.route_text) + 1;
    unsigned char head[4] = {0x80, 0x00, 0, 0};
    put_u16_be(head + 2, static_cast<uint16_t>(length));
    bytes->append(reinterpret_cast<const char*>(head), 4);
    bytes->append(route.route_text, length);
    progress_line(out, "Route :%s:\n", route.route_text);
  }
}

void build_map_file(const MapTables& tables, std::FILE* out, std::string* bytes) {
  append_u32_be(bytes, static_cast<uint32_t>(tables.entity_count));
  progress_line(out, "Mapbake Ent %d\n", tables.entity_count);
  unsigned char record[kEntityRecordSize];
  for (int32_t i = 0; i < tables.entity_count; ++i) {
    encode_entity(tables.entities[i], record);
    bytes->append(reinterpret_cast<const char*>(record), kEntityRecordSize);
  }
  write_route_block(tables, out, bytes);
}
