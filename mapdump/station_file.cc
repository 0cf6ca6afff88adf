#include "mapdump/station_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

enum class StationKey { kName, kParent, kDistance, kAround, kAbove, kType, kTemplate,
                        kFaction, kDefense, kDefenseType };

struct KeyName {
  const char* text;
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

struct Entry {
  FileStation station;
  bool has_name = false;
  bool has_parent = false;
};

bool parse_real(const std::string& text, double* value) {
  if (text.empty())
    return false;
  char* end = nullptr;
  errno = 0;
  *value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && errno == 0;
}

bool parse_int(const std::string& text, int* value) {
  double d = 0;
  if (!parse_real(text, &d) || d != static_cast<int>(d))
    return false;
  *value = static_cast<int>(d);
  return true;
}

// Splits "key[N]=value" into its parts; false when the line has another shape.
bool split_line(const std::string& line, std::string* key, int* number, std::string* value) {
  std::size_t open = line.find('['), close = line.find(']'), eq = line.find('=');
  if (open == std::string::npos || close == std::string::npos || eq != close + 1 ||
      open == 0 || close <= open + 1 || close - open > 8)
    return false;
  *key = line.substr(0, open);
  std::string digits = line.substr(open + 1, close - open - 1);
  if (digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *number = std::atoi(digits.c_str());
  *value = line.substr(eq + 1);
  return true;
}

bool unquote(std::string* value) {
  if (value->size() < 2 || value->front() != '"' || value->back() != '"')
    return false;
  *value = value->substr(1, value->size() - 2);
  return true;
}

bool set_value(Entry* e, StationKey key, const std::string& value) {
  double real = 0;
  int code = 0;
  FileStation& s = e->station;
  switch (key) {
    case StationKey::kName: s.name = value; e->has_name = true; return true;
    case StationKey::kParent: s.parent_body = value; e->has_parent = true; return true;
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
    case StationKey::kDefense:
    case StationKey::kDefenseType: return parse_int(value, &code);
  }
  return false;
}

bool parse_entry_line(const std::string& line, std::map<int, Entry>* entries, std::string* why) {
  std::string key, value;
  int number = 0;
  if (!split_line(line, &key, &number, &value)) {
    *why = "expected key[N]=value";
    return false;
  }
  for (const KeyName& k : kKeys) {
    if (key != k.text)
      continue;
    if (k.quoted && !unquote(&value)) {
      *why = key + " takes a value in double quotes";
      return false;
    }
    Entry& e = (*entries)[number];
    e.station.number = number;
    if (!set_value(&e, k.key, value)) {
      *why = key + " takes a number, found '" + value + "'";
      return false;
    }
    return true;
  }
  *why = "unknown key '" + key + "'";
  return false;
}

}  // namespace

bool parse_station_file(const std::string& text, std::vector<FileStation>* stations,
                        std::string* err) {
  std::map<int, Entry> entries;
  bool in_section = false;
  int line_number = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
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
  stations->clear();
  for (const auto& numbered : entries) {
    const Entry& e = numbered.second;
    if (!e.has_name || !e.has_parent) {
      *err = "station " + std::to_string(numbered.first) + " has no " +
             (e.has_name ? "parent_body" : "name");
      return false;
    }
    stations->push_back(e.station);
  }
  return true;
}
