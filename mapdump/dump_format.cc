/*
 * Classifies entity records, resolves the references between them and turns raw map bytes into
 * text fit to show. The byte-level work rests on utf8_sequence_length: validation, escaping and
 * lossy conversion walk a string by the lengths it returns, and a 0 marks one byte that fits no
 * sequence. The append functions add to the end of the caller's string, so pieces can be chained.
 * The string views handed out for names and route texts point into the record or the map and are
 * good only while that object lives unchanged.
 */
#include "mapdump/dump_format.h"

#include <charconv>
#include <cstring>

#include "mapfile/entity_fields.h"

using mapfile::EntityRecord;
using mapfile::MapContents;
using mapfile::RouteEntry;
using mapfile::clear_record;
using mapfile::encode_entity;
using mapfile::kEntityRecordSize;
using mapfile::kKindBelt;
using mapfile::kKindBody;
using mapfile::kKindLpoint;
using mapfile::kKindNebula;
using mapfile::kKindStar;
using mapfile::kKindStation;

namespace {

// What a Center row writes, under the name and marker of `rec`.
EntityRecord center_like(const EntityRecord& rec) {
  EntityRecord center;
  // Clearing comes first because it would wipe the fields set below. Name and marker are taken
  // from the record itself, so they can't be what makes is_center_record() say no.
  clear_record(&center);
  center.kind = kKindBody;
  std::memcpy(center.name, rec.name, sizeof center.name);
  center.marker = rec.marker;
  center.orientation[0] = 1.0f;
  return center;
}

// Code points shown as escapes although they are well-formed: the C1
// controls, those that break a line or turn the reading direction, and the
// two noncharacters that XML does not allow.
bool hidden_code_point(uint32_t cp) {
  return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
         (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFFFE ||
         cp == 0xFFFF;
}

uint32_t decode_utf8(const unsigned char* p, std::size_t length) {
  if (length == 1)
    return p[0];
  // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. C3 91 gives 0x03, then (0x03 << 6) | 0x11 = 0xD1. The length must come from
  // utf8_sequence_length(), as nothing is checked here.
  uint32_t cp = p[0] & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i)
    cp = (cp << 6) | (p[i] & 0x3F);
  return cp;
}

void append_byte_escape(std::string* out, unsigned char byte) {
  static const char kHex[] = "0123456789abcdef";
  char esc[4] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
  // The array has no closing zero, so the count must be given.
  out->append(esc, 4);
}

}  // namespace

bool is_center_record(const EntityRecord& rec) {
  // A body away from the origin is told apart without encoding both records:
  // most records of a map are such bodies.
  static const double kOrigin[3] = {0.0, 0.0, 0.0};
  // The comparison is by bits, not by value: a coordinate of -0.0 counts as away from the origin
  // and makes the record a body.
  if (rec.kind != kKindBody || std::memcmp(rec.position, kOrigin, sizeof kOrigin) != 0)
    return false;
  unsigned char bytes[kEntityRecordSize];
  unsigned char center[kEntityRecordSize];
  encode_entity(rec, bytes);
  encode_entity(center_like(rec), center);
  // Encoded bytes are compared instead of structs, so padding has no say and a difference in any
  // encoded field is enough to make a body.
  return std::memcmp(bytes, center, kEntityRecordSize) == 0;
}

const char* entity_kind_name(const EntityRecord& rec) {
  switch (rec.kind) {
    case kKindBody: return is_center_record(rec) ? "center" : "body";
    case kKindStation: return "station";
    case kKindLpoint: return "lpoint";
    case kKindBelt: return "belt";
    case kKindStar: return "star";
    case kKindNebula: return "nebula";
  }
  // A kind outside the cases above ends here, so callers get a printable string for every record.
  return "unknown";
}

std::string_view entity_name(const EntityRecord& rec) {
  const void* end = std::memchr(rec.name, 0, sizeof rec.name);
  // A name that fills the whole field has no zero; the field size then bounds it.
  std::size_t n = end ? static_cast<const char*>(end) - rec.name : sizeof rec.name;
  return std::string_view(rec.name, n);
}

const EntityRecord* entity_at(const MapContents& map, int64_t index) {
  // The size is cast to signed so that a negative index isn't turned into a huge unsigned one in
  // the comparison.
  if (index < 0 || index >= static_cast<int64_t>(map.entities.size()))
    return nullptr;
  return &map.entities[static_cast<std::size_t>(index)];
}

const EntityRecord* route_owner(const MapContents& map, const RouteEntry& route) {
  const EntityRecord* owner = entity_at(map, route.location);
  if (route.location == 0 && owner && owner->kind != kKindLpoint)
    return nullptr;
  return owner;
}

