// Station and faction keywords of a design sheet turned into the numbers a
// system sheet carries, and the station type numbers that mapbake's station
// file gives stronger defences.
#ifndef SHEETS_CODE_TABLES_H_
#define SHEETS_CODE_TABLES_H_

#include <cstdint>
#include <string>

namespace sheets {

// Numbers for keywords that no table key matches; no key yields them.
const int32_t kDefaultFaction = 8;
const int32_t kDefaultTemplate = 34;
const int32_t kDefaultStationType = 116;

// Station type numbers that decide a station's defence values.
namespace station_type {
const int32_t kResearch = 40;
const int32_t kMedicalResearch = 41;
const int32_t kBlackResearch = 42;
const int32_t kSensitiveResearch = 43;
const int32_t kSecurityStation = 54;
const int32_t kFortress = 55;
const int32_t kMercenaryBase = 60;
const int32_t kPoliceBase = 68;
const int32_t kDefenceDock = 71;
// No keyword yields this type, but a system sheet may carry it.
const int32_t kUnkeyed74 = 74;
const int32_t kStc = 87;
const int32_t kPirateBase = 101;
const int32_t kPirateCove = 102;
}  // namespace station_type

// Faction number of `keyword`, or kDefaultFaction; a miss is no error.
int32_t faction_code(const char* keyword);

// Type number of a station type keyword. On a miss sets kDefaultStationType
// and returns false with `err` "invalid station name n->t: KEYWORD".
bool station_type_code(const char* keyword, int32_t* type, std::string* err);

// Template number of a station type keyword. On a miss sets
// kDefaultTemplate and returns false with `err`
// "invalid station type n->s: KEYWORD".
bool station_template_code(const char* keyword, int32_t* template_number, std::string* err);

// The keys of the faction table and of the station tables, in search
// order, for tools that check keywords before a run; null past the last.
const char* faction_key(int index);
const char* station_type_key(int index);

}  // namespace sheets

#endif  // SHEETS_CODE_TABLES_H_
