#include "galaxy/picture_data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "common/byte_words.h"
#include "common/number_text.h"
#include "mapdump/dump_format.h"
#include "sheets/code_tables.h"

namespace galaxy {

namespace {

using json = nlohmann::json;

const char kOpen[] = "galaxyObjects(";
const char kClose[] = ");\n";

// The script is written as text, not built as a JSON value and dumped:
// one system's value was thousands of allocations. The bytes are those
// the JSON library dumps: its escapes, its number texts and its key order.

// A number as the JSON library dumps a double: its own shortest text.
void append_json_number(std::string* out, double v) {
  if (!std::isfinite(v)) {
    out->append("null");
    return;
  }
  char buf[64];
  char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
  out->append(buf, end);
}

// The JSON library's text of `tenths` / 10 (a whole number below 10^9 in
// magnitude): the shortest text that reads back as that double is its
// decimal with one digit after the point, for no other of as few digits
// lies within half a unit in the last place of it; the library writes a
// whole number with ".0".
void append_tenths(std::string* out, long long tenths, bool negative) {
  char buf[16];
  char* end = buf + sizeof buf;
  char* p = end;
  unsigned long long magnitude = static_cast<unsigned long long>(tenths < 0 ? -tenths : tenths);
  *--p = static_cast<char>('0' + magnitude % 10);
  *--p = '.';
  magnitude /= 10;
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative)
    *--p = '-';
  out->append(p, end);
}

// Whether any byte of `word` may be a control character, a quote, a
// backslash or not ASCII (the byte tests of a whole word: a byte that is
// one is never missed, and one that is not only sends the word to the
// byte-by-byte look).
bool word_needs_a_look(uint64_t word) {
  return common::word_has_below(word, 0x20) | common::word_has_byte(word, '"') |
         common::word_has_byte(word, '\\') | common::word_has_high(word);
}

// Whether the eight bytes at `p` are printable ASCII other than quote
// and backslash: shown and dumped as they are.
bool is_plain_shown_word(const char* p) {
  uint64_t word = common::load_word(p);
  return !word_needs_a_look(word) && !common::word_has_byte(word, 0x7F);
}

bool needs_json_escape(unsigned char c) {
  return c < 0x20 || c == '"' || c == '\\';
}

// The bytes as mapdump shows them, as a JSON string: shown straight into
// `out`, escaped again only when the shown text holds a quote or backslash.
void append_shown(std::string* out, std::string_view bytes) {
  // Printable ASCII but for quote and backslash is shown and dumped as it
  // is, and most names are nothing else.
  std::size_t plain = 0;
  while (bytes.size() - plain >= 8 && is_plain_shown_word(bytes.data() + plain))
    plain += 8;
  while (plain < bytes.size() && bytes[plain] >= 0x20 && bytes[plain] < 0x7F &&
         bytes[plain] != '"' && bytes[plain] != '\\')
    ++plain;
  if (plain == bytes.size()) {
    out->push_back('"');
    out->append(bytes.data(), bytes.size());
    out->push_back('"');
    return;
  }
  out->push_back('"');
  std::size_t start = out->size();
  append_escaped(out, bytes, false);
  for (std::size_t i = start; i < out->size(); ++i)
    if (needs_json_escape(static_cast<unsigned char>((*out)[i]))) {
      std::string text = out->substr(start);
      out->resize(start - 1);
      append_json_string(out, text);
      return;
    }
  out->push_back('"');
}

// A code with the first key of a table that gives it, as the script's
// text ("14 (WaterMine)", or "200" when no key gives it). The texts of the
// codes a record's byte can hold are made once: the tables are searched
// by keyword, and a search of every key for each object's code was most
// of a picture's data.
class CodeTexts {
 public:
  CodeTexts(const char* (*key_at)(int), int32_t (*code_of)(const char*)) : key_at_(key_at) {
    for (int i = 0; key_at(i) != nullptr; ++i)
      keys_.emplace_back(code_of(key_at(i)), i);
    // Stable: of keys with one code, the first in the table's order stays first.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Key& a, const Key& b) { return a.first < b.first; });
    for (int code = 0; code < kMade; ++code)
      made_[code] = text_of(code);
  }
  void append(std::string* out, int code) const {
    if (code >= 0 && code < kMade)
      out->append(made_[code]);
    else
      out->append(text_of(code));
  }

 private:
  static const int kMade = 256;
  using Key = std::pair<int32_t, int>;

  const char* find(int32_t code) const {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), code,
                               [](const Key& k, int32_t c) { return k.first < c; });
    return it != keys_.end() && it->first == code ? key_at_(it->second) : nullptr;
  }
  std::string text_of(int code) const {
    std::string text = std::to_string(code);
    if (const char* key = find(code))
      text = text + " (" + key + ")";
    std::string json;
    append_json_string(&json, text);
    return json;
  }

  std::vector<Key> keys_;
  const char* (*key_at_)(int) = nullptr;
  std::string made_[kMade];
};

int32_t type_of(const char* keyword) {
  int32_t type = 0;
  std::string unused;
  sheets::station_type_code(keyword, &type, &unused);
  return type;
}

