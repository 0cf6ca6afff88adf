// The map of a galaxy: its systems as nodes (name, bodies, stations), its
// jump routes as edges. Two-way routes are plain lines, one-way routes
// dashed arrows, routes to no system of the galaxy dotted arrows to a
// stand-in node; the legend, an HTML element for the page beside the map,
// names all three. The graph is written as
// Graphviz text (for users' own tools) and laid out by Graphviz's library;
// galaxy draws the laid-out map as SVG itself (map_svg.h).
#ifndef GALAXY_GALAXY_MAP_H_
#define GALAXY_GALAXY_MAP_H_

#include <cstddef>
#include <string>
#include <vector>

namespace galaxy {

struct MapSystem {
  std::string name;
  int bodies = 0;
  int stations = 0;  // in the map and in the station file
  std::vector<std::string> routes;  // the systems its route lists name
  std::string link;  // where its node leads (URL), "" for none
  std::string id;    // its node's id in the SVG document, "" for Graphviz's own
};

// The id galaxy's pages give the node of system number `index` (from 0, in
// design order), by which a page marks the systems with findings.
std::string map_node_id(std::size_t index);

// The map's graph, described once by its caller and handed to what writes
// galaxy.dot and to what lays the map out: both have the same nodes and
// edges in the same order with the same attributes, so the layout places
// every system where it would place it reading galaxy.dot. Names and
// attribute values are held as galaxy.dot writes them (quoted, escaped).
struct MapGraph {
  struct Attr {
    const char* name;
    std::string text;
  };
  // A node or, with `to`, an edge, in galaxy.dot's order.
  struct Statement {
    std::string from, to;
    std::vector<Attr> attrs;
  };
  std::vector<Attr> graph, node, edge;  // the defaults
  std::vector<Statement> statements;
};

MapGraph describe_map(const std::vector<MapSystem>& systems);

// The graph as Graphviz text (galaxy.dot): the same systems give the same
// bytes.
std::string map_dot(const MapGraph& graph);

// map_dot(describe_map(systems)), for callers that want the text alone.
std::string galaxy_dot(const std::vector<MapSystem>& systems);

// The legend of the map's lines, as an HTML element.
std::string galaxy_map_legend_html();

// Lays `dot` out and draws it as an SVG document. False with `err` when
// Graphviz cannot read the text or has no SVG renderer.
bool render_dot_svg(const std::string& dot, std::string* svg, std::string* err);

// The map of `graph` as render_dot_svg(map_dot(graph), ...) draws it,
// byte for byte, from the graph made in memory rather than read from its
// text. The description is taken (moved in, or a copy) and let go before
// the layout, the map's memory peak, where the graph Graphviz lays out
// holds what the map needs.
bool render_map_svg(MapGraph graph, std::string* svg, std::string* err);

}  // namespace galaxy

#endif  // GALAXY_GALAXY_MAP_H_
