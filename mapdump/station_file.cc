/*
 * Reads station settings in one pass and gathers them by station number, so a station's lines may
 * stand in any order. parse_station_file cuts the text into lines and hands the settings to
 * parse_entry_line, which splits each, finds its key in kKeys and stores the value in the numbered
 * Entry. Entries carries the state from line to line. The first bad line ends the reading; only
 * after the last line are entries checked for a name and a parent and moved out, lowest number
 * first.
 */
#include "mapdump/station_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace {

enum class StationKey { kName, kParent, kDistance, kAround, kAbove, kType, kTemplate,
                        kFaction, kDefense, kDefenseType };

struct KeyName {
  std::string_view text;
  StationKey key;
  bool quoted;
};

// The keys mapbake writes for each station, and whether the value is quoted.
const KeyName kKeys[] = {
    {"name", StationKey::kName, true},
    {"parent_body", StationKey::kParent, true},
    {"orbital_distance", StationKey::kDistance, false},
    {"orbital_angle_around", StationKey::kAround, false},
    {"orbital_angle_above", StationKey::kAbove, false},
    {"type", StationKey::kType, false},
    {"template", StationKey::kTemplate, false},
    {"faction", StationKey::kFaction, false},
    {"defense", StationKey::kDefense, true},
    {"defense_type", StationKey::kDefenseType, true},
};

// The flags tell a key that was written from one that was not: name[0]="" leaves the name empty
// yet counts as given.
struct Entry {
  FileStation station;
  bool has_name = false;
  bool has_parent = false;
};

// Powers of ten that a double holds exactly.
const double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
const int kMostFractionDigits = 22;
const uint64_t kExactIntegers = uint64_t{1} << 53;

// The decimals mapbake writes ("-15000000.000000") whose digits make an
// integer that a double holds exactly: that integer divided by an exact
// power of ten is one correctly rounded operation, so the value is the one
// strtod reads, without its cost. False for anything else.
bool parse_plain_decimal(std::string_view text, double* value) {
  std::size_t i = 0, n = text.size();
  bool negative = i < n && text[i] == '-';
  i += negative;
  uint64_t digits = 0;
  int whole = 0, fraction = -1;
  for (; i < n; ++i) {
    char c = text[i];
    if (c == '.' && fraction < 0) {
      fraction = 0;
      continue;
    }
    // Tested before the digit is added: 2^53 / 10 is 900719925474099, so at most 900719925474098
    // goes on, and ten times that plus 9 is 9007199254740989, still under 2^53.
    if (c < '0' || c > '9' || digits >= kExactIntegers / 10)
      return false;
    digits = digits * 10 + static_cast<uint64_t>(c - '0');
    if (fraction >= 0)
      ++fraction;
    else
      ++whole;
  }
  if (whole == 0 || fraction == 0 || fraction > kMostFractionDigits)
    return false;
  // "-15000000.000000" has digits 15000000000000 and fraction 6; divided by 1e6 that is 15000000.
  // The sign goes on last, so "-0.000000" becomes -0.0, as strtod has it.
  double v = static_cast<double>(digits) / kExactTens[fraction < 0 ? 0 : fraction];
  *value = negative ? -v : v;
  return true;
}

// strtod over the value alone: it needs the text to end there.
bool parse_real(std::string_view text, double* value) {
  if (text.empty())
    return false;
  if (parse_plain_decimal(text, value))
    return true;
  // strtod needs a terminated string and the view is a piece of a longer text, so the value is
  // copied: up to 63 characters on the stack, longer ones into a string.
  char small[64];
  std::string large;
  const char* start = small;
  if (text.size() < sizeof small) {
    std::memcpy(small, text.data(), text.size());
    small[text.size()] = '\0';
  } else {
    large.assign(text);
    start = large.c_str();
  }
  char* end = nullptr;
  // strtod reports a range error through errno but does not clear it on success, so an old error
  // would refuse a good number.
  errno = 0;
  *value = std::strtod(start, &end);
  return end == start + text.size() && errno == 0;
}

// Goes through parse_real, so "71.000000" counts as 71, while 2.5 is refused because the cast
// makes it 2.
bool parse_int(std::string_view text, int* value) {
  double d = 0;
  if (!parse_real(text, &d) || d != static_cast<int>(d))
    return false;
  *value = static_cast<int>(d);
  return true;
}

// Splits "key[N]=value" into its parts; false when the line has another shape.
bool split_line(std::string_view line, std::string_view* key, int* number,
                std::string_view* value) {
  // The first of each sign is taken, and '=' must follow ']' at once. In name[3]="a"b[1]=c" they
  // stand at 4, 6 and 7, so the later brackets and equals sign belong to the value.
  std::size_t open = line.find('['), close = line.find(']'), eq = line.find('=');
  if (open == std::string_view::npos || close == std::string_view::npos || eq != close + 1 ||
      open == 0 || close <= open + 1 || close - open > 8)
    return false;
  *key = line.substr(0, open);
  // At most seven digits: no overflow.
  *number = 0;
  for (char c : line.substr(open + 1, close - open - 1)) {
    if (c < '0' || c > '9')
      return false;
    *number = *number * 10 + (c - '0');
  }
  *value = line.substr(eq + 1);
  return true;
}

