/*
 * Loads a map file into memory and parses it strictly from front to back: entity count, records,
 * route block header, route count, route lists, end of file. A break in the layout stops the parse
 * with the byte offset at which it was found, while a sound layout with odd values is accepted and
 * leaves warnings in the map, which describe_warning puts into words. The position moves forward
 * only after a size test, so size - pos does not wrap. Records are checked as raw bytes before
 * they are decoded, and the value checks of a table wait until the whole table has been read.
 */
#include "mapfile/map_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/platform.h"
#include "mapfile/byte_order.h"
#include "mapfile/entity_fields.h"

namespace mapfile {

namespace {

// Builds "at byte N: " followed by the printf-style rest.
bool fail(std::string* err, std::size_t offset, const char* format, ...)
    PLATFORM_PRINTF(3, 4);

// Returns false so that a caller can report and leave in one statement. A message longer than rest
// is cut, not overrun.
bool fail(std::string* err, std::size_t offset, const char* format, ...) {
  char head[64];
  std::snprintf(head, sizeof head, "at byte %zu: ", offset);
  char rest[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(rest, sizeof rest, format, args);
  va_end(args);
  *err = std::string(head) + rest;
  return false;
}

const char* plural(std::size_t n) {
  return n == 1 ? "" : "s";
}

// "00 00 00 11" for the bytes 0 0 0 17.
std::string hex_bytes(const unsigned char* bytes, int n) {
  std::string s;
  char buf[4];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, i == 0 ? "%02x" : " %02x", bytes[i]);
    s += buf;
  }
  return s;
}

void route_block_header(unsigned char header[kRouteBlockHeaderSize]) {
  // Gives 00 00 00 11 00 00 00 11, used both to compare with the file and to print in the message.
  put_u32_be(header, kRouteBlockTag);
  put_u32_be(header + 4, kRouteBlockTag);
}

const char* kind_with_article(uint8_t kind) {
  switch (kind) {
    case kKindBody: return "a center or body";
    case kKindStation: return "a station";
    case kKindLpoint: return "an lpoint";
    case kKindBelt: return "a belt";
    case kKindStar: return "a star";
    case kKindNebula: return "a nebula";
  }
  return "an unknown kind";
}

// The first byte from `from` up to `to` that is not zero, or `to`: eight
// at a time, since most of a record's bytes are the zeros after its name.
int first_nonzero(const unsigned char* rec, int from, int to) {
  int i = from;
  for (; i + 8 <= to; i += 8) {
    uint64_t word;
    // memcpy because rec + i need not be aligned; the byte order of word is of no account when it
    // is only compared with zero.
    std::memcpy(&word, rec + i, sizeof word);
    if (word != 0)
      break;
  }
  // Finds the exact byte inside the word that stopped the loop, or goes through the last few
  // bytes. From 316 to 360 five words reach 356 and four bytes are left for here.
  while (i < to && rec[i] == 0)
    ++i;
  return i;
}

// The name runs from the field's first byte to its zero, which comes by
// the field's last byte at the latest; every byte after it is zero too.
bool check_name_field(const unsigned char* rec, const EntityField& field, std::size_t base,
                      int32_t index, std::string* err) {
  const int last = field.offset + field_size(field) - 1;
  const void* zero = std::memchr(rec + field.offset, 0, last - field.offset + 1);
  if (zero == nullptr)
    return fail(err, base + last,
                "expected the zero that ends the name of entity record %d by its byte %d, "
                "found 0x%02x",
                index, last, rec[last]);
  int end = static_cast<int>(static_cast<const unsigned char*>(zero) - rec);
  // For the name "Ares" the zero is at byte 5 and bytes 6 to 262 are searched. When the zero is
  // the field's last byte the range is empty, which gives last + 1 and passes.
  int i = first_nonzero(rec, end + 1, last + 1);
  if (i <= last)
    return fail(err, base + i,
                "expected zero bytes after the name of entity record %d, found 0x%02x", index,
                rec[i]);
  return true;
}

// The runs of bytes that no field of a kind covers, which a good record
// holds zero: worked out once per kind from the field table.
struct ZeroRuns {
  // Two runs have a covered byte between them, so 360 bytes hold at most 180 runs and the arrays
  // suffice.
  int count = 0;
  int from[kEntityRecordSize / 2 + 1];
  int to[kEntityRecordSize / 2 + 1];
};

void find_zero_runs(uint8_t kind, ZeroRuns* runs) {
  bool used[kEntityRecordSize];
  bytes_used_by_kind(kind, used);
  runs->count = 0;
  for (int i = 0; i < kEntityRecordSize;) {
    if (used[i]) {
      ++i;
      continue;
    }
    // Runs are half open. A body gives three: 309 to 311, 319 to 320 and 359 to 360.
    int start = i;
    while (i < kEntityRecordSize && !used[i])
      ++i;
    runs->from[runs->count] = start;
    runs->to[runs->count] = i;
    ++runs->count;
  }
}

const int kKindsWithRuns = 8;

const ZeroRuns& zero_runs_of_kind(uint8_t kind) {
  struct AllKinds {
    ZeroRuns kinds[kKindsWithRuns];
    AllKinds() {
      for (int k = 0; k < kKindsWithRuns; ++k)
        find_zero_runs(static_cast<uint8_t>(k), &kinds[k]);
    }
  };
  // Built on the first call and shared by later ones; initialisation of a local static is done
  // once even with several threads. kind must be below 8, which check_record sees to.
  static const AllKinds all;
  return all.kinds[kind];
}

// The checks of one field's bytes that its role asks for.
bool check_field(const unsigned char* rec, const EntityField& field, std::size_t base,
                 int32_t index, std::string* err) {
  uint8_t byte = rec[field.offset];
  switch (field.role) {
    case FieldRole::kKind:
      if (!known_kind(byte))
        return fail(err, base + field.offset,
                    "expected an entity kind (0, 1, 2, 4, 5 or 7) in entity record %d, "
                    "found %d",
                    index, byte);
      return true;
    case FieldRole::kName: return check_name_field(rec, field, base, index, err);
    case FieldRole::kMarker:
      if (byte != kRecordMarker)
        return fail(err, base + field.offset, "expected the marker %d in entity record %d, found %d",
                    kRecordMarker, index, byte);
      return true;
    case FieldRole::kValue:
    // An index outside the table is no reason to refuse a file; check_record_values warns about it
    // once the records are decoded.
    case FieldRole::kEntityIndex: return true;
  }
  return true;
}

// Checks the fields the record's kind uses, then that every byte no such
// field covers is zero. So every byte of a good file is either shown by the
// dump or known to be zero, and a dump shows every change.
bool check_record(const unsigned char* rec, std::size_t base, int32_t index,
                  std::string* err) {
  uint8_t kind = rec[kKindOffset];
  // The kind field is the first row of the table, so an unknown kind is reported before anything
  // else about the record.
  for (int f = 0; f < kEntityFieldCount; ++f) {
    const EntityField& field = kEntityFields[f];
    if (kind_uses_field(kind, field) && !check_field(rec, field, base, index, err))
      return false;
  }
  ZeroRuns other;
  if (kind >= kKindsWithRuns)
    find_zero_runs(kind, &other);
  const ZeroRuns& runs = kind < kKindsWithRuns ? zero_runs_of_kind(kind) : other;
  for (int r = 0; r < runs.count; ++r) {
    // The end of the run means that all its bytes are zero. A result before it is the first
    // offending byte, which the message names by its place in the record and in the file.
    int offset = first_nonzero(rec, runs.from[r], runs.to[r]);
    if (offset < runs.to[r])
      return fail(err, base + offset,
                  "expected zero in byte %d of entity record %d (%s leaves it zero), "
                  "found 0x%02x",
                  offset, index, kind_with_article(kind), rec[offset]);
  }
  return true;
}

void warn(MapContents* map, WarningKind kind, int32_t index, int64_t value,
          const char* field = nullptr) {
  // field is stored as a pointer, so it must outlive the map; the callers here pass string
  // literals or leave it null.
  map->warnings.push_back(MapWarning{kind, index, value, field});
}

// Reals that are not finite numbers, and parents outside the table.
void check_record_values(MapContents* map, int32_t index) {
  // Members the kind does not use were left zero by decode_entity, so they pass the finite tests
  // whatever the kind.
  const EntityRecord& rec = map->entities[index];
  static const char* const kPositionFields[3] = {"position x", "position y", "position z"};
  static const char* const kOrientationFields[3] = {"orientation x", "orientation y",
                                                    "orientation z"};
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(rec.position[i]))
      warn(map, kWarnNotFinite, index, 0, kPositionFields[i]);
  }
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(rec.orientation[i]))
      warn(map, kWarnNotFinite, index, 0, kOrientationFields[i]);
  }
  if (!std::isfinite(rec.scale))
    warn(map, kWarnNotFinite, index, 0, "scale");
  if (!std::isfinite(rec.radius))
    warn(map, kWarnNotFinite, index, 0, "radius");
  for (int i = 0; i < 9; ++i) {
    // One warning stands for all nine values.
    if (!std::isfinite(rec.triples[i])) {
      warn(map, kWarnNotFinite, index, 0, "triples");
      break;
    }
  }

  // The two parent warnings exclude each other. In a table of 10, entity 3 with parent 99 is
  // outside, with parent 5 later, and with parent 3, itself, draws no warning.
  if (rec.parent_index < 0 || rec.parent_index >= map->entity_count)
    warn(map, kWarnParentOutside, index, rec.parent_index);
  else if (rec.parent_index > index)
    warn(map, kWarnParentLater, index, rec.parent_index);
  if (rec.kind == kKindLpoint) {
    int32_t second = rec.second_index;
    if (second < 0 || second >= map->entity_count)
      warn(map, kWarnSecondOutside, index, second);
  }
}

