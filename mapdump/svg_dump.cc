#include "mapdump/svg_dump.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "common/byte_words.h"
#include "common/number_text.h"
#include "common/text.h"
#include "geometry/placement.h"
#include "mapdump/dump_format.h"
#include "mapdump/label_layout.h"
#include "mapdump/orbit_layout.h"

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

const double kMargin = 24;
const double kLabelPad = 160;      // how far beyond the markers a label may go
const double kLabelRoom = 1.0;     // room asked for a label, per square pixel of its text
const double kBeltBand = 5;        // the width of a belt's band
const double kLegendGap = 14;      // between the drawing's edge, the rule and the legend
const double kLegendWidth = 190;   // the legend's column, unless a word needs more
const double kLegendFont = 10;
const double kLegendLine = 14;
const double kTitleFont = 14;
const double kKeyLine = 12;
const double kKeyFont = 9;
const double kMostSpread = 3;     // the most a small system is spread out to fill its picture
const char kBackground[] = "#0b1020";
const char kTextColour[] = "#dde3f0";
const char kLineColour[] = "#4a5270";
const char kFileStationColour[] = "#b8ffc8";
const char kOrbitStyle[] = "fill=\"none\" stroke=\"#6a76a0\" stroke-opacity=\"0.4\" "
                           "stroke-width=\"0.7\"";
const char kBeltStyle[] = "fill=\"none\" stroke=\"#c8a060\" stroke-opacity=\"0.4\" "
                          "stroke-width=\"5\" stroke-dasharray=\"1 2\"";
const char kTetherStyle[] = "stroke=\"#8890aa\" stroke-width=\"0.8\" stroke-dasharray=\"1.5 1.5\"";
const char kLpointStyle[] = "stroke=\"#ff66cc\" stroke-opacity=\"0.55\" stroke-width=\"0.8\" "
                            "stroke-dasharray=\"4 3\"";
const char kLeaderStyle[] = "stroke=\"#8890aa\" stroke-opacity=\"0.7\" stroke-width=\"0.6\"";

// The map's entities where they are, then the station file's stations as
// records of their own: no copy of the map's whole table.
struct SceneEntities {
  const EntityRecord* map = nullptr;
  std::size_t map_count = 0;
  std::vector<EntityRecord> from_file;

  const EntityRecord& operator[](std::size_t i) const {
    return i < map_count ? map[i] : from_file[i - map_count];
  }
  std::size_t size() const { return map_count + from_file.size(); }
};

// What the picture shows: the map's entities, then the station file's
// stations as records of their own.
struct Scene {
  const MapContents* map;
  SceneEntities ents;
  int map_count = 0;  // ents past this come from the station file
  std::vector<char> center;  // whether each entity is a center, told once
  std::vector<std::string> lpoint_routes;  // XML text of each lpoint's route names
};

// The picture's layout: each entity's parent in the map, where it is
// drawn, and how.
struct Layout {
  std::vector<int> parent;  // tree parent: an earlier entity, or -1
  std::vector<orbits::Object> objects;
  std::vector<orbits::Spot> spots;
  std::string text_store;               // every label's text as XML, one after the other
  std::vector<std::string_view> texts;  // each label's text, in text_store
  std::vector<std::size_t> shown;  // characters of each label as shown
  std::vector<labels::Placement> labels;
};

bool from_file(const Scene& s, int i) {
  return i >= s.map_count;
}

