#include "galaxy/map_svg.h"

#include <graphviz/gvc.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/number_text.h"

namespace galaxy {

// Two decimals as printf's "%.2f" writes them, from common's writer (no
// C library formatting); then without trailing zeros, and 0 for what
// rounds to zero, as Graphviz writes coordinates.
void append_map_number(std::string* out, double v) {
  char buf[common::kNumberTextRoom];
  std::size_t n = common::put_fixed(buf, v, 2);
  const char* point = static_cast<const char*>(std::memchr(buf, '.', n));
  if (point != nullptr) {
    while (buf[n - 1] == '0')
      --n;
    if (buf[n - 1] == '.')
      --n;
  }
  const bool negative_zero = n == 2 && buf[0] == '-' && buf[1] == '0';
  if (negative_zero)
    out->push_back('0');
  else
    out->append(buf, n);
}

void append_map_fixed2(std::string* out, double v) {
  common::append_fixed(out, v, 2);
}

namespace {

char* text(const char* s) {
  return const_cast<char*>(s);
}

// Whether `s` starts an XML character or entity reference ("&amp;",
// "&#45;", "&#x2d;"): Graphviz's names and titles keep those as written.
bool starts_reference(const char* s) {
  const char* p = s + 1;
  if (*p == '#') {
    ++p;
    bool hex = *p == 'x' || *p == 'X';
    if (hex)
      ++p;
    const char* digits = p;
    while ((*p >= '0' && *p <= '9') ||
           (hex && ((*p >= 'a' && *p <= 'f') || (*p >= 'A' && *p <= 'F'))))
      ++p;
    return p != digits && *p == ';';
  }
  const char* letters = p;
  while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))
    ++p;
  return p != letters && *p == ';';
}

// Text as Graphviz escapes it for SVG: '-' too, since a name also stands in
// a comment, where "--" may not; a second space and more as no-break
// spaces, so that the drawing keeps them. `raw` text escapes every '&' (a
// label's text, whose references Graphviz has already replaced).
void append_xml(std::string* out, const char* s, bool raw) {
  for (const char* c = s; *c; ++c) {
    switch (*c) {
      case '&':
        if (raw || !starts_reference(c))
          *out += "&amp;";
        else
          out->push_back('&');
        break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '-': *out += "&#45;"; break;
      case '"': *out += "&quot;"; break;
      case '\'': *out += "&#39;"; break;
      case ' ':
        if (c != s && c[-1] == ' ')
          *out += "&#160;";
        else
          out->push_back(' ');
        break;
      case '\n':
        if (raw)
          *out += "&#10;";
        else
          out->push_back('\n');
        break;
      case '\r':
        if (raw)
          *out += "&#13;";
        else
          out->push_back('\r');
        break;
      default: out->push_back(*c);
    }
  }
}

// A link or a font's name as Graphviz writes it: only what XML needs
// escaped.
void append_url(std::string* out, const char* s) {
  for (const char* c = s; *c; ++c) {
    switch (*c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '"': *out += "&quot;"; break;
      case '\'': *out += "&#39;"; break;
      default: out->push_back(*c);
    }
  }
}

std::string xml(const char* s, bool raw) {
  std::string out;
  append_xml(&out, s, raw);
  return out;
}

// An attribute value as galaxy_dot writes it: a backslash escapes the
// character after it (its quoting doubles each backslash of a name).
std::string unescaped(const char* s) {
  std::string out;
  for (const char* c = s; *c; ++c) {
    if (*c == '\\' && c[1] != '\0')
      ++c;
    out.push_back(*c);
  }
  return out;
}

void append_point(std::string* out, double x, double y) {
  append_map_number(out, x);
  out->push_back(',');
  append_map_number(out, -y);  // SVG's y grows downwards
}

// The attributes the map's nodes and edges take, looked up once.
struct Attributes {
  Agsym_t* node_color = nullptr;
  Agsym_t* node_fill = nullptr;
  Agsym_t* node_font_color = nullptr;
  Agsym_t* node_style = nullptr;
  Agsym_t* node_url = nullptr;
  Agsym_t* node_tooltip = nullptr;
  Agsym_t* node_target = nullptr;
  Agsym_t* node_id = nullptr;
  Agsym_t* edge_color = nullptr;
  Agsym_t* edge_style = nullptr;
  Agsym_t* edge_arrow_size = nullptr;
  Agsym_t* edge_id = nullptr;
};

Attributes attributes_of(Agraph_t* g) {
  Attributes a;
  auto node = [&](const char* name) { return agattr(g, AGNODE, text(name), nullptr); };
  auto edge = [&](const char* name) { return agattr(g, AGEDGE, text(name), nullptr); };
  a.node_color = node("color");
  a.node_fill = node("fillcolor");
  a.node_font_color = node("fontcolor");
  a.node_style = node("style");
  a.node_url = node("URL");
  a.node_tooltip = node("tooltip");
  a.node_target = node("target");
  a.node_id = node("id");
  a.edge_color = edge("color");
  a.edge_style = edge("style");
  a.edge_arrow_size = edge("arrowsize");
  a.edge_id = edge("id");
  return a;
}

