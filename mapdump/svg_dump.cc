#include "mapdump/svg_dump.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "mapdump/dump_format.h"

using mapfile::EntityRecord;
using mapfile::MapContents;
using mapfile::RouteEntry;
using mapfile::clear_record;
using mapfile::kKindBelt;
using mapfile::kKindBody;
using mapfile::kKindLpoint;
using mapfile::kKindNebula;
using mapfile::kKindStar;
using mapfile::kKindStation;
using mapfile::kMaxEntities;

namespace {

const double kRootBudget = 420;    // room of the outermost level, in pixels
const double kInnerShare = 0.35;   // the closest child sits this far out
const double kSingleShare = 0.6;   // where an only child sits
const double kChildRoomShare = 0.32;
const double kChildRoomCap = 0.2;   // of the parent's own room
const double kMinBudget = 10;
const double kMargin = 24;
const double kLegendWidth = 300;
const double kLegendLine = 15;
const char kBackground[] = "#0b1020";
const char kTextColour[] = "#dde3f0";
const char kLineColour[] = "#4a5270";

// One entity's place in the picture.
struct Placed {
  int parent;      // tree parent, -1 for a root
  int depth;
  double dist;     // true distance from the parent in the x-z plane; 0: on top of it
  double ux, uz;   // true direction from the parent
  double x, y;     // drawn position
  double budget;   // room for its children, in pixels
  double rank;     // 0 for the closest of its siblings up to 1 for the farthest
  bool lpoint;
};

// How far out the children of one parent reach, as logarithms.
struct Spread {
  double lo, hi;
  int count;
};

struct Box {
  double x, y, w, h;
};

const char* kind_colour(const EntityRecord& rec) {
  switch (rec.kind) {
    case kKindBody: return is_center_record(rec) ? "#9aa0b0" : "#4da6ff";
    case kKindStation: return "#55dd77";
    case kKindLpoint: return "#ff66cc";
    case kKindBelt: return "#c8a060";
    case kKindStar: return "#ffcc33";
    case kKindNebula: return "#b088ff";
  }
  return "#ffffff";
}

// A coordinate as text, one decimal, without "-0.0".
struct Num {
  char text[32];
};

Num num(double value) {
  Num n;
  std::to_chars_result r = std::to_chars(n.text, n.text + sizeof n.text - 1, value + 0.0,
                                         std::chars_format::fixed, 1);
  // Drawn coordinates stay within a few thousand pixels; anything that
  // does not fit is no coordinate.
  if (r.ec != std::errc())
    r.ptr = std::strcpy(n.text, "0.0") + 3;
  *r.ptr = '\0';
  return n;
}

void append_num(std::string* out, double value) {
  out->append(num(value).text);
}

// Any bytes as XML character data: escaped as the text listing shows them,
// then the XML specials.
void append_xml(std::string* out, std::string_view bytes) {
  std::string shown;
  append_escaped(&shown, bytes, false);
  for (char c : shown) {
    switch (c) {
      case '&': out->append("&amp;"); break;
      case '<': out->append("&lt;"); break;
      case '>': out->append("&gt;"); break;
      case '"': out->append("&quot;"); break;
      default: out->push_back(c);
    }
  }
}

// ---- Layout --------------------------------------------------------------

// Tree parents, depths and true offsets. A parent must come earlier in the
// table; anything else makes the entity a root, placed from the origin.
void build_tree(const MapContents& map, std::vector<Placed>* placed) {
  for (int32_t i = 0; i < map.entity_count; ++i) {
    const EntityRecord& rec = map.entities[i];
    Placed& p = (*placed)[i];
    p = Placed{};
    p.lpoint = rec.kind == kKindLpoint;
    p.parent = rec.parent_index >= 0 && rec.parent_index < i ? rec.parent_index : -1;
    p.depth = p.parent < 0 ? 0 : (*placed)[p.parent].depth + 1;

    // The true offset in the x-z plane; what is not finite counts as none.
    double px = 0, pz = 0;
    if (p.parent >= 0) {
      px = map.entities[p.parent].position[0];
      pz = map.entities[p.parent].position[2];
    }
    double dx = rec.position[0] - px, dz = rec.position[2] - pz;
    double d = std::hypot(dx, dz);
    if (std::isfinite(d) && d > 0) {
      p.dist = d;
      p.ux = dx / d;
      p.uz = dz / d;
    }
  }
}

// Per parent (the last slot stands for the roots' origin): the range of
// the logarithms of its children's distances.
void measure_spreads(const std::vector<Placed>& placed, std::vector<Spread>* spreads) {
  std::size_t root = placed.size();
  for (Spread& s : *spreads)
    s = Spread{0, 0, 0};
  for (const Placed& p : placed) {
    if (p.lpoint || p.dist <= 0)
      continue;
    Spread& s = (*spreads)[p.parent < 0 ? root : static_cast<std::size_t>(p.parent)];
    double l = std::log(p.dist);
    s.lo = s.count == 0 ? l : std::min(s.lo, l);
    s.hi = s.count == 0 ? l : std::max(s.hi, l);
    ++s.count;
  }
}

// Where each child stands in the order of its siblings' distances; equal
// distances share their rank.
void measure_ranks(std::vector<Placed>* placed, const std::vector<Spread>& spreads) {
  std::size_t n = placed->size();
  for (std::size_t i = 0; i < n; ++i) {
    Placed& p = (*placed)[i];
    if (p.lpoint || p.dist <= 0)
      continue;
    double closer = 0, equal = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const Placed& s = (*placed)[j];
      if (j == i || s.parent != p.parent || s.lpoint || s.dist <= 0)
        continue;
      closer += s.dist < p.dist;
      equal += s.dist == p.dist;
    }
    int count = spreads[p.parent < 0 ? n : static_cast<std::size_t>(p.parent)].count;
    p.rank = count > 1 ? (closer + equal / 2) / (count - 1) : 0.5;
  }
}

