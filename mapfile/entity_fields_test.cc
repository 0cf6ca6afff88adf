/*
 * Checks the field table and the record encoding from two sides: fixed bytes worked out by hand,
 * and properties tested for each kind in kKinds. zero_bytes_of restates the uncovered bytes
 * without looking at the table, so a wrong row shows up as a difference between the two.
 * fill_every_field sets the members of all kinds at once, which lets the round trip show that a
 * kind's encoding drops the fields of the others. The last test carries the same lists over to the
 * reader, by way of a file with one record.
 */
#include "mapfile/entity_fields.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapfile/byte_order.h"
#include "mapfile/map_reader.h"
#include "mapfile/map_writer.h"

namespace mapfile {
namespace {

const uint8_t kKinds[] = {kKindBody, kKindStation, kKindLpoint, kKindBelt, kKindStar, kKindNebula};

std::string hex(const unsigned char* p, int n) {
  std::string s;
  char buf[4];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02x ", p[i]);
    s += buf;
  }
  // Drops the space after the last byte; pop_back on an empty string is undefined, hence the test.
  if (!s.empty())
    s.pop_back();
  return s;
}

EntityRecord sample_body() {
  EntityRecord rec;
  clear_record(&rec);
  rec.kind = kKindBody;
  store_name(&rec, "Ares");
  rec.marker = kRecordMarker;
  rec.position[0] = 1.5;
  rec.position[1] = -2.0;
  rec.position[2] = 1e11;
  rec.orientation[0] = 1.0f;
  rec.orientation[1] = 0.5f;
  rec.orientation[2] = -0.25f;
  rec.scale = 2.0f;
  rec.parent_index = 3;
  rec.type = 2;
  rec.body_extra = 9;
  rec.radius = 6e6f;
  rec.body_codes[0] = 1;
  rec.body_codes[1] = 17;
  rec.body_codes[2] = 255;
  for (int i = 0; i < 9; ++i)
    rec.triples[i] = static_cast<float>(i * 10);
  // tail_codes[1] stays zero from clear_record, so the expected bytes hold a gap between 255 and
  // 7.
  rec.tail_codes[0] = 255;
  rec.tail_codes[2] = 7;
  return rec;
}

TEST(EntityRecord, EncodesEveryFieldAtItsOffsetLittleEndian) {
  unsigned char b[kEntityRecordSize];
  encode_entity(sample_body(), b);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b + 1), 5), std::string("Ares\0", 5));
  EXPECT_EQ(b[262], 0);
  EXPECT_EQ(b[263], 215);
  EXPECT_EQ(get_f64_le(b + 264), 1.5);
  EXPECT_EQ(get_f64_le(b + 272), -2.0);
  EXPECT_EQ(get_f64_le(b + 280), 1e11);
  // 1.0f is 00 00 80 3f in little-endian order.
  EXPECT_EQ(hex(b + 288, 4), "00 00 80 3f");
  EXPECT_EQ(get_f32_le(b + 292), 0.5f);
  EXPECT_EQ(get_f32_le(b + 296), -0.25f);
  EXPECT_EQ(get_f32_le(b + 300), 2.0f);
  // Parent 3 in four bytes, type 2 at 308, two bytes a body leaves zero, and the extra code 9 at
  // 311.
  EXPECT_EQ(hex(b + 304, 8), "03 00 00 00 02 00 00 09");
  EXPECT_EQ(get_f32_le(b + 312), 6e6f);
  EXPECT_EQ(hex(b + 316, 4), "01 11 ff 00");
  EXPECT_EQ(get_f32_le(b + 320), 0.0f);
  // The last of the nine triples: 320 + 8 * 4 = 352, holding 8 * 10.
  EXPECT_EQ(get_f32_le(b + 352), 80.0f);
  EXPECT_EQ(hex(b + 356, 4), "ff 00 07 00");
}

TEST(EntityRecord, NamesKeep261CharactersAndAlwaysEndInZero) {
  EntityRecord rec;
  clear_record(&rec);
  std::string exact(261, 'x');
  store_name(&rec, exact.c_str());
  EXPECT_EQ(std::string(rec.name), exact);
  store_name(&rec, std::string(300, 'y').c_str());
  EXPECT_EQ(std::string(rec.name), std::string(261, 'y'));
  rec.name[261] = 'z';  // even a name that lost its zero ends in the field
  unsigned char b[kEntityRecordSize];
  encode_entity(rec, b);
  // Record byte 261 is name[260], since the field starts at byte 1; the 'z' in name[261] would
  // belong in byte 262 and is not written.
  EXPECT_EQ(b[261], 'y');
  EXPECT_EQ(b[262], 0);
}

