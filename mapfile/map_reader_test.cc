/*
 * Feeds the map parser good, damaged and odd bytes and checks what it reports. Nearly every test
 * starts from the same good map, edits a private copy, hands it to parse_bytes with an empty
 * MapContents, then looks at the decoded fields, the exact error text or the warnings. Two tables
 * drive the single-fault cases: kDamages for input that must be refused at a named offset,
 * kOddities for input that must be accepted with one warning. Broader sweeps then cut, corrupt and
 * flip bytes throughout the map, and the last test covers reading from disk and the size limit.
 */
#include "mapfile/map_reader.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "common/test_util.h"
#include "mapfile/entity_fields.h"
#include "mapfile/map_test_util.h"

namespace mapfile {
namespace {

// full_sheet.map: 10 records from byte 4, the route block at 3604, the
// route count at 3612, then route lists at 3616 ("Vega;Altair;", L 13),
// 3637 (" ", L 2) and 3647 ("Deneb;", L 7); 3662 bytes in all.
const std::size_t kRouteBlock = 3604;
// The 8-byte header and the 4-byte route count lie between kRouteBlock and here: 3604 + 8 + 4.
// Within a route list the location is at +0, the bytes 80 00 at +4, the two-byte text length at +6
// and the text at +8; the tables below add these offsets by hand.
const std::size_t kRoute0 = 3616;
// 3616 + 8 + 13 passes list 0 and reaches 3637; another 8 + 2 passes list 1. A change to either
// text in the good map moves this constant and the offsets written into the messages.
const std::size_t kRoute2 = 3647;

TEST(ReadMap, AGoodFileGivesEveryRecordAndRoute) {
  MapContents map;
  std::string err;
  ASSERT_TRUE(parse_bytes(full_sheet_map(), &map, &err)) << err;
  EXPECT_EQ(map.entity_count, 10);
  ASSERT_EQ(map.entities.size(), 10u);
  EXPECT_STREQ(map.entities[2].name, "Ares");
  EXPECT_EQ(map.entities[2].parent_index, 1);
  // Exact comparison works because 40000000000 is a whole number far below 2^53, so a double holds
  // it without rounding.
  EXPECT_EQ(map.entities[2].position[0], 40000000000.0);
  EXPECT_EQ(map.entities[8].second_index, 1);
  ASSERT_EQ(map.routes.size(), 3u);
  EXPECT_EQ(map.routes[0].location, 8);
  // The stored length counts the ending zero and text_length does not: list 0 stores 13 and yields
  // 12 characters. The text is cut out of map.bytes, so the offsets mean nothing without that
  // string.
  EXPECT_EQ(map.bytes.substr(map.routes[0].text_offset, map.routes[0].text_length),
            "Vega;Altair;");
  EXPECT_EQ(map.bytes.substr(map.routes[1].text_offset, map.routes[1].text_length), " ");
  // Location 0 is accepted without a warning although entity 0 is not an lpoint, which the empty
  // warnings list below confirms.
  EXPECT_EQ(map.routes[2].location, 0);
  EXPECT_EQ(map.routes[2].offset, kRoute2);
  EXPECT_TRUE(map.warnings.empty());
}

TEST(ReadMap, TheSmallestMapHoldsNothing) {
  MapContents map;
  std::string err;
  // Sixteen bytes: a zero entity count, the 8-byte route block header and a zero route count. The
  // explicit length is needed because a string built from the literal alone would stop at its
  // first zero.
  ASSERT_TRUE(parse_bytes(std::string("\0\0\0\0\0\0\0\x11\0\0\0\x11\0\0\0\0", 16), &map, &err))
      << err;
  EXPECT_EQ(map.entity_count, 0);
  EXPECT_EQ(map.route_count, 0);
}

// Each kind of damage, made from the good file, with the message that
// names where it is and what was expected there.
struct Damage {
  const char* what;
  // Edits the copy in place through a pointer, so a case can shorten or extend the map as well as
  // overwrite bytes.
  std::function<void(std::string*)> apply;
  const char* error;
};

// Overwrites one existing byte and does not grow the string, so `at` must be below its size.
void set_byte(std::string* b, std::size_t at, unsigned char v) {
  (*b)[at] = static_cast<char>(v);
}

// Offsets in the messages follow from 4 + 360 * record + byte: the marker of record 2 is at 4 +
// 720 + 263 = 987. A wrong count shows up where the next part should begin: with 11 entities,
// record 10 would start at 3604, where only 3662 - 3604 = 58 bytes remain; with 9, the route block
// is looked for at 3244, inside the last record.
const Damage kDamages[] = {
    {"empty file", [](std::string* b) { b->clear(); },
     "at byte 0: expected the 4-byte entity count, found only 0 bytes"},
    {"cut in the count", [](std::string* b) { b->resize(2); },
     "at byte 0: expected the 4-byte entity count, found only 2 bytes"},
    {"negative count", [](std::string* b) { put_u32_be_at(b, 0, 0xFFFFFFFF); },
     "at byte 0: expected an entity count of 0 or more, found -1"},
    {"count one too high", [](std::string* b) { put_u32_be_at(b, 0, 11); },
     "at byte 3604: expected entity record 10 of 11 (360 bytes), found only 58 bytes"},
    {"count one too low", [](std::string* b) { put_u32_be_at(b, 0, 9); },
     "at byte 3244: expected the route block header 00 00 00 11 00 00 00 11, found 02 4c 35 "
     "00 00 00 00 00"},
    {"cut inside a record", [](std::string* b) { b->resize(record_byte(3, 100)); },
     "at byte 1084: expected entity record 3 of 10 (360 bytes), found only 100 bytes"},
    {"marker missing", [](std::string* b) { set_byte(b, record_byte(2, 263), 0); },
     "at byte 987: expected the marker 215 in entity record 2, found 0"},
    {"kind 3", [](std::string* b) { set_byte(b, record_byte(4, 0), 3); },
     "at byte 1444: expected an entity kind (0, 1, 2, 4, 5 or 7) in entity record 4, found 3"},
    {"kind 6", [](std::string* b) { set_byte(b, record_byte(0, 0), 6); },
     "at byte 4: expected an entity kind (0, 1, 2, 4, 5 or 7) in entity record 0, found 6"},
    {"name without its zero",
     [](std::string* b) {
       // Fills the whole name field, bytes 1 to 262, so that no zero is left to end the name. The
       // next case changes only byte 262, behind a name that has already ended, and expects
       // another message at the same offset.
       for (int i = 1; i <= 262; ++i)
         set_byte(b, record_byte(1, i), 'a');
     },
     "at byte 626: expected the zero that ends the name of entity record 1 by its byte 262, "
     "found 0x61"},
    {"byte after the name", [](std::string* b) { set_byte(b, record_byte(1, 262), 'A'); },
     "at byte 626: expected zero bytes after the name of entity record 1, found 0x41"},
    {"byte 319", [](std::string* b) { set_byte(b, record_byte(0, 319), 1); },
     "at byte 323: expected zero in byte 319 of entity record 0 (a center or body leaves it "
     "zero), found 0x01"},
    {"byte 359", [](std::string* b) { set_byte(b, record_byte(9, 359), 0xFF); },
     "at byte 3603: expected zero in byte 359 of entity record 9 (an lpoint leaves it zero), "
     "found 0xff"},
    {"code in a body's unused byte", [](std::string* b) { set_byte(b, record_byte(2, 309), 5); },
     "at byte 1033: expected zero in byte 309 of entity record 2 (a center or body leaves it "
     "zero), found 0x05"},
    {"triples in a star", [](std::string* b) { set_byte(b, record_byte(1, 320), 1); },
     "at byte 684: expected zero in byte 320 of entity record 1 (a star leaves it zero), "
     "found 0x01"},
    {"body codes in a station", [](std::string* b) { set_byte(b, record_byte(4, 316), 9); },
     "at byte 1760: expected zero in byte 316 of entity record 4 (a station leaves it zero), "
     "found 0x09"},
    {"type in a belt", [](std::string* b) { set_byte(b, record_byte(6, 308), 3); },
     "at byte 2472: expected zero in byte 308 of entity record 6 (a belt leaves it zero), "
     "found 0x03"},
    {"tail codes in a nebula", [](std::string* b) { set_byte(b, record_byte(7, 357), 2); },
     "at byte 2881: expected zero in byte 357 of entity record 7 (a nebula leaves it zero), "
     "found 0x02"},
    {"route block header", [](std::string* b) { set_byte(b, kRouteBlock + 3, 0x12); },
     "at byte 3604: expected the route block header 00 00 00 11 00 00 00 11, found 00 00 00 "
     "12 00 00 00 11"},
    {"cut in the route block header", [](std::string* b) { b->resize(kRouteBlock + 5); },
     "at byte 3604: expected the route block header 00 00 00 11 00 00 00 11, found only 5 "
     "bytes"},
    {"cut in the route count", [](std::string* b) { b->resize(kRouteBlock + 10); },
     "at byte 3612: expected the 4-byte route count, found only 2 bytes"},
    {"negative route count", [](std::string* b) { put_u32_be_at(b, 3612, 0x80000000); },
     "at byte 3612: expected a route count of 0 or more, found -2147483648"},
    {"route count one too high", [](std::string* b) { put_u32_be_at(b, 3612, 4); },
     "at byte 3662: expected the 8-byte head of route list 3 of 4, found only 0 bytes"},
    {"route count one too low", [](std::string* b) { put_u32_be_at(b, 3612, 2); },
     "at byte 3647: expected the end of the file after the last route list, found 15 more "
     "bytes"},
    {"route flag byte", [](std::string* b) { set_byte(b, kRoute0 + 4, 0x81); },
     "at byte 3620: expected the bytes 80 00 in route list 0, found 81 00"},
    {"route second flag byte", [](std::string* b) { set_byte(b, kRoute0 + 5, 0x01); },
     "at byte 3620: expected the bytes 80 00 in route list 0, found 80 01"},
    {"route length 0", [](std::string* b) { set_byte(b, kRoute0 + 7, 0); },
     "at byte 3622: expected a route text length of 1 or more in route list 0, found 0"},
    {"route length past the end", [](std::string* b) { set_byte(b, kRoute2 + 7, 200); },
     "at byte 3655: expected route text 2 of 200 bytes, found only 7 bytes"},
    {"route text without its zero", [](std::string* b) { set_byte(b, 3661, 'x'); },
     "at byte 3661: expected the zero that ends route text 2, found 0x78"},
    {"zero inside a route text", [](std::string* b) { set_byte(b, kRoute0 + 8 + 4, 0); },
     "at byte 3628: expected route text 0 to hold no zero byte before its end, found one"},
    {"a byte after the last route", [](std::string* b) { b->push_back('\n'); },
     "at byte 3662: expected the end of the file after the last route list, found 1 more "
     "byte"},
};

TEST(ReadMap, EveryKindOfDamageNamesItsOffset) {
  const std::string good = full_sheet_map();
  for (const Damage& d : kDamages) {
    // A fresh copy for each case keeps one damage from hiding or shifting the next.
    std::string bytes = good;
    d.apply(&bytes);
    MapContents map;
    std::string err;
    EXPECT_FALSE(parse_bytes(bytes, &map, &err)) << d.what;
    EXPECT_EQ(err, d.error) << d.what;
  }
}

// Legal but odd: the file is shown, with a warning for each.
struct Oddity {
  const char* what;
  std::function<void(std::string*)> apply;
  const char* warning;
};

// Numbers inside entity records are little-endian, while the counts and route fields are
// big-endian, hence the two put_u32 helpers. With 10 entities the valid indexes are 0 to 9, so 10
// is the first one outside. Parent 99 of entity 3 is both outside the table and after the entity,
// yet only the first is reported.
const Oddity kOddities[] = {
    {"parent outside", [](std::string* b) { put_u32_le_at(b, record_byte(3, 304), 99); },
     "entity 3: parent index 99 is outside the table of 10"},
    {"negative parent",
     [](std::string* b) { put_u32_le_at(b, record_byte(3, 304), 0xFFFFFFFF); },
     "entity 3: parent index -1 is outside the table of 10"},
    {"parent after the entity", [](std::string* b) { put_u32_le_at(b, record_byte(2, 304), 5); },
     "entity 2: parent index 5 comes after the entity"},
    {"second body outside", [](std::string* b) { put_u32_le_at(b, record_byte(8, 308), 10); },
     "entity 8: second body index 10 is outside the table of 10"},
    {"position not a number",
     [](std::string* b) {
       // Position x, y and z are 8-byte reals from byte 264 on, so y is at 272.
       put_f64_le_at(b, record_byte(5, 272), std::numeric_limits<double>::quiet_NaN());
     },
     "entity 5: position y is not a finite number"},
    {"infinite position",
     [](std::string* b) {
       put_f64_le_at(b, record_byte(2, 264), -std::numeric_limits<double>::infinity());
     },
     "entity 2: position x is not a finite number"},
    {"infinite radius", [](std::string* b) { put_u32_le_at(b, record_byte(2, 312), 0x7F800000); },
     "entity 2: radius is not a finite number"},
    {"route at a body", [](std::string* b) { put_u32_be_at(b, kRoute0, 2); },
     "route list 0: location 2 is not an lpoint"},
    {"route outside the table", [](std::string* b) { put_u32_be_at(b, kRoute2, 77); },
     "route list 2: location 77 is outside the table of 10"},
};

TEST(ReadMap, OddButLegalValuesAreWarnedAbout) {
  const std::string good = full_sheet_map();
  for (const Oddity& o : kOddities) {
    std::string bytes = good;
    o.apply(&bytes);
    MapContents map;
    std::string err;
    ASSERT_TRUE(parse_bytes(bytes, &map, &err)) << o.what << ": " << err;
    // Exactly one warning is required, so a value that sets off a second check fails here too. The
    // assertion also guards the use of warnings[0] below.
    ASSERT_EQ(map.warnings.size(), 1u) << o.what;
    EXPECT_EQ(describe_warning(map, map.warnings[0]), o.warning) << o.what;
  }
}

TEST(ReadMap, TablesBeyondWhatMapbakeWritesAreWarnedAbout) {
  // mapbake refuses such sheets: build the file the way it would look.
  std::string bytes(4, '\0');
  put_u32_be_at(&bytes, 0, 1001);
  EntityRecord center;
  clear_record(&center);
  store_name(&center, "C");
  // The parser demands this marker in each record; without it the map would be refused at record 0
  // and no warning could be examined.
  center.marker = kRecordMarker;
  center.orientation[0] = 1.0f;
  unsigned char encoded[kEntityRecordSize];
  encode_entity(center, encoded);
  // The length is passed because the encoded record contains zero bytes.
  std::string record(reinterpret_cast<const char*>(encoded), kEntityRecordSize);
  for (int i = 0; i < 1001; ++i)
    bytes += record;
  // The route block header followed by a big-endian route count, 0x65 = 101, one above what
  // mapbake writes.
  bytes += std::string("\0\0\0\x11\0\0\0\x11\0\0\0\x65", 12);
  // Each list takes 10 bytes: location 0, the bytes 80 00, length 2, then a space and its zero.
  for (int i = 0; i < 101; ++i)
    bytes += std::string("\0\0\0\0\x80\0\0\x02 \0", 10);

  MapContents map;
  std::string err;
  ASSERT_TRUE(parse_bytes(bytes, &map, &err)) << err;
  // Two warnings in all, entities before routes: each count is reported once, and the 101 lists at
  // location 0 add none.
  ASSERT_EQ(map.warnings.size(), 2u);
  EXPECT_EQ(describe_warning(map, map.warnings[0]),
            "1001 entities, more than the 1000 that mapbake writes");
  EXPECT_EQ(describe_warning(map, map.warnings[1]),
            "101 route lists, more than the 100 that mapbake writes");
}

// The reader takes any bytes: every cut of a good file, and many files
// with random bytes changed.
TEST(ReadMap, SurvivesEveryCutOfAGoodFile) {
  const std::string good = full_sheet_map();
  // Stops before the full size, since the uncut map is valid. Each shorter prefix must fail
  // because the counts fix where the map ends.
  for (std::size_t n = 0; n < good.size(); ++n) {
    MapContents map;
    std::string err;
    EXPECT_FALSE(parse_bytes(good.substr(0, n), &map, &err)) << n;
    EXPECT_EQ(err.compare(0, 8, "at byte "), 0) << n;
  }
}

TEST(ReadMap, SurvivesRandomDamage) {
  // Counts the damaged copies that still parse. The lower bound at the end keeps the test from
  // passing with a parser that refuses everything.
  int shown = 0;
  for_each_damaged_copy(full_sheet_map(), [&](const std::string& bytes) {
    MapContents map;
    std::string err;
    if (parse_bytes(bytes, &map, &err)) {
      ++shown;
    } else {
      EXPECT_EQ(err.compare(0, 8, "at byte "), 0);
    }
  });
  EXPECT_GT(shown, 100);  // some damage is legal: names, positions, codes
}

// Every byte of a good file is either decoded or checked: change any one
// byte and the file is refused or what the reader gives back changes.
bool same_contents(const MapContents& a, const MapContents& b) {
  if (a.entities.size() != b.entities.size() || a.routes.size() != b.routes.size())
    return false;
  for (std::size_t i = 0; i < a.entities.size(); ++i) {
    unsigned char x[kEntityRecordSize], y[kEntityRecordSize];
    // Comparing encoded bytes instead of fields lets a changed sign of zero or a not-a-number
    // value count as a difference or a match by its bits, which == on reals would not do.
    encode_entity(a.entities[i], x);
    encode_entity(b.entities[i], y);
    if (std::memcmp(x, y, kEntityRecordSize) != 0)
      return false;
  }
  for (std::size_t i = 0; i < a.routes.size(); ++i) {
    const RouteEntry& r = a.routes[i];
    const RouteEntry& q = b.routes[i];
    // Each text is taken from its own map's bytes. Offsets and warnings are left out of the
    // comparison.
    if (r.location != q.location || a.bytes.compare(r.text_offset, r.text_length, b.bytes,
                                                    q.text_offset, q.text_length) != 0)
      return false;
  }
  return true;
}

TEST(ReadMap, EveryByteIsDecodedOrChecked) {
  const std::string good = full_sheet_map();
  MapContents map;
  std::string err;
  ASSERT_TRUE(parse_bytes(good, &map, &err)) << err;
  for (std::size_t i = 0; i < good.size(); ++i) {
    // Flips the lowest and then the highest bit. In the last byte of list 0's location, 0x01 turns
    // 8 into 9: the map still parses, so the difference must show in same_contents. In byte 3 it
    // makes the entity count 11, and the map is refused.
    for (unsigned char flip : {0x01, 0x80}) {
      std::string bytes = good;
      bytes[i] = static_cast<char>(bytes[i] ^ flip);
      MapContents changed;
      if (!parse_bytes(bytes, &changed, &err))
        continue;
      EXPECT_FALSE(same_contents(map, changed)) << "byte " << i << " flipped by " << int{flip};
    }
  }
}

TEST(ReadFile, TooLargeMissingAndUnreadableFilesFail) {
  ScratchDir dir;
  std::string big = dir.file("big.map");
  // One byte over the limit of 4 << 20 = 4194304; the next case, with exactly that many bytes,
  // must be read.
  write_file_bytes(big, std::string(kMaxMapFileBytes + 1, '\0'));
  std::string bytes, err;
  EXPECT_FALSE(read_map_bytes(big.c_str(), &bytes, &err));
  EXPECT_EQ(err, big + " holds more than 4194304 bytes, too many for a map file");

  std::string at_limit = dir.file("limit.map");
  write_file_bytes(at_limit, std::string(kMaxMapFileBytes, '\0'));
  EXPECT_TRUE(read_map_bytes(at_limit.c_str(), &bytes, &err)) << err;
  EXPECT_EQ(bytes.size(), kMaxMapFileBytes);

  std::string missing = dir.file("missing.map");
  EXPECT_FALSE(read_map_bytes(missing.c_str(), &bytes, &err));
  EXPECT_EQ(err, "cannot open " + missing);
  // A directory may fail at opening or only at reading, depending on the platform, so only the
  // start of the message is checked.
  EXPECT_FALSE(read_map_bytes(dir.path.string().c_str(), &bytes, &err));
  EXPECT_EQ(err.find("cannot "), 0u) << err;
}

}  // namespace
}  // namespace mapfile
