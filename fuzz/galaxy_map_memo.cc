// galaxy_fuzzer only, linked with --wrap of galaxy::render_map_svg: the
// galaxy map's drawing kept by its graph's text (map_dot's). Most inputs start from one
// of two seed galaxies and many edits leave the graph as it was, so most
// builds would lay out a graph drawn before; Graphviz's force layout was a
// quarter of the harness's time, nearly all of it the sanitizer's allocator
// under Graphviz's own (uninstrumented) code. The same text gives the same
// bytes (srand(1) before each layout; galaxy_map_test's SameGraphSameBytes),
// so a build gets exactly the drawing it would have made. A kept drawing is
// made again now and then and compared, which checks that claim too. The
// replay in the ordinary build links no such thing: there every build lays
// out its own graph.
#include <cstddef>
#include <string>
#include <unordered_map>

#include "fuzz/fuzz_support.h"
#include "galaxy/galaxy_map.h"

// The symbols --wrap makes of galaxy::render_map_svg (galaxy/galaxy_map.h):
// the build's calls reach the first, the second is the map's drawing.
#define RENDER_MAP_SVG _ZN6galaxy14render_map_svgENS_8MapGraphEPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEES7_
#define WRAPPED(sym) WRAPPED2(__wrap_, sym)
#define REAL(sym) WRAPPED2(__real_, sym)
#define WRAPPED2(prefix, sym) WRAPPED3(prefix, sym)
#define WRAPPED3(prefix, sym) prefix##sym

extern "C" bool REAL(RENDER_MAP_SVG)(galaxy::MapGraph graph, std::string* svg,
                                     std::string* err);
extern "C" bool WRAPPED(RENDER_MAP_SVG)(galaxy::MapGraph graph, std::string* svg,
                                        std::string* err);

namespace {

struct Drawing {
  bool ok = false;
  std::string svg;
  std::string err;
};

// Small galaxies' drawings are a few kilobytes; past this many the cache
// starts again rather than grow with a long run.
constexpr std::size_t kMaxKept = 256;
// Every this many kept drawings handed out, one is drawn again to compare.
constexpr unsigned kRedrawEvery = 16;

Drawing draw(const galaxy::MapGraph& graph) {
  Drawing d;
  d.ok = REAL(RENDER_MAP_SVG)(graph, &d.svg, &d.err);
  return d;
}

// The same text is the same graph.
const Drawing& drawing_of(const galaxy::MapGraph& graph) {
  const std::string dot = galaxy::map_dot(graph);
  static std::unordered_map<std::string, Drawing> kept;
  static unsigned handed_out = 0;
  auto it = kept.find(dot);
  if (it != kept.end()) {
    if (++handed_out % kRedrawEvery == 0) {
      Drawing again = draw(graph);
      fuzz_check(again.ok == it->second.ok && again.svg == it->second.svg, "galaxy_fuzzer",
                 "the same graph drawn twice gave two maps");
    }
    return it->second;
  }
  if (kept.size() >= kMaxKept)
    kept.clear();
  return kept.emplace(dot, draw(graph)).first->second;
}

}  // namespace

extern "C" bool WRAPPED(RENDER_MAP_SVG)(galaxy::MapGraph graph, std::string* svg,
                                        std::string* err) {
  const Drawing& d = drawing_of(graph);
  // As the drawing itself leaves them: the map on success, the reason else.
  if (d.ok)
    *svg = d.svg;
  else
    *err = d.err;
  return d.ok;
}
