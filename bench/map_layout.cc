// Lays out and draws a galaxy map as galaxy does, with nothing else in the
// process: for measuring the map alone (time, peak memory, heaptrack,
// callgrind).
//   map_layout <galaxy.dot> [<galaxy.svg>]
//       the map of a galaxy.dot's text, read by Graphviz
//   map_layout --systems <N> [--from-text] [<galaxy.svg>]
//       the map of the generated galaxy of N systems (bench/map_systems.h)
//       as a build makes it: galaxy.dot's text, and the map from the graph
//       built in memory, or with --from-text from that text read back
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "bench/map_systems.h"
#include "galaxy/galaxy_map.h"

namespace {

const char kUsage[] =
    "Usage: map_layout <galaxy.dot> [<galaxy.svg>]\n"
    "       map_layout --systems <N> [--from-text] [<galaxy.svg>]\n";

bool read_text(const char* path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  *text = s.str();
  return static_cast<bool>(in);
}

}  // namespace

int main(int argc, char** argv) {
  std::string svg, err;
  const char* out_path = nullptr;
  bool ok = false;
  if (argc >= 3 && std::strcmp(argv[1], "--systems") == 0) {
    const int size = std::atoi(argv[2]);
    int next = 3;
    const bool from_text = argc > next && std::strcmp(argv[next], "--from-text") == 0;
    next += from_text ? 1 : 0;
    if (size < 1 || argc > next + 1) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    out_path = argc == next + 1 ? argv[next] : nullptr;
    std::vector<galaxy::MapSystem> systems = map_systems(size);
    galaxy::MapGraph graph = galaxy::describe_map(systems);
    std::string dot = galaxy::map_dot(graph);
    ok = from_text ? galaxy::render_dot_svg(dot, &svg, &err)
                   : galaxy::render_map_svg(std::move(graph), &svg, &err);
  } else {
    if (argc < 2 || argc > 3) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    std::string dot;
    if (!read_text(argv[1], &dot)) {
      std::fprintf(stderr, "Error: cannot read %s\n", argv[1]);
      return 1;
    }
    out_path = argc == 3 ? argv[2] : nullptr;
    ok = galaxy::render_dot_svg(dot, &svg, &err);
  }
  if (!ok) {
    std::fprintf(stderr, "Error: %s\n", err.c_str());
    return 1;
  }
  if (out_path) {
    std::ofstream out(out_path, std::ios::binary);
    out << svg;
    if (!out.flush()) {
      std::fprintf(stderr, "Error: cannot write %s\n", out_path);
      return 1;
    }
  }
  return 0;
}
