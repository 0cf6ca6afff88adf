// The galaxy map against the whole build it is part of, at 20 to 5,000
// systems of generated galaxies (bench/galaxy_gen: each system has routes
// both ways to its neighbours one and two steps along a ring). Run:
//   build/bench/galaxy_map_bench
// Each size reports, wall times, best of a few runs in the same process:
//   full_s       a full galaxy build into an empty folder (the map included)
//   map_s        the map alone: describe_map, map_dot and render_map_svg of
//                the same galaxy (laying it out, routing, drawing the SVG)
//   map_vs_full  map_s / full_s; the target is at most 0.1
//   map_cpu_vs_full_cpu  the same in CPU time (the build's on all its
//                threads), steadier on a machine shared with other work

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/cpu_time.h"  // getrusage: this benchmark runs on POSIX only
#include "bench/galaxy_gen.h"
#include "bench/map_systems.h"
#include "common/test_files.h"
#include "galaxy/build.h"
#include "galaxy/galaxy_map.h"

namespace fs = std::filesystem;

namespace {

struct Folder {
  fs::path root = fs::temp_directory_path() / "galaxy_map_bench";
  Folder() {
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~Folder() { fs::remove_all(root); }
};

const Folder& folder() {
  static Folder f;
  return f;
}

struct Took {
  double wall = 1e9;
  double cpu = 1e9;
  void best_of(std::chrono::steady_clock::time_point start, double cpu_start);
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Took::best_of(std::chrono::steady_clock::time_point start, double cpu_start) {
  wall = std::min(wall, seconds_since(start));
  cpu = std::min(cpu, cpu_seconds() - cpu_start);
}

void full_build(const std::string& design, const fs::path& out, Took* took) {
  fs::remove_all(out);
  galaxy::BuildOptions opt;
  opt.design_sheet = design;
  opt.out_dir = out.string();
  opt.progress = false;
  std::FILE* sink = std::fopen("/dev/null", "w");
  galaxy::BuildReport report;
  double cpu = cpu_seconds();
  auto start = std::chrono::steady_clock::now();
  if (galaxy::build_galaxy(opt, sink, sink, &report) != 0)
    std::fprintf(stderr, "galaxy build failed\n");
  took->best_of(start, cpu);
  std::fclose(sink);
}

void draw_map(const std::vector<galaxy::MapSystem>& systems, Took* took) {
  double cpu = cpu_seconds();
  auto start = std::chrono::steady_clock::now();
  // As a build makes it: galaxy.dot's text, and the map from the graph
  // built in memory.
  galaxy::MapGraph graph = galaxy::describe_map(systems);
  std::string dot = galaxy::map_dot(graph), svg, err;
  benchmark::DoNotOptimize(dot);
  if (!galaxy::render_map_svg(std::move(graph), &svg, &err))
    std::fprintf(stderr, "%s\n", err.c_str());
  took->best_of(start, cpu);
}

void BM_MapVsFullBuild(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  fs::path dir = folder().root / std::to_string(size);
  fs::create_directories(dir);
  std::string design = (dir / "design.csv").string();
  write_file_bytes(design, make_design_sheet(size));
  std::vector<galaxy::MapSystem> systems = map_systems(size);
  const int runs = size >= 2000 ? 2 : 3;
  Took full, map;
  for (auto _ : state) {
    for (int i = 0; i < runs; ++i) {
      full_build(design, dir / "out", &full);
      draw_map(systems, &map);
    }
  }
  state.counters["full_s"] = full.wall;
  state.counters["map_s"] = map.wall;
  state.counters["map_vs_full"] = map.wall / full.wall;
  state.counters["map_cpu_vs_full_cpu"] = map.cpu / full.cpu;
  fs::remove_all(dir);
}
BENCHMARK(BM_MapVsFullBuild)
    ->Arg(20)
    ->Arg(200)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
