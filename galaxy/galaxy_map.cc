#include "galaxy/galaxy_map.h"

#include <graphviz/gvc.h>
#include <graphviz/gvplugin.h>
#include <graphviz/gvplugin_layout.h>
#include <graphviz/pathplan.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/number_text.h"
#include "common/text.h"
#include "galaxy/layout_pow.h"
#include "galaxy/map_svg.h"
#include "mapdump/dump_format.h"

// The Graphviz plugins that galaxy links: the layouts (galaxy draws the
// SVG itself: map_svg.h).
extern "C" {
extern gvplugin_library_t gvplugin_neato_layout_LTX_library;
extern gvplugin_library_t gvplugin_dot_layout_LTX_library;
}

namespace galaxy {

namespace {

// A layout that leaves the graph as it stands. Every Graphviz layout first
// points the library's process-wide attribute handles (which attribute is
// a node's colour, fill, style) at its own graph's; the small graphs that
// route the map's lines leave them at the last one's, a graph closed by the
// time the map is drawn and freed (Graphviz's own renderer drew the map
// black and unfilled then). Laying the map out with this engine points
// them back at the map's own attributes and moves nothing.
void keep_layout(graph_t*) {}

gvlayout_engine_t kKeepEngine = {keep_layout, nullptr};
gvlayout_features_t kKeepFeatures = {0};
const char kKeepLayout[] = "galaxy_keep";
gvplugin_installed_t kKeepTypes[] = {
    {0, kKeepLayout, 0, &kKeepEngine, &kKeepFeatures},
    {0, nullptr, 0, nullptr, nullptr},
};
gvplugin_api_t kKeepApis[] = {{API_layout, kKeepTypes}, {static_cast<api_t>(0), nullptr}};
char kKeepPackage[] = "galaxy_keep";
gvplugin_library_t keep_layout_library = {kKeepPackage, kKeepApis};

// These plugins and no others: with no text layout plugin Graphviz sizes
// labels by its own font metrics, not by the fonts a machine happens to
// have, so the same galaxy gives the same map everywhere (and sooner).
const lt_symlist_t kPlugins[] = {
    {"gvplugin_neato_layout_LTX_library", &gvplugin_neato_layout_LTX_library},
    {"gvplugin_dot_layout_LTX_library", &gvplugin_dot_layout_LTX_library},
    {"gvplugin_galaxy_keep_LTX_library", &keep_layout_library},
    {nullptr, nullptr},
};

const char kTwoWay[] = "#8890aa";
const char kOneWay[] = "#ffa040";
const char kNowhere[] = "#ff5566";

// A Graphviz quoted string.
std::string quoted(const std::string& text) {
  std::string q = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      q.push_back('\\');
    q.push_back(c);
  }
  return q + "\"";
}

// What Graphviz holds for an attribute written in galaxy.dot as `text`
// (plain, quoted, or quoted parts joined by '+'): its reader takes \" for
// a quote and leaves every other backslash for the label's own escapes.
// Only what galaxy_dot writes needs reading here.
std::string dot_value(const std::string& text) {
  if (text.empty() || text[0] != '"')
    return text;
  std::string v;
  bool in_quotes = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!in_quotes) {
      in_quotes = c == '"';
      continue;
    }
    if (c == '"') {
      in_quotes = false;
    } else if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
      if (text[i + 1] == '\\')
        v.push_back('\\');
      v.push_back(text[++i]);
    } else {
      v.push_back(c);
    }
  }
  return v;
}

std::string node_label(const MapSystem& s) {
  return quoted(s.name) + "+\"\\n" + std::to_string(s.bodies) +
         (s.bodies == 1 ? " body, " : " bodies, ") + std::to_string(s.stations) + " station" +
         common::plural(s.stations) + "\"";
}

// One line of the legend: a sample drawn with the stroke Graphviz gives
// that kind of route (its dash pattern and arrowhead), and what it means.
std::string legend_row(const char* color, const char* dashes, bool arrow, const char* meaning) {
  std::string row = std::string("<li><svg width=\"48\" height=\"12\" aria-hidden=\"true\">"
                                "<line x1=\"2\" y1=\"6\" x2=\"") + (arrow ? "38" : "46") +
                    "\" y2=\"6\" stroke=\"" + color + "\" stroke-width=\"2\"";
  if (*dashes)
    row += std::string(" stroke-dasharray=\"") + dashes + "\"";
  row += "/>";
  if (arrow)
    row += std::string("<polygon points=\"38,2 46,6 38,10\" fill=\"") + color + "\"/>";
  return row + "</svg> " + meaning + "</li>";
}

}  // namespace

// Beside the map rather than inside it: a map fitted to a screen shrinks
// its own text past reading, and the legend need not move with the map.
std::string galaxy_map_legend_html() {
  return std::string("<div class=\"map-legend\" style=\"font-size:13px\"><b>Jump routes</b>"
                     "<ul style=\"list-style:none;margin:2px 0;padding:0\">") +
         legend_row(kTwoWay, "", false, "two-way route") +
         legend_row(kOneWay, "5,2", true, "one-way route (no route back)") +
         legend_row(kNowhere, "1,5", true, "route to no system of the galaxy") + "</ul></div>\n";
}

