// The layout of the 360-byte entity record as one table: each field's
// offset, encoding, length and the kinds that use it. Encoding, decoding,
// the reader's checks of the bytes a kind leaves zero, and the per-kind
// fields of mapdump's listings all walk this table.
#ifndef MAPFILE_ENTITY_FIELDS_H_
#define MAPFILE_ENTITY_FIELDS_H_

#include <cstddef>
#include <cstdint>

#include "mapfile/map_format.h"

namespace mapfile {

// How one value of a field is stored: every multi-byte value little-endian.
enum class FieldEncoding : uint8_t {
  kU8,
  kI32Le,
  kF32Le,
  kF64Le,
  kName,  // name bytes zero-filled to the field's end, the last byte always zero
};

// What a field means beyond its bytes, for the reader's checks and the
// listings.
enum class FieldRole : uint8_t {
  kKind,         // must be a known kind
  kName,         // zero-terminated, zero after the end
  kMarker,       // must be kRecordMarker
  kValue,        // any value
  kEntityIndex,  // an index into the entity table, shown with that entity's name
};

// Bit (1 << kind) of each kind that uses a field; kEveryKind for the
// fields that every record carries.
const uint8_t kEveryKind = 0xFF;
constexpr uint8_t kind_bit(EntityKind kind) {
  return static_cast<uint8_t>(1u << kind);
}

struct EntityField {
  const char* name;   // the field's own name, also its key in the JSON listing
  const char* label;  // its word in the text listing
  int offset;         // first byte in the record
  int count;          // values one after the other
  FieldEncoding encoding;
  FieldRole role;
  uint8_t kinds;
  std::size_t member;  // offsetof the member in EntityRecord
};

// In offset order; fields at the same offset belong to different kinds.
extern const EntityField kEntityFields[];
extern const int kEntityFieldCount;

// Bytes of one value of the encoding (a name takes one byte per count).
int encoding_size(FieldEncoding encoding);

// Bytes of the whole field in the file.
int field_size(const EntityField& field);

bool kind_uses_field(uint8_t kind, const EntityField& field);

// Common fields are the ones every kind carries; the others are the kind's
// own, shown after the common ones in the listings.
bool is_common_field(const EntityField& field);

// used[i] is true when a field that `kind` uses covers byte i; a good
// record holds zero in every other byte.
void bytes_used_by_kind(uint8_t kind, bool used[kEntityRecordSize]);

// Value `i` of a field of `rec`: integers (kU8, kI32Le) and reals.
int64_t field_integer(const EntityRecord& rec, const EntityField& field, int i);
float field_float(const EntityRecord& rec, const EntityField& field, int i);
double field_double(const EntityRecord& rec, const EntityField& field, int i);

// The 360 file bytes of `rec`: every field its kind uses, zero elsewhere.
void encode_entity(const EntityRecord& rec, unsigned char bytes[kEntityRecordSize]);

// The fields the kind in byte 0 uses; every other member stays zero.
void decode_entity(const unsigned char bytes[kEntityRecordSize], EntityRecord* rec);

}  // namespace mapfile

#endif  // MAPFILE_ENTITY_FIELDS_H_
