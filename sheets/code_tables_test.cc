/*
 * Pins the keyword tables from both sides. One test runs a written-out list of keywords through
 * all three lookups and compares numbers, results and messages; the other walks the keys by index
 * and checks their count, their ends and that each is found by its own lookup. The expected
 * numbers are repeated here by hand, so a changed table entry fails until its row in the list is
 * changed too. A new key fails the count check even when the list lacks it.
 */
#include "sheets/code_tables.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using namespace sheets;

// One keyword with what each lookup must return. A lookup that has no such key is expected to give
// its default, so a faction row ends in 34, 116 and a station row starts with 8; a row with 8, 34,
// 116 misses everywhere.
struct Case {
  const char* keyword;
  int32_t faction;
  int32_t template_number;
  int32_t type_number;
};

// Every key of the three tables, each looked up in all three, plus the
// keywords that must miss. A faction key is no station type and the other
// way round, so each row also checks that no key leaks into another table.
const Case kCases[] = {
    // Faction keys.
    {"Solvane", 1, 34, 116},
    {"Ostrel", 2, 34, 116},
    {"Kavrin", 3, 34, 116},
    {"Greymarch", 4, 34, 116},
    {"PLV", 5, 34, 116},
    {"Brannoch", 6, 34, 116},
    {"OBrask", 7, 34, 116},
    {"Verontia", 9, 34, 116},
    {"Dunmarrow", 10, 34, 116},
    {"Dovic", 11, 34, 116},
    {"Felwin", 12, 34, 116},
    {"Fennicks", 13, 34, 116},
    {"Tobrek", 14, 34, 116},
    {"Quenbar", 15, 34, 116},
    {"KVRDuMorne", 16, 34, 116},
    {"ZOrvesh", 17, 34, 116},
    {"Krovane", 18, 34, 116},
    {"Krovanetide", 19, 34, 116},
    {"Bentrow", 20, 34, 116},
    {"MRX", 22, 34, 116},
    {"BQT", 23, 34, 116},
    {"BQTTide", 24, 34, 116},
    {"Brevonians", 25, 34, 116},
    {"Gallowglen", 26, 34, 116},
    {"Quelt", 27, 34, 116},
    {"Morwid", 28, 34, 116},
    {"Bramblers", 29, 34, 116},
    {"Tallowmen", 30, 34, 116},
    {"Durnak", 31, 34, 116},
    {"Pardwick", 32, 34, 116},
    {"Valtuk", 33, 34, 116},
    {"OvTek", 34, 34, 116},
    {"Pruvet", 35, 34, 116},
    {"Grud", 36, 34, 116},
    {"Skyvane17", 37, 34, 116},
    {"Trosk", 38, 34, 116},
    {"CopperWick", 39, 34, 116},
    {"Ilvarro", 41, 34, 116},
    {"Nightspurs", 42, 34, 116},
    {"Hallorin", 43, 34, 116},
    {"JNL", 44, 34, 116},
    {"Sobrecht", 45, 34, 116},
    {"Quarnholt", 46, 34, 116},
    {"Teodrin", 47, 34, 116},
    {"Yarrek", 48, 34, 116},
    {"Castavor", 49, 34, 116},
    {"Indrel", 50, 34, 116},
    {"Tuvold", 51, 34, 116},
    {"Tinmoths", 52, 34, 116},
    {"Vintrees", 53, 34, 116},
    {"Oremund", 54, 34, 116},
    {"Ashmoor", 0, 34, 116},
    // Station type keys: template and type numbers.
    {"WaterMine", 8, 0, 2},
    {"OrganicsMine", 8, 22, 3},
    {"InorganicsMine", 8, 24, 4},
    {"BiomassMine", 8, 0, 5},
    {"CommonMetalsMine", 8, 24, 6},
    {"RareMetalsMine", 8, 20, 7},
    {"ExoticMetalsMine", 8, 20, 8},
    {"RadioactivesMine", 8, 22, 9},
    {"FusionableGasesMine", 8, 0, 10},
    {"NeutroniumMine", 8, 22, 53},
    {"WaterProc", 8, 1, 11},
    {"OrganicsProc", 8, 1, 12},
    {"InorganicsProc", 8, 1, 13},
    {"BiomassProc", 8, 1, 14},
    {"CommonMetalsProc", 8, 1, 15},
    {"RareMetalsProc", 8, 1, 16},
    {"ExoticMetalsProc", 8, 1, 17},
    {"RadioactivesProc", 8, 1, 18},
    {"FusionableGasesProc", 8, 1, 19},
    {"NeutroniumProc", 8, 1, 20},
    {"HeavyMan", 8, 5, 22},
    {"BiologicalMan", 8, 5, 23},
    {"WetwareMan", 8, 5, 24},
    {"HiTechMan", 8, 5, 25},
    {"ElectronicsMan", 8, 5, 26},
    {"WeaponsMan", 8, 5, 27},
    {"PharmaceuticalsMan", 8, 5, 28},
    {"PlasticsMan", 8, 5, 29},
    {"FusionReactorsMan", 8, 5, 30},
    {"EnergyCellsMan", 8, 5, 31},
    {"StationFabricationMan", 8, 5, 32},
    {"LuxuriesMan", 8, 5, 33},
    {"BioBomber", 8, 32, 35},
    {"Shipyard", 8, 7, 21},
    {"Waystation", 8, 7, 36},
    {"Research", 8, 6, 40},
    {"MedicalResearch", 8, 19, 41},
    {"BlackResearch", 8, 19, 42},
    {"SensitiveResearch", 8, 19, 43},
    {"HQ", 8, 17, 45},
    {"AgSettlement", 8, 2, 48},
    {"Resort", 8, 2, 49},
    {"LuxuryResort", 8, 2, 50},
    {"Medical", 8, 3, 51},
    {"SecurityStation", 8, 10, 54},
    {"Fortress", 8, 14, 55},
    {"MercenaryBase", 8, 14, 60},
    {"Warehousing", 8, 8, 62},
    {"Entertainment", 8, 11, 66},
    {"Settlement", 8, 30, 67},
    {"PoliceBase", 8, 36, 68},
    {"DefenceDock", 8, 15, 71},
    {"NavalAcademy", 8, 6, 72},
    {"NavalTraining", 8, 6, 73},
    {"MarineBarracks", 8, 6, 78},
    {"NavalResearch", 8, 19, 81},
    {"SupplyDepot", 8, 8, 84},
    {"STC", 8, 12, 87},
    {"FTLArray", 8, 18, 88},
    {"STLTran", 8, 12, 90},
    {"SystemAdmin", 8, 9, 93},
    {"University", 8, 6, 96},
    {"PirateBase", 8, 16, 101},
    {"PirateCove", 8, 20, 102},
    {"Casino", 8, 11, 106},
    {"Religious", 8, 2, 109},
    {"Habitat", 8, 3, 112},
    {"BoxTown", 8, 4, 114},
    {"JumpAccel", 8, 29, 118},
    {"Transfer", 8, 0, 122},
    // Misses: a key's beginning or end, other letter case, the empty
    // keyword, blanks kept inside.
    {"Krovan", 8, 34, 116},
    {"Krovanetid", 8, 34, 116},
    {"BQTT", 8, 34, 116},
    {"ashmoor", 8, 34, 116},
    {"", 8, 34, 116},
    {"watermine", 8, 34, 116},
    {"WATERMINE", 8, 34, 116},
    {"Water", 8, 34, 116},
    {"WaterMines", 8, 34, 116},
    {"Water Mine", 8, 34, 116},
    {"H", 8, 34, 116},
    {"Solvane1", 8, 34, 116},
};