namespace {

using Attr = MapGraph::Attr;
using Statement = MapGraph::Statement;

// The multilevel force layout places thousands of systems in a fraction of
// a second; the spring layout takes seconds past a few hundred. Long
// springs (K) and strong repulsion spread the systems, so that spreading them
// further until no two overlap leaves the map about as large as it must be,
// and so that few straight route lines pass another system (the others are
// routed around it: see route_blocked_edges). The repulsion's power is the
// one layout_pow takes first.
std::vector<Attr> graph_attributes() {
  return {{"layout", "sfdp"},
          {"quadtree", "fast"},
          {"K", "3"},
          {"repulsiveforce", std::to_string(kLayoutRepulsionPower - 1)},
          {"overlap", "scale"},
          {"splines", "false"},
          {"bgcolor", "\"#0b1020\""},
          {"pad", "0.3"}};
}

std::vector<Attr> node_defaults() {
  return {{"shape", "box"},           {"margin", "\"0.2,0.06\""},
          {"style", "filled"},        {"fillcolor", "\"#1b2440\""},
          {"color", "\"#4da6ff\""},   {"fontcolor", "\"#dde3f0\""},
          {"fontname", "\"sans-serif\""}, {"fontsize", "11"},
          {"target", "\"_top\""}};
}

std::string colour(const char* c) {
  return std::string("\"") + c + "\"";
}

void add_system_nodes(const std::vector<MapSystem>& systems, MapGraph* g) {
  for (const MapSystem& s : systems) {
    Statement node{quoted(s.name), "", {{"label", node_label(s)}}};
    if (!s.link.empty()) {
      node.attrs.push_back({"URL", quoted(s.link)});
      node.attrs.push_back({"tooltip", quoted(s.name)});
    }
    if (!s.id.empty())
      node.attrs.push_back({"id", quoted(s.id)});
    g->statements.push_back(std::move(node));
  }
}

// Names by pointer into the systems, compared by value: sorting and
// searching vectors of them took a fraction of what sets of copies took.
using NamePair = std::pair<const std::string*, const std::string*>;

// The systems of one name and the names their routes lead to, each once
// and in order: routes[begin, end) of the table below.
struct NameGroup {
  const std::string* name;
  std::size_t begin, end;
};

// Every system's routes, each (from, to) once, in order of the names (of
// `from`, then of `to`), grouped by the name they leave from; the groups
// in order of their names, one for every system's name. The same order as
// sorting all the routes at once, for a fraction of the comparisons: a
// name's routes share it, and long names share most of their bytes.
struct RouteTable {
  std::vector<NameGroup> groups;
  std::vector<NamePair> routes;
};

RouteTable route_table(const std::vector<MapSystem>& systems) {
  std::vector<const MapSystem*> by_name;
  for (const MapSystem& s : systems)
    by_name.push_back(&s);
  std::sort(by_name.begin(), by_name.end(),
            [](const MapSystem* a, const MapSystem* b) { return a->name < b->name; });
  auto by_to = [](const NamePair& a, const NamePair& b) { return *a.second < *b.second; };
  auto same_to = [](const NamePair& a, const NamePair& b) { return *a.second == *b.second; };
  RouteTable t;
  for (std::size_t i = 0; i < by_name.size();) {
    const std::string& name = by_name[i]->name;
    const std::size_t begin = t.routes.size();
    for (; i < by_name.size() && by_name[i]->name == name; ++i)
      for (const std::string& r : by_name[i]->routes)
        t.routes.push_back({&name, &r});
    std::sort(t.routes.begin() + begin, t.routes.end(), by_to);
    t.routes.erase(std::unique(t.routes.begin() + begin, t.routes.end(), same_to), t.routes.end());
    t.groups.push_back({&name, begin, t.routes.size()});
  }
  return t;
}

// The group of the systems named `name`, or nullptr for no system.
const NameGroup* group_named(const RouteTable& t, const std::string& name) {
  auto at = std::lower_bound(t.groups.begin(), t.groups.end(), name,
                             [](const NameGroup& g, const std::string& n) { return *g.name < n; });
  return at != t.groups.end() && *at->name == name ? &*at : nullptr;
}

bool leads_to(const RouteTable& t, const NameGroup& from, const std::string& to) {
  return std::binary_search(t.routes.begin() + from.begin, t.routes.begin() + from.end,
                            NamePair{from.name, &to},
                            [](const NamePair& a, const NamePair& b) { return *a.second < *b.second; });
}

void add_routes(const std::vector<MapSystem>& systems, MapGraph* g) {
  const RouteTable table = route_table(systems);
  std::set<std::string> nowhere;
  for (const NamePair& route : table.routes) {
    const std::string& from = *route.first;
    const std::string& to = *route.second;
    if (from == to)
      continue;
    const NameGroup* destination = group_named(table, to);
    if (destination == nullptr) {
      // A name of no system may be any bytes; Graphviz reads UTF-8 text.
      std::string shown;
      append_escaped(&shown, to, false);
      std::string stand_in = quoted("?" + shown);
      if (nowhere.insert(shown).second)
        g->statements.push_back({stand_in, "",
                                 {{"label", quoted(shown) + "+\"\\n(no such system)\""},
                                  {"style", "dashed"},
                                  {"color", colour(kNowhere)},
                                  {"fontcolor", colour(kNowhere)}}});
      g->statements.push_back(
          {quoted(from), stand_in, {{"style", "dotted"}, {"color", colour(kNowhere)}}});
    } else if (!leads_to(table, *destination, from)) {
      g->statements.push_back(
          {quoted(from), quoted(to), {{"style", "dashed"}, {"color", colour(kOneWay)}}});
    } else if (from < to) {
      g->statements.push_back({quoted(from), quoted(to), {{"dir", "none"}}});
    }
  }
}

void append_attrs(const std::vector<Attr>& attrs, std::string* dot) {
  *dot += " [";
  for (std::size_t i = 0; i < attrs.size(); ++i) {
    if (i)
      *dot += ", ";
    *dot += attrs[i].name;
    *dot += '=';
    *dot += attrs[i].text;
  }
  *dot += "];\n";
}

}  // namespace