const char* kind_colour(const EntityRecord& rec, bool center) {
  switch (rec.kind) {
    case kKindBody: return center ? "#9aa0b0" : "#4da6ff";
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
  std::size_t size = 0;
  operator std::string_view() const { return std::string_view(text, size); }
};

Num num(double value) {
  Num n;
  if (!std::isfinite(value))
    value = 0;
  char text[common::kNumberTextRoom];
  std::size_t size = common::put_fixed(text, value + 0.0, 1);
  // Drawn coordinates stay within some thousands of pixels; anything that
  // does not fit is no coordinate.
  if (size >= sizeof n.text)
    size = std::strlen(std::strcpy(text, "0.0"));
  std::memcpy(n.text, text, size);
  n.text[size] = '\0';
  n.size = size;
  return n;
}

void append_num(std::string* out, double value) {
  Num n = num(value);
  out->append(n.text, n.size);
}

// Whether the eight bytes at `p` are all printable ASCII other than the
// XML specials, which go out as they are.
bool is_plain_xml_word(const char* p) {
  using common::word_has_byte;
  uint64_t word = common::load_word(p);
  return !(common::word_has_high(word) | common::word_has_below(word, 0x20) |
           word_has_byte(word, 0x7F) | word_has_byte(word, '&') | word_has_byte(word, '<') |
           word_has_byte(word, '>') | word_has_byte(word, '"'));
}

// Any bytes as XML character data: escaped as the text listing shows them,
// then the XML specials.
void append_xml(std::string* out, std::string_view bytes) {
  // Printable ASCII other than the XML specials stays as it is, and most
  // names are nothing else.
  std::size_t plain = 0;
  while (bytes.size() - plain >= 8 && is_plain_xml_word(bytes.data() + plain))
    plain += 8;
  while (plain < bytes.size() && bytes[plain] >= 0x20 && bytes[plain] < 0x7F &&
         bytes[plain] != '&' && bytes[plain] != '<' && bytes[plain] != '>' &&
         bytes[plain] != '"')
    ++plain;
  out->append(bytes.data(), plain);
  if (plain == bytes.size())
    return;
  std::string shown;
  append_escaped(&shown, bytes.substr(plain), false);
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
std::size_t shown_length(std::string_view text) {
  // Eight bytes without '&' or a byte past ASCII show as eight characters:
  // names are mostly such runs.
  std::size_t i = 0;
  while (text.size() - i >= 8) {
    uint64_t word = common::load_word(text.data() + i);
    if (common::word_has_high(word) || common::word_has_byte(word, '&'))
      break;
    i += 8;
  }
  std::size_t n = i;
  for (; i < text.size(); ++i) {
    if (text[i] == '&') {
      std::size_t semi = text.find(';', i);
      if (semi != std::string_view::npos)
        i = semi;
    }
    n += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  }
  return n;
}

// ---- The scene -----------------------------------------------------------

// The map's entities by name, each name at its first entity: a station
// file names hundreds of parents, and a look through the whole table for
// each took a fifth of the picture's instructions.
using NameIndex = std::unordered_map<std::string_view, int>;

void index_names(const MapContents& map, int count, NameIndex* index) {
  index->reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    index->emplace(entity_name(map.entities[i]), i);
}

// The index of the first map entity of that name, or -1.
int find_by_name(const NameIndex& index, const std::string& name) {
  auto it = index.find(name);
  return it == index.end() ? -1 : it->second;
}

// A station of the station file as a record, placed the way mapbake
// places it: a parent it cannot find is the first entity.
EntityRecord file_station_record(const Scene& s, const NameIndex& names, const FileStation& st,
                                 int* parent) {
  EntityRecord rec;
  clear_record(&rec);
  rec.kind = kKindStation;
  std::size_t n = std::min(st.name.size(), sizeof rec.name - 1);
  std::memcpy(rec.name, st.name.data(), n);
  rec.name[n] = '\0';
  *parent = find_by_name(names, st.parent_body);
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
  s->ents.map = map.entities.data();
  s->ents.map_count = static_cast<std::size_t>(map.entity_count);
  NameIndex names;
  if (!stations.empty())
    index_names(map, s->map_count, &names);
  s->ents.from_file.reserve(stations.size());
  for (const FileStation& st : stations) {
    int parent = -1;
    s->ents.from_file.push_back(file_station_record(*s, names, st, &parent));
  }
  s->center.resize(s->ents.size());
  for (std::size_t i = 0; i < s->ents.size(); ++i)
    s->center[i] = is_center_record(s->ents[i]);
  gather_routes(s);
}


// ---- Layout --------------------------------------------------------------

bool is_lpoint(const Scene& s, int i) {
  return i < s.map_count && s.ents[i].kind == kKindLpoint;
}

// Tree parents: a parent must come earlier in the table (a station of the
// station file hangs from a map entity); anything else makes a root.
void find_parents(const Scene& s, std::vector<int>* parent) {
  parent->assign(s.ents.size(), -1);
  for (std::size_t i = 0; i < s.ents.size(); ++i) {
    int32_t p = s.ents[i].parent_index;
    if (p >= 0 && p < std::min<int64_t>(static_cast<int64_t>(i), s.map_count))
      (*parent)[i] = p;
  }
}

double marker_size(const Scene& s, const std::vector<int>& parent, int i) {
  const EntityRecord& rec = s.ents[i];
  switch (rec.kind) {
    case kKindStar: return 7;
    case kKindNebula: return 8;
    case kKindStation: return from_file(s, i) ? 3 : 2.5;
    case kKindLpoint: return 3.2;
    case kKindBelt: return 3;
    case kKindBody: {
      if (s.center[i])
        return 4;
      int p = parent[i];
      bool planet = p < 0 || s.ents[p].kind == kKindStar || s.center[p];
      if (!planet)
        return 3;
      return rec.type == 4 ? 6 : 4.5;
    }
  }
  return 3;
}

// The font of the label of a marker of that size.
double font_size(double marker) {
  return marker >= 4.5 ? 11 : 9;
}

// Appends the label text as XML: the name, and for an lpoint its routes'
// names.
void append_label_text(std::string* text, const Scene& s, int i) {
  append_xml(text, entity_name(s.ents[i]));
  if (s.ents[i].kind == kKindLpoint && !from_file(s, i)) {
    text->append(":");
    text->append(s.lpoint_routes[i]);
  }
}

// The length of (x, y), scaled on the way so that no square overflows.
double scaled_length(double x, double y) {
  double big = std::max(std::fabs(x), std::fabs(y));
  if (!(big > 0) || !std::isfinite(big))
    return 0;
  double a = x / big, b = y / big;
  return big * std::sqrt(a * a + b * b);
}

// What the orbit layout needs of each entity: its true offset in the x-z
// plane from the nearest ancestor that is no lpoint (lpoints stand apart,
// between their bodies), its marker, and the room its label asks for.
void make_objects(const Scene& s, Layout* l) {
  int n = static_cast<int>(s.ents.size());
  l->objects.assign(n, orbits::Object{});
  for (int i = 0; i < n; ++i) {
    const EntityRecord& rec = s.ents[i];
    int a = l->parent[i];
    while (a >= 0 && is_lpoint(s, a))
      a = l->parent[a];
    double px = a >= 0 ? s.ents[a].position[0] : 0, pz = a >= 0 ? s.ents[a].position[2] : 0;
    double dx = rec.position[0] - px, dz = rec.position[2] - pz;
    double d = scaled_length(dx, dz);
    double marker = marker_size(s, l->parent, i);
    double font = font_size(marker);
    orbits::Object& o = l->objects[i];
    o = orbits::Object{a, 0, 0, 0, marker, 0, is_lpoint(s, i)};
    if (std::isfinite(d) && d > 0) {
      o.dist = d;
      o.ux = dx / d;
      o.uy = dz / d;
    }
    o.label_area = kLabelRoom * labels::text_width(font, l->shown[i]) * font;
  }
}

// The two bodies of an lpoint, when both are drawn in the tree.
bool lpoint_bodies(const Scene& s, int i, int* a, int* b) {
  *a = s.ents[i].parent_index;
  *b = s.ents[i].second_index;
  return entity_at(*s.map, *a) && entity_at(*s.map, *b) && !is_lpoint(s, *a) &&
         !is_lpoint(s, *b);
}

// An lpoint is drawn halfway between its two bodies, or failing them at
// its parent, then moved to the nearest free place.
void place_lpoints(const Scene& s, Layout* l) {
  for (int i = 0; i < s.map_count; ++i) {
    if (!is_lpoint(s, i))
      continue;
    orbits::Spot& spot = l->spots[i];
    int a, b;
    int p = l->objects[i].parent;
    if (lpoint_bodies(s, i, &a, &b)) {
      spot.x = (l->spots[a].x + l->spots[b].x) / 2;
      spot.y = (l->spots[a].y + l->spots[b].y) / 2;
    } else if (p >= 0) {
      spot.x = l->spots[p].x;
      spot.y = l->spots[p].y;
    }
  }
  orbits::settle_loose(l->objects, &l->spots);
}

void place_scene_labels(Layout* l) {
  std::size_t n = l->objects.size();
  std::vector<labels::Request> requests(n);
  for (std::size_t i = 0; i < n; ++i) {
    requests[i] = labels::Request{l->spots[i].x, l->spots[i].y, l->objects[i].marker,
                                  font_size(l->objects[i].marker),
                                  l->shown[i]};
  }
  labels::place_labels(requests, kLabelPad, &l->labels);
}

// Where every marker stands; the labels come later.
void lay_out_markers(const Scene& s, Layout* l) {
  std::size_t n = s.ents.size();
  find_parents(s, &l->parent);
  // All texts in one string, so that a thousand labels are not a thousand
  // allocations; the views are taken once it no longer grows.
  std::vector<std::size_t> ends(n);
  l->text_store.clear();
  for (std::size_t i = 0; i < n; ++i) {
    append_label_text(&l->text_store, s, static_cast<int>(i));
    ends[i] = l->text_store.size();
  }
  l->texts.resize(n);
  l->shown.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t start = i ? ends[i - 1] : 0;
    l->texts[i] = std::string_view(l->text_store).substr(start, ends[i] - start);
    l->shown[i] = shown_length(l->texts[i]);
  }
  make_objects(s, l);
  orbits::lay_out(l->objects, &l->spots);
  place_lpoints(s, l);
}

// Spreads a small system out to `size` across, so that the drawing, not
// the legend, takes most of the picture. Markers keep their size, so
// they only move further apart.
void spread_to(double size, Layout* l) {
  double lo_x = 0, lo_y = 0, hi_x = 0, hi_y = 0;
  for (const orbits::Spot& p : l->spots) {
    double r = std::max(p.orbit, 0.0);
    lo_x = std::min({lo_x, p.x, p.cx - r});
    lo_y = std::min({lo_y, p.y, p.cy - r});
    hi_x = std::max({hi_x, p.x, p.cx + r});
    hi_y = std::max({hi_y, p.y, p.cy + r});
  }
  double across = std::max(hi_x - lo_x, hi_y - lo_y);
  if (!(across > 0))
    return;
  double f = std::min(kMostSpread, size / across);
  if (!(f > 1))
    return;
  for (orbits::Spot& p : l->spots) {
    p.x *= f;
    p.y *= f;
    p.cx *= f;
    p.cy *= f;
    p.orbit *= f;
  }
}

// What the drawing covers: markers, labels, orbits and belts' bands.
Box drawing_extent(const Scene& s, const Layout& l) {
  double lo_x = -20, lo_y = -20, hi_x = 20, hi_y = 20;
  auto cover = [&](double x0, double y0, double x1, double y1) {
    lo_x = std::min(lo_x, x0);
    lo_y = std::min(lo_y, y0);
    hi_x = std::max(hi_x, x1);
    hi_y = std::max(hi_y, y1);
  };
  for (std::size_t i = 0; i < s.ents.size(); ++i) {
    const orbits::Spot& p = l.spots[i];
    double m = l.objects[i].marker;
    if (i == 0) {
      lo_x = hi_x = p.x;
      lo_y = hi_y = p.y;
    }
    cover(p.x - m, p.y - m, p.x + m, p.y + m);
    const Box& b = l.labels[i].box;
    if (l.labels[i].how != labels::How::kUnplaced)
      cover(b.x, b.y, b.x + b.w, b.y + b.h);
    if (p.orbit > 0) {
      double r = p.orbit + (s.ents[i].kind == kKindBelt ? kBeltBand / 2 : 1);
      cover(p.cx - r, p.cy - r, p.cx + r, p.cy + r);
    }
  }
  return Box{lo_x, lo_y, hi_x - lo_x, hi_y - lo_y};
}

// Moves everything drawn by (dx, dy).
void shift_all(Layout* l, double dx, double dy) {
  for (orbits::Spot& p : l->spots) {
    p.x += dx;
    p.y += dy;
    p.cx += dx;
    p.cy += dy;
  }
  for (labels::Placement& p : l->labels) {
    p.box.x += dx;
    p.box.y += dy;
    p.lead_x += dx;
    p.lead_y += dy;
  }
}

// ---- Drawing -------------------------------------------------------------

// The pieces of one element gathered on the stack and added to the
// document at once: an element has a dozen pieces, and each append of its
// own is a call and a check of the document's room. Each piece is copied
// by what it is: a literal by its length known here, a number as its
// whole small buffer (its length tells how much of it counts), any other
// text by its length.
class ElementText {
 public:
  explicit ElementText(std::string* out) : out_(out) {}
  ElementText(const ElementText&) = delete;
  ElementText& operator=(const ElementText&) = delete;

  template <std::size_t N>
  void put(const char (&literal)[N]) {
    static_assert(N - 1 <= kRoom, "a literal that fits the buffer");
    make_room(N - 1);
    std::memcpy(buf_ + size_, literal, N - 1);
    size_ += N - 1;
  }
  void put(const Num& n) {
    make_room(sizeof n.text);
    std::memcpy(buf_ + size_, n.text, sizeof n.text);
    size_ += n.size;
  }
  void put(std::string_view text) {
    if (text.size() > kRoom) {
      flush();
      out_->append(text.data(), text.size());
      return;
    }
    make_room(text.size());
    std::memcpy(buf_ + size_, text.data(), text.size());
    size_ += text.size();
  }
  void flush() {
    out_->append(buf_, size_);
    size_ = 0;
  }

 private:
  static const std::size_t kRoom = 1024;
  void make_room(std::size_t n) {
    if (size_ + n > kRoom)
      flush();
  }
  std::string* out_;
  std::size_t size_ = 0;
  char buf_[kRoom];
};

template <typename... Pieces>
void append_all(std::string* out, const Pieces&... pieces) {
  ElementText element(out);
  (element.put(pieces), ...);
  element.flush();
}

// Each kind its shape: stations squares (the station file's hollow),
// lpoints diamonds, the center a cross, belts rings, nebulae pale discs,
// stars and bodies discs.
void draw_marker(std::string* out, const EntityRecord& rec, bool center, bool file_station,
                 double x, double y, double m) {
  const char* colour = kind_colour(rec, center);
  bool square = file_station || rec.kind == kKindStation;
  bool cross = rec.kind == kKindLpoint || (rec.kind == kKindBody && center);
  bool disc = !square && !cross;
  // Only the numbers the shape writes: most markers are discs.
  Num xs = square ? Num{} : num(x), ys = square ? Num{} : num(y), ms = disc ? num(m) : Num{};
  Num left = disc ? Num{} : num(x - m), right = cross ? num(x + m) : Num{};
  Num top = disc ? Num{} : num(y - m), bottom = cross ? num(y + m) : Num{};
  Num side = square ? num(2 * m) : Num{};
  if (file_station) {
    append_all(out, "<rect x=\"", left, "\" y=\"", top, "\" width=\"", side,
                    "\" height=\"", side, "\" fill=\"none\" stroke=\"",
                    kFileStationColour, "\" stroke-width=\"1.2\"/>\n");
  } else if (rec.kind == kKindStation) {
    append_all(out, "<rect x=\"", left, "\" y=\"", top, "\" width=\"", side,
                    "\" height=\"", side, "\" fill=\"", colour, "\"/>\n");
  } else if (rec.kind == kKindLpoint) {
    append_all(out, "<polygon points=\"", xs, ",", top, " ", right, ",", ys,
                    " ", xs, ",", bottom, " ", left, ",", ys, "\" fill=\"",
                    colour, "\"/>\n");
  } else if (rec.kind == kKindBody && cross) {
    append_all(out, "<path d=\"M", left, " ", ys, "H", right, "M", xs, " ",
                    top, "V", bottom, "\" stroke=\"", colour,
                    "\" stroke-width=\"1.2\"/>\n");
  } else if (rec.kind == kKindBelt) {
    append_all(out, "<circle cx=\"", xs, "\" cy=\"", ys, "\" r=\"", ms,
                    "\" fill=\"none\" stroke=\"", colour, "\" stroke-width=\"1.5\"/>\n");
  } else if (rec.kind == kKindNebula) {
    append_all(out, "<circle cx=\"", xs, "\" cy=\"", ys, "\" r=\"", ms,
                    "\" fill=\"", colour, "\" fill-opacity=\"0.35\" stroke=\"", colour,
                    "\"/>\n");
  } else {
    append_all(out, "<circle cx=\"", xs, "\" cy=\"", ys, "\" r=\"", ms,
                    "\" fill=\"", colour, "\"/>\n");
  }
}

void draw_line(std::string* out, double x1, double y1, double x2, double y2,
               std::string_view style) {
  append_all(out, "<line x1=\"", num(x1), "\" y1=\"", num(y1), "\" x2=\"", num(x2),
                  "\" y2=\"", num(y2), "\" ", style, "/>\n");
}

void draw_circle(std::string* out, const Num& cx, const Num& cy, const Num& r,
                 std::string_view style) {
  append_all(out, "<circle cx=\"", cx, "\" cy=\"", cy, "\" r=\"", r, "\" ", style, "/>\n");
}

// The keys of the circles drawn, as views of text that outlives the set:
// open addressing over a table made once for all, without a node or a
// library hash per key.
class DrawnSet {
 public:
  explicit DrawnSet(std::size_t most) {
    std::size_t size = 16;
    while (size < 2 * most)
      size *= 2;
    slots_.assign(size, std::string_view());
  }
  // False when the key was there already.
  bool insert(std::string_view key) {
    uint64_t h = 14695981039346656037ULL;
    for (char c : key)
      h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
      if (slots_[i].data() == nullptr) {
        slots_[i] = key;
        return true;
      }
      if (slots_[i] == key)
        return false;
    }
  }

 private:
  std::vector<std::string_view> slots_;  // a null data() marks a free slot
};