// The kind-specific codes of bytes 308-311 and what each kind writes there.
TEST(EntityRecord, EachKindWritesItsOwnCodesIntoBytes308To311) {
  struct Case {
    uint8_t kind;
    const char* bytes;
  } cases[] = {
      {kKindBody, "0a 00 00 0d"},     {kKindStar, "0a 00 00 00"},
      {kKindNebula, "0a 00 00 00"},   {kKindStation, "14 15 16 17"},
      {kKindLpoint, "04 03 02 01"},   {kKindBelt, "00 00 00 00"},
  };
  // Each record carries the codes of all the kinds, so a byte from another kind's member would
  // show. 10 is 0a, 20 to 23 are 14 to 17, and 0x01020304 comes out lowest byte first.
  for (const Case& c : cases) {
    EntityRecord rec;
    clear_record(&rec);
    rec.kind = c.kind;
    rec.type = 10;
    rec.body_extra = 13;
    rec.station_template = 20;
    rec.station_type = 21;
    rec.station_faction = 22;
    rec.station_extra = 23;
    rec.second_index = 0x01020304;
    unsigned char b[kEntityRecordSize];
    encode_entity(rec, b);
    EXPECT_EQ(hex(b + 308, 4), c.bytes) << int{c.kind};
  }
}

// The record's always-zero bytes for each kind, as the file layout states
// them, apart from the table.
std::set<int> zero_bytes_of(uint8_t kind) {
  std::set<int> zero = {319, 359};
  auto add = [&zero](int from, int to) {
    for (int i = from; i <= to; ++i)
      zero.insert(i);
  };
  switch (kind) {
    // 308 holds a body's type and 311 its extra code, which leaves the two between.
    case kKindBody: add(309, 310); break;
    case kKindStation:
    case kKindLpoint: add(316, 359); break;
    case kKindBelt:
      add(308, 311);
      add(316, 359);
      break;
    case kKindStar:
      add(309, 311);
      add(316, 359);
      break;
    case kKindNebula:
      add(309, 311);
      add(316, 318);
      add(356, 359);
      break;
  }
  return zero;
}

TEST(FieldTable, EachKindsFieldsNeitherOverlapNorLeaveAByteUnaccounted) {
  for (uint8_t kind : kKinds) {
    std::vector<int> owners(kEntityRecordSize, 0);
    for (int f = 0; f < kEntityFieldCount; ++f) {
      const EntityField& field = kEntityFields[f];
      // These two stop the test at once, as the loop below would otherwise index owners out of
      // range.
      ASSERT_GE(field.offset, 0) << field.name;
      ASSERT_LE(field.offset + field_size(field), kEntityRecordSize) << field.name;
      if (!kind_uses_field(kind, field))
        continue;
      for (int i = field.offset; i < field.offset + field_size(field); ++i)
        ++owners[i];
    }
    std::set<int> unused;
    for (int i = 0; i < kEntityRecordSize; ++i) {
      EXPECT_LE(owners[i], 1) << "byte " << i << " of kind " << int{kind};
      if (owners[i] == 0)
        unused.insert(i);
    }
    EXPECT_EQ(unused, zero_bytes_of(kind)) << "kind " << int{kind};
  }
}

TEST(FieldTable, FieldsAreInOffsetOrderAndOwnSeparateMembers) {
  std::vector<std::pair<std::size_t, std::size_t>> members;
  for (int f = 0; f < kEntityFieldCount; ++f) {
    const EntityField& field = kEntityFields[f];
    if (f > 0) {
      // Equal offsets are allowed: type, station_template and second_index all start at 308.
      EXPECT_LE(kEntityFields[f - 1].offset, field.offset) << field.name;
    }
    // The size in the file serves as the size in memory because each value has the same width in
    // both.
    std::size_t end = field.member + static_cast<std::size_t>(field_size(field));
    EXPECT_LE(end, sizeof(EntityRecord)) << field.name;
    for (const auto& m : members)
      EXPECT_TRUE(end <= m.first || field.member >= m.second) << field.name;
    members.push_back({field.member, end});
  }
}