// The entity count and the records, from byte 0.
bool parse_entities(MapContents* map, std::size_t* pos, std::string* err) {
  const unsigned char* data = reinterpret_cast<const unsigned char*>(map->bytes.data());
  std::size_t size = map->bytes.size();
  // Must come first: get_u32_be reads four bytes, and the subtraction further down would wrap for
  // a shorter file.
  if (size < static_cast<std::size_t>(kEntityCountSize))
    return fail(err, 0, "expected the %d-byte entity count, found only %zu byte%s",
                kEntityCountSize, size, plural(size));
  int32_t count = static_cast<int32_t>(get_u32_be(data));
  if (count < 0)
    return fail(err, 0, "expected an entity count of 0 or more, found %d", count);
  map->entity_count = count;

  // Reserve only what the file can hold: the count itself is untrusted.
  std::size_t fits = (size - kEntityCountSize) / kEntityRecordSize;
  // A count of 1000000 in a file of 364 bytes reserves room for one record.
  map->entities.reserve(static_cast<std::size_t>(count) < fits ? count : fits);
  *pos = kEntityCountSize;
  for (int32_t i = 0; i < count; ++i) {
    if (size - *pos < static_cast<std::size_t>(kEntityRecordSize))
      return fail(err, *pos,
                  "expected entity record %d of %d (%d bytes), found only %zu byte%s", i,
                  count, kEntityRecordSize, size - *pos, plural(size - *pos));
    if (!check_record(data + *pos, *pos, i, err))
      return false;
    map->entities.emplace_back();
    decode_entity(data + *pos, &map->entities.back());
    *pos += kEntityRecordSize;
  }
  for (int32_t i = 0; i < count; ++i)
    check_record_values(map, i);
  // Too many entities is a warning and not an error; index -1 stands for the file as a whole.
  if (count > kMaxEntities)
    warn(map, kWarnManyEntities, -1, count);
  return true;
}