// Puts one entity at its scaled distance from its drawn parent.
void place_one(std::vector<Placed>* placed, const std::vector<Spread>& spreads, int i) {
  Placed& p = (*placed)[i];
  double px = 0, py = 0, room = kRootBudget;
  const Spread& s = spreads[p.parent < 0 ? placed->size() : static_cast<std::size_t>(p.parent)];
  if (p.parent >= 0) {
    const Placed& parent = (*placed)[p.parent];
    px = parent.x;
    py = parent.y;
    room = parent.budget;
  }
  if (p.lpoint || p.dist <= 0) {
    // On top of its parent: it shares the parent's room.
    p.x = px;
    p.y = py;
    p.budget = room;
    return;
  }
  // Half by the logarithm of the distance, half by the order among the
  // siblings: a single close station does not squeeze all planets
  // together at the rim.
  double share = kSingleShare;
  if (s.hi - s.lo > 1e-9) {
    double by_log = (std::log(p.dist) - s.lo) / (s.hi - s.lo);
    share = kInnerShare + (1 - kInnerShare) * (by_log + p.rank) / 2;
  }
  p.x = px + room * share * p.ux;
  p.y = py + room * share * p.uz;
}

// The room of a placed entity for its own children: a share of the gap to
// its parent and to its nearest sibling.
void give_room(std::vector<Placed>* placed, int i) {
  Placed& p = (*placed)[i];
  if (p.lpoint || p.dist <= 0)
    return;
  double px = 0, py = 0, room = kRootBudget;
  if (p.parent >= 0) {
    px = (*placed)[p.parent].x;
    py = (*placed)[p.parent].y;
    room = (*placed)[p.parent].budget;
  }
  double gap = std::hypot(p.x - px, p.y - py);
  for (std::size_t j = 0; j < placed->size(); ++j) {
    const Placed& s = (*placed)[j];
    if (static_cast<int>(j) == i || s.parent != p.parent || s.lpoint || s.dist <= 0)
      continue;
    gap = std::min(gap, std::hypot(p.x - s.x, p.y - s.y));
  }
  p.budget = std::max(kMinBudget, std::min(kChildRoomShare * gap, kChildRoomCap * room));
}

// Level by level: a level is placed, then its rooms are measured against
// its siblings, then the next level is placed inside those rooms.
void place_all(std::vector<Placed>* placed, const std::vector<Spread>& spreads) {
  int n = static_cast<int>(placed->size());
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return (*placed)[a].depth < (*placed)[b].depth; });
  for (int start = 0; start < n;) {
    int end = start;
    while (end < n && (*placed)[order[end]].depth == (*placed)[order[start]].depth)
      ++end;
    for (int k = start; k < end; ++k)
      place_one(placed, spreads, order[k]);
    for (int k = start; k < end; ++k)
      give_room(placed, order[k]);
    start = end;
  }
}