// Orbits and belts' bands around what they circle, a line to the parent
// of what has no distance from it, and the lines between an lpoint's two
// bodies, all under the markers. An orbit that several objects share is
// drawn once.
void draw_orbits(std::string* out, const Scene& s, const Layout& l) {
  out->append("<g id=\"orbits\">\n");
  // The keys of the circles drawn stand one after the other in `keys`, made
  // big enough for all at once: the set holds views of them.
  const std::size_t kLongestKey = 1 + 3 * sizeof(Num::text) + 2;
  std::unique_ptr<char[]> keys(new char[s.ents.size() * kLongestKey + 1]);
  std::size_t keys_used = 0;
  DrawnSet drawn(s.ents.size());
  for (int i = 0; i < static_cast<int>(s.ents.size()); ++i) {
    const orbits::Spot& p = l.spots[i];
    if (is_lpoint(s, i))
      continue;
    if (p.tethered)
      draw_line(out, p.cx, p.cy, p.x, p.y, kTetherStyle);
    if (p.orbit <= 0)
      continue;
    bool belt = s.ents[i].kind == kKindBelt;
    Num cx = num(p.cx), cy = num(p.cy), r = num(p.orbit);
    char* key = keys.get() + keys_used;
    std::size_t size = 0;
    for (std::string_view piece : {std::string_view(belt ? "b" : "o"), std::string_view(cx),
                                   std::string_view(" "), std::string_view(cy),
                                   std::string_view(" "), std::string_view(r)}) {
      std::memcpy(key + size, piece.data(), piece.size());
      size += piece.size();
    }
    if (drawn.insert(std::string_view(key, size))) {
      keys_used += size;
      draw_circle(out, cx, cy, r, belt ? kBeltStyle : kOrbitStyle);
    }
  }
  for (int i = 0; i < s.map_count; ++i) {
    int a, b;
    if (is_lpoint(s, i) && lpoint_bodies(s, i, &a, &b))
      draw_line(out, l.spots[a].x, l.spots[a].y, l.spots[b].x, l.spots[b].y, kLpointStyle);
  }
  out->append("</g>\n");
}

