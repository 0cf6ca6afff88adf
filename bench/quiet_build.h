// One galaxy build with its messages thrown away, as the benchmarks time it.
#ifndef BENCH_QUIET_BUILD_H_
#define BENCH_QUIET_BUILD_H_

#include <cstdio>
#include <string>

#include "galaxy/build.h"

inline void quiet_galaxy_build(const std::string& design, const std::string& dir) {
  galaxy::BuildOptions opt;
  opt.design_sheet = design;
  opt.out_dir = dir;
  opt.progress = false;
  std::FILE* sink = std::fopen("/dev/null", "w");
  galaxy::BuildReport report;
  if (galaxy::build_galaxy(opt, sink, sink, &report) != 0)
    std::fprintf(stderr, "galaxy build failed\n");
  std::fclose(sink);
}

#endif  // BENCH_QUIET_BUILD_H_
