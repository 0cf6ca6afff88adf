// A galaxy build against its floor (bench/floor.h: the same design sheet
// read, files of the same names and sizes written, nothing computed), and
// the cost of builds that have little to do, in one run. Run:
//   build/bench/floor_bench                      (2,000 systems)
//   GALAXY_FLOOR_SYSTEMS=20000 build/bench/floor_bench
// Counters, CPU time of all threads (steadier than wall time on a shared
// machine), best of a few runs each:
//   full_vs_floor     a full build into an empty folder / the floor
//   nochange_cpu_s    a build with nothing to do
//   edit_cpu_s        a build after one system sheet was edited by hand
//   undo_cpu_s        a build after that edit was undone (the system baked again)
//   nochange_vs_floor, edit_vs_floor, undo_vs_floor   the same against the floor

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/cpu_time.h"  // getrusage: this benchmark runs on POSIX only
#include "bench/floor.h"
#include "bench/galaxy_gen.h"
#include "bench/quiet_build.h"
#include "common/test_files.h"
#include "galaxy/build.h"

namespace fs = std::filesystem;

namespace {

int systems_wanted() {
  const char* n = std::getenv("GALAXY_FLOOR_SYSTEMS");
  int systems = n ? std::atoi(n) : 0;
  return systems > 0 ? systems : 2000;
}

struct Folders {
  int systems = systems_wanted();
  fs::path root = fs::temp_directory_path() / "galaxy_floor_bench";
  std::string design = (root / "design.csv").string();
  Folders() {
    fs::remove_all(root);
    fs::create_directories(root);
    write_file_bytes(design, make_design_sheet(systems));
  }
  ~Folders() { fs::remove_all(root); }
  std::string fresh(const char* name) const {
    fs::path p = root / name;
    fs::remove_all(p);
    return p.string();
  }
};

const Folders& folders() {
  static Folders f;
  return f;
}

void galaxy_build(const std::string& dir) {
  quiet_galaxy_build(folders().design, dir);
}

std::string edited_sheet(const std::string& dir) {
  return dir + "/" + galaxy_system_name(folders().systems / 2) + ".csv";
}

// One orbit of the middle system's sheet changed by hand; the sheet as it
// was is returned, for undo_edit.
std::string edit_one_sheet(const std::string& dir) {
  std::string sheet = edited_sheet(dir);
  std::string before = read_file_bytes(sheet);
  std::string text = before;
  std::size_t at = text.find(",0,1,0,0,0,");
  if (at != std::string::npos)
    text.replace(at, 11, ",0,2,0,0,0,");
  write_file_bytes(sheet, text);
  return before;
}

// The sheet as it was before the edit: the system's own again, baked anew.
void undo_edit(const std::string& dir, const std::string& before) {
  write_file_bytes(edited_sheet(dir), before);
}

template <typename Work>
double cpu_of(Work work) {
  double start = cpu_seconds();
  work();
  return cpu_seconds() - start;
}

void BM_GalaxyVsFloor(benchmark::State& state) {
  double full = 1e9, floor = 1e9, nochange = 1e9, edit = 1e9, undo = 1e9;
  const std::string built = (folders().root / "full").string();
  for (auto _ : state) {
    for (int i = 0; i < 2; ++i)
      full = std::min(full, cpu_of([&] { galaxy_build(folders().fresh("full")); }));
    std::vector<FloorFile> files = floor_files_of(built);
    for (int i = 0; i < 3; ++i) {
      std::string out = folders().fresh("floor");
      floor = std::min(floor, cpu_of([&] {
                         if (!floor_build(folders().design, files, out))
                           std::fprintf(stderr, "the floor could not write %s\n", out.c_str());
                       }));
    }
    for (int i = 0; i < 3; ++i) {
      nochange = std::min(nochange, cpu_of([&] { galaxy_build(built); }));
      std::string before = edit_one_sheet(built);
      edit = std::min(edit, cpu_of([&] { galaxy_build(built); }));
      undo_edit(built, before);
      undo = std::min(undo, cpu_of([&] { galaxy_build(built); }));
    }
  }
  state.counters["systems"] = folders().systems;
  state.counters["full_cpu_s"] = full;
  state.counters["floor_cpu_s"] = floor;
  state.counters["nochange_cpu_s"] = nochange;
  state.counters["edit_cpu_s"] = edit;
  state.counters["undo_cpu_s"] = undo;
  state.counters["full_vs_floor"] = full / floor;
  state.counters["nochange_vs_floor"] = nochange / floor;
  state.counters["edit_vs_floor"] = edit / floor;
  state.counters["undo_vs_floor"] = undo / floor;
}
BENCHMARK(BM_GalaxyVsFloor)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
