// Speed of the tools on generated sheets, in-process:
//   SheetgenVsLint: sheetgen and sheetlint on one 2,000-system design
//     sheet, side by side in each iteration; the counter lint_per_sheetgen
//     is sheetlint's time over sheetgen's (kept at 2 or less).
//   Sheetgen, Sheetlint: each alone on that sheet.
//   Mapbake: a 1000-entity system sheet that sheetgen wrote.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <benchmark/benchmark.h>

#include "bench/galaxy_gen.h"
#include "common/test_files.h"
#include "mapbake/mapbake.h"
#include "sheetgen/sheetgen.h"
#include "sheetlint/sheetlint.h"

namespace {

namespace fs = std::filesystem;

const int kGalaxySystems = 2000;
const int kMapEntities = 1000;

// A scratch folder for the whole run, with the sheets made once.
struct BenchFiles {
  fs::path dir;
  std::string design;      // 2,000 systems
  std::string out_dir;     // sheetgen's output folder, with its separator
  std::string big_system;  // a system sheet of 1000 entities
  std::string map;
  std::FILE* null_out = nullptr;

  BenchFiles() {
    dir = fs::temp_directory_path() /
          ("starmap_bench_" + std::to_string(std::chrono::steady_clock::now()
                                                 .time_since_epoch().count()));
    fs::create_directories(dir / "out");
    fs::create_directories(dir / "big");
    design = (dir / "galaxy.csv").string();
    out_dir = (dir / "out").string() + "/";
    write_file_bytes(design, make_design_sheet(kGalaxySystems));
#ifdef _WIN32
    null_out = std::fopen("NUL", "w");
#else
    null_out = std::fopen("/dev/null", "w");
#endif
    // One system of 1000 rows, as sheetgen writes it: 1000 entities.
    std::string big_design = (dir / "big.csv").string();
    write_file_bytes(big_design, make_design_sheet(1, kMapEntities));
    const char* argv[] = {"sheetgen", big_design.c_str()};
    std::string big_dir = (dir / "big").string() + "/";
    run_sheetgen(2, argv, null_out, big_dir.c_str());
    big_system = big_dir + galaxy_system_name(0) + ".csv";
    map = (dir / "big.map").string();
  }
  ~BenchFiles() {
    if (null_out)
      std::fclose(null_out);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

BenchFiles& files() {
  static BenchFiles f;
  return f;
}

double seconds_of(int (*run)(const BenchFiles&)) {
  auto start = std::chrono::steady_clock::now();
  int status = run(files());
  auto end = std::chrono::steady_clock::now();
  if (status != 0)
    std::fprintf(stderr, "a tool ended with status %d\n", status);
  return std::chrono::duration<double>(end - start).count();
}

int sheetgen_once(const BenchFiles& f) {
  const char* argv[] = {"sheetgen", f.design.c_str()};
  return run_sheetgen(2, argv, f.null_out, f.out_dir.c_str());
}

int sheetlint_once(const BenchFiles& f) {
  const char* argv[] = {"sheetlint", f.design.c_str()};
  return run_sheetlint(2, argv, f.null_out);
}

int mapbake_once(const BenchFiles& f) {
  const char* argv[] = {"mapbake", f.big_system.c_str(), f.map.c_str()};
  return run_mapbake(3, argv, f.null_out);
}

void SheetgenVsLint(benchmark::State& state) {
  files();
  double gen = 0.0;
  double lint = 0.0;
  for (auto _ : state) {
    gen += seconds_of(sheetgen_once);
    lint += seconds_of(sheetlint_once);
  }
  double n = static_cast<double>(state.iterations());
  state.counters["sheetgen_ms"] = 1000.0 * gen / n;
  state.counters["sheetlint_ms"] = 1000.0 * lint / n;
  state.counters["lint_per_sheetgen"] = lint / gen;
}
BENCHMARK(SheetgenVsLint)->Unit(benchmark::kMillisecond)->UseRealTime();

void Sheetgen(benchmark::State& state) {
  files();
  for (auto _ : state)
    benchmark::DoNotOptimize(sheetgen_once(files()));
  state.counters["rows_per_s"] = benchmark::Counter(
      static_cast<double>(kGalaxySystems) * kGalaxyObjectsPerSystem,
      benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(Sheetgen)->Unit(benchmark::kMillisecond)->UseRealTime();

void Sheetlint(benchmark::State& state) {
  files();
  for (auto _ : state)
    benchmark::DoNotOptimize(sheetlint_once(files()));
  state.counters["rows_per_s"] = benchmark::Counter(
      static_cast<double>(kGalaxySystems) * kGalaxyObjectsPerSystem,
      benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(Sheetlint)->Unit(benchmark::kMillisecond)->UseRealTime();

void Mapbake(benchmark::State& state) {
  files();
  for (auto _ : state)
    benchmark::DoNotOptimize(mapbake_once(files()));
  state.counters["entities_per_s"] =
      benchmark::Counter(kMapEntities, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(Mapbake)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