void draw_markers(std::string* out, const Scene& s, const Layout& l) {
  out->append("<g id=\"markers\">\n");
  for (std::size_t i = 0; i < s.ents.size(); ++i)
    draw_marker(out, s.ents[i], s.center[i], from_file(s, static_cast<int>(i)), l.spots[i].x,
                l.spots[i].y, l.objects[i].marker);
  out->append("</g>\n");
}

void draw_text(std::string* out, double x, double y, double size, const char* colour,
               const char* weight, std::string_view xml_text) {
  append_all(out, "<text x=\"", num(x), "\" y=\"", num(y), "\" font-size=\"", num(size),
                  "\" fill=\"", colour, "\"", weight, ">", xml_text, "</text>\n");
}

// Leader lines first, then the texts on a halo of background colour.
void draw_labels(std::string* out, const Scene& s, const Layout& l) {
  out->append("<g id=\"labels\">\n");
  for (std::size_t i = 0; i < l.labels.size(); ++i) {
    const labels::Placement& p = l.labels[i];
    if (!p.leader || p.how == labels::How::kUnplaced)
      continue;
    // From the marker's edge, so that the line does not cross the marker.
    double x = l.spots[i].x, y = l.spots[i].y, dx = p.lead_x - x, dy = p.lead_y - y;
    double d = scaled_length(dx, dy), from = d > 0 ? (l.objects[i].marker + 1) / d : 0;
    draw_line(out, x + dx * from, y + dy * from, p.lead_x, p.lead_y, kLeaderStyle);
  }
  out->append("<g stroke=\"");
  out->append(kBackground);
  out->append("\" stroke-width=\"3\" paint-order=\"stroke\">\n");
  for (std::size_t i = 0; i < l.labels.size(); ++i) {
    const labels::Placement& p = l.labels[i];
    if (p.how == labels::How::kUnplaced)
      continue;
    bool number = p.how == labels::How::kNumber;
    const EntityRecord& rec = s.ents[i];
    const char* colour = number ? "#ffe08a"
                         : from_file(s, static_cast<int>(i)) ? kFileStationColour
                         : rec.kind == kKindLpoint ? "#ffa0dd" : kTextColour;
    if (number)
      draw_text(out, p.box.x, p.box.y + 0.8 * p.box.h, p.font, colour, "",
                std::to_string(p.number));
    else
      draw_text(out, p.box.x, p.box.y + 0.8 * p.box.h, p.font, colour, "", l.texts[i]);
  }
  out->append("</g>\n</g>\n");
}

