/*
 * Builds a design sheet as one string, system after system. For each, write_system spends a budget
 * of rows on a Center, a Star and groups of bodies with moons and stations, then lpoints appends
 * the three rows held back from that budget. One Draw, seeded with a constant, picks station types
 * and factions for the whole sheet, so a system's stations depend on the systems before it.
 */
#include "bench/galaxy_gen.h"

#include <cstdint>

#include "sheets/code_tables.h"

namespace {

const char* const kSyllables[] = {"ka", "ra", "vel", "dor", "mi", "sen", "tal", "qu",
                                  "bre", "nox", "lu", "ith", "cor", "an", "zu", "pel",
                                  "gar", "ol", "ven", "is"};
const int kSyllableCount = sizeof kSyllables / sizeof kSyllables[0];
const int kLpointsPerSystem = 3;

// A small generator of our own: the same stream everywhere.
struct Draw {
  uint32_t state;
  int below(int n) {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat soonest, so they are shifted out; n must be above
    // zero.
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
  }
};

// Counts from index 0 up to the first null, so `key` must return null just past its last key.
int key_count(const char* (*key)(int)) {
  int n = 0;
  while (key(n) != nullptr)
    ++n;
  return n;
}

struct SystemWriter {
  std::string* sheet;
  std::string name;
  int rows_left;  // before the Lpoints
  Draw* draw;
  int stations_made;
};

void row(SystemWriter* w, const char* kind, const std::string& name,
         const std::string& rest = "") {
  *w->sheet += kind;
  *w->sheet += ',';
  *w->sheet += name;
  *w->sheet += rest;
  *w->sheet += '\n';
  // Callers check that rows are left before they call; nothing stops the count here.
  --w->rows_left;
}

void station(SystemWriter* w, const std::string& near) {
  static const int types = key_count(sheets::station_type_key);
  static const int factions = key_count(sheets::faction_key);
  std::string rest = std::string(",") + sheets::station_type_key(w->draw->below(types)) + "," +
                     sheets::faction_key(w->draw->below(factions));
  row(w, "Station", near + " Station " + std::to_string(++w->stations_made), rest);
}

// One body with its moons and stations, as far as the rows go.
void body_group(SystemWriter* w, const char* kind, int number, int moons) {
  std::string body = w->name + " " + kind + " " + std::to_string(number);
  row(w, kind, body);
  if (w->rows_left > 0)
    station(w, body);
  for (int m = 1; m <= moons && w->rows_left > 0; ++m) {
    std::string moon = body + " Moon " + std::to_string(m);
    row(w, "Moon", moon);
    if (w->rows_left > 0 && m % 2 == 1)
      station(w, moon);
  }
}

// Lpoints between the star and a planet, each with routes to other systems.
// Every route has its way back: the systems form rings of one and of two
// steps, as a designer links neighbours both ways.
void lpoints(std::string* sheet, const std::string& name, int index, int systems) {
  // One step back is a hop of systems - 1, which avoids a negative remainder: of 5 systems, index
  // 0 links to 1 and 4, then to 2 and 3.
  auto neighbour = [&](int hop) { return galaxy_system_name((index + hop) % systems); };
  const std::string routes[kLpointsPerSystem] = {
      "1," + neighbour(1), "1," + neighbour(systems - 1),
      "2," + neighbour(2) + "," + neighbour(systems - 2)};
  for (int k = 0; k < kLpointsPerSystem; ++k)
    *sheet += "Lpoint," + name + " Gate " + std::to_string(k + 1) + "," + name + " Star," +
              name + " Planet " + std::to_string(k + 1) + "," + routes[k] + ",\n";
}

void write_system(std::string* sheet, int index, int systems, int objects, Draw* draw) {
  static const char* const kCycle[] = {"Planet", "Planet", "Giant", "Planet", "Belt"};
  SystemWriter w = {sheet, galaxy_system_name(index), objects - kLpointsPerSystem, draw, 0};
  row(&w, "Center", w.name, ",,,Generated system " + std::to_string(index));
  row(&w, "Star", w.name + " Star");
  station(&w, w.name + " Star");
  int counts[3] = {0, 0, 0};  // planets, giants, belts
  for (int i = 0; w.rows_left > 0; ++i) {
    const char* kind = kCycle[i % 5];
    int slot = kind[0] == 'P' ? 0 : kind[0] == 'G' ? 1 : 2;
    int moons = slot == 0 ? 2 : slot == 1 ? 3 : 0;
    body_group(&w, kind, ++counts[slot], moons);
  }
  lpoints(sheet, w.name, index, systems);
}

}  // namespace

std::string galaxy_system_name(int index) {
  std::string name;
  // Adding 400 gives at least three base-20 digits, a syllable each: index 0 becomes 400, digits
  // 1, 0, 0, hence Rakaka.
  for (int n = index + kSyllableCount * kSyllableCount; n > 0; n /= kSyllableCount)
    name = kSyllables[n % kSyllableCount] + name;
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name;
}

std::string make_design_sheet(int systems, int objects) {
  // Of 30 objects, 24 rows remain after the Center, the Star, its station and three Lpoints: one
  // whole turn of kCycle (5 + 5 + 7 + 5 + 2), so Planets 1 to 3, which the Lpoints name, exist.
  if (objects < kGalaxyMinObjects)
    objects = kGalaxyMinObjects;
  Draw draw = {20240613u};
  std::string sheet = "Kind,Name,Station type,Faction,Notes\n";
  for (int i = 0; i < systems; ++i)
    write_system(&sheet, i, systems, objects, &draw);
  return sheet;
}
