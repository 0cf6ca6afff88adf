// A galaxy build against the same work done by the separate programs, on a
// generated galaxy (bench/galaxy_gen) of 2,000 systems of 50 objects each. Run:
//   build/bench/galaxy_bench
// The separate processes draw each system's picture too, as galaxy does.
// The GalaxyVsTools benchmark reports the ratios as counters (wall times,
// best of three):
//   processes_vs_full  separate processes time / full galaxy build time
//   full_vs_sheetgen   full galaxy build time / sheetgen alone
//   full_cpu_vs_sheetgen  the same in CPU time, all threads together
//   nochange_vs_sheetgen  build with nothing changed / sheetgen alone
//   edit_vs_sheetgen   build after one system sheet was edited / sheetgen alone
//   map_layout_s       of a full build, laying out and drawing the galaxy map
//   peak_rss_mib       the process's peak resident memory so far

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/cpu_time.h"  // getrusage: this benchmark runs on POSIX only
#include "bench/galaxy_gen.h"
#include "bench/quiet_build.h"
#include "common/test_files.h"
#include "galaxy/build.h"
#include "galaxy/galaxy_map.h"
#include "sheetgen/sheetgen.h"

namespace fs = std::filesystem;

namespace {

const int kSystems = 2000;


struct BenchFolders {
  fs::path root = fs::temp_directory_path() / "galaxy_bench";
  std::string design = (root / "design.csv").string();
  BenchFolders() {
    fs::remove_all(root);
    fs::create_directories(root);
    write_file_bytes(design, make_design_sheet(kSystems));
  }
  ~BenchFolders() { fs::remove_all(root); }
  std::string fresh(const char* name) const {
    fs::path p = root / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
  }
};

const BenchFolders& folders() {
  static BenchFolders f;
  return f;
}

struct Took {
  double wall;
  double cpu;
};

Took time_of(void (*work)(const std::string&), const std::string& dir) {
  double cpu = cpu_seconds();
  auto start = std::chrono::steady_clock::now();
  work(dir);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {wall, cpu_seconds() - cpu};
}

double seconds_of(void (*work)(const std::string&), const std::string& dir) {
  return time_of(work, dir).wall;
}

void galaxy_build(const std::string& dir) {
  quiet_galaxy_build(folders().design, dir);
}

void sheetgen_alone(const std::string& dir) {
  std::string out_dir = dir + "/";
  const char* argv[] = {"sheetgen", folders().design.c_str()};
  std::FILE* sink = std::fopen("/dev/null", "w");
  run_sheetgen(2, argv, sink, out_dir.c_str());
  std::fclose(sink);
}

// What designers ran before: each program as a process of its own, with a
// picture of each system as galaxy draws it (galaxy's map of the whole
// galaxy is left out: it has no program of its own).
void separate_processes(const std::string& dir) {
  std::string cd = "cd '" + dir + "' && ";
  std::system((cd + SHEETGEN_BINARY " '" + folders().design + "' >/dev/null").c_str());
  std::system((cd + SHEETLINT_BINARY " --system *.csv >/dev/null").c_str());
  std::system((cd + "for s in *.csv; do " MAPBAKE_BINARY
                    " \"$s\" \"${s%.csv}.map\" \"${s%.csv}.ini\" >/dev/null; done")
                  .c_str());
  std::system((cd + "for m in *.map; do " MAPDUMP_BINARY
                    " --svg \"${m%.map}.svg\" \"$m\" \"${m%.map}.ini\"; done")
                  .c_str());
}

// A designer's edit of one system sheet: one of its orbits changed.
void edit_one_sheet(const std::string& dir) {
  std::string sheet = dir + "/" + galaxy_system_name(kSystems / 2) + ".csv";
  std::string text = read_file_bytes(sheet);
  std::size_t at = text.find(",0,1,0,0,0,");
  if (at != std::string::npos)
    text.replace(at, 11, ",0,2,0,0,0,");
  write_file_bytes(sheet, text);
}

// Laying out and drawing the map of the galaxy built in `dir`.
double map_layout_seconds(const std::string& dir) {
  std::string dot = read_file_bytes(dir + "/galaxy.dot"), svg, err;
  auto start = std::chrono::steady_clock::now();
  galaxy::render_dot_svg(dot, &svg, &err);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double peak_rss_mib() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_FullGalaxyBuild(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::string dir = folders().fresh("full");
    state.ResumeTiming();
    galaxy_build(dir);
  }
  state.counters["peak_rss_mib"] = peak_rss_mib();
}
BENCHMARK(BM_FullGalaxyBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NoChangeGalaxyBuild(benchmark::State& state) {
  std::string dir = folders().fresh("nochange");
  galaxy_build(dir);
  for (auto _ : state)
    galaxy_build(dir);
}
BENCHMARK(BM_NoChangeGalaxyBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SheetgenAlone(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::string dir = folders().fresh("sheetgen");
    state.ResumeTiming();
    sheetgen_alone(dir);
  }
}
BENCHMARK(BM_SheetgenAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SeparateProcesses(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::string dir = folders().fresh("processes");
    state.ResumeTiming();
    separate_processes(dir);
  }
}
BENCHMARK(BM_SeparateProcesses)->Unit(benchmark::kMillisecond)->Iterations(1);

// All four side by side, best of a few runs each, as ratios.
void BM_GalaxyVsTools(benchmark::State& state) {
  double full = 1e9, full_cpu = 1e9, nochange = 1e9, edit = 1e9, sheetgen = 1e9,
         sheetgen_cpu = 1e9, processes = 1e9, layout = 1e9;
  std::string built = (folders().root / "vs_full").string();
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) {
      Took f = time_of(galaxy_build, folders().fresh("vs_full"));
      Took g = time_of(sheetgen_alone, folders().fresh("vs_sheetgen"));
      full = std::min(full, f.wall);
      full_cpu = std::min(full_cpu, f.cpu);
      sheetgen = std::min(sheetgen, g.wall);
      sheetgen_cpu = std::min(sheetgen_cpu, g.cpu);
    }
    for (int i = 0; i < 3; ++i) {
      nochange = std::min(nochange, seconds_of(galaxy_build, built));
      edit_one_sheet(built);
      edit = std::min(edit, seconds_of(galaxy_build, built));
      layout = std::min(layout, map_layout_seconds(built));
    }
    processes = seconds_of(separate_processes, folders().fresh("vs_processes"));
  }
  state.counters["full_s"] = full;
  state.counters["nochange_s"] = nochange;
  state.counters["edit_s"] = edit;
  state.counters["sheetgen_s"] = sheetgen;
  state.counters["processes_s"] = processes;
  state.counters["map_layout_s"] = layout;
  state.counters["processes_vs_full"] = processes / full;
  state.counters["full_vs_sheetgen"] = full / sheetgen;
  state.counters["full_cpu_vs_sheetgen"] = full_cpu / sheetgen_cpu;
  state.counters["nochange_vs_sheetgen"] = nochange / sheetgen;
  state.counters["edit_vs_sheetgen"] = edit / sheetgen;
  state.counters["peak_rss_mib"] = peak_rss_mib();
}
BENCHMARK(BM_GalaxyVsTools)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