// ---- Legend --------------------------------------------------------------

// The system's name: its first center's name without "_center", else the
// file's name; as XML.
std::string system_title(const Scene& s, std::string_view file_name) {
  static const std::string_view kSuffix = "_center";
  std::string title;
  for (int i = 0; i < s.map_count; ++i) {
    if (!s.center[i])
      continue;
    std::string_view name = entity_name(s.ents[i]);
    if (name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix) {
      append_xml(&title, name.substr(0, name.size() - kSuffix.size()));
      return title;
    }
    break;
  }
  append_xml(&title, file_name);
  return title;
}

// One line of the legend; a swatch names a marker kind or a kind of line.
struct LegendLine {
  std::string text;  // XML character data
  double font = kLegendFont;
  const char* swatch = nullptr;
  bool bold = false;
};

std::string count_text(int64_t n, const char* noun) {
  return std::to_string(n) + " " + noun + common::plural(n);
}

// XML text in lines of at most `width` shown characters, broken at spaces;
// a longer word stands on a line of its own.
void wrap_into(const std::string& text, std::size_t width, std::vector<LegendLine>* lines) {
  std::string line;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t space = text.find(' ', pos);
    std::string word = text.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
    pos = space == std::string::npos ? text.size() : space + 1;
    if (!line.empty() && shown_length(line) + 1 + shown_length(word) > width) {
      lines->push_back({line});
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty())
    lines->push_back({line});
}

