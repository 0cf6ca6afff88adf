// The systems of a generated galaxy (bench/galaxy_gen) as the map sees
// them: the generator's names and routes (both ways to the neighbours one
// and two steps along a ring), and the counts of bodies and stations of its
// systems. For the map's benchmarks.
#ifndef BENCH_MAP_SYSTEMS_H_
#define BENCH_MAP_SYSTEMS_H_

#include <string>
#include <vector>

#include "bench/galaxy_gen.h"
#include "galaxy/galaxy_map.h"

inline std::vector<galaxy::MapSystem> map_systems(int size) {
  std::vector<galaxy::MapSystem> systems;
  for (int i = 0; i < size; ++i) {
    galaxy::MapSystem s;
    s.name = galaxy_system_name(i);
    s.bodies = 25;
    s.stations = 19;
    s.link = "index.html#system-" + std::to_string(i + 1);
    for (int hop : {1, size - 1, 2, size - 2})
      s.routes.push_back(galaxy_system_name((i + hop) % size));
    systems.push_back(s);
  }
  return systems;
}

#endif  // BENCH_MAP_SYSTEMS_H_
