// Lays out and draws a galaxy map's Graphviz text as galaxy does, with
// nothing else in the process: for measuring the map alone (time, peak
// memory, heaptrack).
//   map_layout <galaxy.dot> [<galaxy.svg>]
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "galaxy/galaxy_map.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("Usage: map_layout <galaxy.dot> [<galaxy.svg>]\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream dot;
  dot << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "Error: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string svg, err;
  if (!galaxy::render_dot_svg(dot.str(), &svg, &err)) {
    std::fprintf(stderr, "Error: %s\n", err.c_str());
    return 1;
  }
  if (argc == 3) {
    std::ofstream out(argv[2], std::ios::binary);
    out << svg;
    if (!out.flush()) {
      std::fprintf(stderr, "Error: cannot write %s\n", argv[2]);
      return 1;
    }
  }
  return 0;
}