// One route entry at *pos: location, tag, length, text and its zero.
bool parse_route(MapContents* map, int32_t index, std::size_t* pos, std::string* err) {
  const unsigned char* data = reinterpret_cast<const unsigned char*>(map->bytes.data());
  std::size_t size = map->bytes.size();
  std::size_t start = *pos;
  if (size - start < static_cast<std::size_t>(kRouteEntryHeadSize))
    return fail(err, start,
                "expected the %d-byte head of route list %d of %d, found only %zu byte%s",
                kRouteEntryHeadSize, index, map->route_count, size - start,
                plural(size - start));
  if (data[start + 4] != kRouteEntryTag[0] || data[start + 5] != kRouteEntryTag[1])
    return fail(err, start + 4, "expected the bytes %s in route list %d, found %02x %02x",
                hex_bytes(kRouteEntryTag, 2).c_str(), index, data[start + 4], data[start + 5]);
  std::size_t length = get_u16_be(data + start + 6);
  if (length == 0)
    return fail(err, start + 6,
                "expected a route text length of 1 or more in route list %d, found 0", index);

  // The text, then its one zero, which must be the last of its bytes.
  std::size_t text = start + kRouteEntryHeadSize;
  if (size - text < length)
    return fail(err, text, "expected route text %d of %zu byte%s, found only %zu byte%s", index,
                length, plural(length), size - text, plural(size - text));
  // length is at least 1 here, so length - 1 does not wrap; for an empty text it is 0 and nothing
  // is searched.
  const void* zero = std::memchr(data + text, 0, length - 1);
  if (zero != nullptr)
    return fail(err, static_cast<const unsigned char*>(zero) - data,
                "expected route text %d to hold no zero byte before its end, found one", index);
  if (data[text + length - 1] != 0)
    return fail(err, text + length - 1,
                "expected the zero that ends route text %d, found 0x%02x", index,
                data[text + length - 1]);

  int32_t location = static_cast<int32_t>(get_u32_be(data + start));
  // Keeps offsets into bytes instead of a copy of the text, so bytes must stay as they are while
  // the routes are in use. The stored length leaves out the zero: "Deneb;" has length 7 in the
  // file and 6 here, and its entry takes 15 bytes.
  map->routes.push_back(RouteEntry{location, start, text, length - 1});
  *pos = text + length;
  return true;
}