std::string map_node_id(std::size_t index) {
  return "map" + std::to_string(index + 1);
}

MapGraph describe_map(const std::vector<MapSystem>& systems) {
  MapGraph g;
  g.graph = graph_attributes();
  g.node = node_defaults();
  g.edge = {{"color", colour(kTwoWay)}, {"arrowsize", "0.7"}};
  add_system_nodes(systems, &g);
  add_routes(systems, &g);
  return g;
}

std::string map_dot(const MapGraph& g) {
  std::string dot = "digraph galaxy {\n";
  const std::pair<const char*, const std::vector<Attr>*> defaults[] = {
      {"graph", &g.graph}, {"node", &g.node}, {"edge", &g.edge}};
  for (const auto& d : defaults) {
    dot += std::string("  ") + d.first;
    append_attrs(*d.second, &dot);
  }
  for (const Statement& st : g.statements) {
    dot += "  " + st.from;
    if (!st.to.empty())
      dot += " -> " + st.to;
    append_attrs(st.attrs, &dot);
  }
  dot += "}\n";
  return dot;
}

std::string galaxy_dot(const std::vector<MapSystem>& systems) {
  return map_dot(describe_map(systems));
}

namespace {

// One Graphviz context for the whole process, never freed.
GVC_t* graphviz_context() {
  static GVC_t* gvc = gvContextPlugins(kPlugins, 0);
  return gvc;
}

char* text(const char* s) {
  return const_cast<char*>(s);
}

// Routing route lines around systems. Graphviz routes splines around
// obstacles with a visibility graph whose cost grows with the cube of the
// number of obstacles, so routing a whole map at once takes minutes past a
// few hundred systems. Most route lines are straight and clear anyway: only
// a line that meets another system's box is routed, each in a small graph of
// its two ends and the systems near it, pinned where the layout put them.

struct Point {
  double x, y;
};

// A system's box in Graphviz's points (y upwards).
struct Box {
  double x0, y0, x1, y1;
};

Box grown(const Box& b, double by) {
  return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by};
}

