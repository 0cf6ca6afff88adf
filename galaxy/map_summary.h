// What the pages show of one baked system, read from its map file and
// station file: counts of bodies, stations, entities and route lists, and
// the systems its routes name.
#ifndef GALAXY_MAP_SUMMARY_H_
#define GALAXY_MAP_SUMMARY_H_

#include <string>

#include "galaxy/manifest.h"

namespace galaxy {

// Sums up the map `map_bytes` and, when not null, its station file's text.
// False with `why` when either cannot be read as what it should be.
bool summarise_map(const std::string& map_bytes, const std::string* station_text,
                   MapSummary* summary, std::string* why);

}  // namespace galaxy

#endif  // GALAXY_MAP_SUMMARY_H_
