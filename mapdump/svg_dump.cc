#include "mapdump/svg_dump.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "common/text.h"
#include "geometry/placement.h"
#include "mapdump/dump_format.h"
#include "mapdump/label_layout.h"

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

using labels::Box;

const double kRootBudget = 420;    // room of the outermost level, in pixels
const double kCrowdObjects = 50;   // past this many objects the room grows
const double kInnerShare = 0.35;   // the closest child sits this far out
const double kSingleShare = 0.6;   // where an only child sits
const double kChildRoomShare = 0.32;
const double kChildRoomCap = 0.2;   // of the parent's own room
const double kMinBudget = 10;
const double kMargin = 24;
const double kLabelPad = 160;      // how far beyond the markers a label may go
const double kLegendWidth = 300;
const double kLegendLine = 15;
const double kKeyLine = 12;
const double kKeyFont = 9;
const char kBackground[] = "#0b1020";
const char kTextColour[] = "#dde3f0";
const char kLineColour[] = "#4a5270";
const char kFileStationColour[] = "#b8ffc8";

// What the picture shows: the map's entities, then the station file's
// stations as records of their own.
struct Scene {
  const MapContents* map;
  std::vector<EntityRecord> ents;
  int map_count = 0;  // ents past this come from the station file
  std::vector<std::string> lpoint_routes;  // XML text of each lpoint's route names
};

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

bool from_file(const Scene& s, int i) {
  return i >= s.map_count;
}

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
  // Drawn coordinates stay within some thousands of pixels; anything that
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