// Where a route list sits: an Lpoint's record, or 0 for a list of its own.
void check_route_values(MapContents* map, int32_t index) {
  const RouteEntry& route = map->routes[index];
  // Location 0 is accepted even in a map without entities, where it lies outside the table. The
  // order of the tests also keeps the lookup in entities within range.
  if (route.location < 0 || route.location >= map->entity_count) {
    if (route.location != 0)
      warn(map, kWarnLocationOutside, index, route.location);
  } else if (route.location != 0 && map->entities[route.location].kind != kKindLpoint) {
    warn(map, kWarnLocationNotLpoint, index, route.location);
  }
  // text_length has no zero in it, so 1023 characters pass and 1024 draw the warning.
  if (route.text_length >= static_cast<std::size_t>(kRouteTextSize))
    warn(map, kWarnLongRouteText, index, static_cast<int64_t>(route.text_length));
}

// The route block from *pos to the end of the file.
bool parse_routes(MapContents* map, std::size_t pos, std::string* err) {
  const unsigned char* data = reinterpret_cast<const unsigned char*>(map->bytes.data());
  std::size_t size = map->bytes.size();
  unsigned char header[kRouteBlockHeaderSize];
  route_block_header(header);
  std::string expected = hex_bytes(header, kRouteBlockHeaderSize);
  if (size - pos < static_cast<std::size_t>(kRouteBlockHeaderSize))
    return fail(err, pos, "expected the route block header %s, found only %zu byte%s",
                expected.c_str(), size - pos, plural(size - pos));
  if (std::memcmp(data + pos, header, kRouteBlockHeaderSize) != 0)
    return fail(err, pos, "expected the route block header %s, found %s", expected.c_str(),
                hex_bytes(data + pos, kRouteBlockHeaderSize).c_str());
  pos += kRouteBlockHeaderSize;
  if (size - pos < static_cast<std::size_t>(kRouteCountSize))
    return fail(err, pos, "expected the %d-byte route count, found only %zu byte%s",
                kRouteCountSize, size - pos, plural(size - pos));
  int32_t count = static_cast<int32_t>(get_u32_be(data + pos));
  if (count < 0)
    return fail(err, pos, "expected a route count of 0 or more, found %d", count);
  map->route_count = count;
  pos += kRouteCountSize;

  // An entry takes its head and a zero at least: reserve no more than that
  // allows.
  std::size_t fits = (size - pos) / (kRouteEntryHeadSize + 1);
  // The smallest entry takes 9 bytes, so 100 bytes left allow for 11 entries at most.
  map->routes.reserve(static_cast<std::size_t>(count) < fits ? count : fits);
  for (int32_t i = 0; i < count; ++i) {
    if (!parse_route(map, i, &pos, err))
      return false;
  }
  // Nothing may follow the last list, so bytes added to the end of a file are refused, not
  // ignored.
  if (pos != size)
    return fail(err, pos,
                "expected the end of the file after the last route list, found %zu more byte%s",
                size - pos, plural(size - pos));
  for (int32_t i = 0; i < count; ++i)
    check_route_values(map, i);
  if (count > kMaxRoutes)
    warn(map, kWarnManyRoutes, -1, count);
  return true;
}

}  // namespace

