// What the three renderers of mapdump share: kind names, name bytes made
// safe to show, exact number texts and the names of a route list.
#ifndef MAPDUMP_DUMP_FORMAT_H_
#define MAPDUMP_DUMP_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mapfile/map_reader.h"

// A record of kind 0 that holds exactly what a Center row writes (origin,
// orientation 1 0 0, everything else zero); every other one is a body.
bool is_center_record(const mapfile::EntityRecord& rec);

// "center", "body", "station", "lpoint", "belt", "star" or "nebula".
const char* entity_kind_name(const mapfile::EntityRecord& rec);

// The name bytes up to their zero.
std::string_view entity_name(const mapfile::EntityRecord& rec);

// The record at `index`, or null when that is outside the table.
const mapfile::EntityRecord* entity_at(const mapfile::MapContents& map, int64_t index);

// The entity a route list belongs to: null for a list of its own (location
// 0 when record 0 is no lpoint) and for a location outside the table.
const mapfile::EntityRecord* route_owner(const mapfile::MapContents& map,
                                        const mapfile::RouteEntry& route);

std::string_view route_text(const mapfile::MapContents& map, const mapfile::RouteEntry& route);

// Steps through the names of a route text: each name is followed by ";",
// a last piece without it counts too, and the single blank that mapbake
// writes for an empty list holds none. Start with *pos 0.
bool next_route_name(std::string_view text, std::size_t* pos, std::string_view* name);

// Length of the well-formed UTF-8 sequence at p (at most n bytes), or 0.
std::size_t utf8_sequence_length(const unsigned char* p, std::size_t n);

// True when all of `bytes` is well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// Appends `bytes` so that they stay on one line and show every byte:
// \xNN for each byte of a control character (C0, DEL, C1), a line or
// paragraph separator, a bidirectional control, a noncharacter U+FFFE or
// U+FFFF, or a byte that is not well-formed UTF-8; other UTF-8 as it is.
// With `escape_quotes`, also \" and \\ for quote and backslash.
void append_escaped(std::string* out, std::string_view bytes, bool escape_quotes);

// append_escaped() with quotes escaped, between double quotes.
void append_quoted(std::string* out, std::string_view bytes);

// Appends `bytes` as valid UTF-8: each byte that is not part of a
// well-formed sequence becomes U+FFFD.
void append_utf8_lossy(std::string* out, std::string_view bytes);

// Appends two lower-case hex digits per byte.
void append_hex(std::string* out, std::string_view bytes);

// The shortest decimal text that reads back as exactly the same value
// ("4e+10", "0.70710677", "-0", "nan", "inf").
void append_double(std::string* out, double value);
void append_float(std::string* out, float value);

#endif  // MAPDUMP_DUMP_FORMAT_H_