// What the legend can list: marker kinds, then kinds of line.
enum Swatch { kStar, kCenter, kBody, kStation, kLpoint, kBelt, kNebula, kFileStation,
              kOrbit, kTether, kLpointLine, kSwatches };

Swatch marker_swatch(const Scene& s, int i) {
  const EntityRecord& rec = s.ents[i];
  if (from_file(s, i))
    return kFileStation;
  switch (rec.kind) {
    case kKindStar: return kStar;
    case kKindStation: return kStation;
    case kKindLpoint: return kLpoint;
    case kKindBelt: return kBelt;
    case kKindNebula: return kNebula;
  }
  return s.center[i] ? kCenter : kBody;
}

// The marker kinds the picture holds and the lines it draws, in the
// legend's order, each with what the legend calls it.
void swatch_lines(const Scene& s, const Layout& l, std::vector<LegendLine>* lines) {
  static const char* const kNames[kSwatches][2] = {
      {"star", "star"},     {"center", "center"}, {"body", "body"},
      {"station", "station"}, {"lpoint", "lpoint"}, {"belt", "belt, with its band"},
      {"nebula", "nebula"}, {"file station", "station from the station file"},
      {"orbit", "orbit around its parent"}, {"tether", "beside its parent (no distance)"},
      {"lpoint line", "an lpoint's two bodies"}};
  bool has[kSwatches] = {};
  for (int i = 0; i < static_cast<int>(s.ents.size()); ++i) {
    has[marker_swatch(s, i)] = true;
    has[kOrbit] |= l.spots[i].orbit > 0 && s.ents[i].kind != kKindBelt;
    has[kTether] |= l.spots[i].tethered;
    int a, b;
    has[kLpointLine] |= is_lpoint(s, i) && lpoint_bodies(s, i, &a, &b);
  }
  for (int k = 0; k < kSwatches; ++k)
    if (has[k])
      lines->push_back({kNames[k][1], kLegendFont, kNames[k][0]});
}

