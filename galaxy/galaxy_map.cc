#include "galaxy/galaxy_map.h"

#include <graphviz/gvc.h>
#include <graphviz/gvplugin.h>

#include <set>

#include "common/text.h"
#include "mapdump/dump_format.h"

// The Graphviz plugins that galaxy links: the SVG renderer and the layouts.
extern "C" {
extern gvplugin_library_t gvplugin_core_LTX_library;
extern gvplugin_library_t gvplugin_neato_layout_LTX_library;
extern gvplugin_library_t gvplugin_dot_layout_LTX_library;
}

namespace galaxy {

namespace {

// These plugins and no others: with no text layout plugin Graphviz sizes
// labels by its own font metrics, not by the fonts a machine happens to
// have, so the same galaxy gives the same map everywhere (and sooner).
const lt_symlist_t kPlugins[] = {
    {"gvplugin_core_LTX_library", &gvplugin_core_LTX_library},
    {"gvplugin_neato_layout_LTX_library", &gvplugin_neato_layout_LTX_library},
    {"gvplugin_dot_layout_LTX_library", &gvplugin_dot_layout_LTX_library},
    {nullptr, nullptr},
};

const char kTwoWay[] = "#8890aa";
const char kOneWay[] = "#ffa040";
const char kNowhere[] = "#ff5566";
const std::size_t kForceLayoutMax = 300;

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

std::string node_label(const MapSystem& s) {
  return quoted(s.name) + "+\"\\n" + std::to_string(s.bodies) +
         (s.bodies == 1 ? " body, " : " bodies, ") + std::to_string(s.stations) + " station" +
         common::plural(s.stations) + "\"";
}

// The legend as the graph's label: an HTML-like table of the three lines.
// The samples' cells are 44 points wide at the least: Graphviz sizes text by its
// own font metrics, and a browser's dashes come out wider.
std::string legend_label() {
  const std::string sample = "<td width=\"44\"><font color=\"";
  return std::string("<<table border=\"0\" cellspacing=\"2\" cellpadding=\"3\">"
                     "<tr><td align=\"left\" colspan=\"2\"><b>Jump routes</b></td></tr>"
                     "<tr>") + sample + kTwoWay +
         "\">&#8212;&#8212;&#8212;</font></td><td align=\"left\">two-way route</td></tr>"
         "<tr>" + sample + kOneWay +
         "\">- - &gt;</font></td><td align=\"left\">one-way route (no route back)</td></tr>"
         "<tr>" + sample + kNowhere +
         "\">&#183; &#183; &gt;</font></td><td align=\"left\">route to no system of the galaxy"
         "</td></tr></table>>";
}

// Past kForceLayoutMax systems the spring layout with routed edges takes
// seconds: the multilevel force layout places thousands of systems in a
// fraction of that, with straight route lines. Its nodes are pushed well
// apart (longer springs, stronger repulsion), so that spreading them until
// no two overlap leaves the map about as large as it must be: 2,000
// systems make a map of some 14,000 points square instead of 100,000.
const char kSmallLayout[] = "layout=neato, overlap=false, splines=true, ";
const char kLargeLayout[] =
    "layout=sfdp, quadtree=fast, K=0.8, repulsiveforce=8, overlap=scale, splines=false, ";

void append_header(std::size_t systems, std::string* dot) {
  *dot += "digraph galaxy {\n"
          "  graph [" + std::string(systems <= kForceLayoutMax ? kSmallLayout : kLargeLayout) +
          "bgcolor=\"#0b1020\", fontname=\"sans-serif\", "
          "fontcolor=\"#dde3f0\", fontsize=11, labelloc=b, labeljust=l, pad=0.3,\n"
          "         label=" + legend_label() + "];\n"
          "  node [shape=box, margin=\"0.2,0.06\", style=\"rounded,filled\", fillcolor=\"#1b2440\", color=\"#4da6ff\", "
          "fontcolor=\"#dde3f0\", fontname=\"sans-serif\", fontsize=11, target=\"_top\"];\n"
          "  edge [color=\"" + kTwoWay + "\", arrowsize=0.7];\n";
}

void append_edges(const std::vector<MapSystem>& systems, std::string* dot) {
  std::set<std::pair<std::string, std::string>> routes;
  std::set<std::string> names;
  for (const MapSystem& s : systems) {
    names.insert(s.name);
    for (const std::string& r : s.routes)
      routes.insert({s.name, r});
  }
  std::set<std::string> nowhere;
  for (const auto& route : routes) {
    const std::string& from = route.first;
    const std::string& to = route.second;
    if (from == to)
      continue;
    if (names.count(to) == 0) {
      // A name of no system may be any bytes; Graphviz reads UTF-8 text.
      std::string shown;
      append_escaped(&shown, to, false);
      std::string stand_in = "?" + shown;
      if (nowhere.insert(shown).second)
        *dot += "  " + quoted(stand_in) + " [label=" + quoted(shown + "\\n(no such system)") +
                ", style=dashed, color=\"" + kNowhere + "\", fontcolor=\"" + kNowhere + "\"];\n";
      *dot += "  " + quoted(from) + " -> " + quoted(stand_in) + " [style=dotted, color=\"" +
              kNowhere + "\"];\n";
    } else if (routes.count({to, from}) == 0) {
      *dot += "  " + quoted(from) + " -> " + quoted(to) + " [style=dashed, color=\"" + kOneWay +
              "\"];\n";
    } else if (from < to) {
      *dot += "  " + quoted(from) + " -> " + quoted(to) + " [dir=none];\n";
    }
  }
}

}  // namespace

std::string galaxy_dot(const std::vector<MapSystem>& systems) {
  std::string dot;
  append_header(systems.size(), &dot);
  for (const MapSystem& s : systems) {
    dot += "  " + quoted(s.name) + " [label=" + node_label(s);
    if (!s.link.empty())
      dot += ", URL=" + quoted(s.link) + ", tooltip=" + quoted(s.name);
    dot += "];\n";
  }
  append_edges(systems, &dot);
  dot += "}\n";
  return dot;
}

// One Graphviz context for the whole process, never freed.
GVC_t* graphviz_context() {
  static GVC_t* gvc = gvContextPlugins(kPlugins, 0);
  return gvc;
}

bool render_dot_svg(const std::string& dot, std::string* svg, std::string* err) {
  GVC_t* gvc = graphviz_context();
  Agraph_t* g = agmemread(dot.c_str());
  if (g == nullptr) {
    *err = "Graphviz cannot read the galaxy graph";
    return false;
  }
  const char* engine = agget(g, const_cast<char*>("layout"));
  bool ok = gvLayout(gvc, g, engine && *engine ? engine : "dot") == 0;
  char* data = nullptr;
  unsigned int length = 0;
  ok = ok && gvRenderData(gvc, g, "svg", &data, &length) == 0 && data != nullptr;
  if (ok)
    svg->assign(data, length);
  if (data)
    gvFreeRenderData(data);
  gvFreeLayout(gvc, g);
  agclose(g);
  if (!ok)
    *err = "Graphviz could not lay out or draw the galaxy map";
  return ok;
}

}  // namespace galaxy