// Each keyword goes through all three lookups, and the keyword is printed with most checks because
// the loop would otherwise not show which row failed.
TEST(CodeTables, EveryKeyYieldsItsNumberAndMissesYieldTheDefaults) {
  for (const Case& c : kCases) {
    EXPECT_EQ(faction_code(c.keyword), c.faction) << c.keyword;
    // Neither a table entry nor a default is -1, so a lookup that forgets to write its output on a
    // hit or a miss is caught below.
    int32_t type = -1;
    int32_t template_number = -1;
    std::string type_err;
    std::string template_err;
    // The type number alone tells whether the keyword is a station key, because no key yields 116.
    // The same flag holds for the template lookup, which searches the same keys: "Shipyard" with
    // 21 is known, "Solvane" with 116 is not.
    bool known = c.type_number != kDefaultStationType;
    EXPECT_EQ(station_type_code(c.keyword, &type, &type_err), known) << c.keyword;
    EXPECT_EQ(station_template_code(c.keyword, &template_number, &template_err), known);
    EXPECT_EQ(type, c.type_number) << c.keyword;
    EXPECT_EQ(template_number, c.template_number) << c.keyword;

    // Only a station type keyword that no key matches has a message.
    EXPECT_EQ(type_err, known ? "" : std::string("invalid station name n->t: ") + c.keyword);
    // Both messages start out empty, so for a known keyword this also shows that a hit adds no
    // text. The two prefixes differ in one letter, n->t for the type and n->s for the template.
    EXPECT_EQ(template_err, known ? "" : std::string("invalid station type n->s: ") + c.keyword);
  }
}

// Tools that suggest the nearest key see every key, in search order.
TEST(CodeTables, KeysListEveryKeyOfEachTable) {
  // The counter lives outside the loop because its value at the first null is the number of keys,
  // checked next.
  int factions = 0;
  for (; faction_key(factions) != nullptr; ++factions)
    EXPECT_NE(faction_code(faction_key(factions)), kDefaultFaction) << faction_key(factions);
  // Numbers 1 to 54 without 8, 21 and 40 make 51 keys, and Ashmoor with 0 is the 52nd, at index
  // 51.
  EXPECT_EQ(factions, 52);
  EXPECT_STREQ(faction_key(0), "Solvane");
  EXPECT_STREQ(faction_key(51), "Ashmoor");

  // Station keys are walked the same way, but here the lookup's own result tells a hit.
  int stations = 0;
  for (; station_type_key(stations) != nullptr; ++stations) {
    int32_t type = 0;
    std::string err;
    EXPECT_TRUE(station_type_code(station_type_key(stations), &type, &err));
    EXPECT_NE(type, kDefaultStationType);
  }
  // A key added to or taken from the station table changes this count, and one added at the end
  // also moves the last key checked below.
  EXPECT_EQ(stations, 70);
  EXPECT_STREQ(station_type_key(69), "Transfer");
  // The walks above end at the index just past the last key; these two cover the other side, below
  // 0.
  EXPECT_EQ(faction_key(-1), nullptr);
  EXPECT_EQ(station_type_key(-1), nullptr);
}

}  // namespace