// How to read the picture, including leader lines and numbers only where
// it has them.
void note_lines(const Layout& l, std::vector<LegendLine>* lines) {
  static const char* const kScaleNote[] = {
      "Seen from above, x to the right",  "and z downwards. Distances are",
      "scaled logarithmically (and by",   "their order) within each level,",
      "so that moons and stations stay", "visible: not to scale. Each",
      "object keeps its true direction", "from its parent where there is",
      "room.",
  };
  static const char* const kLeaderNote[] = {"A label with no room beside its",
                                            "object hangs on a thin line."};
  static const char* const kNumberNote[] = {"Where there is no room at all, a",
                                            "yellow number stands for the", "name in the key."};
  bool leaders = false, numbers = false;
  for (const labels::Placement& p : l.labels) {
    leaders |= p.leader && p.how != labels::How::kUnplaced;
    numbers |= p.number > 0;
  }
  for (const char* note : kScaleNote)
    lines->push_back({note});
  for (const char* note : kLeaderNote)
    if (leaders)
      lines->push_back({note});
  for (const char* note : kNumberNote)
    if (numbers)
      lines->push_back({note});
}

// The legend but for how to read the picture: its notes depend on the
// labels, which are placed after the legend's height has spread the
// drawing, and the rest does not.
struct LegendParts {
  std::vector<LegendLine> head;  // title, counts, what is drawn
  std::vector<LegendLine> tail;  // the route lists that belong to no lpoint, warnings
};

void legend_parts(const Scene& s, const Layout& l, std::string_view file_name,
                  LegendParts* parts) {
  const MapContents& map = *s.map;
  std::size_t width = static_cast<std::size_t>(kLegendWidth / labels::text_width(kLegendFont, 1));
  std::vector<LegendLine>* lines = &parts->head;
  lines->push_back({system_title(s, file_name), kTitleFont, nullptr, true});
  lines->push_back({std::to_string(map.entity_count) +
                    (map.entity_count == 1 ? " entity, " : " entities, ") +
                    count_text(map.route_count, "route list")});
  int file_stations = static_cast<int>(s.ents.size()) - s.map_count;
  if (file_stations > 0)
    lines->push_back({count_text(file_stations, "station") + " from the station file"});
  swatch_lines(s, l, lines);
  lines = &parts->tail;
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
    wrap_into(text, width, lines);
  }
  if (!map.warnings.empty())
    lines->push_back({count_text(static_cast<int64_t>(map.warnings.size()), "warning") +
                      ": see the text listing"});
}

// The legend: title, counts, what is drawn, how to read it, and the route
// lists that belong to no lpoint.
void legend_lines(const LegendParts& parts, const Layout& l, std::vector<LegendLine>* lines) {
  *lines = parts.head;
  note_lines(l, lines);
  lines->insert(lines->end(), parts.tail.begin(), parts.tail.end());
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
  return k == "star" || k == "nebula" ? 6 : k == "station" ? 2.5 : k == "file station" ? 3
       : k == "lpoint" ? 3.2 : k == "body" ? 4.5 : k == "center" ? 4 : 3;
}

void draw_swatch(std::string* out, std::string_view kind, double left, double y) {
  if (kind == "orbit" || kind == "tether" || kind == "lpoint line" || kind == "belt") {
    const char* style = kind == "orbit" ? kOrbitStyle : kind == "tether" ? kTetherStyle
                      : kind == "belt" ? kBeltStyle : kLpointStyle;
    draw_line(out, left, y, left + 16, y, style);
    if (kind != "belt")
      return;
  }
  // The center's stand-in is the one center among them.
  draw_marker(out, swatch_record(kind), kind == "center", kind == "file station", left + 8, y,
              swatch_size(kind));
}