bool read_map_bytes(const char* path, std::string* bytes, std::string* err) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    *err = std::string("cannot open ") + path;
    return false;
  }
  // Read one byte past the limit to tell a file at the limit from a larger one.
  bytes->clear();
  // Room for the whole file where its size is known, so that it is not
  // copied again each time the text grows.
  if (std::fseek(f, 0, SEEK_END) == 0) {
    long end = std::ftell(f);
    if (end > 0)
      bytes->reserve(std::min(static_cast<std::size_t>(end), kMaxMapFileBytes + 1));
    // The position is now at the end, so without this step back the read would find an empty file.
    if (std::fseek(f, 0, SEEK_SET) != 0) {
      std::fclose(f);
      *err = std::string("cannot read ") + path;
      return false;
    }
  }
  char buf[65536];
  std::size_t n;
  // The size is tested before the read, so no read starts once the limit is passed. The last one
  // may overshoot by up to a whole buffer, and the test after the loop refuses such a file.
  while (bytes->size() <= kMaxMapFileBytes && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
    bytes->append(buf, n);
  // Asked before fclose, after which f may not be used. fread returns 0 both at the end of the
  // file and on an error, and this tells them apart.
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    *err = std::string("cannot read ") + path;
    return false;
  }
  if (bytes->size() > kMaxMapFileBytes) {
    char msg[96];
    std::snprintf(msg, sizeof msg, " holds more than %zu bytes, too many for a map file",
                  kMaxMapFileBytes);
    *err = path + std::string(msg);
    return false;
  }
  return true;
}

bool parse_map(MapContents* map, std::string* err) {
  // Everything but bytes is reset, so the same map can be parsed again after its bytes change.
  // After a failure the map holds whatever was read up to that point.
  map->entity_count = 0;
  map->route_count = 0;
  map->entities.clear();
  map->routes.clear();
  map->warnings.clear();
  std::size_t pos = 0;
  return parse_entities(map, &pos, err) && parse_routes(map, pos, err);
}

std::string describe_warning(const MapContents& map, const MapWarning& w) {
  char buf[200];
  long long v = static_cast<long long>(w.value);
  switch (w.kind) {
    case kWarnManyEntities:
      std::snprintf(buf, sizeof buf, "%lld entities, more than the %d that mapbake writes", v,
                    kMaxEntities);
      break;
    case kWarnManyRoutes:
      std::snprintf(buf, sizeof buf, "%lld route lists, more than the %d that mapbake writes",
                    v, kMaxRoutes);
      break;
    case kWarnParentOutside:
      std::snprintf(buf, sizeof buf, "entity %d: parent index %lld is outside the table of %d",
                    w.index, v, map.entity_count);
      break;
    case kWarnParentLater:
      std::snprintf(buf, sizeof buf, "entity %d: parent index %lld comes after the entity",
                    w.index, v);
      break;
    case kWarnSecondOutside:
      std::snprintf(buf, sizeof buf,
                    "entity %d: second body index %lld is outside the table of %d", w.index, v,
                    map.entity_count);
      break;
    case kWarnNotFinite:
      // The one warning that reads field, so a warning of this kind must be given a name.
      std::snprintf(buf, sizeof buf, "entity %d: %s is not a finite number", w.index, w.field);
      break;
    case kWarnLocationOutside:
      std::snprintf(buf, sizeof buf,
                    "route list %d: location %lld is outside the table of %d", w.index, v,
                    map.entity_count);
      break;
    case kWarnLocationNotLpoint:
      std::snprintf(buf, sizeof buf, "route list %d: location %lld is not an lpoint", w.index,
                    v);
      break;
    case kWarnLongRouteText:
      // The limit shown is 1023, as the zero takes one place of the 1024.
      std::snprintf(buf, sizeof buf,
                    "route list %d: text of %lld characters, more than the %d that mapbake "
                    "writes",
                    w.index, v, kRouteTextSize - 1);
      break;
  }
  return buf;
}

}  // namespace mapfile