void append_station_type(std::string* out, int type) {
  static const CodeTexts texts(sheets::station_type_key, type_of);
  texts.append(out, type);
}

void append_faction(std::string* out, int faction) {
  static const CodeTexts texts(sheets::faction_key, sheets::faction_code);
  texts.append(out, faction);
}

// A whole number as a JSON string: digits and a sign need no escape.
void append_int_string(std::string* out, long long n) {
  char text[common::kNumberTextRoom];
  text[0] = '"';
  std::size_t size = 1 + common::put_int(text + 1, n);
  text[size++] = '"';
  out->append(text, size);
}

void append_empty_string(std::string* out) {
  out->append("\"\"", 2);
}

// A distance as a whole number of map units: the same text everywhere.
void append_distance(std::string* out, double d) {
  if (!std::isfinite(d) || std::fabs(d) > 9e15)
    append_empty_string(out);
  else
    append_int_string(out, static_cast<long long>(std::llround(d)));
}

// A picture coordinate with one decimal.
void append_coordinate(std::string* out, double v) {
  if (!std::isfinite(v)) {
    append_json_number(out, 0.0);
    return;
  }
  double tenths = std::round(v * 10);
  double value = tenths / 10;
  if (std::fabs(tenths) < 1e9)
    append_tenths(out, static_cast<long long>(tenths), std::signbit(value));
  else
    append_json_number(out, value);
}

double distance(const double* a, const double* b) {
  double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The six texts of a record of the map, each followed by a comma.
void append_map_object(std::string* out, const mapfile::MapContents& map, int i, int parent) {
  const mapfile::EntityRecord& rec = map.entities[static_cast<std::size_t>(i)];
  bool station = rec.kind == mapfile::kKindStation;
  bool typed = station || rec.kind == mapfile::kKindStar ||
               (rec.kind == mapfile::kKindBody && !is_center_record(rec));
  const mapfile::EntityRecord* up =
      parent >= 0 ? &map.entities[static_cast<std::size_t>(parent)] : nullptr;
  append_shown(out, entity_name(rec));
  out->push_back(',');
  append_json_string(out, entity_kind_name(rec));
  out->push_back(',');
  if (!typed)
    append_empty_string(out);
  else if (station)
    append_station_type(out, rec.station_type);
  else
    append_int_string(out, rec.type);
  out->push_back(',');
  if (station)
    append_faction(out, rec.station_faction);
  else
    append_empty_string(out);
  out->push_back(',');
  if (up)
    append_shown(out, entity_name(*up));
  else
    append_empty_string(out);
  out->push_back(',');
  if (up)
    append_distance(out, distance(rec.position, up->position));
  else
    append_empty_string(out);
  out->push_back(',');
}

// The same for a station of the station file.
void append_file_station(std::string* out, const FileStation& st) {
  append_shown(out, st.name);
  out->append(",\"station\",");
  append_station_type(out, st.type);
  out->push_back(',');
  append_faction(out, st.faction);
  out->push_back(',');
  append_shown(out, st.parent_body);
  out->push_back(',');
  append_distance(out, st.distance);
  out->push_back(',');
}

}  // namespace

void append_json_string(std::string* out, std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  out->push_back('"');
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\')
      continue;
    out->append(text, start, i - start);
    start = i + 1;
    out->push_back('\\');
    switch (c) {
      case '"': out->push_back('"'); break;
      case '\\': out->push_back('\\'); break;
      case '\b': out->push_back('b'); break;
      case '\t': out->push_back('t'); break;
      case '\n': out->push_back('n'); break;
      case '\f': out->push_back('f'); break;
      case '\r': out->push_back('r'); break;
      default:
        out->append("u00");
        out->push_back(hex[c >> 4]);
        out->push_back(hex[c & 15]);
    }
  }
  out->append(text, start, std::string_view::npos);
  out->push_back('"');
}

std::string picture_data_name(const std::string& system) {
  return system + ".objects.js";
}

std::string picture_data_js(const std::string& system, const mapfile::MapContents& map,
                            const std::vector<FileStation>& stations,
                            const PictureLayout& layout) {
  std::string js = kOpen;
  js.reserve(64 + 104 * layout.spots.size());
  // The keys in the order the JSON library keeps them: by name.
  js += "{\"height\":";
  append_coordinate(&js, layout.height);
  js += ",\"objects\":[";
  // The picture draws the table's first entity_count records, then the
  // station file's stations.
  int map_count = std::min(static_cast<int>(map.entities.size()), map.entity_count);
  if (map_count < 0)
    map_count = 0;
  bool first = true;
  for (std::size_t i = 0; i < layout.spots.size(); ++i) {
    const PictureSpot& spot = layout.spots[i];
    int n = static_cast<int>(i);
    bool from_map = n < map_count;
    if (!from_map && n - map_count >= static_cast<int>(stations.size()))
      continue;
    js += first ? "[" : ",[";
    first = false;
    if (from_map)
      append_map_object(&js, map, n, spot.parent < map_count ? spot.parent : -1);
    else
      append_file_station(&js, stations[static_cast<std::size_t>(n - map_count)]);
    append_coordinate(&js, spot.x);
    js.push_back(',');
    append_coordinate(&js, spot.y);
    js.push_back(',');
    append_coordinate(&js, spot.r);
    js.push_back(']');
  }
  js += "],\"system\":";
  append_shown(&js, system);
  js += ",\"width\":";
  append_coordinate(&js, layout.width);
  js += "}";
  return js + kClose;
}

