// galaxy_floor DESIGN BUILT OUT: the floor of the build that left BUILT,
// as a program of its own, to be timed or traced beside galaxy itself:
// reads DESIGN, writes into OUT files of the names and sizes in BUILT.
#include <cstdio>

#include "bench/floor.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "Usage: galaxy_floor <design sheet> <built folder> <output folder>\n");
    return 2;
  }
  std::vector<FloorFile> files = floor_files_of(argv[2]);
  if (files.empty() || !floor_build(argv[1], files, argv[3])) {
    std::fprintf(stderr, "Error: cannot read %s or write into %s\n", argv[1], argv[3]);
    return 1;
  }
  return 0;
}