// An lpoint is drawn halfway between its two drawn bodies.
void place_lpoints(const MapContents& map, std::vector<Placed>* placed) {
  for (int32_t i = 0; i < map.entity_count; ++i) {
    const EntityRecord& rec = map.entities[i];
    int32_t a = rec.parent_index, b = rec.second_index;
    if (rec.kind != kKindLpoint || !entity_at(map, a) || !entity_at(map, b))
      continue;
    (*placed)[i].x = ((*placed)[a].x + (*placed)[b].x) / 2;
    (*placed)[i].y = ((*placed)[a].y + (*placed)[b].y) / 2;
  }
}

// ---- Labels --------------------------------------------------------------

double marker_size(const MapContents& map, const std::vector<Placed>& placed, int i) {
  const EntityRecord& rec = map.entities[i];
  switch (rec.kind) {
    case kKindStar: return 7;
    case kKindNebula: return 8;
    case kKindStation: return 2.5;
    case kKindLpoint: return 3.2;
    case kKindBelt: return 3;
    case kKindBody: {
      if (is_center_record(rec))
        return 4;
      int parent = placed[i].parent;
      bool planet = parent < 0 || map.entities[parent].kind == kKindStar ||
                    is_center_record(map.entities[parent]);
      if (!planet)
        return 3;
      return rec.type == 4 ? 6 : 4.5;
    }
  }
  return 3;
}

double font_size(const MapContents& map, const std::vector<Placed>& placed, int i) {
  return marker_size(map, placed, i) >= 4.5 ? 11 : 9;
}

// The label text: the name, and for an lpoint the names of its routes.
void label_text(const MapContents& map, int32_t index, std::string* out) {
  const EntityRecord& rec = map.entities[index];
  append_xml(out, entity_name(rec));
  if (rec.kind != kKindLpoint)
    return;
  out->append(":");
  int names = 0;
  for (const RouteEntry& route : map.routes) {
    if (route_owner(map, route) != &rec)
      continue;
    std::string_view text = route_text(map, route), name;
    std::size_t pos = 0;
    while (next_route_name(text, &pos, &name)) {
      out->append(names++ ? ", " : " ");
      append_xml(out, name);
    }
  }
  if (names == 0)
    out->append(" no routes");
}

std::size_t label_length(const MapContents& map, int32_t index) {
  std::string text;
  label_text(map, index, &text);
  // Entities count as one character each: close enough for a width.
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      std::size_t semi = text.find(';', i);
      if (semi != std::string::npos)
        i = semi;
    }
    n += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  }
  return n;
}

double overlap(const Box& a, const Box& b) {
  double w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  double h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

// Greedy placement: the bigger objects first, each label at the first of a
// few spots around its marker that covers no label or marker placed so
// far, else at the spot that covers least. Maps far beyond what mapbake
// writes skip the search.
void place_labels(const MapContents& map, const std::vector<Placed>& placed,
                  std::vector<Box>* labels) {
  int n = map.entity_count;
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return marker_size(map, placed, a) > marker_size(map, placed, b);
  });
  std::vector<Box> markers(n);
  for (int i = 0; i < n; ++i) {
    double m = marker_size(map, placed, i);
    markers[i] = Box{placed[i].x - m, placed[i].y - m, 2 * m, 2 * m};
  }
  bool search = n <= kMaxEntities;

  for (int k = 0; k < n; ++k) {
    int i = order[k];
    double m = marker_size(map, placed, i) + 2, f = font_size(map, placed, i);
    double w = 0.58 * f * static_cast<double>(label_length(map, i)), h = f;
    double x = placed[i].x, y = placed[i].y;
    const Box spots[] = {
        {x + m, y - h / 2, w, h},         {x - m - w, y - h / 2, w, h},
        {x - w / 2, y - m - h, w, h},     {x - w / 2, y + m, w, h},
        {x + m, y - m - h, w, h},         {x + m, y + m, w, h},
        {x - m - w, y - m - h, w, h},     {x - m - w, y + m, w, h},
        {x + m, y - h / 2 - h, w, h},     {x + m, y + h / 2, w, h},
    };
    Box best = spots[0];
    double least = -1;
    for (const Box& spot : spots) {
      if (!search)
        break;
      double covered = 0;
      for (int j = 0; j < k; ++j)
        covered += overlap(spot, (*labels)[order[j]]);
      for (int j = 0; j < n; ++j)
        covered += j == i ? 0 : overlap(spot, markers[j]);
      if (least < 0 || covered < least) {
        least = covered;
        best = spot;
      }
      if (covered == 0)
        break;
    }
    (*labels)[i] = best;
  }
}