std::string_view route_text(const MapContents& map, const RouteEntry& route) {
  // There is no range check here: the entry's offset and length must already lie within map.bytes.
  return std::string_view(map.bytes.data() + route.text_offset, route.text_length);
}

bool next_route_name(std::string_view text, std::size_t* pos, std::string_view* name) {
  if (text == " " || *pos >= text.size())
    return false;
  std::size_t semi = text.find(';', *pos);
  // A last piece without ";" ends at the text's end, and *pos then lands one past the size, which
  // is why the test above is >=. "A;B" moves *pos from 0 to 2 to 4, with a size of 3.
  if (semi == std::string_view::npos)
    semi = text.size();
  *name = text.substr(*pos, semi - *pos);
  *pos = semi + 1;
  return true;
}

// Well-formed sequences as Unicode defines them: no overlong forms, no
// surrogates, nothing above U+10FFFF.
std::size_t utf8_sequence_length(const unsigned char* p, std::size_t n) {
  if (n == 0)
    return 0;
  unsigned char b = p[0];
  if (b < 0x80)
    return 1;
  std::size_t length;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  // C0 and C1 are left out because they could only start overlong forms of ASCII.
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    // The second byte's range narrows for two lead bytes: below E0 A0 the form would be overlong,
    // and above ED 9F it would be a surrogate.
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    // F0 below 90 would be overlong, and F4 above 8F would pass U+10FFFF.
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // The length test stands first so that p[1] isn't read when the sequence is cut short.
  if (n < length || p[1] < lo || p[1] > hi)
    return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF)
      return 0;
  }
  return length;
}

bool is_valid_utf8(std::string_view bytes) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t n = utf8_sequence_length(p + i, bytes.size() - i);
    if (n == 0)
      return false;
    i += n;
  }
  return true;
}

void append_escaped(std::string* out, std::string_view bytes, bool escape_quotes) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    // A run of printable ASCII goes out in one piece.
    std::size_t plain = i;
    // With escape_quotes, a quote or backslash ends the run and falls through to the code below,
    // which puts a backslash before it.
    while (plain < n && p[plain] >= 0x20 && p[plain] < 0x7F &&
           !(escape_quotes && (p[plain] == '"' || p[plain] == '\\')))
      ++plain;
    if (plain > i) {
      out->append(reinterpret_cast<const char*>(p + i), plain - i);
      i = plain;
      continue;
    }
    std::size_t length = utf8_sequence_length(p + i, n - i);
    if (length == 0) {
      // Just one byte is consumed, so the next is judged afresh: C3 28 gives \xc3 and then a plain
      // "(".
      append_byte_escape(out, p[i++]);
      continue;
    }
    uint32_t cp = decode_utf8(p + i, length);
    if (cp < 0x20 || cp == 0x7F || hidden_code_point(cp)) {
      // The raw bytes are escaped, not the code point: U+0085 shows as \xc2\x85.
      for (std::size_t k = 0; k < length; ++k)
        append_byte_escape(out, p[i + k]);
    } else {
      if (escape_quotes && (cp == '"' || cp == '\\'))
        out->push_back('\\');
      out->append(reinterpret_cast<const char*>(p + i), length);
    }
    i += length;
  }
}

void append_quoted(std::string* out, std::string_view bytes) {
  out->push_back('"');
  append_escaped(out, bytes, true);
  out->push_back('"');
}

void append_utf8_lossy(std::string* out, std::string_view bytes) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    std::size_t length = utf8_sequence_length(p + i, n - i);
    if (length == 0) {
      out->append("\xEF\xBF\xBD");  // U+FFFD
      // Stepping by one gives a mark per byte: the cut-short E2 82 becomes two U+FFFD.
      ++i;
    } else {
      out->append(reinterpret_cast<const char*>(p + i), length);
      i += length;
    }
  }
}

void append_hex(std::string* out, std::string_view bytes) {
  static const char kHex[] = "0123456789abcdef";
  // The unsigned type matters: a byte from 0x80 up held in a signed char would give a negative
  // index.
  for (unsigned char c : bytes) {
    out->push_back(kHex[c >> 4]);
    out->push_back(kHex[c & 15]);
  }
}

void append_double(std::string* out, double value) {
  char buf[64];
  // Without a format or precision, to_chars picks the shortest text that reads back exactly. It
  // writes no closing zero, so r.ptr marks the end.
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
  out->append(buf, r.ptr);
}

void append_float(std::string* out, float value) {
  char buf[64];
  // The float overload is needed: widened to double first, the value would print with the extra
  // digits that tell doubles apart.
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
  out->append(buf, r.ptr);
}