const char* value_of(void* object, Agsym_t* sym) {
  if (sym == nullptr)
    return "";
  const char* v = agxget(object, sym);
  return v ? v : "";
}

const char* value_or(void* object, Agsym_t* sym, const char* otherwise) {
  const char* v = value_of(object, sym);
  return *v ? v : otherwise;
}

// A style's word among its comma-separated ones.
bool has_style(const char* style, const char* word) {
  const std::size_t n = std::strlen(word);
  for (const char* p = style; *p;) {
    while (*p == ' ' || *p == ',')
      ++p;
    const char* end = p;
    while (*end && *end != ',' && *end != ' ' && *end != '(')
      ++end;
    if (static_cast<std::size_t>(end - p) == n && std::strncmp(p, word, n) == 0)
      return true;
    while (*end && *end != ',')
      ++end;
    p = end;
  }
  return false;
}

struct Writer {
  Agraph_t* g = nullptr;
  std::string* out = nullptr;
  Attributes attrs;
  const std::vector<MapNodeLink>* links = nullptr;  // or none: the attributes
  std::vector<std::string> names;  // each node's name, escaped, by ND_id
  std::vector<char> drawn;         // by ND_id
};

// The stroke of a node's box or an edge's path: colour, fill, dashes.
void append_stroke(std::string* out, const char* fill, const char* color, const char* style) {
  *out += " fill=\"";
  *out += fill;
  *out += "\" stroke=\"";
  *out += color;
  *out += '"';
  if (has_style(style, "dashed"))
    *out += " stroke-dasharray=\"5,2\"";
  else if (has_style(style, "dotted"))
    *out += " stroke-dasharray=\"1,5\"";
}

void append_polygon_points(std::string* out, const pointf* p, int count) {
  *out += " points=\"";
  for (int i = 0; i <= count; ++i) {
    if (i)
      out->push_back(' ');
    const pointf& q = p[i % count];
    append_point(out, q.x, q.y);
  }
  *out += "\"/>\n";
}

double whole_points(double inches) {
  const double points = inches * 72;
  return static_cast<double>(static_cast<int>(points >= 0 ? points + 0.5 : points - 0.5));
}

// The node's outline: its shape's polygon at its place, scaled to its size
// as laid out; a plain box of its size for a shape without one.
void append_node_box(Writer* w, node_t* n) {
  const char* style = value_of(n, w->attrs.node_style);
  const char* color = value_or(n, w->attrs.node_color, "black");
  const char* fill = has_style(style, "filled")
                         ? value_or(n, w->attrs.node_fill, value_or(n, w->attrs.node_color, "lightgrey"))
                         : "none";
  *w->out += "<polygon";
  append_stroke(w->out, fill, color, style);
  const pointf c = ND_coord(n);
  std::vector<pointf> corners;
  const polygon_t* poly = ND_shape(n) && ND_shape(n)->polygon
                              ? static_cast<const polygon_t*>(ND_shape_info(n))
                              : nullptr;
  if (poly && poly->sides >= 3 && poly->vertices) {
    // Graphviz scales the shape by the node's size over that size in whole
    // points: boxes come out a fraction of a point wider than laid out.
    const double x_scale = (ND_lw(n) + ND_rw(n)) / whole_points(ND_width(n));
    const double y_scale = ND_ht(n) / whole_points(ND_height(n));
    for (int i = 0; i < poly->sides; ++i)
      corners.push_back({poly->vertices[i].x * x_scale + c.x, poly->vertices[i].y * y_scale + c.y});
  } else {
    const double half_width = ND_width(n) * 36, half_height = ND_height(n) * 36;
    corners = {{c.x + half_width, c.y + half_height},
               {c.x - half_width, c.y + half_height},
               {c.x - half_width, c.y - half_height},
               {c.x + half_width, c.y - half_height}};
  }
  append_polygon_points(w->out, corners.data(), static_cast<int>(corners.size()));
}