// ---- Drawing -------------------------------------------------------------

// Each kind its shape: stations squares, lpoints diamonds, the center a
// cross, belts rings, nebulae pale discs, stars and bodies discs.
void draw_marker(std::string* out, const MapContents& map, const std::vector<Placed>& placed,
                 int i) {
  const EntityRecord& rec = map.entities[i];
  const char* colour = kind_colour(rec);
  double x = placed[i].x, y = placed[i].y, m = marker_size(map, placed, i);
  Num xs = num(x), ys = num(y), ms = num(m);
  Num left = num(x - m), right = num(x + m), top = num(y - m), bottom = num(y + m);
  char buf[320];
  if (rec.kind == kKindStation) {
    Num side = num(2 * m);
    std::snprintf(buf, sizeof buf,
                  "<rect x=\"%s\" y=\"%s\" width=\"%s\" height=\"%s\" fill=\"%s\"/>\n",
                  left.text, top.text, side.text, side.text, colour);
  } else if (rec.kind == kKindLpoint) {
    std::snprintf(buf, sizeof buf,
                  "<polygon points=\"%s,%s %s,%s %s,%s %s,%s\" fill=\"%s\"/>\n", xs.text,
                  top.text, right.text, ys.text, xs.text, bottom.text, left.text, ys.text, colour);
  } else if (rec.kind == kKindBody && is_center_record(rec)) {
    std::snprintf(buf, sizeof buf,
                  "<path d=\"M%s %sH%sM%s %sV%s\" stroke=\"%s\" stroke-width=\"1.2\"/>\n",
                  left.text, ys.text, right.text, xs.text, top.text, bottom.text, colour);
  } else if (rec.kind == kKindBelt) {
    std::snprintf(buf, sizeof buf,
                  "<circle cx=\"%s\" cy=\"%s\" r=\"%s\" fill=\"none\" stroke=\"%s\" "
                  "stroke-width=\"1.5\"/>\n",
                  xs.text, ys.text, ms.text, colour);
  } else if (rec.kind == kKindNebula) {
    std::snprintf(buf, sizeof buf,
                  "<circle cx=\"%s\" cy=\"%s\" r=\"%s\" fill=\"%s\" fill-opacity=\"0.35\" "
                  "stroke=\"%s\"/>\n",
                  xs.text, ys.text, ms.text, colour, colour);
  } else {
    std::snprintf(buf, sizeof buf, "<circle cx=\"%s\" cy=\"%s\" r=\"%s\" fill=\"%s\"/>\n",
                  xs.text, ys.text, ms.text, colour);
  }
  out->append(buf);
}

void draw_line(std::string* out, double x1, double y1, double x2, double y2, const char* style) {
  out->append("<line x1=\"");
  append_num(out, x1);
  out->append("\" y1=\"");
  append_num(out, y1);
  out->append("\" x2=\"");
  append_num(out, x2);
  out->append("\" y2=\"");
  append_num(out, y2);
  out->append("\" ");
  out->append(style);
  out->append("/>\n");
}

// Belts as rings around their parent, then the lines to parents and the
// lines between an lpoint's two bodies, under every marker.
void draw_connections(std::string* out, const MapContents& map,
                      const std::vector<Placed>& placed) {
  for (int32_t i = 0; i < map.entity_count; ++i) {
    const Placed& p = placed[i];
    if (map.entities[i].kind != kKindBelt || p.dist <= 0)
      continue;
    double cx = p.parent < 0 ? 0 : placed[p.parent].x, cy = p.parent < 0 ? 0 : placed[p.parent].y;
    out->append("<circle cx=\"");
    append_num(out, cx);
    out->append("\" cy=\"");
    append_num(out, cy);
    out->append("\" r=\"");
    append_num(out, std::hypot(p.x - cx, p.y - cy));
    out->append("\" fill=\"none\" stroke=\"#c8a060\" stroke-opacity=\"0.45\" "
                "stroke-width=\"3\" stroke-dasharray=\"2 3\"/>\n");
  }
  for (int32_t i = 0; i < map.entity_count; ++i) {
    const Placed& p = placed[i];
    if (p.parent >= 0 && !p.lpoint)
      draw_line(out, placed[p.parent].x, placed[p.parent].y, p.x, p.y,
                "stroke=\"#4a5270\" stroke-width=\"0.8\"");
  }
  for (int32_t i = 0; i < map.entity_count; ++i) {
    const EntityRecord& rec = map.entities[i];
    int32_t a = rec.parent_index, b = rec.second_index;
    if (rec.kind != kKindLpoint || !entity_at(map, a) || !entity_at(map, b))
      continue;
    draw_line(out, placed[a].x, placed[a].y, placed[b].x, placed[b].y,
              "stroke=\"#ff66cc\" stroke-opacity=\"0.55\" stroke-width=\"0.8\" "
              "stroke-dasharray=\"4 3\"");
  }
}

