// Design sheets of any size for benchmarks: star systems of about fifty
// objects each (a star, giants, planets, moons, belts, stations with real
// keywords, Lpoints whose routes lead to other systems). The same
// arguments give the same bytes on every platform.
#ifndef BENCH_GALAXY_GEN_H_
#define BENCH_GALAXY_GEN_H_

#include <string>

const int kGalaxyObjectsPerSystem = 50;
const int kGalaxyMinObjects = 30;  // room for the bodies the Lpoints name

// The name of system `index`: letters only, unique for every index.
std::string galaxy_system_name(int index);

// A design sheet of `systems` systems, each with `objects` rows from its
// Center to its last Lpoint (at least kGalaxyMinObjects). Systems are
// linked both ways to their neighbours one and two steps along a ring.
std::string make_design_sheet(int systems, int objects = kGalaxyObjectsPerSystem);

#endif  // BENCH_GALAXY_GEN_H_