// The label's lines, centred on its place from the top line down.
void append_label(Writer* w, node_t* n) {
  const textlabel_t* label = ND_label(n);
  if (label == nullptr || label->html)
    return;
  const char* color = value_or(n, w->attrs.node_font_color, "black");
  const pointf centre = ND_coord(n);
  double y = centre.y + label->dimen.y / 2 - label->fontsize;
  for (int i = 0; i < label->u.txt.nspans; ++i) {
    const textspan_t& span = label->u.txt.span[i];
    double x = centre.x;
    const char* anchor = "middle";
    if (span.just == 'l') {
      x -= label->space.x / 2;
      anchor = "start";
    } else if (span.just == 'r') {
      x += label->space.x / 2;
      anchor = "end";
    }
    std::string* out = w->out;
    *out += "<text text-anchor=\"";
    *out += anchor;
    *out += "\" x=\"";
    append_map_number(out, x);
    *out += "\" y=\"";
    append_map_number(out, -(y + span.yoffset_centerline));
    *out += "\" font-family=\"";
    append_url(out, span.font && span.font->name ? span.font->name : label->fontname);
    *out += "\" font-size=\"";
    append_map_fixed2(out, span.font ? span.font->size : label->fontsize);
    *out += '"';
    if (std::strcmp(color, "black") != 0) {
      *out += " fill=\"";
      *out += color;
      *out += '"';
    }
    out->push_back('>');
    append_xml(out, span.str ? span.str : "", true);
    *out += "</text>\n";
    y -= span.size.y;
  }
}

MapNodeLink link_from_attributes(Writer* w, node_t* n) {
  return {value_of(n, w->attrs.node_url), value_of(n, w->attrs.node_tooltip),
          value_of(n, w->attrs.node_id)};
}

void append_node(Writer* w, node_t* n) {
  std::string* out = w->out;
  const std::string& name = w->names[static_cast<std::size_t>(ND_id(n))];
  const MapNodeLink link = w->links ? (*w->links)[static_cast<std::size_t>(ND_id(n))]
                                    : link_from_attributes(w, n);
  const std::string id = !link.id.empty() ? xml(link.id.c_str(), false)
                                          : "node" + std::to_string(AGSEQ(n));
  *out += "<!-- " + name + " -->\n<g id=\"" + id + "\" class=\"node\">\n<title>" + name +
          "</title>\n";
  const char* url = link.url.c_str();
  const std::string tooltip = unescaped(link.tooltip.c_str());
  const bool linked = *url || !tooltip.empty();
  if (linked) {
    *out += "<g id=\"a_" + id + "\"><a";
    if (*url) {
      *out += " xlink:href=\"";
      append_url(out, unescaped(url).c_str());
      out->push_back('"');
    }
    if (!tooltip.empty()) {
      *out += " xlink:title=\"";
      append_xml(out, tooltip.c_str(), false);
      out->push_back('"');
    }
    const char* target = value_of(n, w->attrs.node_target);
    if (*target) {
      *out += " target=\"";
      append_xml(out, target, false);
      out->push_back('"');
    }
    *out += ">\n";
  }
  append_node_box(w, n);
  append_label(w, n);
  if (linked)
    *out += "</a>\n</g>\n";
  *out += "</g>\n";
}

// A normal arrowhead from `tip` back towards `toward` (the line's end), as
// Graphviz places it: ten points long times the edge's arrow size, 0.35 of
// that to either side. The square root is IEEE's, the same bits everywhere.
void append_arrowhead(std::string* out, const char* color, pointf tip, pointf toward,
                      double size) {
  double ux = toward.x - tip.x, uy = toward.y - tip.y;
  const double epsilon = .0001;
  const double s = 10 / (std::sqrt(ux * ux + uy * uy) + epsilon);
  ux += ux >= 0 ? epsilon : -epsilon;
  uy += uy >= 0 ? epsilon : -epsilon;
  ux *= s * size;
  uy *= s * size;
  const double vx = -uy * 0.35, vy = ux * 0.35;
  const pointf base{tip.x + ux, tip.y + uy};
  const pointf corners[3] = {{base.x - vx, base.y - vy}, tip, {base.x + vx, base.y + vy}};
  *out += "<polygon fill=\"";
  *out += color;
  *out += "\" stroke=\"";
  *out += color;
  *out += '"';
  append_polygon_points(out, corners, 3);
}

void append_edge(Writer* w, edge_t* e) {
  std::string* out = w->out;
  const std::string title = w->names[static_cast<std::size_t>(ND_id(agtail(e)))] + "&#45;&gt;" +
                            w->names[static_cast<std::size_t>(ND_id(aghead(e)))];
  const char* given_id = value_of(e, w->attrs.edge_id);
  *out += "<!-- " + title + " -->\n<g id=\"";
  if (*given_id)
    append_xml(out, given_id, false);
  else
    *out += "edge" + std::to_string(AGSEQ(e));
  *out += "\" class=\"edge\">\n<title>" + title + "</title>\n";
  const char* color = value_or(e, w->attrs.edge_color, "black");
  const char* style = value_of(e, w->attrs.edge_style);
  const char* size_text = value_of(e, w->attrs.edge_arrow_size);
  const double arrow_size = *size_text ? std::strtod(size_text, nullptr) : 1.0;
  const splines* spl = ED_spl(e);
  for (int i = 0; spl && i < spl->size; ++i) {
    const bezier& bz = spl->list[i];
    if (bz.size < 1)
      continue;
    *out += "<path";
    append_stroke(out, "none", color, style);
    *out += " d=\"M";
    append_point(out, bz.list[0].x, bz.list[0].y);
    for (int k = 1; k < bz.size; ++k) {
      out->push_back(k == 1 ? 'C' : ' ');
      append_point(out, bz.list[k].x, bz.list[k].y);
    }
    *out += "\"/>\n";
    if (bz.sflag)
      append_arrowhead(out, color, bz.sp, bz.list[0], arrow_size);
    if (bz.eflag)
      append_arrowhead(out, color, bz.ep, bz.list[bz.size - 1], arrow_size);
  }
  *out += "</g>\n";
}

