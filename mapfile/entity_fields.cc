/*
 * Turns entity records into their 360 file bytes and back by walking one table, so a field's place
 * in the file and in memory is stated once. The kind byte selects the rows: encode_entity takes it
 * from the record, decode_entity from the bytes, and kind_uses_field answers for both. Each row
 * leads to a member through its offset in EntityRecord, and values are copied with memcpy at the
 * width the encoding gives. A new row must therefore name a member whose type matches its encoding
 * and count.
 */
#include "mapfile/entity_fields.h"

#include <cstring>

#include "mapfile/byte_order.h"

namespace mapfile {

namespace {

// Bits 0, 5 and 7, which makes 0xA1.
const uint8_t kTypeKinds = kind_bit(kKindBody) | kind_bit(kKindStar) | kind_bit(kKindNebula);
const uint8_t kBody = kind_bit(kKindBody);
const uint8_t kStation = kind_bit(kKindStation);
const uint8_t kLpoint = kind_bit(kKindLpoint);
const uint8_t kTriplesKinds = kind_bit(kKindBody) | kind_bit(kKindNebula);

using E = FieldEncoding;
using R = FieldRole;

}  // namespace

#define MEMBER(m) offsetof(EntityRecord, m)

// Bytes 319 and 359, and whatever a kind's own fields leave out, are
// always zero.
const EntityField kEntityFields[] = {
    // name, label, offset, count, encoding, role, kinds, member
    {"kind", "kind", kKindOffset, 1, E::kU8, R::kKind, kEveryKind, MEMBER(kind)},
    {"name", "name", 1, kNameFieldSize, E::kName, R::kName, kEveryKind, MEMBER(name)},
    {"marker", "marker", 263, 1, E::kU8, R::kMarker, kEveryKind, MEMBER(marker)},
    {"position", "position", 264, 3, E::kF64Le, R::kValue, kEveryKind, MEMBER(position)},
    {"orientation", "orientation", 288, 3, E::kF32Le, R::kValue, kEveryKind,
     MEMBER(orientation)},
    {"scale", "scale", 300, 1, E::kF32Le, R::kValue, kEveryKind, MEMBER(scale)},
    {"parent_index", "parent", 304, 1, E::kI32Le, R::kEntityIndex, kEveryKind,
     MEMBER(parent_index)},
    {"type", "type", 308, 1, E::kU8, R::kValue, kTypeKinds, MEMBER(type)},
    {"station_template", "template", 308, 1, E::kU8, R::kValue, kStation,
     MEMBER(station_template)},
    {"second_index", "second", 308, 1, E::kI32Le, R::kEntityIndex, kLpoint,
     MEMBER(second_index)},
    {"station_type", "type", 309, 1, E::kU8, R::kValue, kStation, MEMBER(station_type)},
    {"station_faction", "faction", 310, 1, E::kU8, R::kValue, kStation,
     MEMBER(station_faction)},
    {"body_extra", "extra", 311, 1, E::kU8, R::kValue, kBody, MEMBER(body_extra)},
    {"station_extra", "extra", 311, 1, E::kU8, R::kValue, kStation, MEMBER(station_extra)},
    {"radius", "radius", 312, 1, E::kF32Le, R::kValue, kEveryKind, MEMBER(radius)},
    {"body_codes", "codes", 316, 3, E::kU8, R::kValue, kBody, MEMBER(body_codes)},
    {"triples", "triples", 320, 9, E::kF32Le, R::kValue, kTriplesKinds, MEMBER(triples)},
    {"tail_codes", "tail", 356, 3, E::kU8, R::kValue, kBody, MEMBER(tail_codes)},
};

#undef MEMBER

const int kEntityFieldCount = sizeof kEntityFields / sizeof kEntityFields[0];

int encoding_size(FieldEncoding encoding) {
  switch (encoding) {
    case E::kU8:
    case E::kName: return 1;
    case E::kI32Le:
    case E::kF32Le: return 4;
    case E::kF64Le: return 8;
  }
  // Reached only with a value outside the enum; a size of 0 then makes the field cover no bytes.
  return 0;
}

int field_size(const EntityField& field) {
  return field.count * encoding_size(field.encoding);
}

bool kind_uses_field(uint8_t kind, const EntityField& field) {
  if (field.kinds == kEveryKind)
    return true;
  // Kinds of 8 and above have no bit in the mask and match just the common fields. For kind 5 and
  // the type field, 0xA1 >> 5 is 5, whose low bit is set, so a star has a type.
  return kind < 8 && (field.kinds >> kind & 1) != 0;
}

bool is_common_field(const EntityField& field) {
  return field.kinds == kEveryKind;
}

void bytes_used_by_kind(uint8_t kind, bool used[kEntityRecordSize]) {
  for (int i = 0; i < kEntityRecordSize; ++i)
    used[i] = false;
  for (int f = 0; f < kEntityFieldCount; ++f) {
    const EntityField& field = kEntityFields[f];
    if (!kind_uses_field(kind, field))
      continue;
    int end = field.offset + field_size(field);
    // The second bound keeps a row that runs past the record from writing outside used.
    for (int i = field.offset; i < end && i < kEntityRecordSize; ++i)
      used[i] = true;
  }
}

namespace {

// The member's bytes in memory hold each value with the same width as the
// file does, in the machine's own byte order.
const unsigned char* member_bytes(const EntityRecord& rec, const EntityField& field, int i) {
  // Value 2 of position lies 16 bytes into its member: 2 times the 8 bytes of a double.
  return reinterpret_cast<const unsigned char*>(&rec) + field.member +
         static_cast<std::size_t>(i) * encoding_size(field.encoding);
}

unsigned char* member_bytes(EntityRecord* rec, const EntityField& field, int i) {
  return reinterpret_cast<unsigned char*>(rec) + field.member +
         static_cast<std::size_t>(i) * encoding_size(field.encoding);
}

template <typename T>
T member_value(const EntityRecord& rec, const EntityField& field, int i) {
  T value;
  // T must be the type the encoding stands for, as sizeof value decides how many bytes are taken.
  std::memcpy(&value, member_bytes(rec, field, i), sizeof value);
  return value;
}

template <typename T>
void set_member(EntityRecord* rec, const EntityField& field, int i, T value) {
  std::memcpy(member_bytes(rec, field, i), &value, sizeof value);
}

void encode_field(const EntityRecord& rec, const EntityField& field, unsigned char* b) {
  // The last byte of a name field stays zero: a name always ends inside it.
  if (field.encoding == E::kName) {
    // Copies 261 bytes to record bytes 1 to 261; byte 262 keeps the zero that encode_entity wrote
    // beforehand.
    std::memcpy(b + field.offset, member_bytes(rec, field, 0), field.count - 1);
    return;
  }
  int width = encoding_size(field.encoding);
  for (int i = 0; i < field.count; ++i) {
    unsigned char* at = b + field.offset + i * width;
    switch (field.encoding) {
      case E::kU8: *at = member_value<uint8_t>(rec, field, i); break;
      case E::kI32Le:
        // The cast keeps the bit pattern, so -1 goes out as ff ff ff ff.
        put_u32_le(at, static_cast<uint32_t>(member_value<int32_t>(rec, field, i)));
        break;
      case E::kF32Le: put_f32_le(at, member_value<float>(rec, field, i)); break;
      case E::kF64Le: put_f64_le(at, member_value<double>(rec, field, i)); break;
      case E::kName: break;
    }
  }
}

void decode_field(const unsigned char* b, const EntityField& field, EntityRecord* rec) {
  // A name is copied whole but for its last byte, which stays zero.
  if (field.encoding == E::kName) {
    // rec must have been cleared first, as decode_entity does, or the last byte would keep its old
    // value.
    std::memcpy(member_bytes(rec, field, 0), b + field.offset, field.count - 1);
    return;
  }
  int width = encoding_size(field.encoding);
  for (int i = 0; i < field.count; ++i) {
    const unsigned char* at = b + field.offset + i * width;
    switch (field.encoding) {
      case E::kU8: set_member<uint8_t>(rec, field, i, *at); break;
      case E::kI32Le:
        set_member<int32_t>(rec, field, i, static_cast<int32_t>(get_u32_le(at)));
        break;
      case E::kF32Le: set_member<float>(rec, field, i, get_f32_le(at)); break;
      case E::kF64Le: set_member<double>(rec, field, i, get_f64_le(at)); break;
      case E::kName: break;
    }
  }
}

}  // namespace

// Signed indices keep their sign and single bytes widen to 0 to 255. Any other encoding is read as
// bytes, so value i of a name is the code of its character i, and real fields must go to the two
// functions below.
int64_t field_integer(const EntityRecord& rec, const EntityField& field, int i) {
  if (field.encoding == E::kI32Le)
    return member_value<int32_t>(rec, field, i);
  return member_value<uint8_t>(rec, field, i);
}

float field_float(const EntityRecord& rec, const EntityField& field, int i) {
  return member_value<float>(rec, field, i);
}

double field_double(const EntityRecord& rec, const EntityField& field, int i) {
  return member_value<double>(rec, field, i);
}

void encode_entity(const EntityRecord& rec, unsigned char bytes[kEntityRecordSize]) {
  // Bytes that no field of this kind covers are settled here, as encode_field writes nothing
  // outside its own field.
  std::memset(bytes, 0, kEntityRecordSize);
  for (int f = 0; f < kEntityFieldCount; ++f) {
    if (kind_uses_field(rec.kind, kEntityFields[f]))
      encode_field(rec, kEntityFields[f], bytes);
  }
}

void decode_entity(const unsigned char bytes[kEntityRecordSize], EntityRecord* rec) {
  clear_record(rec);
  for (int f = 0; f < kEntityFieldCount; ++f) {
    // The kind comes from the bytes because rec has just been cleared. It also decides what shared
    // bytes mean: 04 03 02 01 at 308 is second index 0x01020304 for an lpoint, but template 4,
    // type 3, faction 2 and extra 1 for a station.
    if (kind_uses_field(bytes[kKindOffset], kEntityFields[f]))
      decode_field(bytes, kEntityFields[f], rec);
  }
}

}  // namespace mapfile
