// galaxy.svg: the galaxy map's document, written by galaxy from the graph
// Graphviz has laid out and routed (galaxy_map.cc). Graphviz's own SVG
// renderer took a sixth of the map's time, most of it formatting numbers
// with the C library, whose rounding is the platform's; this writer draws
// the same elements in the same order with the same attributes, and its
// numbers come from common's number writer (exact digits, no C library
// formatting), so one galaxy gives one galaxy.svg on Linux and Windows.
//
// What the pages rely on (pages.cc, page_script.js.inc): one group
// `<g id="graph0">` holding everything, each node and route after a comment
// of its own (the index puts the map in place a part at a time), nodes as
// `<g id=... class="node">` with their `<title>`, link (`<a>`) and box
// (`<polygon>`), routes as `<g class="edge">` with a `<path>`.
#ifndef GALAXY_MAP_SVG_H_
#define GALAXY_MAP_SVG_H_

#include <string>
#include <vector>

struct Agraph_s;

namespace galaxy {

// `v` to the nearest hundredth as printf's "%.2f" rounds it (common's
// number writer), trailing zeros dropped: "12.5", "-3", "0" (also for
// -0.004). The map's coordinates.
void append_map_number(std::string* out, double v);

// Always two decimals, as "%.2f" ("12.50", "-0.00" for -0.001): the
// document's size, and the routing graph's positions.
void append_map_fixed2(std::string* out, double v);

// Appends the SVG document of `g`, laid out (node places and sizes, label
// lines, each edge's Bezier pieces with its arrowheads, the drawing's box).
void append_map_svg(Agraph_s* g, std::string* svg);

// A node's link, tooltip and id as its URL, tooltip and id attributes would
// hold them ("" for none).
struct MapNodeLink {
  std::string url, tooltip, id;
};

// The same document for a graph made without those three attributes (only
// the document shows them, and Graphviz would hold a copy of each for the
// whole layout): node number i, from 0 in the graph's order, takes
// `links[i]`.
void append_map_svg(Agraph_s* g, const std::vector<MapNodeLink>& links, std::string* svg);

}  // namespace galaxy

#endif  // GALAXY_MAP_SVG_H_