void draw_node_once(Writer* w, node_t* n) {
  char& drawn = w->drawn[static_cast<std::size_t>(ND_id(n))];
  if (!drawn)
    append_node(w, n);
  drawn = 1;
}

// The document's frame: its size in points, the translation from
// Graphviz's coordinates (y upwards, the drawing's box) to the page's, and
// the background over the box and its padding.
void append_frame(Writer* w) {
  std::string* out = w->out;
  const char* pad_text = agget(w->g, text("pad"));
  const double pad = pad_text && *pad_text ? std::strtod(pad_text, nullptr) * 72 : 4;
  const boxf bb = GD_bb(w->g);
  const double width = bb.UR.x - bb.LL.x + 2 * pad, height = bb.UR.y - bb.LL.y + 2 * pad;
  *out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
          "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"\n"
          " \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n<svg width=\"";
  *out += std::to_string(static_cast<long long>(width + 0.5)) + "pt\" height=\"" +
          std::to_string(static_cast<long long>(height + 0.5)) + "pt\"\n viewBox=\"0.00 0.00 ";
  append_map_fixed2(out, width);
  out->push_back(' ');
  append_map_fixed2(out, height);
  *out += "\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n"
          "<g id=\"graph0\" class=\"graph\" transform=\"scale(1 1) rotate(0) translate(";
  append_map_number(out, pad - bb.LL.x);
  out->push_back(' ');
  append_map_number(out, bb.UR.y + pad);
  *out += ")\">\n<title>";
  append_xml(out, agnameof(w->g), false);
  *out += "</title>\n<polygon";
  const char* background = agget(w->g, text("bgcolor"));
  append_stroke(out, background && *background ? background : "white", "transparent", "");
  const pointf corners[4] = {{bb.LL.x - pad, bb.LL.y - pad},
                             {bb.LL.x - pad, bb.UR.y + pad},
                             {bb.UR.x + pad, bb.UR.y + pad},
                             {bb.UR.x + pad, bb.LL.y - pad}};
  append_polygon_points(out, corners, 4);
}

std::size_t expected_size(Agraph_t* g) {
  std::size_t size = 1024;
  for (node_t* n = agfstnode(g); n; n = agnxtnode(g, n)) {
    size += 600 + 6 * std::strlen(agnameof(n));
    for (edge_t* e = agfstout(g, n); e; e = agnxtout(g, e)) {
      size += 220 + 4 * (std::strlen(agnameof(n)) + std::strlen(agnameof(aghead(e))));
      const splines* spl = ED_spl(e);
      for (int i = 0; spl && i < spl->size; ++i)
        size += 16 * static_cast<std::size_t>(spl->list[i].size);
    }
  }
  return size;
}

}  // namespace

namespace {

// In Graphviz's order: each node, then for each of its routes the node at
// the other end (unless drawn already) and the route.
void write_map_svg(Agraph_t* g, const std::vector<MapNodeLink>* links, std::string* svg) {
  svg->reserve(svg->size() + expected_size(g));
  Writer w;
  w.g = g;
  w.out = svg;
  w.links = links;
  w.attrs = attributes_of(g);
  for (node_t* n = agfstnode(g); n; n = agnxtnode(g, n)) {
    ND_id(n) = static_cast<int>(w.names.size());
    w.names.push_back(xml(agnameof(n), false));
  }
  w.drawn.assign(w.names.size(), 0);
  append_frame(&w);
  for (node_t* n = agfstnode(g); n; n = agnxtnode(g, n)) {
    draw_node_once(&w, n);
    for (edge_t* e = agfstout(g, n); e; e = agnxtout(g, e)) {
      draw_node_once(&w, aghead(e));
      append_edge(&w, e);
    }
  }
  *svg += "</g>\n</svg>\n";
}

}  // namespace

void append_map_svg(Agraph_t* g, std::string* svg) {
  write_map_svg(g, nullptr, svg);
}

void append_map_svg(Agraph_t* g, const std::vector<MapNodeLink>& links, std::string* svg) {
  write_map_svg(g, &links, svg);
}

}  // namespace galaxy