double line_step(const LegendLine& line) {
  return line.font + 4;
}

double legend_height(const std::vector<LegendLine>& lines) {
  double h = 0;
  for (const LegendLine& line : lines)
    h += line_step(line);
  return h;
}

// Draws the legend from (left, top); returns where it ends.
double draw_legend(std::string* out, const std::vector<LegendLine>& lines, double left,
                   double top) {
  double y = top;
  for (const LegendLine& line : lines) {
    y += line_step(line);
    double x = left;
    if (line.swatch) {
      draw_swatch(out, line.swatch, left, y - 0.35 * line.font);
      x += 22;
    }
    draw_text(out, x, y, line.font, kTextColour, line.bold ? " font-weight=\"bold\"" : "",
              line.text);
  }
  return y;
}

double legend_width(const std::vector<LegendLine>& lines) {
  double width = kLegendWidth;
  for (const LegendLine& line : lines)
    width = std::max(width, (line.swatch ? 22 : 0) +
                                labels::text_width(line.font, shown_length(line.text)));
  return width;
}

// The key to numbered markers: "N name" in columns of `rows` lines.
struct Key {
  std::vector<std::string> entries;  // XML text
  int rows = 1;
  double column_width = 0;
};

Key make_key(const std::vector<labels::Placement>& spots,
             const std::vector<std::string_view>& texts,
             double height) {
  Key key;
  for (std::size_t i = 0; i < spots.size(); ++i) {
    if (spots[i].number == 0)
      continue;
    std::string entry = std::to_string(spots[i].number) + " ";
    entry.append(texts[i]);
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

double key_height(const Key& key) {
  if (key.entries.empty())
    return 0;
  return 30 + kKeyLine * std::min<double>(key.rows, static_cast<double>(key.entries.size()));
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

void tell_layout(const Layout& l, double width, double height, PictureLayout* layout) {
  layout->width = width;
  layout->height = height;
  layout->spots.clear();
  for (std::size_t i = 0; i < l.spots.size(); ++i)
    layout->spots.push_back({l.spots[i].x, l.spots[i].y, l.objects[i].marker, l.parent[i]});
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

void dump_svg(const MapContents& map, std::string_view file_name,
              const std::vector<FileStation>& stations, std::string* out) {
  dump_svg(map, file_name, stations, out, nullptr);
}

void dump_svg(const MapContents& map, std::string_view file_name,
              const std::vector<FileStation>& stations, std::string* out,
              PictureLayout* layout) {
  Scene s;
  make_scene(map, stations, &s);
  Layout l;
  lay_out_markers(s, &l);
  // What is drawn does not change as the drawing spreads and moves, so the
  // legend's parts are made once.
  LegendParts parts;
  legend_parts(s, l, file_name, &parts);
  std::vector<LegendLine> lines;
  legend_lines(parts, l, &lines);
  spread_to(legend_height(lines) + kMargin, &l);
  place_scene_labels(&l);

  // The drawing fits its extent with a margin; the legend and the key
  // stand in a column to its right.
  Box extent = drawing_extent(s, l);
  shift_all(&l, kMargin - extent.x, kMargin - extent.y);
  legend_lines(parts, l, &lines);
  double drawing_w = extent.w + 2 * kMargin, drawing_h = extent.h + 2 * kMargin;
  double legend_top = kMargin - 10, legend_h = legend_top + legend_height(lines);
  Key key = make_key(l.labels, l.texts, std::max(drawing_h, legend_h + 200) - legend_h - 40);
  double legend_w = std::max(legend_width(lines), key_width(key));
  double left = drawing_w + kLegendGap;
  double width = left + legend_w + kLegendGap;
  double height = std::max(drawing_h, legend_h + key_height(key) + kMargin);

  // Some 300 bytes an object: one growth of the document's text, not a
  // dozen copies of it.
  out->reserve(out->size() + 320 * s.ents.size() + 8192);
  open_document(out, width, height);
  draw_orbits(out, s, l);
  draw_markers(out, s, l);
  draw_labels(out, s, l);
  out->append("<g id=\"legend\">\n");
  draw_line(out, drawing_w, 0, drawing_w, height,
            (std::string("stroke=\"") + kLineColour + "\"").c_str());
  double end = draw_legend(out, lines, left, legend_top);
  draw_key(out, key, left, end + 10);
  out->append("</g>\n</svg>\n");
  if (layout)
    tell_layout(l, width, height, layout);
}

void dump_svg(const MapContents& map, std::string_view file_name, std::string* out) {
  dump_svg(map, file_name, std::vector<FileStation>(), out);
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
