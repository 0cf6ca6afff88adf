// Station and faction keywords of a design sheet turned into the numbers a
// system sheet carries.
#ifndef SHEETGEN_CODE_TABLES_H_
#define SHEETGEN_CODE_TABLES_H_

#include <cstdint>
#include <cstdio>

// Numbers for keywords that no table key matches; no key yields them.
const int32_t kDefaultFaction = 8;
const int32_t kDefaultTemplate = 34;
const int32_t kDefaultStationType = 116;

// Faction number of `keyword`, or kDefaultFaction without a message.
int32_t faction_code(const char* keyword);

// Type number of a station type keyword. On a miss prints
// "Error: invalid station name n->t: KEYWORD" on `out` and returns
// kDefaultStationType.
int32_t station_type_code(const char* keyword, std::FILE* out);

// Template number of a station type keyword. On a miss prints
// "Error: invalid station type n->s: KEYWORD" on `out` and returns
// kDefaultTemplate.
int32_t station_template_code(const char* keyword, std::FILE* out);

// The keys of the faction table and of the station tables, in search
// order, for tools that check keywords before a run; null past the last.
const char* faction_key(int index);
const char* station_type_key(int index);

#endif  // SHEETGEN_CODE_TABLES_H_
