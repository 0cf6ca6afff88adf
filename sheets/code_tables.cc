/*
 * Turns the faction and station keywords of a design sheet into numbers by walking two constant
 * tables from the front until a key matches. Station type and template come from the same table
 * row, so a keyword is known to both lookups or to neither. A miss yields a default number that no
 * key has; the station lookups also report it through their result and a message, the faction
 * lookup does not. The index functions hand out the same keys in table order, and nothing here
 * changes after start-up.
 */
#include "sheets/code_tables.h"

#include <cstring>

namespace sheets {

namespace {

// The first match ends the search, so a second entry with the same key would never be reached.
struct FactionKey {
  const char* key;
  int32_t faction;
};

// Searched in this order; 8, 21 and 40 belong to no faction.
const FactionKey kFactions[] = {
    {"Solvane", 1},      {"Ostrel", 2},       {"Kavrin", 3},       {"Greymarch", 4},
    {"PLV", 5},          {"Brannoch", 6},     {"OBrask", 7},       {"Verontia", 9},
    {"Dunmarrow", 10},   {"Dovic", 11},       {"Felwin", 12},      {"Fennicks", 13},
    {"Tobrek", 14},      {"Quenbar", 15},     {"KVRDuMorne", 16},  {"ZOrvesh", 17},
    {"Krovane", 18},     {"Krovanetide", 19}, {"Bentrow", 20},     {"MRX", 22},
    {"BQT", 23},         {"BQTTide", 24},     {"Brevonians", 25},  {"Gallowglen", 26},
    {"Quelt", 27},       {"Morwid", 28},      {"Bramblers", 29},   {"Tallowmen", 30},
    {"Durnak", 31},      {"Pardwick", 32},    {"Valtuk", 33},      {"OvTek", 34},
    {"Pruvet", 35},      {"Grud", 36},        {"Skyvane17", 37},   {"Trosk", 38},
    {"CopperWick", 39},  {"Ilvarro", 41},     {"Nightspurs", 42},  {"Hallorin", 43},
    {"JNL", 44},         {"Sobrecht", 45},    {"Quarnholt", 46},   {"Teodrin", 47},
    {"Yarrek", 48},      {"Castavor", 49},    {"Indrel", 50},      {"Tuvold", 51},
    {"Tinmoths", 52},    {"Vintrees", 53},    {"Oremund", 54},     {"Ashmoor", 0},
};

// A template number does not lead back to a station type: WaterMine and Transfer, for example,
// both have template 0 but types 2 and 122.
struct StationKey {
  const char* key;
  int32_t template_number;  // shared by whole groups of station types
  int32_t type_number;      // one per station type
};

// One table serves both lookups, so their keys can never drift apart.
const StationKey kStations[] = {
    {"WaterMine", 0, 2},
    {"OrganicsMine", 22, 3},
    {"InorganicsMine", 24, 4},
    {"BiomassMine", 0, 5},
    {"CommonMetalsMine", 24, 6},
    {"RareMetalsMine", 20, 7},
    {"ExoticMetalsMine", 20, 8},
    {"RadioactivesMine", 22, 9},
    {"FusionableGasesMine", 0, 10},
    {"NeutroniumMine", 22, 53},
    {"WaterProc", 1, 11},
    {"OrganicsProc", 1, 12},
    {"InorganicsProc", 1, 13},
    {"BiomassProc", 1, 14},
    {"CommonMetalsProc", 1, 15},
    {"RareMetalsProc", 1, 16},
    {"ExoticMetalsProc", 1, 17},
    {"RadioactivesProc", 1, 18},
    {"FusionableGasesProc", 1, 19},
    {"NeutroniumProc", 1, 20},
    {"HeavyMan", 5, 22},
    {"BiologicalMan", 5, 23},
    {"WetwareMan", 5, 24},
    {"HiTechMan", 5, 25},
    {"ElectronicsMan", 5, 26},
    {"WeaponsMan", 5, 27},
    {"PharmaceuticalsMan", 5, 28},
    {"PlasticsMan", 5, 29},
    {"FusionReactorsMan", 5, 30},
    {"EnergyCellsMan", 5, 31},
    {"StationFabricationMan", 5, 32},
    {"LuxuriesMan", 5, 33},
    {"BioBomber", 32, 35},
    {"Shipyard", 7, 21},
    {"Waystation", 7, 36},
    {"Research", 6, station_type::kResearch},
    {"MedicalResearch", 19, station_type::kMedicalResearch},
    {"BlackResearch", 19, station_type::kBlackResearch},
    {"SensitiveResearch", 19, station_type::kSensitiveResearch},
    {"HQ", 17, 45},
    {"AgSettlement", 2, 48},
    {"Resort", 2, 49},
    {"LuxuryResort", 2, 50},
    {"Medical", 3, 51},
    {"SecurityStation", 10, station_type::kSecurityStation},
    {"Fortress", 14, station_type::kFortress},
    {"MercenaryBase", 14, station_type::kMercenaryBase},
    {"Warehousing", 8, 62},
    {"Entertainment", 11, 66},
    {"Settlement", 30, 67},
    {"PoliceBase", 36, station_type::kPoliceBase},
    {"DefenceDock", 15, station_type::kDefenceDock},
    {"NavalAcademy", 6, 72},
    {"NavalTraining", 6, 73},
    {"MarineBarracks", 6, 78},
    {"NavalResearch", 19, 81},
    {"SupplyDepot", 8, 84},
    {"STC", 12, station_type::kStc},
    {"FTLArray", 18, 88},
    {"STLTran", 12, 90},
    {"SystemAdmin", 9, 93},
    {"University", 6, 96},
    {"PirateBase", 16, station_type::kPirateBase},
    {"PirateCove", 20, station_type::kPirateCove},
    {"Casino", 11, 106},
    {"Religious", 2, 109},
    {"Habitat", 3, 112},
    {"BoxTown", 4, 114},
    {"JumpAccel", 29, 118},
    {"Transfer", 0, 122},
};

// Whole-text, case-sensitive: "Krovane" never matches "Krovanetide". The
// first letters are compared first: most keys differ there, and every
// sheet row with a keyword looks one up.
bool same_key(const char* key, const char* keyword) {
  // The keyword must be a terminated string and not null, since its first byte is read at once. An
  // empty keyword is fine: its first byte is the terminator, which begins no key.
  return key[0] == keyword[0] && std::strcmp(key, keyword) == 0;
}

// The result points into the constant table, so it stays valid and nobody frees it; null means
// that no key matched.
const StationKey* find_station(const char* keyword) {
  for (const StationKey& s : kStations)
    if (same_key(s.key, keyword))
      return &s;
  return nullptr;
}

}  // namespace

// To tell a miss, compare with kDefaultFaction and not with 0: "Ashmoor" is a key whose number is
// 0.
int32_t faction_code(const char* keyword) {
  for (const FactionKey& f : kFactions)
    if (same_key(f.key, keyword))
      return f.faction;
  return kDefaultFaction;
}

// `type` is written on a hit and on a miss, but `err` only on a miss, so text already in it
// survives a hit. "BioBomber" gives 35 and true; "Biobomber" gives 116 and false.
bool station_type_code(const char* keyword, int32_t* type, std::string* err) {
  const StationKey* s = find_station(keyword);
  *type = s ? s->type_number : kDefaultStationType;
  if (s == nullptr)
    *err = std::string("invalid station name n->t: ") + keyword;
  return s != nullptr;
}

// Works like station_type_code on the same row, with "n->s" in the message to show which lookup
// missed. "BioBomber" gives 32 here.
bool station_template_code(const char* keyword, int32_t* template_number, std::string* err) {
  const StationKey* s = find_station(keyword);
  *template_number = s ? s->template_number : kDefaultTemplate;
  if (s == nullptr)
    *err = std::string("invalid station type n->s: ") + keyword;
  return s != nullptr;
}

// The count follows from the table's size, so a new entry is listed without a change here. A
// negative index gives null too, and a caller can count up from 0 until null.
const char* faction_key(int index) {
  const int count = sizeof kFactions / sizeof kFactions[0];
  return index >= 0 && index < count ? kFactions[index].key : nullptr;
}

// These keys serve the template lookup as well, because both numbers sit in one row.
const char* station_type_key(int index) {
  const int count = sizeof kStations / sizeof kStations[0];
  return index >= 0 && index < count ? kStations[index].key : nullptr;
}

}  // namespace sheets