void draw_text(std::string* out, double x, double y, double size, const char* colour,
               const char* weight, const std::string& xml_text) {
  out->append("<text x=\"");
  append_num(out, x);
  out->append("\" y=\"");
  append_num(out, y);
  out->append("\" font-size=\"");
  append_num(out, size);
  out->append("\" fill=\"");
  out->append(colour);
  out->append("\"");
  out->append(weight);
  out->append(">");
  out->append(xml_text);
  out->append("</text>\n");
}

void draw_labels(std::string* out, const MapContents& map, const std::vector<Placed>& placed,
                 const std::vector<Box>& labels) {
  out->append("<g stroke=\"");
  out->append(kBackground);
  out->append("\" stroke-width=\"3\" paint-order=\"stroke\">\n");
  for (int32_t i = 0; i < map.entity_count; ++i) {
    std::string text;
    label_text(map, i, &text);
    const Box& b = labels[i];
    bool lpoint = map.entities[i].kind == kKindLpoint;
    draw_text(out, b.x, b.y + 0.8 * b.h, font_size(map, placed, i),
              lpoint ? "#ffa0dd" : kTextColour, "", text);
  }
  out->append("</g>\n");
}

// The legend's lines: title, counts, kinds, how distances are scaled, the
// route lists that belong to no lpoint.
struct LegendLine {
  std::string text;  // XML character data
  const char* swatch_kind;  // a kind name for a swatch, or null
};

void legend_lines(const MapContents& map, std::string_view title, std::vector<LegendLine>* lines) {
  std::string head;
  append_xml(&head, title);
  lines->push_back({head, nullptr});
  char buf[120];
  std::snprintf(buf, sizeof buf, "%d entities, %d route lists", map.entity_count,
                map.route_count);
  lines->push_back({buf, nullptr});
  for (const char* kind : {"star", "center", "body", "station", "lpoint", "belt", "nebula"})
    lines->push_back({kind, kind});
  static const char* const kScaleNote[] = {
      "Seen from above: x to the right, z downwards.",
      "Each object keeps its true direction from its",
      "parent, but distances are scaled logarithmically",
      "(and by their order) within each level, so that",
      "moons and stations stay visible: the picture is",
      "not to scale.",
      "Grey lines join objects to their parents, dashed",
      "pink lines an lpoint's two bodies.",
  };
  for (const char* note : kScaleNote)
    lines->push_back({note, nullptr});

  for (const RouteEntry& route : map.routes) {
    if (route_owner(map, route))
      continue;
    std::string text = "Routes without an lpoint:";
    std::string_view names = route_text(map, route), name;
    std::size_t pos = 0;
    int count = 0;
    while (next_route_name(names, &pos, &name)) {
      text.append(count++ ? ", " : " ");
      append_xml(&text, name);
    }
    if (count == 0)
      text.append(" none");
    lines->push_back({text, nullptr});
  }
  if (!map.warnings.empty()) {
    std::snprintf(buf, sizeof buf, "%zu warnings: see the text listing",
                  map.warnings.size());
    lines->push_back({buf, nullptr});
  }
}

// A stand-in entity of each kind, to draw the legend's swatches.
EntityRecord swatch_record(const char* kind) {
  EntityRecord rec;
  clear_record(&rec);
  std::string_view k = kind;
  rec.kind = k == "star" ? kKindStar : k == "station" ? kKindStation
           : k == "lpoint" ? kKindLpoint : k == "belt" ? kKindBelt
           : k == "nebula" ? kKindNebula : kKindBody;
  if (k == "center")
    rec.orientation[0] = 1.0f;
  if (k == "body")
    rec.type = 2;
  return rec;
}

