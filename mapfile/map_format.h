// The map file: an entity count, fixed 360-byte entity records and a route
// block of jump route lists. Its sizes, limits, markers and record structs
// live here and nowhere else; entity_fields.h says where each field of a
// record lies.
#ifndef MAPFILE_MAP_FORMAT_H_
#define MAPFILE_MAP_FORMAT_H_

#include <cstdint>

namespace mapfile {

// What a map file holds at most: the bounds of the tables that write it.
const int kMaxEntities = 1000;
const int kMaxRoutes = 100;

const int kEntityCountSize = 4;   // big-endian, before the first record
const int kEntityRecordSize = 360;
const int kNameFieldSize = 262;   // bytes 1-262 of a record
const int kMaxStoredName = 261;   // byte 262 always stays zero
const uint8_t kRecordMarker = 215;
const int kKindOffset = 0;        // the kind byte decides which fields follow

// Names longer than this buffer less its zero are cut by the sheet readers
// before they reach a record or a route list.
const int kMapNameSize = 512;

// The route block: a header of two big-endian 17s, the route count, then
// per list its location, the tag 80 00, its length L and L bytes of text
// with the zero.
const uint32_t kRouteBlockTag = 17;
const int kRouteBlockHeaderSize = 8;      // the two tags
const int kRouteCountSize = 4;
const unsigned char kRouteEntryTag[2] = {0x80, 0x00};
const int kRouteEntryHeadSize = 8;        // location, tag, length
const int kRouteTextSize = 1024;          // 1023 characters and the zero

// Entity kinds as byte 0 of a record holds them. 3 and 6 are never used.
enum EntityKind : uint8_t {
  kKindBody = 0,  // also the Center
  kKindStation = 1,
  kKindLpoint = 2,
  kKindBelt = 4,
  kKindStar = 5,
  kKindNebula = 7,
};

bool known_kind(uint8_t kind);

// One placed object. Which of the kind-specific members a kind uses, and
// where each goes in the 360 file bytes, is told by the field table
// (entity_fields.h); a kind leaves all the others zero.
struct EntityRecord {
  uint8_t kind;
  char name[kNameFieldSize];
  uint8_t marker;
  double position[3];
  float orientation[3];
  float scale;
  int32_t parent_index;
  uint8_t type;
  uint8_t body_extra;
  uint8_t station_template;
  uint8_t station_type;
  uint8_t station_faction;
  uint8_t station_extra;
  int32_t second_index;  // an Lpoint's second body
  float radius;
  uint8_t body_codes[3];
  float triples[9];
  uint8_t tail_codes[3];
};

struct RouteRecord {
  int32_t location;
  char route_text[kRouteTextSize];
};

void clear_record(EntityRecord* rec);

// Keeps the first kMaxStoredName bytes of `name`, zero-filling the rest.
void store_name(EntityRecord* rec, const char* name);

}  // namespace mapfile

#endif  // MAPFILE_MAP_FORMAT_H_
