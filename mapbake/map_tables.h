// The entity table and the jump route table of one run, and the map file
// that carries them.
#ifndef MAPBAKE_MAP_TABLES_H_
#define MAPBAKE_MAP_TABLES_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "mapbake/entity_names.h"

const int kMaxEntities = 1000;
const int kMaxRoutes = 100;
const int kEntityRecordSize = 360;
const int kNameFieldSize = 262;   // bytes 1-262 of a record
const int kMaxStoredName = 261;   // byte 262 always stays zero
const int kRouteTextSize = 1024;  // 1023 characters and the zero
const int kMapNameSize = 512;     // name buffers of the row readers
const uint8_t kRecordMarker = 215;

enum EntityKind : uint8_t {
  kKindBody = 0,  // also the Center
  kKindStation = 1,
  kKindLpoint = 2,
  kKindBelt = 4,
  kKindStar = 5,
  kKindNebula = 7,
};

// Bytes 308-311 hold one of three things, by kind: the codes below, or an
// Lpoint's second body index as a little-endian 32-bit integer.
enum CodeSlot {
  kCodeType = 0,             // Star, Body, Nebula
  kCodeBodyExtra = 3,        // Body
  kCodeStationTemplate = 0,  // Station
  kCodeStationType = 1,
  kCodeStationFaction = 2,
  kCodeStationExtra = 3,
};

// One placed object; encode_entity() lays it out as the 360 file bytes.
struct EntityRecord {
  uint8_t kind;
  char name[kNameFieldSize];
  uint8_t marker;
  double position[3];
  float orientation[3];
  float scale;
  int32_t parent_index;
  uint8_t codes[4];
  float radius;
  uint8_t body_codes[3];
  float triples[9];
  uint8_t tail_codes[3];
};

struct RouteRecord {
  int32_t location;
  char route_text[kRouteTextSize];
};

// Both tables with their counts. The count of each is the number of filled
// records and the index of the record that the next row fills. The entity
// table has one spare record: a Station row that goes to the station file
// fills the record at the count without taking it, also when the table is
// full.
struct MapTables {
  EntityRecord entities[kMaxEntities + 1];
  int32_t entity_count;
  RouteRecord routes[kMaxRoutes];
  int32_t route_count;
  EntityNameIndex names;  // of the counted records, for the parent lookups
};

void clear_record(EntityRecord* rec);
void store_name(EntityRecord* rec, const char* name);
void set_second_index(EntityRecord* rec, int32_t index);
int32_t second_index(const EntityRecord& rec);

// Index of the first counted record named `name` (exact bytes), or 0 with
// an error line on `out` when none is.
int32_t find_entity_index(const MapTables& tables, const char* name, std::FILE* out);

void encode_entity(const EntityRecord& rec, unsigned char bytes[kEntityRecordSize]);
void decode_entity(const unsigned char bytes[kEntityRecordSize], EntityRecord* rec);

// Appends the whole map file to `bytes`: the entity count, the counted
// records and the route block, printing the progress lines on `out`.
void build_map_file(const MapTables& tables, std::FILE* out, std::string* bytes);

// Appends the route block (header, count, entries) and prints its lines.
void write_route_block(const MapTables& tables, std::FILE* out, std::string* bytes);

#endif  // MAPBAKE_MAP_TABLES_H_