void draw_legend(std::string* out, const std::vector<LegendLine>& lines, double left,
                 double top) {
  double y = top;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const LegendLine& line = lines[i];
    y += i < 2 ? 18 : kLegendLine;
    if (line.swatch_kind == nullptr) {
      draw_text(out, left, y, i == 0 ? 14 : 11, kTextColour, i == 0 ? " font-weight=\"bold\"" : "",
                line.text);
      continue;
    }
    // A one-entity map draws the swatch the way the picture draws it.
    MapContents one;
    one.entity_count = 1;
    one.entities.push_back(swatch_record(line.swatch_kind));
    std::vector<Placed> placed(1);
    placed[0] = Placed{-1, 0, 0, 0, 0, left + 8, y - 4, 0, 0, false};
    draw_marker(out, one, placed, 0);
    draw_text(out, left + 22, y, 11, kTextColour, "", line.text);
  }
}

double legend_width(const std::vector<LegendLine>& lines) {
  double width = kLegendWidth;
  for (const LegendLine& line : lines)
    width = std::max(width, 0.58 * 11 * static_cast<double>(line.text.size()) + 40);
  return width;
}

// What the drawing covers: markers, labels and belt rings, and at least
// a small square around the origin.
Box drawing_extent(const MapContents& map, const std::vector<Placed>& placed,
                   const std::vector<Box>& labels) {
  double lo_x = -20, lo_y = -20, hi_x = 20, hi_y = 20;
  for (int i = 0; i < map.entity_count; ++i) {
    double m = marker_size(map, placed, i);
    lo_x = std::min({lo_x, placed[i].x - m, labels[i].x});
    lo_y = std::min({lo_y, placed[i].y - m, labels[i].y});
    hi_x = std::max({hi_x, placed[i].x + m, labels[i].x + labels[i].w});
    hi_y = std::max({hi_y, placed[i].y + m, labels[i].y + labels[i].h});
    const Placed& p = placed[i];
    if (map.entities[i].kind == kKindBelt && p.dist > 0) {
      double cx = p.parent < 0 ? 0 : placed[p.parent].x, cy = p.parent < 0 ? 0 : placed[p.parent].y;
      double r = std::hypot(p.x - cx, p.y - cy) + 2;
      lo_x = std::min(lo_x, cx - r);
      lo_y = std::min(lo_y, cy - r);
      hi_x = std::max(hi_x, cx + r);
      hi_y = std::max(hi_y, cy + r);
    }
  }
  return Box{lo_x, lo_y, hi_x - lo_x, hi_y - lo_y};
}

}  // namespace

void dump_svg(const MapContents& map, std::string_view title, std::string* out) {
  int n = map.entity_count;
  std::vector<Placed> placed(n);
  std::vector<Spread> spreads(n + 1);
  std::vector<Box> labels(n);
  build_tree(map, &placed);
  measure_spreads(placed, &spreads);
  measure_ranks(&placed, spreads);
  place_all(&placed, spreads);
  place_lpoints(map, &placed);
  place_labels(map, placed, &labels);

  Box extent = drawing_extent(map, placed, labels);
  std::vector<LegendLine> lines;
  legend_lines(map, title, &lines);
  double drawing_w = extent.w + 2 * kMargin;
  double width = drawing_w + legend_width(lines);
  double height = std::max(extent.h + 2 * kMargin,
                           2 * kMargin + 20 + kLegendLine * static_cast<double>(lines.size()));

  // The document: background, the system shifted into view, the legend.
  out->append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"");
  append_num(out, width);
  out->append("\" height=\"");
  append_num(out, height);
  out->append("\" font-family=\"sans-serif\">\n<rect width=\"100%\" height=\"100%\" fill=\"");
  out->append(kBackground);
  out->append("\"/>\n<g transform=\"translate(");
  append_num(out, kMargin - extent.x);
  out->push_back(' ');
  append_num(out, kMargin - extent.y);
  out->append(")\">\n");
  draw_connections(out, map, placed);
  for (int i = 0; i < n; ++i)
    draw_marker(out, map, placed, i);
  draw_labels(out, map, placed, labels);
  out->append("</g>\n");
  out->append("<line x1=\"");
  append_num(out, drawing_w);
  out->append("\" y1=\"0\" x2=\"");
  append_num(out, drawing_w);
  out->append("\" y2=\"100%\" stroke=\"");
  out->append(kLineColour);
  out->append("\"/>\n");
  draw_legend(out, lines, drawing_w + 16, kMargin - 10);
  out->append("</svg>\n");
}