// Characters of XML text as shown: an entity counts as one, and so does
// each UTF-8 sequence.
std::size_t shown_length(const std::string& text) {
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

// ---- The scene -----------------------------------------------------------

// The index of the first map entity of that name, or -1.
int find_by_name(const Scene& s, const std::string& name) {
  for (int i = 0; i < s.map_count; ++i)
    if (entity_name(s.ents[i]) == name)
      return i;
  return -1;
}

// A station of the station file as a record, placed the way mapbake
// places it: a parent it cannot find is the first entity.
EntityRecord file_station_record(const Scene& s, const FileStation& st, int* parent) {
  EntityRecord rec;
  clear_record(&rec);
  rec.kind = kKindStation;
  std::size_t n = std::min(st.name.size(), sizeof rec.name - 1);
  std::memcpy(rec.name, st.name.data(), n);
  rec.name[n] = '\0';
  *parent = find_by_name(s, st.parent_body);
  if (*parent < 0 && s.map_count > 0)
    *parent = 0;
  double origin[3] = {0, 0, 0};
  const double* from = *parent >= 0 ? s.ents[*parent].position : origin;
  geometry::orbit_position(from, st.distance, st.around, st.above, rec.position);
  rec.parent_index = *parent;
  rec.station_type = static_cast<uint8_t>(st.type);
  rec.station_faction = static_cast<uint8_t>(st.faction);
  return rec;
}

// Every lpoint's route names, gathered in one pass over the route lists.
void gather_routes(Scene* s) {
  const MapContents& map = *s->map;
  s->lpoint_routes.assign(s->ents.size(), std::string());
  std::vector<int> names(s->ents.size(), 0);
  for (const RouteEntry& route : map.routes) {
    const EntityRecord* owner = route_owner(map, route);
    if (owner == nullptr)
      continue;
    std::size_t i = static_cast<std::size_t>(owner - map.entities.data());
    std::string_view text = route_text(map, route), name;
    std::size_t pos = 0;
    while (next_route_name(text, &pos, &name)) {
      s->lpoint_routes[i].append(names[i]++ ? ", " : " ");
      append_xml(&s->lpoint_routes[i], name);
    }
  }
  for (std::size_t i = 0; i < s->ents.size(); ++i)
    if (names[i] == 0)
      s->lpoint_routes[i] = " no routes";
}

void make_scene(const MapContents& map, const std::vector<FileStation>& stations, Scene* s) {
  s->map = &map;
  s->map_count = map.entity_count;
  s->ents.assign(map.entities.begin(), map.entities.begin() + map.entity_count);
  for (const FileStation& st : stations) {
    int parent = -1;
    s->ents.push_back(file_station_record(*s, st, &parent));
  }
  gather_routes(s);
}

// ---- Layout --------------------------------------------------------------

// Tree parents, depths and true offsets. A parent must come earlier in the
// table; anything else makes the entity a root, placed from the origin.
void build_tree(const Scene& s, std::vector<Placed>* placed) {
  for (std::size_t i = 0; i < s.ents.size(); ++i) {
    const EntityRecord& rec = s.ents[i];
    Placed& p = (*placed)[i];
    p = Placed{};
    p.lpoint = rec.kind == kKindLpoint;
    bool earlier = rec.parent_index >= 0 &&
                   rec.parent_index < std::min<int64_t>(static_cast<int64_t>(i), s.map_count);
    p.parent = earlier ? rec.parent_index : -1;
    p.depth = p.parent < 0 ? 0 : (*placed)[p.parent].depth + 1;

    // The true offset in the x-z plane; what is not finite counts as none.
    double px = 0, pz = 0;
    if (p.parent >= 0) {
      px = s.ents[p.parent].position[0];
      pz = s.ents[p.parent].position[2];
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

bool spaced(const Placed& p) {
  return !p.lpoint && p.dist > 0;
}

// The spaced children of each parent; the last list holds the roots.
std::vector<std::vector<int>> sibling_groups(const std::vector<Placed>& placed) {
  std::vector<std::vector<int>> groups(placed.size() + 1);
  for (std::size_t i = 0; i < placed.size(); ++i)
    if (spaced(placed[i]))
      groups[placed[i].parent < 0 ? placed.size() : static_cast<std::size_t>(placed[i].parent)]
          .push_back(static_cast<int>(i));
  return groups;
}

// Per group: the range of the logarithms of the distances, and where each
// child stands in the order of its siblings' distances (equal distances
// share their rank).
void measure_groups(const std::vector<std::vector<int>>& groups, std::vector<Placed>* placed,
                    std::vector<Spread>* spreads) {
  for (std::size_t g = 0; g < groups.size(); ++g) {
    std::vector<int> kids = groups[g];
    Spread& s = (*spreads)[g];
    s = Spread{0, 0, static_cast<int>(kids.size())};
    if (kids.empty())
      continue;
    std::stable_sort(kids.begin(), kids.end(),
                     [&](int a, int b) { return (*placed)[a].dist < (*placed)[b].dist; });
    s.lo = std::log((*placed)[kids.front()].dist);
    s.hi = std::log((*placed)[kids.back()].dist);
    std::size_t count = kids.size();
    for (std::size_t a = 0; a < count;) {
      std::size_t b = a;
      while (b < count && (*placed)[kids[b]].dist == (*placed)[kids[a]].dist)
        ++b;
      double rank = count > 1 ? (a + (b - a - 1) / 2.0) / (count - 1) : 0.5;
      for (std::size_t k = a; k < b; ++k)
        (*placed)[kids[k]].rank = rank;
      a = b;
    }
  }
}

std::size_t group_of(const std::vector<Placed>& placed, const Placed& p) {
  return p.parent < 0 ? placed.size() : static_cast<std::size_t>(p.parent);
}

double parent_room(const std::vector<Placed>& placed, const Placed& p, double root_room,
                   double* px, double* py) {
  *px = p.parent < 0 ? 0 : placed[p.parent].x;
  *py = p.parent < 0 ? 0 : placed[p.parent].y;
  return p.parent < 0 ? root_room : placed[p.parent].budget;
}

// Puts one entity at its scaled distance from its drawn parent.
void place_one(std::vector<Placed>* placed, const std::vector<Spread>& spreads, double root_room,
               int i) {
  Placed& p = (*placed)[i];
  double px, py;
  double room = parent_room(*placed, p, root_room, &px, &py);
  if (!spaced(p)) {
    // On top of its parent: it shares the parent's room.
    p.x = px;
    p.y = py;
    p.budget = room;
    return;
  }
  // Half by the logarithm of the distance, half by the order among the
  // siblings: a single close station does not squeeze all planets
  // together at the rim.
  const Spread& s = spreads[group_of(*placed, p)];
  double share = kSingleShare;
  if (s.hi - s.lo > 1e-9) {
    double by_log = (std::log(p.dist) - s.lo) / (s.hi - s.lo);
    share = kInnerShare + (1 - kInnerShare) * (by_log + p.rank) / 2;
  }
  p.x = px + room * share * p.ux;
  p.y = py + room * share * p.uz;
}

// The room of each placed child for its own children: a share of the gap
// to its parent and to its nearest sibling (found by a sweep along x).
void give_rooms(std::vector<Placed>* placed, const std::vector<int>& group, double root_room) {
  std::vector<int> by_x = group;
  std::sort(by_x.begin(), by_x.end(), [&](int a, int b) {
    return (*placed)[a].x < (*placed)[b].x || ((*placed)[a].x == (*placed)[b].x && a < b);
  });
  for (std::size_t k = 0; k < by_x.size(); ++k) {
    Placed& p = (*placed)[by_x[k]];
    double px, py;
    double room = parent_room(*placed, p, root_room, &px, &py);
    double gap = std::hypot(p.x - px, p.y - py);
    for (std::size_t j = k + 1; j < by_x.size() && (*placed)[by_x[j]].x - p.x < gap; ++j)
      gap = std::min(gap, std::hypot(p.x - (*placed)[by_x[j]].x, p.y - (*placed)[by_x[j]].y));
    for (std::size_t j = k; j-- > 0 && p.x - (*placed)[by_x[j]].x < gap;)
      gap = std::min(gap, std::hypot(p.x - (*placed)[by_x[j]].x, p.y - (*placed)[by_x[j]].y));
    p.budget = std::max(kMinBudget, std::min(kChildRoomShare * gap, kChildRoomCap * room));
  }
}

// Level by level: a level is placed, then its rooms are measured against
// its siblings, then the next level is placed inside those rooms.
void place_all(std::vector<Placed>* placed, double root_room) {
  std::vector<std::vector<int>> groups = sibling_groups(*placed);
  std::vector<Spread> spreads(groups.size());
  measure_groups(groups, placed, &spreads);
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
      place_one(placed, spreads, root_room, order[k]);
    // The groups whose members this level holds: their parents sit one level up.
    for (int k = start; k < end; ++k) {
      const Placed& p = (*placed)[order[k]];
      const std::vector<int>& group = groups[group_of(*placed, p)];
      if (spaced(p) && group.front() == order[k])
        give_rooms(placed, group, root_room);
    }
    start = end;
  }
}

// An lpoint is drawn halfway between its two drawn bodies.
void place_lpoints(const Scene& s, std::vector<Placed>* placed) {
  for (int i = 0; i < s.map_count; ++i) {
    const EntityRecord& rec = s.ents[i];
    int32_t a = rec.parent_index, b = rec.second_index;
    if (rec.kind != kKindLpoint || !entity_at(*s.map, a) || !entity_at(*s.map, b))
      continue;
    (*placed)[i].x = ((*placed)[a].x + (*placed)[b].x) / 2;
    (*placed)[i].y = ((*placed)[a].y + (*placed)[b].y) / 2;
  }
}

// The outermost room grows with the number of objects, so that a crowded
// system spreads out rather than piling up.
double root_room(std::size_t objects) {
  return kRootBudget * std::max(1.0, std::sqrt(static_cast<double>(objects) / kCrowdObjects));
}

// ---- Labels --------------------------------------------------------------

double marker_size(const Scene& s, const std::vector<Placed>& placed, int i) {
  const EntityRecord& rec = s.ents[i];
  switch (rec.kind) {
    case kKindStar: return 7;
    case kKindNebula: return 8;
    case kKindStation: return from_file(s, i) ? 3 : 2.5;
    case kKindLpoint: return 3.2;
    case kKindBelt: return 3;
    case kKindBody: {
      if (is_center_record(rec))
        return 4;
      int parent = placed[i].parent;
      bool planet = parent < 0 || s.ents[parent].kind == kKindStar ||
                    is_center_record(s.ents[parent]);
      if (!planet)
        return 3;
      return rec.type == 4 ? 6 : 4.5;
    }
  }
  return 3;
}

double font_size(const Scene& s, const std::vector<Placed>& placed, int i) {
  return marker_size(s, placed, i) >= 4.5 ? 11 : 9;
}

// The label text as XML: the name, and for an lpoint its routes' names.
std::string label_text(const Scene& s, int i) {
  std::string text;
  append_xml(&text, entity_name(s.ents[i]));
  if (s.ents[i].kind == kKindLpoint && !from_file(s, i)) {
    text.append(":");
    text.append(s.lpoint_routes[i]);
  }
  return text;
}

// ---- Drawing -------------------------------------------------------------

// Each kind its shape: stations squares (the station file's hollow),
// lpoints diamonds, the center a cross, belts rings, nebulae pale discs,
// stars and bodies discs.
void draw_marker(std::string* out, const EntityRecord& rec, bool file_station, double x, double y,
                 double m) {
  const char* colour = kind_colour(rec);
  Num xs = num(x), ys = num(y), ms = num(m);
  Num left = num(x - m), right = num(x + m), top = num(y - m), bottom = num(y + m);
  Num side = num(2 * m);
  char buf[320];
  if (file_station) {
    std::snprintf(buf, sizeof buf,
                  "<rect x=\"%s\" y=\"%s\" width=\"%s\" height=\"%s\" fill=\"none\" "
                  "stroke=\"%s\" stroke-width=\"1.2\"/>\n",
                  left.text, top.text, side.text, side.text, kFileStationColour);
  } else if (rec.kind == kKindStation) {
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

// The centre and radius of a belt's ring around its parent.
bool belt_ring(const Scene& s, const std::vector<Placed>& placed, int i, double* cx, double* cy,
               double* r) {
  const Placed& p = placed[i];
  if (s.ents[i].kind != kKindBelt || p.dist <= 0)
    return false;
  *cx = p.parent < 0 ? 0 : placed[p.parent].x;
  *cy = p.parent < 0 ? 0 : placed[p.parent].y;
  *r = std::hypot(p.x - *cx, p.y - *cy);
  return true;
}

// Belts as rings around their parent, then the lines to parents and the
// lines between an lpoint's two bodies, under every marker.
void draw_connections(std::string* out, const Scene& s, const std::vector<Placed>& placed) {
  int n = static_cast<int>(s.ents.size());
  for (int i = 0; i < n; ++i) {
    double cx, cy, r;
    if (!belt_ring(s, placed, i, &cx, &cy, &r))
      continue;
    out->append("<circle cx=\"");
    append_num(out, cx);
    out->append("\" cy=\"");
    append_num(out, cy);
    out->append("\" r=\"");
    append_num(out, r);
    out->append("\" fill=\"none\" stroke=\"#c8a060\" stroke-opacity=\"0.45\" "
                "stroke-width=\"3\" stroke-dasharray=\"2 3\"/>\n");
  }
  for (int i = 0; i < n; ++i) {
    const Placed& p = placed[i];
    if (p.parent >= 0 && !p.lpoint)
      draw_line(out, placed[p.parent].x, placed[p.parent].y, p.x, p.y,
                from_file(s, i) ? "stroke=\"#6f9a7a\" stroke-width=\"0.8\" "
                                  "stroke-dasharray=\"2 2\""
                                : "stroke=\"#4a5270\" stroke-width=\"0.8\"");
  }
  for (int i = 0; i < s.map_count; ++i) {
    const EntityRecord& rec = s.ents[i];
    int32_t a = rec.parent_index, b = rec.second_index;
    if (rec.kind != kKindLpoint || !entity_at(*s.map, a) || !entity_at(*s.map, b))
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

// Leader lines first, then the texts on a halo of background colour.
void draw_labels(std::string* out, const Scene& s, const std::vector<Placed>& placed,
                 const std::vector<labels::Placement>& spots,
                 const std::vector<std::string>& texts) {
  for (std::size_t i = 0; i < spots.size(); ++i)
    if (spots[i].leader && spots[i].how != labels::How::kUnplaced)
      draw_line(out, placed[i].x, placed[i].y, spots[i].lead_x, spots[i].lead_y,
                "stroke=\"#8890aa\" stroke-opacity=\"0.7\" stroke-width=\"0.6\"");
  out->append("<g stroke=\"");
  out->append(kBackground);
  out->append("\" stroke-width=\"3\" paint-order=\"stroke\">\n");
  for (std::size_t i = 0; i < spots.size(); ++i) {
    const labels::Placement& p = spots[i];
    if (p.how == labels::How::kUnplaced)
      continue;
    bool number = p.how == labels::How::kNumber;
    const EntityRecord& rec = s.ents[i];
    const char* colour = number ? "#ffe08a"
                         : from_file(s, static_cast<int>(i)) ? kFileStationColour
                         : rec.kind == kKindLpoint ? "#ffa0dd" : kTextColour;
    draw_text(out, p.box.x, p.box.y + 0.8 * p.box.h, p.font, colour, "",
              number ? std::to_string(p.number) : texts[i]);
  }
  out->append("</g>\n");
}

// The legend's lines: title, counts, kinds, how distances are scaled, the
// route lists that belong to no lpoint, then the key to numbered markers.
struct LegendLine {
  std::string text;  // XML character data
  const char* swatch_kind;  // a kind name for a swatch, or null
};

std::string count_text(int64_t n, const char* noun) {
  return std::to_string(n) + " " + noun + common::plural(n);
}

void legend_lines(const Scene& s, std::string_view title, std::vector<LegendLine>* lines) {
  const MapContents& map = *s.map;
  std::string head;
  append_xml(&head, title);
  lines->push_back({head, nullptr});
  std::string counts = std::to_string(map.entity_count) +
                       (map.entity_count == 1 ? " entity, " : " entities, ") +
                       count_text(map.route_count, "route list");
  lines->push_back({counts, nullptr});
  int file_stations = static_cast<int>(s.ents.size()) - s.map_count;
  if (file_stations > 0)
    lines->push_back({count_text(file_stations, "station") + " from the station file", nullptr});
  for (const char* kind : {"star", "center", "body", "station", "lpoint", "belt", "nebula"})
    lines->push_back({kind, kind});
  if (file_stations > 0)
    lines->push_back({"station from the station file", "file station"});
  static const char* const kScaleNote[] = {
      "Seen from above: x to the right, z downwards.",
      "Each object keeps its true direction from its",
      "parent, but distances are scaled logarithmically",
      "(and by their order) within each level, so that",
      "moons and stations stay visible: the picture is",
      "not to scale.",
      "Grey lines join objects to their parents, dashed",
      "pink lines an lpoint's two bodies. A label with no",
      "room beside its object hangs on a thin line; where",
      "there is no room at all, a yellow number stands",
      "for the name in the key below.",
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
  if (!map.warnings.empty())
    lines->push_back(
        {count_text(static_cast<int64_t>(map.warnings.size()), "warning") +
             ": see the text listing",
         nullptr});
}

// A stand-in entity of each kind, to draw the legend's swatches.
EntityRecord swatch_record(std::string_view k) {
  EntityRecord rec;
  clear_record(&rec);
  rec.kind = k == "star" ? kKindStar : k == "station" || k == "file station" ? kKindStation
           : k == "lpoint" ? kKindLpoint : k == "belt" ? kKindBelt
           : k == "nebula" ? kKindNebula : kKindBody;
  if (k == "center")
    rec.orientation[0] = 1.0f;
  if (k == "body")
    rec.type = 2;
  return rec;
}

double swatch_size(std::string_view k) {
  return k == "star" ? 7 : k == "nebula" ? 8 : k == "station" ? 2.5 : k == "file station" ? 3
       : k == "lpoint" ? 3.2 : k == "body" ? 4.5 : k == "center" ? 4 : 3;
}

// Draws the legend from (left, top); returns where it ends.
double draw_legend(std::string* out, const std::vector<LegendLine>& lines, double left,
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
    std::string_view kind = line.swatch_kind;
    draw_marker(out, swatch_record(kind), kind == "file station", left + 8, y - 4,
                swatch_size(kind));
    draw_text(out, left + 22, y, 11, kTextColour, "", line.text);
  }
  return y;
}

double legend_width(const std::vector<LegendLine>& lines) {
  double width = kLegendWidth;
  for (const LegendLine& line : lines)
    width = std::max(width, labels::text_width(14, shown_length(line.text)) + 40);
  return width;
}

// The key to numbered markers: "N name" in columns of `rows` lines.
struct Key {
  std::vector<std::string> entries;  // XML text
  int rows = 1;
  double column_width = 0;
};

Key make_key(const std::vector<labels::Placement>& spots, const std::vector<std::string>& texts,
             double height) {
  Key key;
  for (std::size_t i = 0; i < spots.size(); ++i) {
    if (spots[i].number == 0)
      continue;
    std::string entry = std::to_string(spots[i].number) + " " + texts[i];
    if (spots[i].how == labels::How::kUnplaced)
      entry += " (unmarked: no room)";
    key.column_width = std::max(key.column_width,
                                labels::text_width(kKeyFont, shown_length(entry)) + 12);
    key.entries.push_back(entry);
  }
  key.rows = std::max(10, static_cast<int>(height / kKeyLine));
  return key;
}

double key_width(const Key& key) {
  if (key.entries.empty())
    return 0;
  int columns = (static_cast<int>(key.entries.size()) + key.rows - 1) / key.rows;
  return columns * key.column_width;
}

void draw_key(std::string* out, const Key& key, double left, double top) {
  if (key.entries.empty())
    return;
  draw_text(out, left, top + 14, 11, kTextColour, " font-weight=\"bold\"",
            "Key to the numbered objects");
  for (std::size_t k = 0; k < key.entries.size(); ++k) {
    int column = static_cast<int>(k) / key.rows, row = static_cast<int>(k) % key.rows;
    draw_text(out, left + column * key.column_width, top + 14 + kKeyLine * (row + 1), kKeyFont,
              "#ffe08a", "", key.entries[k]);
  }
}

// What the drawing covers: markers, labels and belt rings.
Box drawing_extent(const Scene& s, const std::vector<Placed>& placed,
                   const std::vector<labels::Placement>& spots) {
  double lo_x = -20, lo_y = -20, hi_x = 20, hi_y = 20;
  auto cover = [&](double x0, double y0, double x1, double y1) {
    lo_x = std::min(lo_x, x0);
    lo_y = std::min(lo_y, y0);
    hi_x = std::max(hi_x, x1);
    hi_y = std::max(hi_y, y1);
  };
  bool first = true;
  for (std::size_t i = 0; i < s.ents.size(); ++i) {
    double m = marker_size(s, placed, static_cast<int>(i));
    if (first) {
      lo_x = hi_x = placed[i].x;
      lo_y = hi_y = placed[i].y;
      first = false;
    }
    cover(placed[i].x - m, placed[i].y - m, placed[i].x + m, placed[i].y + m);
    const Box& b = spots[i].box;
    if (spots[i].how != labels::How::kUnplaced)
      cover(b.x, b.y, b.x + b.w, b.y + b.h);
    double cx, cy, r;
    if (belt_ring(s, placed, static_cast<int>(i), &cx, &cy, &r))
      cover(cx - r - 2, cy - r - 2, cx + r + 2, cy + r + 2);
  }
  return Box{lo_x, lo_y, hi_x - lo_x, hi_y - lo_y};
}

// Moves everything drawn by (dx, dy).
void shift_all(std::vector<Placed>* placed, std::vector<labels::Placement>* spots, double dx,
               double dy) {
  for (Placed& p : *placed) {
    p.x += dx;
    p.y += dy;
  }
  for (labels::Placement& p : *spots) {
    p.box.x += dx;
    p.box.y += dy;
    p.lead_x += dx;
    p.lead_y += dy;
  }
}

void place_scene_labels(const Scene& s, const std::vector<Placed>& placed,
                        const std::vector<std::string>& texts,
                        std::vector<labels::Placement>* spots) {
  std::vector<labels::Request> requests(s.ents.size());
  for (std::size_t i = 0; i < s.ents.size(); ++i) {
    int k = static_cast<int>(i);
    requests[i] = labels::Request{placed[i].x, placed[i].y, marker_size(s, placed, k),
                                  font_size(s, placed, k), shown_length(texts[i])};
  }
  labels::place_labels(requests, kLabelPad, spots);
}

void open_document(std::string* out, double width, double height) {
  out->append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"");
  append_num(out, width);
  out->append("\" height=\"");
  append_num(out, height);
  out->append("\" viewBox=\"0 0 ");
  append_num(out, width);
  out->push_back(' ');
  append_num(out, height);
  out->append("\" font-family=\"sans-serif\">\n<rect width=\"100%\" height=\"100%\" fill=\"");
  out->append(kBackground);
  out->append("\"/>\n");
}

}  // namespace

void dump_svg(const MapContents& map, std::string_view title,
              const std::vector<FileStation>& stations, std::string* out) {
  Scene s;
  make_scene(map, stations, &s);
  std::size_t n = s.ents.size();
  std::vector<Placed> placed(n);
  build_tree(s, &placed);
  place_all(&placed, root_room(n));
  place_lpoints(s, &placed);
  std::vector<std::string> texts(n);
  for (std::size_t i = 0; i < n; ++i)
    texts[i] = label_text(s, static_cast<int>(i));
  std::vector<labels::Placement> spots;
  place_scene_labels(s, placed, texts, &spots);

  // The drawing fits its extent with a margin; the legend and the key
  // stand to its right.
  Box extent = drawing_extent(s, placed, spots);
  shift_all(&placed, &spots, kMargin - extent.x, kMargin - extent.y);
  std::vector<LegendLine> lines;
  legend_lines(s, title, &lines);
  double drawing_w = extent.w + 2 * kMargin, drawing_h = extent.h + 2 * kMargin;
  double legend_h = kMargin + 20 + kLegendLine * static_cast<double>(lines.size());
  Key key = make_key(spots, texts, std::max(drawing_h, legend_h + 200) - legend_h - 40);
  double legend_w = std::max(legend_width(lines), key_width(key) + 32);
  double key_h = key.entries.empty() ? 0 : 30 + kKeyLine * std::min<double>(
                                                     key.rows, static_cast<double>(key.entries.size()));
  double width = drawing_w + legend_w, height = std::max(drawing_h, legend_h + key_h + kMargin);

  open_document(out, width, height);
  draw_connections(out, s, placed);
  for (std::size_t i = 0; i < n; ++i)
    draw_marker(out, s.ents[i], from_file(s, static_cast<int>(i)), placed[i].x, placed[i].y,
                marker_size(s, placed, static_cast<int>(i)));
  draw_labels(out, s, placed, spots, texts);
  out->append("<line x1=\"");
  append_num(out, drawing_w);
  out->append("\" y1=\"0\" x2=\"");
  append_num(out, drawing_w);
  out->append("\" y2=\"100%\" stroke=\"");
  out->append(kLineColour);
  out->append("\"/>\n");
  double end = draw_legend(out, lines, drawing_w + 16, kMargin - 10);
  draw_key(out, key, drawing_w + 16, end + 10);
  out->append("</svg>\n");
}

void dump_svg(const MapContents& map, std::string_view title, std::string* out) {
  dump_svg(map, title, std::vector<FileStation>(), out);
}

bool draw_map_picture(const std::string& map_bytes, const std::string& map_name,
                      const std::string* station_text, const std::string& station_name,
                      std::string* svg, std::string* err) {
  MapContents map;
  map.bytes = map_bytes;
  if (!parse_map(&map, err)) {
    *err = map_name + " " + *err;
    return false;
  }
  std::vector<FileStation> stations;
  if (station_text && !parse_station_file(*station_text, &stations, err)) {
    *err = station_name + " " + *err;
    return false;
  }
  std::size_t slash = map_name.find_last_of('/');
  dump_svg(map, slash == std::string::npos ? map_name : map_name.substr(slash + 1), stations,
           svg);
  return true;
}
