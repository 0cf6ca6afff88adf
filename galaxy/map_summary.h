// What the pages show of one baked system, read from its map file and
// station file: counts of bodies, stations, entities and route lists, and
// the systems its routes name.
#ifndef GALAXY_MAP_SUMMARY_H_
#define GALAXY_MAP_SUMMARY_H_

#include <vector>

#include "galaxy/manifest.h"
#include "mapdump/station_file.h"
#include "mapfile/map_reader.h"

namespace galaxy {

// Sums up a map as read, with its station file's stations.
MapSummary summarise_map(const mapfile::MapContents& map, const std::vector<FileStation>& stations);

}  // namespace galaxy

#endif  // GALAXY_MAP_SUMMARY_H_