bool unquote(std::string_view* value) {
  if (value->size() < 2 || value->front() != '"' || value->back() != '"')
    return false;
  *value = value->substr(1, value->size() - 2);
  return true;
}

// False means a value that is not the number its key needs. A key repeated for a station
// overwrites the earlier value.
bool set_value(Entry* e, StationKey key, std::string_view value) {
  double real = 0;
  int code = 0;
  FileStation& s = e->station;
  switch (key) {
    case StationKey::kName: s.name.assign(value); e->has_name = true; return true;
    case StationKey::kParent: s.parent_body.assign(value); e->has_parent = true; return true;
    case StationKey::kDistance:
    case StationKey::kAround:
    case StationKey::kAbove:
      if (!parse_real(value, &real))
        return false;
      (key == StationKey::kDistance ? s.distance : key == StationKey::kAround ? s.around
                                                                               : s.above) =
          static_cast<float>(real);
      return true;
    case StationKey::kType: return parse_int(value, &s.type);
    case StationKey::kTemplate: return parse_int(value, &s.template_code);
    case StationKey::kFaction: return parse_int(value, &s.faction);
    // The defense codes must be whole numbers, but FileStation has no field for them, so the
    // result is dropped.
    case StationKey::kDefense:
    case StationKey::kDefenseType: return parse_int(value, &code);
  }
  return false;
}

// The entries by number; mapbake writes each station's lines together, so
// the entry of the line before is looked up no further.
struct Entries {
  // Inserting into a std::map moves no other element, so `last` stays good as stations are added.
  std::map<int, Entry> by_number;
  Entry* last = nullptr;
  int last_number = -1;
  std::size_t next_key = 0;  // where the key of the next line is sought first
};

Entry* entry_of(Entries* entries, int number) {
  if (entries->last == nullptr || entries->last_number != number) {
    entries->last = &entries->by_number[number];
    entries->last_number = number;
  }
  return entries->last;
}

// Each return of false must fill `why`: the caller goes by that text, not by the result.
bool parse_entry_line(std::string_view line, Entries* entries, std::string* why) {
  std::string_view key, value;
  int number = 0;
  if (!split_line(line, &key, &number, &value)) {
    *why = "expected key[N]=value";
    return false;
  }
  // mapbake writes the keys in the table's order, so the search starts
  // after the last key found.
  const std::size_t key_count = sizeof kKeys / sizeof kKeys[0];
  std::size_t at = entries->next_key;
  // Tries each key once, wrapping at the end: after name the search starts at parent_body, after
  // defense_type at name again. Keys in another order are still found, with more comparisons.
  for (std::size_t turn = 0; turn < key_count; ++turn, at = at + 1 == key_count ? 0 : at + 1) {
    const KeyName& k = kKeys[at];
    if (key != k.text)
      continue;
    entries->next_key = at + 1 == key_count ? 0 : at + 1;
    if (k.quoted && !unquote(&value)) {
      *why = std::string(key) + " takes a value in double quotes";
      return false;
    }
    Entry& e = *entry_of(entries, number);
    e.station.number = number;
    if (!set_value(&e, k.key, value)) {
      *why = std::string(key) + " takes a number, found '" + std::string(value) + "'";
      return false;
    }
    return true;
  }
  *why = "unknown key '" + std::string(key) + "'";
  return false;
}

}  // namespace

bool parse_station_file(const std::string& text, std::vector<FileStation>* stations,
                        std::string* err) {
  Entries entries;
  bool in_section = false;
  int line_number = 0;
  const std::string_view all(text);
  for (std::size_t pos = 0; pos < all.size();) {
    std::size_t end = all.find('\n', pos);
    if (end == std::string_view::npos)
      end = all.size();
    std::string_view line = all.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (line.empty() || line[0] == ';')
      continue;
    std::string why;
    if (line == "[starting_stations]") {
      in_section = true;
      continue;
    }
    if (!in_section)
      why = "expected [starting_stations] before the first station";
    else
      parse_entry_line(line, &entries, &why);
    if (!why.empty()) {
      *err = "line " + std::to_string(line_number) + ": " + why;
      return false;
    }
  }
  if (!in_section) {
    *err = "no [starting_stations] section: not a station file";
    return false;
  }
  // Until here a failure leaves `stations` as the caller gave it; a missing name or parent found
  // below can leave the lower-numbered stations in it.
  stations->clear();
  for (auto& numbered : entries.by_number) {
    Entry& e = numbered.second;
    if (!e.has_name || !e.has_parent) {
      *err = "station " + std::to_string(numbered.first) + " has no " +
             (e.has_name ? "parent_body" : "name");
      return false;
    }
    stations->push_back(std::move(e.station));
  }
  return true;
}