namespace {

// A walk over a script's text as picture_data_js writes it: no blanks,
// strings without escapes, numbers without exponents. Anything else, hand
// edited or not, is left to the JSON library's parser.
struct Walk {
  const char* at;
  const char* end;
};

bool take(Walk* w, std::string_view word) {
  if (static_cast<std::size_t>(w->end - w->at) < word.size() ||
      std::string_view(w->at, word.size()) != word)
    return false;
  w->at += word.size();
  return true;
}

// The same for a word of one character, without a comparison call: the
// commas and brackets are most of what is taken.
bool take(Walk* w, char c) {
  if (w->at == w->end || *w->at != c)
    return false;
  ++w->at;
  return true;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// A string whose bytes are its text: UTF-8 with no control character,
// quote or backslash.
bool take_plain_string(Walk* w, std::string_view* text) {
  if (w->at == w->end || *w->at != '"')
    return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(w->at + 1);
  const unsigned char* end = reinterpret_cast<const unsigned char*>(w->end);
  const unsigned char* start = p;
  for (;;) {
    // Plain ASCII goes by eight bytes at a time, then in a tight loop; the
    // rest is looked at closely.
    while (end - p >= 8) {
      if (word_needs_a_look(common::load_word(reinterpret_cast<const char*>(p))))
        break;
      p += 8;
    }
    while (p < end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\')
      ++p;
    if (p == end || *p < 0x20 || *p == '\\')
      return false;
    if (*p == '"')
      break;
    std::size_t n = utf8_sequence_length(p, static_cast<std::size_t>(end - p));
    if (n == 0)
      return false;
    p += n;
  }
  *text = std::string_view(reinterpret_cast<const char*>(start),
                           static_cast<std::size_t>(p - start));
  w->at = reinterpret_cast<const char*>(p + 1);
  return true;
}

// A JSON number of at most 15 whole digits and no exponent: one that the
// parser reads as a finite number for certain.
bool take_plain_number(Walk* w) {
  take(w, '-');
  const char* digits = w->at;
  while (w->at < w->end && is_digit(*w->at))
    ++w->at;
  std::size_t whole = w->at - digits;
  if (whole == 0 || whole > 15 || (whole > 1 && *digits == '0'))
    return false;
  if (take(w, '.')) {
    const char* fraction = w->at;
    while (w->at < w->end && is_digit(*w->at))
      ++w->at;
    if (w->at == fraction)
      return false;
  }
  return w->at == w->end || (*w->at != 'e' && *w->at != 'E');
}

bool take_plain_value(Walk* w) {
  std::string_view unused;
  return w->at < w->end && *w->at == '"' ? take_plain_string(w, &unused)
                                         : take_plain_number(w);
}

// One object: its name first, then texts and numbers.
bool take_plain_object(Walk* w, std::vector<std::string>* names) {
  std::string_view name;
  if (!take(w, '[') || !take_plain_string(w, &name))
    return false;
  names->emplace_back(name);
  while (take(w, ','))
    if (!take_plain_value(w))
      return false;
  return take(w, ']');
}

// The names of a script's value as picture_data_js writes it; false when
// the value is written otherwise.
bool plain_names(std::string_view value, std::vector<std::string>* names) {
  Walk w{value.data(), value.data() + value.size()};
  std::string_view unused;
  if (!take(&w, "{\"height\":") || !take_plain_number(&w) || !take(&w, ",\"objects\":["))
    return false;
  if (!take(&w, ']')) {
    do {
      if (!take_plain_object(&w, names))
        return false;
    } while (take(&w, ','));
    if (!take(&w, ']'))
      return false;
  }
  return take(&w, ",\"system\":") && take_plain_string(&w, &unused) &&
         take(&w, ",\"width\":") && take_plain_number(&w) && take(&w, '}') && w.at == w.end;
}

}  // namespace

bool picture_data_names(const std::string& js, std::vector<std::string>* names) {
  std::string_view text(js), open(kOpen), close(kClose);
  if (text.size() < open.size() + close.size() || text.substr(0, open.size()) != open ||
      text.substr(text.size() - close.size()) != close)
    return false;
  std::string_view value = text.substr(open.size(), text.size() - open.size() - close.size());
  std::vector<std::string> plain;
  if (plain_names(value, &plain)) {
    *names = std::move(plain);
    return true;
  }
  json data = json::parse(value, nullptr, false);
  if (!data.is_object() || !data["objects"].is_array())
    return false;
  names->clear();
  for (const json& o : data["objects"])
    if (o.is_array() && !o.empty() && o[0].is_string())
      names->push_back(o[0].get<std::string>());
  return true;
}

}  // namespace galaxy