// Whether the segment from p to q meets box b (Liang-Barsky clipping).
bool segment_meets_box(Point p, Point q, const Box& b) {
  double t0 = 0, t1 = 1;
  const double dir[4] = {p.x - q.x, q.x - p.x, p.y - q.y, q.y - p.y};
  const double room[4] = {p.x - b.x0, b.x1 - p.x, p.y - b.y0, b.y1 - p.y};
  for (int i = 0; i < 4; ++i) {
    if (dir[i] == 0) {
      if (room[i] < 0)
        return false;
      continue;
    }
    double t = room[i] / dir[i];
    if (dir[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  return t0 <= t1;
}

// The systems' boxes bucketed on a grid of cells about a box wide, so that
// the boxes near a line are found without looking at every system.
struct BoxGrid {
  std::vector<Box> boxes;
  Box area{0, 0, 0, 0};
  double cell = 1;
  int columns = 1, rows = 1;
  std::vector<std::vector<int>> cells;

  int column_of(double x) const {
    return std::min(columns - 1, std::max(0, static_cast<int>((x - area.x0) / cell)));
  }
  int row_of(double y) const {
    return std::min(rows - 1, std::max(0, static_cast<int>((y - area.y0) / cell)));
  }
  template <typename Visit>
  void visit_cells(const Box& r, Visit visit) const {
    for (int row = row_of(r.y0); row <= row_of(r.y1); ++row)
      for (int column = column_of(r.x0); column <= column_of(r.x1); ++column)
        for (int i : cells[static_cast<std::size_t>(row) * columns + column])
          visit(i);
  }
};

// Few cells per box at the least: a map spread far apart by a few distant
// systems gets larger cells rather than millions of empty ones.
void fill_grid(BoxGrid* grid) {
  Box& a = grid->area;
  a = grid->boxes.front();
  for (const Box& b : grid->boxes) {
    a = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
    grid->cell = std::max(grid->cell, std::max(b.x1 - b.x0, b.y1 - b.y0));
  }
  const double most = 4.0 * static_cast<double>(grid->boxes.size()) + 64;
  do {
    grid->columns = static_cast<int>((a.x1 - a.x0) / grid->cell) + 1;
    grid->rows = static_cast<int>((a.y1 - a.y0) / grid->cell) + 1;
    if (static_cast<double>(grid->columns) * grid->rows > most)
      grid->cell *= 2;
  } while (static_cast<double>(grid->columns) * grid->rows > most);
  grid->cells.assign(static_cast<std::size_t>(grid->columns) * grid->rows, {});
  for (std::size_t i = 0; i < grid->boxes.size(); ++i)
    for (int row = grid->row_of(grid->boxes[i].y0); row <= grid->row_of(grid->boxes[i].y1); ++row)
      for (int column = grid->column_of(grid->boxes[i].x0);
           column <= grid->column_of(grid->boxes[i].x1); ++column)
        grid->cells[static_cast<std::size_t>(row) * grid->columns + column].push_back(
            static_cast<int>(i));
}

// Adds to `found` the boxes, grown by `margin`, that the segment p-q meets,
// other than those of `ends`.
void boxes_met(const BoxGrid& grid, Point p, Point q, double margin, const int ends[2],
               std::vector<int>* found) {
  Box span{std::min(p.x, q.x) - margin, std::min(p.y, q.y) - margin,
           std::max(p.x, q.x) + margin, std::max(p.y, q.y) + margin};
  grid.visit_cells(span, [&](int i) {
    if (i == ends[0] || i == ends[1] ||
        std::find(found->begin(), found->end(), i) != found->end())
      return;
    if (segment_meets_box(p, q, grown(grid.boxes[i], margin)))
      found->push_back(i);
  });
}

// A routed line: Graphviz's Bezier pieces for it (clipped at its ends'
// boxes, arrowheads placed) and the points it runs through (the pieces cut
// into short segments).
struct Piece {
  std::vector<pointf> points;
  int sflag = 0, eflag = 0;
  pointf sp{0, 0}, ep{0, 0};
};

struct Route {
  std::vector<Piece> pieces;
  std::vector<Point> path;
};

// The points of a cubic Bezier piece at 16 steps; plain products, no
// library math.
void append_flattened(const pointf* c, std::vector<Point>* out) {
  for (int k = 1; k <= 16; ++k) {
    double t = k / 16.0, u = 1 - t;
    double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
    out->push_back({w[0] * c[0].x + w[1] * c[1].x + w[2] * c[2].x + w[3] * c[3].x,
                    w[0] * c[0].y + w[1] * c[1].y + w[2] * c[2].y + w[3] * c[3].y});
  }
}

bool route_of(edge_t* e, Route* route) {
  const splines* spl = ED_spl(e);
  if (spl == nullptr || spl->size < 1)
    return false;
  for (int i = 0; i < spl->size; ++i) {
    const bezier& bz = spl->list[i];
    if (bz.size < 1)
      return false;
    Piece piece;
    piece.points.assign(bz.list, bz.list + bz.size);
    piece.sflag = bz.sflag;
    piece.eflag = bz.eflag;
    piece.sp = bz.sp;
    piece.ep = bz.ep;
    route->pieces.push_back(std::move(piece));
    route->path.push_back({bz.list[0].x, bz.list[0].y});
    for (int j = 0; j + 3 < bz.size; j += 3)
      append_flattened(bz.list + j, &route->path);
  }
  return true;
}

// What the small graphs need of the laid-out map.
struct MapNodes {
  std::vector<node_t*> nodes;
  BoxGrid grid;
};

// The sizes and places the routing graph is given come from common's number
// writer too: the routes, and so the map, must not depend on a C library's
// printf.
std::string inches(double v) {
  std::string t;
  common::append_fixed(&t, v, 6);
  return t;
}

// Neato's spline router, called piece by piece: laying out a small graph
// per route (Graphviz's setup of a graph and its nodes, and its cleanup)
// took more than the routing itself. Each system a route runs between or
// around gets a twin in one routing graph, placed and sized as the small
// graphs' nodes were, its box set up by Graphviz; each route is then found
// among its twins' boxes by the same calls, with the same obstacles,
// margins, clipping and arrowheads, as neato makes for a graph of just those
// nodes. Graphviz's libraries export these calls but install no header
// that declares them.
extern "C" {
vconfig_t* Pobsopen(Ppoly_t** obstacles, int count);
void Pobsclose(vconfig_t* config);
int Pobspath(vconfig_t* config, Ppoint_t p0, int poly0, Ppoint_t p1, int poly1,
             Ppolyline_t* route);
int in_poly(Ppoly_t poly, Ppoint_t q);
int Plegal_arrangement(Ppoly_t** polys, int count);
void neato_init_node(node_t* n);
int common_init_edge(edge_t* e);
void gv_cleanup_edge(edge_t* e);
void clip_and_install(edge_t* e, node_t* head, pointf* points, int count, splineInfo* info);
void makeStraightEdge(graph_t* g, edge_t* e, int edge_type, splineInfo* info);
}

boolean no_swap(edge_t*) {
  return false;
}

boolean no_merge(node_t*) {
  return false;
}

// As neato's router clips and ends its lines.
splineInfo kRouterInfo = {no_swap, no_merge, false, false};

// Graphviz's kind of line for splines=true (ET_SPLINE).
const int kSplineLines = 5 << 1;

// A system as the routing graph has it: its place, as neato reads a pinned
// node's "pos" text written as the small graphs had it (points to inches
// and back), and its box as Graphviz sets up a node of its size: boxes of
// one size are set up once (two of them, for a line's two ends).
struct Twin {
  bool known = false;
  pointf place{0, 0};
  node_t* box[2] = {nullptr, nullptr};  // as a line's tail, as its head
};

struct RoutingGraph {
  Agraph_t* g = nullptr;
  std::vector<Twin> twins;  // by the map's node
  std::map<std::pair<std::string, std::string>, Twin> boxes;  // by width and height
  Agsym_t* width = nullptr;
  Agsym_t* height = nullptr;
  Agsym_t* line_attrs[3] = {nullptr, nullptr, nullptr};
};

const char* const kLineAttrs[3] = {"dir", "arrowsize", "arrowhead"};

// Laid out once with no nodes: that points Graphviz's attribute handles at
// this graph's, as the boxes' and lines' setup reads them. Routes nothing
// by itself (splines="").
bool open_routing_graph(std::size_t map_nodes, RoutingGraph* r) {
  r->g = agopen(text("route"), Agdirected, nullptr);
  agattr(r->g, AGRAPH, text("splines"), text(""));
  agattr(r->g, AGRAPH, text("notranslate"), text("true"));  // the map's own coordinates
  agattr(r->g, AGNODE, text("shape"), text("box"));
  agattr(r->g, AGNODE, text("fixedsize"), text("true"));
  agattr(r->g, AGNODE, text("label"), text(""));
  r->width = agattr(r->g, AGNODE, text("width"), text("1"));
  r->height = agattr(r->g, AGNODE, text("height"), text("1"));
  for (int i = 0; i < 3; ++i)
    r->line_attrs[i] = agattr(r->g, AGEDGE, text(kLineAttrs[i]), text(""));
  r->twins.assign(map_nodes, Twin());
  return gvLayout(graphviz_context(), r->g, "nop2") == 0;
}

void close_routing_graph(RoutingGraph* r) {
  gvFreeLayout(graphviz_context(), r->g);
  agclose(r->g);
}

double pinned_place(double points) {
  std::string written;
  append_map_fixed2(&written, points);
  const double inches = std::strtod(written.c_str(), nullptr) / 72.0;
  return 72 * inches;
}

node_t* sized_box(RoutingGraph* r, const std::string& width, const std::string& height) {
  node_t* box = agnode(r->g, text(std::to_string(agnnodes(r->g)).c_str()), 1);
  agxset(box, r->width, text(width.c_str()));
  agxset(box, r->height, text(height.c_str()));
  neato_init_node(box);
  return box;
}

const Twin& twin_of(const MapNodes& map, RoutingGraph* r, int index) {
  Twin& twin = r->twins[static_cast<std::size_t>(index)];
  if (twin.known)
    return twin;
  node_t* n = map.nodes[static_cast<std::size_t>(index)];
  std::pair<std::string, std::string> size{inches(ND_width(n)), inches(ND_height(n))};
  Twin& sized = r->boxes[size];
  for (node_t*& box : sized.box)
    if (box == nullptr)
      box = sized_box(r, size.first, size.second);
  twin = sized;
  twin.place = {pinned_place(ND_coord(n).x), pinned_place(ND_coord(n).y)};
  twin.known = true;
  return twin;
}

// A box node's obstacle as neato makes it with an added margin: its corners
// pushed out by `margin`, clockwise.
struct Obstacle {
  pointf corners[4];
  Ppoly_t poly;
};

void make_obstacle(const Twin& twin, double margin, Obstacle* o) {
  const pointf* v = static_cast<polygon_t*>(ND_shape_info(twin.box[0]))->vertices;
  const double dx[4] = {margin, -margin, -margin, margin};
  const double dy[4] = {margin, margin, -margin, -margin};
  for (int j = 0; j < 4; ++j) {
    o->corners[3 - j].x = (v[j].x + dx[j]) + twin.place.x;
    o->corners[3 - j].y = (v[j].y + dy[j]) + twin.place.y;
  }
  o->poly.ps = o->corners;
  o->poly.pn = 4;
}

// Every side of every obstacle but those holding the line's ends.
std::vector<Pedge_t> barriers(const std::vector<Obstacle>& obstacles, int skip1, int skip2) {
  std::vector<Pedge_t> sides;
  for (int i = 0; i < static_cast<int>(obstacles.size()); ++i) {
    if (i == skip1 || i == skip2)
      continue;
    const Ppoly_t& p = obstacles[static_cast<std::size_t>(i)].poly;
    for (int j = 0; j < p.pn; ++j)
      sides.push_back({p.ps[j], p.ps[(j + 1) % p.pn]});
  }
  return sides;
}

int first_holding(const std::vector<Obstacle>& obstacles, Ppoint_t p) {
  for (std::size_t i = 0; i < obstacles.size(); ++i)
    if (in_poly(obstacles[i].poly, p))
      return static_cast<int>(i);
  return -1;
}

// The line's spline among the obstacles (the first two its ends'), or a
// straight line where the boxes with their margins touch.
void route_line(RoutingGraph* r, edge_t* line, std::vector<Obstacle>* obstacles) {
  std::vector<Ppoly_t*> polys;
  for (Obstacle& o : *obstacles)
    polys.push_back(&o.poly);
  const int count = static_cast<int>(polys.size());
  vconfig_t* config = Plegal_arrangement(polys.data(), count) ? Pobsopen(polys.data(), count)
                                                               : nullptr;
  if (config == nullptr) {
    ED_count(line) = 1;
    makeStraightEdge(r->g, line, kSplineLines, &kRouterInfo);
    return;
  }
  const pointf tail = ND_coord(agtail(line)), head = ND_coord(aghead(line));
  Ppoint_t p{tail.x + ED_tail_port(line).p.x, tail.y + ED_tail_port(line).p.y};
  Ppoint_t q{head.x + ED_head_port(line).p.x, head.y + ED_head_port(line).p.y};
  Ppolyline_t path{nullptr, 0};
  Pobspath(config, p, 0, q, 1, &path);
  std::vector<Pedge_t> sides = barriers(*obstacles, first_holding(*obstacles, path.ps[0]),
                                        first_holding(*obstacles, path.ps[path.pn - 1]));
  Pvector_t slopes[2] = {{0, 0}, {0, 0}};
  Ppolyline_t spline{nullptr, 0};
  if (Proutespline(sides.data(), static_cast<int>(sides.size()), path, slopes, &spline) >= 0)
    clip_and_install(line, aghead(line), spline.ps, spline.pn, &kRouterInfo);
  std::free(path.ps);
  Pobsclose(config);
}

// The systems `around` and the two ends of `e`, pinned; `e` routed among
// them, `margin` points clear of every box.
bool route_among(const MapNodes& map, RoutingGraph* r, edge_t* e,
                 const std::vector<int>& around, int margin, Route* route) {
  std::vector<const Twin*> twins = {&twin_of(map, r, ND_id(agtail(e))),
                                    &twin_of(map, r, ND_id(aghead(e)))};
  for (int i : around)
    twins.push_back(&twin_of(map, r, i));
  std::vector<Obstacle> obstacles(twins.size());
  for (std::size_t i = 0; i < twins.size(); ++i)
    make_obstacle(*twins[i], margin, &obstacles[i]);
  // The ends' boxes where the line's ends stand (Graphviz clips the line at
  // each end's node around its place).
  node_t* tail = twins[0]->box[0];
  node_t* head = twins[1]->box[1];
  ND_coord(tail) = twins[0]->place;
  ND_coord(head) = twins[1]->place;
  edge_t* line = agedge(r->g, tail, head, nullptr, 1);
  for (int i = 0; i < 3; ++i) {
    const char* value = agget(e, text(kLineAttrs[i]));
    agxset(line, r->line_attrs[i], text(value ? value : ""));
  }
  agbindrec(line, text("Agedgeinfo_t"), sizeof(Agedgeinfo_t), true);
  common_init_edge(line);
  route_line(r, line, &obstacles);
  bool ok = route_of(line, route);
  gv_cleanup_edge(line);
  agdeledge(r->g, line);
  return ok;
}

// Routes `e` around the systems its straight line meets. The route may
// meet systems that were left out: they join and it is routed again. The
// margin shrinks where boxes stand too close for it (Graphviz then draws a
// straight line, which does not pass the check).
bool route_around(const MapNodes& map, RoutingGraph* r, edge_t* e, Route* route) {
  const int ends[2] = {ND_id(agtail(e)), ND_id(aghead(e))};
  Point p{ND_coord(agtail(e)).x, ND_coord(agtail(e)).y};
  Point q{ND_coord(aghead(e)).x, ND_coord(aghead(e)).y};
  std::vector<int> around;
  boxes_met(map.grid, p, q, 20, ends, &around);
  int margin = 4;
  for (int attempt = 0; attempt < 8 && margin >= 0; ++attempt) {
    *route = Route();
    if (!route_among(map, r, e, around, margin, route))
      return false;
    std::vector<int> met;
    for (std::size_t i = 0; i + 1 < route->path.size(); ++i)
      boxes_met(map.grid, route->path[i], route->path[i + 1], 0, ends, &met);
    if (met.empty())
      return true;
    std::size_t before = around.size();
    for (int i : met)
      if (std::find(around.begin(), around.end(), i) == around.end())
        around.push_back(i);
    if (around.size() == before)
      margin -= 2;
  }
  return false;
}

// After the layout: every route line that meets a box other than its ends',
// as routed around, or nothing for it when no route was found.
std::vector<std::pair<edge_t*, Route>> route_blocked_edges(Agraph_t* g, MapNodes* map) {
  for (node_t* n = agfstnode(g); n; n = agnxtnode(g, n)) {
    ND_id(n) = static_cast<int>(map->nodes.size());
    map->nodes.push_back(n);
    double half_width = ND_width(n) * 36, half_height = ND_height(n) * 36;
    map->grid.boxes.push_back({ND_coord(n).x - half_width, ND_coord(n).y - half_height,
                               ND_coord(n).x + half_width, ND_coord(n).y + half_height});
  }
  std::vector<std::pair<edge_t*, Route>> routed;
  if (map->nodes.empty())
    return routed;
  fill_grid(&map->grid);
  RoutingGraph r;
  if (!open_routing_graph(map->nodes.size(), &r)) {
    agclose(r.g);
    return routed;
  }
  for (node_t* n : map->nodes) {
    for (edge_t* e = agfstout(g, n); e; e = agnxtout(g, e)) {
      const int ends[2] = {ND_id(agtail(e)), ND_id(aghead(e))};
      std::vector<int> met;
      boxes_met(map->grid, {ND_coord(agtail(e)).x, ND_coord(agtail(e)).y},
                {ND_coord(aghead(e)).x, ND_coord(aghead(e)).y}, 2, ends, &met);
      Route route;
      if (!met.empty() && route_around(*map, &r, e, &route))
        routed.push_back({e, std::move(route)});
    }
  }
  close_routing_graph(&r);
  return routed;
}

void grow_box(boxf* b, pointf p) {
  b->LL.x = std::min(b->LL.x, p.x);
  b->LL.y = std::min(b->LL.y, p.y);
  b->UR.x = std::max(b->UR.x, p.x);
  b->UR.y = std::max(b->UR.y, p.y);
}

// The edge's drawing becomes the route, in the records Graphviz draws from
// and frees (with the C library's free, as it allocates them). The route
// stands among the map's systems, but may bend past its outermost ones:
// the drawing's box grows to hold it.
void install_route(Agraph_t* g, edge_t* e, const Route& route) {
  splines* old = ED_spl(e);
  if (old) {
    for (int i = 0; i < old->size; ++i)
      std::free(old->list[i].list);
    std::free(old->list);
    std::free(old);
  }
  auto* spl = static_cast<splines*>(std::calloc(1, sizeof(splines)));
  spl->list = static_cast<bezier*>(std::calloc(route.pieces.size(), sizeof(bezier)));
  spl->size = static_cast<int>(route.pieces.size());
  spl->bb = {route.pieces[0].points[0], route.pieces[0].points[0]};
  for (std::size_t i = 0; i < route.pieces.size(); ++i) {
    const Piece& piece = route.pieces[i];
    bezier& bz = spl->list[i];
    bz.size = static_cast<int>(piece.points.size());
    bz.list = static_cast<pointf*>(std::malloc(piece.points.size() * sizeof(pointf)));
    std::copy(piece.points.begin(), piece.points.end(), bz.list);
    bz.sflag = piece.sflag;
    bz.eflag = piece.eflag;
    bz.sp = piece.sp;
    bz.ep = piece.ep;
    for (const pointf& p : piece.points)
      grow_box(&spl->bb, p);
    if (bz.sflag)
      grow_box(&spl->bb, bz.sp);
    if (bz.eflag)
      grow_box(&spl->bb, bz.ep);
  }
  ED_spl(e) = spl;
  grow_box(&GD_bb(g), spl->bb.LL);
  grow_box(&GD_bb(g), spl->bb.UR);
}

// The small graphs' layouts are over: Graphviz's attribute handles go back
// to the map's own (see keep_layout). A layout starts the graph's drawing
// record anew; the old one goes, and what frees the force layout's records
// stays the graph's.
bool point_graphviz_at_map(Agraph_t* g) {
  void (*cleanup)(graph_t*) = GD_cleanup(g);
  layout_t* drawing = GD_drawing(g);
  agsafeset(g, text("layout"), text(kKeepLayout), text(""));
  bool ok = gvLayout(graphviz_context(), g, kKeepLayout) == 0;
  if (ok && drawing != GD_drawing(g)) {
    std::free(drawing->id);
    std::free(drawing);
  }
  GD_cleanup(g) = cleanup;
  return ok;
}

bool lay_out(Agraph_t* g) {
  const char* engine = agget(g, text("layout"));
  // The force layout draws from the C library's random source and never
  // seeds it: seeded here, the same graph gets the same map every time, in
  // one process (galaxy watch) as in many.
  std::srand(1);
  // A Graphviz built without a triangulation library (galaxy.exe's) reports
  // that it cannot run an overlap step that the map's attributes leave
  // unused anyway: the layout's result is what counts. Graphviz also warns
  // where it cannot route a line; the check after each route is what counts.
  agerrlevel_t level = agseterr(AGMAX);
  bool laid_out = gvLayout(graphviz_context(), g, engine && *engine ? engine : "dot") == 0;
  agseterr(AGERR);
  MapNodes map;
  std::vector<std::pair<edge_t*, Route>> routed;
  if (laid_out)
    routed = route_blocked_edges(g, &map);
  agseterr(level);
  if (!laid_out)
    return false;
  for (const auto& r : routed)
    install_route(g, r.first, r.second);
  return point_graphviz_at_map(g);
}

}  // namespace

namespace {

// The attribute of `kind` named `name`, declared on first use (for every
// object of that kind, "" unless set), as Graphviz's reader declares it.
struct DeclaredAttrs {
  Agraph_t* g;
  std::vector<std::pair<std::pair<int, std::string>, Agsym_t*>> known;

  Agsym_t* get(int kind, const char* name) {
    for (const auto& k : known)
      if (k.first.first == kind && k.first.second == name)
        return k.second;
    Agsym_t* sym = agattr(g, kind, text(name), nullptr);
    if (sym == nullptr)
      sym = agattr(g, kind, text(name), text(""));
    known.push_back({{kind, name}, sym});
    return sym;
  }
};

void set_attrs(DeclaredAttrs* declared, int kind, void* object, const std::vector<Attr>& attrs) {
  for (const Attr& a : attrs)
    agxset(object, declared->get(kind, a.name), text(dot_value(a.text).c_str()));
}

// A node's link, tooltip and id as the description writes them, nullptr
// for unset; the last statement of a node that sets one is what counts, as
// when Graphviz reads galaxy.dot.
struct NodeLinkText {
  const std::string* url = nullptr;
  const std::string* tooltip = nullptr;
  const std::string* id = nullptr;

  // Whether `a` is one of the three, taken.
  bool take(const Attr& a) {
    const std::string** slot = std::strcmp(a.name, "URL") == 0       ? &url
                               : std::strcmp(a.name, "tooltip") == 0 ? &tooltip
                               : std::strcmp(a.name, "id") == 0      ? &id
                                                                     : nullptr;
    if (slot != nullptr)
      *slot = &a.text;
    return slot != nullptr;
  }

  MapNodeLink held() const {
    auto value = [](const std::string* written) { return written ? dot_value(*written) : ""; };
    return {value(url), value(tooltip), value(id)};
  }
};

// The node's attributes but its link, tooltip and id, which only the SVG
// document shows: those are left in the description (Graphviz would copy
// each into its own strings for the whole layout).
void set_node_attrs(DeclaredAttrs* declared, node_t* n, const std::vector<Attr>& attrs,
                    NodeLinkText* link) {
  for (const Attr& a : attrs)
    if (!link->take(a))
      agxset(n, declared->get(AGNODE, a.name), text(dot_value(a.text).c_str()));
}

// The graph galaxy.dot describes, made with Graphviz's calls rather than
// written out and read back (reading it was a twelfth of the map's time);
// `links` gets each node's link, tooltip and id, by the nodes' order.
Agraph_t* built_graph(const MapGraph& d, std::vector<NodeLinkText>* links) {
  Agraph_t* g = agopen(text("galaxy"), Agdirected, nullptr);
  DeclaredAttrs declared{g, {}};
  const std::pair<int, const std::vector<Attr>*> defaults[] = {
      {AGRAPH, &d.graph}, {AGNODE, &d.node}, {AGEDGE, &d.edge}};
  for (const auto& kind : defaults)
    for (const Attr& a : *kind.second)
      agattr(g, kind.first, text(a.name), text(dot_value(a.text).c_str()));
  // Graphviz finds a node by its name in a few thousand instructions, a
  // fifth of what making one takes: each edge's ends are found here instead
  // (with the node's place in the graph's order, in which Graphviz keeps
  // its nodes).
  std::unordered_map<std::string, std::pair<node_t*, std::size_t>> nodes;
  auto node_named = [&](const std::string& written) {
    std::pair<node_t*, std::size_t>& n = nodes[written];
    if (n.first == nullptr) {
      n = {agnode(g, text(dot_value(written).c_str()), 1), links->size()};
      links->emplace_back();
    }
    return n;
  };
  for (const Statement& st : d.statements) {
    std::pair<node_t*, std::size_t> from = node_named(st.from);
    if (st.to.empty()) {
      set_node_attrs(&declared, from.first, st.attrs, &(*links)[from.second]);
      continue;
    }
    node_t* to = node_named(st.to).first;
    set_attrs(&declared, AGEDGE, agedge(g, from.first, to, nullptr, 1), st.attrs);
  }
  return g;
}

// `links`, when given, holds each node's link, tooltip and id, which the
// graph's attributes do not.
bool draw_graph(Agraph_t* g, const std::vector<MapNodeLink>* links, std::string* svg,
                std::string* err) {
  bool ok = lay_out(g);
  if (ok) {
    // Written straight into `svg`: of a big galaxy the map is tens of
    // megabytes, next to a laid-out graph as large.
    svg->clear();
    svg->shrink_to_fit();
    if (links != nullptr)
      append_map_svg(g, *links, svg);
    else
      append_map_svg(g, svg);
  }
  gvFreeLayout(graphviz_context(), g);
  agclose(g);
  if (!ok)
    *err = "Graphviz could not lay out the galaxy map";
  return ok;
}

}  // namespace

bool render_dot_svg(const std::string& dot, std::string* svg, std::string* err) {
  Agraph_t* g = agmemread(dot.c_str());
  if (g == nullptr) {
    *err = "Graphviz cannot read the galaxy graph";
    return false;
  }
  return draw_graph(g, nullptr, svg, err);
}

bool render_map_svg(MapGraph graph, std::string* svg, std::string* err) {
  std::vector<NodeLinkText> link_text;
  Agraph_t* g = built_graph(graph, &link_text);
  std::vector<MapNodeLink> links;
  links.reserve(link_text.size());
  for (const NodeLinkText& l : link_text)
    links.push_back(l.held());
  // The layout is the map's memory peak: the description goes before it,
  // all but the links, which are a fraction of it.
  std::vector<NodeLinkText>().swap(link_text);
  graph = MapGraph();
  return draw_graph(g, &links, svg, err);
}

}  // namespace galaxy
