// Writes a generated design sheet on standard output:
//   make_galaxy <systems> [<objects per system>]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/galaxy_gen.h"

int main(int argc, char** argv) {
  int systems = argc >= 2 ? std::atoi(argv[1]) : 0;
  int objects = argc == 3 ? std::atoi(argv[2]) : kGalaxyObjectsPerSystem;
  // atoi gives 0 for text that is no number, so it is refused here; an object count from 1 to 29
  // passes, and make_design_sheet raises it to 30.
  if (argc < 2 || argc > 3 || systems < 1 || objects < 1) {
    std::fputs("Usage: make_galaxy <systems> [<objects per system>]\n", stderr);
    return 1;
  }
  std::string sheet = make_design_sheet(systems, objects);
  bool ok = std::fwrite(sheet.data(), 1, sheet.size(), stdout) == sheet.size();
  // Buffered output may fail only at the flush, so both results count.
  if (std::fflush(stdout) != 0 || !ok) {
    std::fputs("Error: writing standard output\n", stderr);
    return 1;
  }
  return 0;
}
