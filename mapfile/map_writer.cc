#include "mapfile/map_writer.h"

#include <cstring>

#include "mapfile/byte_order.h"
#include "mapfile/entity_fields.h"

namespace mapfile {

namespace {

void append_u32_be(std::string* bytes, uint32_t v) {
  unsigned char b[4];
  put_u32_be(b, v);
  bytes->append(reinterpret_cast<const char*>(b), 4);
}

// Location, tag, length L, then the text and its zero (L bytes).
void append_route_entry(const RouteRecord& route, std::string* bytes) {
  append_u32_be(bytes, static_cast<uint32_t>(route.location));
  // At most 1023 characters, so the length with the zero always fits the
  // 16-bit field, even for a text that lost its zero.
  const char* text = route.route_text;
  const void* zero = std::memchr(text, 0, kRouteTextSize - 1);
  std::size_t text_length =
      zero ? static_cast<const char*>(zero) - text : std::size_t{kRouteTextSize - 1};
  unsigned char head[4] = {kRouteEntryTag[0], kRouteEntryTag[1], 0, 0};
  put_u16_be(head + 2, static_cast<uint16_t>(text_length + 1));
  bytes->append(reinterpret_cast<const char*>(head), 4);
  bytes->append(text, text_length);
  bytes->push_back('\0');
}

}  // namespace

void write_route_block(const RouteRecord* routes, int32_t route_count, std::string* bytes) {
  append_u32_be(bytes, kRouteBlockTag);
  append_u32_be(bytes, kRouteBlockTag);
  append_u32_be(bytes, static_cast<uint32_t>(route_count));
  for (int32_t i = 0; i < route_count; ++i)
    append_route_entry(routes[i], bytes);
}

void build_map_file(const EntityRecord* entities, int32_t entity_count,
                    const RouteRecord* routes, int32_t route_count, std::string* bytes) {
  append_u32_be(bytes, static_cast<uint32_t>(entity_count));
  unsigned char record[kEntityRecordSize];
  for (int32_t i = 0; i < entity_count; ++i) {
    encode_entity(entities[i], record);
    bytes->append(reinterpret_cast<const char*>(record), kEntityRecordSize);
  }
  write_route_block(routes, route_count, bytes);
}

}  // namespace mapfile