// Every field of every kind: values that fill each byte survive encode and
// decode, and a record of a kind holds nothing in the fields of others.
void fill_every_field(EntityRecord* rec, uint8_t kind) {
  clear_record(rec);
  unsigned char* raw = reinterpret_cast<unsigned char*>(rec);
  for (int f = 0; f < kEntityFieldCount; ++f) {
    const EntityField& field = kEntityFields[f];
    for (int i = 0; i < field.count; ++i) {
      unsigned char* at = raw + field.member + i * encoding_size(field.encoding);
      int32_t n = (f + 1) * 1000003 + i * 7919;  // every byte of it nonzero
      float x = 1.25f + f + i * 0.5f;
      double d = -3.0e10 + f * 1e-3 + i;
      switch (field.encoding) {
        // The low four bits are i + 1, so the cast cannot leave a zero: for the last field f is
        // 17, and with i at 2 the sum 275 becomes 19.
        case FieldEncoding::kU8: *at = static_cast<unsigned char>(f * 16 + i + 1); break;
        case FieldEncoding::kName: *at = static_cast<unsigned char>('a' + i % 26); break;
        case FieldEncoding::kI32Le: std::memcpy(at, &n, 4); break;
        case FieldEncoding::kF32Le: std::memcpy(at, &x, 4); break;
        case FieldEncoding::kF64Le: std::memcpy(at, &d, 8); break;
      }
    }
  }
  // The loop stored 1 in kind, so the real kind goes in after it.
  rec->kind = kind;
  // encode_entity does not write this byte, so a letter here would come back as zero and fail the
  // round trip.
  rec->name[kNameFieldSize - 1] = '\0';
}

TEST(FieldTable, EveryFieldOfEveryKindSurvivesEncodeAndDecode) {
  for (uint8_t kind : kKinds) {
    EntityRecord rec;
    fill_every_field(&rec, kind);
    unsigned char b[kEntityRecordSize];
    encode_entity(rec, b);
    EntityRecord back;
    decode_entity(b, &back);
    for (int f = 0; f < kEntityFieldCount; ++f) {
      const EntityField& field = kEntityFields[f];
      for (int i = 0; i < field.count; ++i) {
        // A field of another kind must come back as zero even though rec holds a value for it.
        bool used = kind_uses_field(kind, field);
        if (field.encoding == FieldEncoding::kF32Le) {
          EXPECT_EQ(field_float(back, field, i), used ? field_float(rec, field, i) : 0.0f)
              << field.name << " of kind " << int{kind};
        } else if (field.encoding == FieldEncoding::kF64Le) {
          EXPECT_EQ(field_double(back, field, i), used ? field_double(rec, field, i) : 0.0)
              << field.name << " of kind " << int{kind};
        } else {
          EXPECT_EQ(field_integer(back, field, i), used ? field_integer(rec, field, i) : 0)
              << field.name << "[" << i << "] of kind " << int{kind};
        }
      }
    }
    unsigned char again[kEntityRecordSize];
    encode_entity(back, again);
    EXPECT_EQ(std::memcmp(b, again, kEntityRecordSize), 0) << "kind " << int{kind};
  }
}

// The reader refuses a record with any byte set that its kind's fields do
// not cover, and takes one whose covered bytes hold anything.
TEST(FieldTable, TheReaderRefusesEveryByteTheKindLeavesZero) {
  for (uint8_t kind : kKinds) {
    EntityRecord rec;
    fill_every_field(&rec, kind);
    // The loop left 33 in the marker, which the reader refuses. Index 0 is inside a table of one,
    // so neither index draws a warning.
    rec.marker = kRecordMarker;
    rec.parent_index = 0;
    rec.second_index = 0;
    std::string good;
    build_map_file(&rec, 1, nullptr, 0, &good);
    MapContents map;
    std::string err;
    map.bytes = good;
    ASSERT_TRUE(parse_map(&map, &err)) << "kind " << int{kind} << ": " << err;
    for (int zero : zero_bytes_of(kind)) {
      // Starts from the good bytes each time, so that one byte alone causes the refusal. Records
      // begin at file byte 4, so record byte 319 is file byte 323.
      map.bytes = good;
      map.bytes[kEntityCountSize + zero] = 1;
      EXPECT_FALSE(parse_map(&map, &err)) << "byte " << zero << " of kind " << int{kind};
    }
  }
}

}  // namespace
}  // namespace mapfile
