#include "mapdump/svg_dump.h"

#include <cstring>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbake/bake_test_util.h"
#include "mapdump/dump_format.h"
#include "mapdump/dump_test_util.h"
#include "mapdump/label_layout.h"
#include "mapdump/station_file.h"

using mapfile::MapContents;

namespace {

std::string svg_of(const std::string& bytes, const std::string& title = "test.map") {
  MapContents map;
  std::string err;
  EXPECT_TRUE(parse_bytes(bytes, &map, &err)) << err;
  std::string svg;
  dump_svg(map, title, &svg);
  return svg;
}

// The picture of the larger system, checked by eye when it was made: every
// object drawn and labelled, moons and stations clear of their planets.
TEST(SvgDump, TarsisPicture) {
  bool ok = false;
  std::string golden = read_file_bytes(mapdump_testdata("tarsis.svg"), &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(svg_of(tarsis_map(), "tarsis.map"), golden);
}

TEST(SvgDump, LabelsEveryObjectAndLpointRoutes) {
  std::string svg = svg_of(full_sheet_map());
  for (const char* label : {">Sol_center<", ">Sun<", ">Ares<", ">Ares1<", ">Dock1<", ">Fort<",
                            ">Ring<", ">Veil<", ">L4: Vega, Altair<", ">L5: no routes<",
                            "Routes without an lpoint: Deneb<"})
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  EXPECT_NE(svg.find("scaled logarithmically"), std::string::npos);
}

void rename_entity(std::string* bytes, int index, const std::string& name) {
  std::memset(&(*bytes)[record_byte(index, 1)], 0, 262);
  std::memcpy(&(*bytes)[record_byte(index, 1)], name.data(), name.size());
}

// Names reach the picture as XML text: specials escaped, bytes that are
// not UTF-8 shown as \xNN as in the listing, so the document stays valid.
// The system's name (the title) is its center's name less "_center".
TEST(SvgDump, AnyNameBytesGiveValidXmlText) {
  std::string bytes = full_sheet_map();
  rename_entity(&bytes, 2, "<b>&\"\x01\xFF");
  rename_entity(&bytes, 0, "a&b\xFE_center");
  std::string svg = svg_of(bytes, "any.map");
  EXPECT_NE(svg.find(">&lt;b&gt;&amp;&quot;\\x01\\xff<"), std::string::npos);
  EXPECT_NE(svg.find(" font-weight=\"bold\">a&amp;b\\xfe<"), std::string::npos);
  EXPECT_TRUE(is_valid_utf8(svg));
  EXPECT_NE(svg_of(bytes, "a&b\xFE.map").find(">a&amp;b\\xfe_center<"), std::string::npos);
}

// A name's odd byte in its second word is escaped as one in its first:
// the XML specials, control bytes, DEL and bytes that are not UTF-8.
TEST(SvgDump, OddBytesAfterAPlainWordAreEscapedToo) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"Abcdefghij<klmnopq", "Abcdefghij&lt;klmnopq"},
      {"Abcdefghij>klmnopq", "Abcdefghij&gt;klmnopq"},
      {"Abcdefghij&klmnopq", "Abcdefghij&amp;klmnopq"},
      {"Abcdefghij\"klmnopq", "Abcdefghij&quot;klmnopq"},
      {"Abcdefghij\x01klmnopq", "Abcdefghij\\x01klmnopq"},
      {"Abcdefghij\x7Fklmnopq", "Abcdefghij\\x7fklmnopq"},
      {"Abcdefghij\xFFklmnopq", "Abcdefghij\\xffklmnopq"},
      {"Abcdefghij\xC3\x86klmnopq", "Abcdefghij\xC3\x86klmnopq"},
  };
  for (const auto& c : cases) {
    std::string bytes = full_sheet_map();
    rename_entity(&bytes, 2, c.name);
    std::string svg = svg_of(bytes, "any.map");
    EXPECT_NE(svg.find(c.shown), std::string::npos) << c.shown;
    EXPECT_TRUE(is_valid_utf8(svg)) << c.shown;
  }
}

// The title names the system: the first center's name less "_center", or
// where there is no such center, the file's name.
TEST(SvgDump, TheTitleIsTheSystemsName) {
  std::string no_suffix = full_sheet_map(), not_center = full_sheet_map();
  rename_entity(&no_suffix, 0, "Sol");
  put_u32_le_at(&not_center, record_byte(0, 300), 0x3F800000);  // scale 1: a body, no center
  struct Case {
    std::string bytes, file, title;
  } cases[] = {
      {full_sheet_map(), "sol.map", "Sol"},
      {tarsis_map(), "tarsis.map", "Tarsis"},
      {no_suffix, "sol.map", "sol.map"},
      {not_center, "x.map", "x.map"},
      {std::string("\0\0\0\0\0\0\0\x11\0\0\0\x11\0\0\0\0", 16), "empty.map", "empty.map"},
  };
  for (const Case& c : cases) {
    std::string svg = svg_of(c.bytes, c.file);
    EXPECT_NE(svg.find(" font-weight=\"bold\">" + c.title + "</text>"), std::string::npos)
        << c.title;
  }
}

// Values that are no numbers, parents outside the table or after the
// entity, lpoints on one spot: the picture still holds only numbers.
TEST(SvgDump, OddValuesStillGiveNumbers) {
  std::string bytes = full_sheet_map();
  put_f64_le_at(&bytes, record_byte(2, 264), std::numeric_limits<double>::quiet_NaN());
  put_f64_le_at(&bytes, record_byte(6, 280), std::numeric_limits<double>::infinity());
  put_u32_le_at(&bytes, record_byte(3, 304), 0xFFFFFF00);
  put_u32_le_at(&bytes, record_byte(1, 304), 9);
  put_u32_le_at(&bytes, record_byte(8, 308), 8);
  std::string svg = svg_of(bytes);
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
  EXPECT_NE(svg.find(">Ares<"), std::string::npos);
}

TEST(SvgDump, AnEmptyMapStillGivesAPicture) {
  std::string svg = svg_of(std::string("\0\0\0\0\0\0\0\x11\0\0\0\x11\0\0\0\0", 16));
  EXPECT_EQ(svg.compare(0, 5, "<?xml"), 0);
  EXPECT_NE(svg.find("0 entities, 0 route lists"), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

// ---- Reading the picture back -------------------------------------------

// One <text> element as the picture states it.
struct SvgText {
  double x, y, font;
  std::size_t chars;  // characters shown: an XML entity or a UTF-8 sequence counts one
  std::string text;
};

std::size_t shown_chars(const std::string& xml) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < xml.size(); ++i) {
    if (xml[i] == '&')
      i = xml.find(';', i);
    n += (static_cast<unsigned char>(xml[i]) & 0xC0) != 0x80;
  }
  return n;
}

std::vector<SvgText> svg_texts(const std::string& svg) {
  static const std::regex text_re(
      "<text x=\"(-?[0-9.]+)\" y=\"(-?[0-9.]+)\" font-size=\"([0-9.]+)\"[^>]*>([^<]*)</text>");
  std::vector<SvgText> texts;
  for (std::sregex_iterator it(svg.begin(), svg.end(), text_re), end; it != end; ++it) {
    const std::smatch& m = *it;
    texts.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), shown_chars(m[4]),
                     m[4]});
  }
  return texts;
}

// The box a text covers. Assumed: glyphs are 0.6 x the font size wide on
// average (sans-serif), ascend 0.8 and descend 0.2 x the font size from
// the baseline at y, and the text starts at x (no text-anchor).
labels::Box text_box(const SvgText& t) {
  return {t.x, t.y - 0.8 * t.font, 0.6 * t.font * static_cast<double>(t.chars), t.font};
}

double svg_attribute(const std::string& svg, const char* name) {
  std::smatch m;
  std::regex re(std::string("<svg [^>]*") + name + "=\"([0-9.]+)\"");
  EXPECT_TRUE(std::regex_search(svg, m, re)) << name;
  return m.empty() ? 0 : std::stod(m[1]);
}

// The part of the picture from <g id="ID"> to the first "</g>" after it.
std::string group(const std::string& svg, const std::string& id) {
  std::size_t at = svg.find("<g id=\"" + id + "\">");
  EXPECT_NE(at, std::string::npos) << id;
  if (at == std::string::npos)
    return "";
  return svg.substr(at, svg.find("</g>", at) - at);
}

// A marker as drawn: its centre and the box its shape fills.
struct SvgMarker {
  double x, y;
  labels::Box box;
  std::string element;
};

// Every marker shape in `part`: circles, squares, diamonds (polygons) and
// crosses (paths), each by its own coordinates.
std::vector<SvgMarker> svg_markers(const std::string& part) {
  static const std::regex circle_re(
      "<circle cx=\"(-?[0-9.]+)\" cy=\"(-?[0-9.]+)\" r=\"([0-9.]+)\"[^>]*>");
  static const std::regex rect_re(
      "<rect x=\"(-?[0-9.]+)\" y=\"(-?[0-9.]+)\" width=\"([0-9.]+)\" height=\"([0-9.]+)\"[^>]*>");
  static const std::regex diamond_re(
      "<polygon points=\"(-?[0-9.]+),(-?[0-9.]+) (-?[0-9.]+),(-?[0-9.]+) (-?[0-9.]+),"
      "(-?[0-9.]+) (-?[0-9.]+),(-?[0-9.]+)\"[^>]*>");
  static const std::regex cross_re(
      "<path d=\"M(-?[0-9.]+) (-?[0-9.]+)H(-?[0-9.]+)M(-?[0-9.]+) (-?[0-9.]+)V(-?[0-9.]+)\"[^>]*>");
  std::vector<SvgMarker> markers;
  auto add = [&](double x0, double y0, double x1, double y1, const std::string& element) {
    markers.push_back({(x0 + x1) / 2, (y0 + y1) / 2, {x0, y0, x1 - x0, y1 - y0}, element});
  };
  auto each = [&](const std::regex& re, auto&& f) {
    for (std::sregex_iterator it(part.begin(), part.end(), re), end; it != end; ++it) {
      std::vector<double> v;
      for (std::size_t k = 1; k < it->size(); ++k)
        v.push_back(std::stod((*it)[k]));
      f(v, it->str());
    }
  };
  each(circle_re, [&](const std::vector<double>& v, const std::string& e) {
    add(v[0] - v[2], v[1] - v[2], v[0] + v[2], v[1] + v[2], e);
  });
  each(rect_re, [&](const std::vector<double>& v, const std::string& e) {
    add(v[0], v[1], v[0] + v[2], v[1] + v[3], e);
  });
  each(diamond_re, [&](const std::vector<double>& v, const std::string& e) {
    add(v[6], v[1], v[2], v[5], e);
  });
  each(cross_re, [&](const std::vector<double>& v, const std::string& e) {
    add(v[0], v[4], v[2], v[5], e);
  });
  return markers;
}

// Nothing hides: every text and every marker (the legend's swatches too)
// lies inside the canvas, and no two of them overlap, whatever their
// kinds. Boxes are swept in order of x, not compared all pairs.
void expect_nothing_hides(const std::string& svg) {
  double width = svg_attribute(svg, "width"), height = svg_attribute(svg, "height");
  struct Drawn {
    labels::Box box;
    std::string what;
  };
  std::vector<Drawn> all;
  for (const SvgText& t : svg_texts(svg))
    all.push_back({text_box(t), "text '" + t.text + "'"});
  ASSERT_FALSE(all.empty());
  for (const char* part : {"markers", "legend"})
    for (const SvgMarker& m : svg_markers(group(svg, part)))
      all.push_back({m.box, std::string(part) + " " + m.element});
  for (const Drawn& d : all) {
    const labels::Box& b = d.box;
    EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= width && b.y + b.h <= height)
        << d.what << " leaves the " << width << "x" << height << " canvas";
  }
  std::sort(all.begin(), all.end(), [](const Drawn& a, const Drawn& b) { return a.box.x < b.box.x; });
  int overlaps = 0;
  for (std::size_t a = 0; a < all.size(); ++a) {
    const labels::Box& p = all[a].box;
    for (std::size_t b = a + 1; b < all.size() && all[b].box.x < p.x + p.w; ++b) {
      if (labels::boxes_overlap(p, all[b].box) && ++overlaps <= 5)
        ADD_FAILURE() << all[a].what << " overlaps " << all[b].what;
    }
  }
  EXPECT_EQ(overlaps, 0);
}

// A map and its station file's stations, as a picture draws them.
struct System {
  MapContents map;
  std::vector<FileStation> stations;
};

void read_system(const std::string& map_bytes, const std::string& station_text, System* s) {
  std::string err;
  EXPECT_TRUE(parse_bytes(map_bytes, &s->map, &err)) << err;
  EXPECT_TRUE(parse_station_file(station_text, &s->stations, &err)) << err;
}

// The crowded fixture: 577 map entities and 410 stations in its station
// file, 987 objects in one picture.
const System& crowded() {
  static System* c = [] {
    System* c = new System;
    read_system(read_file_bytes(mapdump_testdata("crowded.map")),
                read_file_bytes(mapdump_testdata("crowded.ini")), c);
    return c;
  }();
  return *c;
}

// The crowded sheet's first `objects` rows (its Center and what follows),
// baked as mapbake bakes them, with a station file.
System crowded_start(int objects) {
  std::string sheet = read_file_bytes(mapdump_testdata("crowded.csv")), start;
  std::size_t pos = 0;
  for (int rows = 0; rows < objects && pos < sheet.size();) {
    std::size_t end = sheet.find('\n', pos);
    end = end == std::string::npos ? sheet.size() : end + 1;
    rows += sheet[pos] != '\n' && sheet[pos] != '\r';
    start.append(sheet, pos, end - pos);
    pos = end;
  }
  Baked b = bake(start, true, true);
  EXPECT_EQ(b.status, 0);
  System s;
  read_system(b.map, b.stations, &s);
  return s;
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// Every object named by a label of its own, beside it, on a leader line or
// as a number; each number explained in the key, and the legend's note
// speaks of leader lines and numbers only where the picture has them.
void expect_every_object_named(const std::string& svg, std::size_t objects) {
  std::size_t at = svg.find("<g id=\"labels\">");
  ASSERT_NE(at, std::string::npos);
  std::string labels = svg.substr(at, svg.find("<g id=\"legend\">") - at);
  EXPECT_EQ(svg_texts(labels).size(), objects);
  std::string legend = group(svg, "legend");
  int numbers = count_of(labels, "fill=\"#ffe08a\"");
  EXPECT_EQ(count_of(legend, "fill=\"#ffe08a\""), numbers);
  EXPECT_EQ(legend.find("Key to the numbered objects") != std::string::npos, numbers > 0);
  EXPECT_EQ(legend.find("yellow number") != std::string::npos, numbers > 0);
  EXPECT_EQ(legend.find("thin line") != std::string::npos,
            labels.find("<line ") != std::string::npos);
}

// The sizes a new user tried: ten, a hundred and a thousand objects, with
// the stations in the station file and without them.
TEST(SvgLabels, NothingHidesAtTenAHundredAndAThousandObjects) {
  struct Case {
    std::size_t objects;
    System system;
  } cases[] = {{10, crowded_start(10)}, {100, crowded_start(100)}, {987, crowded()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.objects) + " objects");
    const System& s = c.system;
    ASSERT_EQ(s.map.entity_count + s.stations.size(), c.objects);
    std::string svg;
    dump_svg(s.map, "crowded.map", s.stations, &svg);
    expect_nothing_hides(svg);
    expect_every_object_named(svg, c.objects);
    std::string map_alone;
    dump_svg(s.map, "crowded.map", &map_alone);
    expect_nothing_hides(map_alone);
    expect_every_object_named(map_alone, static_cast<std::size_t>(s.map.entity_count));
  }
}

// Shapes no generated sheet has: a chain of moons each circling the one
// before, and hundreds of stations on one orbit of one parent, all at the
// same angle. The picture stays of a sensible size and nothing hides;
// names that find no room at all are listed in the key.
TEST(SvgLabels, DeepChainsAndCrowdedOrbitsHideNothing) {
  std::string chain = "Center,Chain_center\nStar,C0,Chain_center,0,0,0,1,0,0,0,5e6,5\n";
  for (int i = 1; i < 300; ++i)
    chain += "Body,C" + std::to_string(i) + ",C" + std::to_string(i - 1) + ",4e7," +
             std::to_string(i * 37 % 360) + ",0,1,0,0,0,2e6,2,0,1,17,10\n";
  std::string crowd = "Center,Crowd_center\nStar,S,Crowd_center,0,0,0,1,0,0,0,5e6,5\n";
  for (int i = 1; i < 400; ++i)
    crowd += "Station,S" + std::to_string(i) + ",S,2.5e7,0,0,1,0,0,0,0,32,35,11,10\n";
  for (const std::string* sheet : {&chain, &crowd}) {
    Baked b = bake(*sheet, false, true);
    ASSERT_EQ(b.status, 0);
    std::string svg = svg_of(b.map, "odd.map");
    expect_nothing_hides(svg);
    std::size_t at = svg.find("<g id=\"labels\">");
    std::string labels = svg.substr(at, svg.find("<g id=\"legend\">") - at);
    EXPECT_EQ(svg_texts(labels).size() + count_of(svg, "(unmarked: no room)"),
              sheet == &chain ? 301u : 401u);
    EXPECT_LT(svg_attribute(svg, "width") * svg_attribute(svg, "height"), 2e7);
  }
}

TEST(SvgLabels, SmallPicturesAreReadableToo) {
  expect_nothing_hides(svg_of(full_sheet_map()));
  expect_nothing_hides(svg_of(tarsis_map(), "tarsis.map"));
  expect_every_object_named(svg_of(tarsis_map(), "tarsis.map"), 28);
}

// Where there is no room at all, numbers and a key take the names' place,
// and they too keep clear of each other.
TEST(SvgLabels, NoRoomGivesNumbersAndAKey) {
  std::vector<labels::Request> requests;
  for (int i = 0; i < 400; ++i)
    requests.push_back({static_cast<double>(i % 20) * 6, static_cast<double>(i / 20) * 6, 2, 9, 30});
  std::vector<labels::Placement> spots;
  labels::place_labels(requests, 40, &spots);
  int numbers = 0;
  std::vector<labels::Box> boxes;
  for (const labels::Placement& p : spots) {
    numbers += p.number > 0;
    if (p.how != labels::How::kUnplaced)
      boxes.push_back(p.box);
  }
  EXPECT_GT(numbers, 0);
  for (std::size_t a = 0; a < boxes.size(); ++a)
    for (std::size_t b = a + 1; b < boxes.size(); ++b)
      ASSERT_FALSE(labels::boxes_overlap(boxes[a], boxes[b])) << a << " " << b;
}

// A ring of the picture's orbits group: an orbit, or a belt's band.
struct Ring {
  double cx, cy, r;
  bool belt;
};

std::vector<Ring> svg_rings(const std::string& svg) {
  static const std::regex ring_re(
      "<circle cx=\"(-?[0-9.]+)\" cy=\"(-?[0-9.]+)\" r=\"([0-9.]+)\"([^>]*)>");
  std::string part = group(svg, "orbits");
  std::vector<Ring> rings;
  for (std::sregex_iterator it(part.begin(), part.end(), ring_re), end; it != end; ++it)
    rings.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                     (*it)[4].str().find("#c8a060") != std::string::npos});
  return rings;
}

bool on_ring(const SvgMarker& m, const Ring& r) {
  return std::fabs(std::hypot(m.x - r.cx, m.y - r.cy) - r.r) <= 0.2;
}

// Each object circles its parent on an orbit drawn through its marker; a
// belt is a band at its own distance, inside the orbits of what lies
// beyond it, not the picture's outermost ring.
TEST(SvgDump, OrbitsAndBeltsAreDrawnAroundWhatTheyCircle) {
  std::string svg = svg_of(tarsis_map(), "tarsis.map");
  std::vector<Ring> rings = svg_rings(svg);
  std::vector<SvgMarker> markers = svg_markers(group(svg, "markers"));
  ASSERT_EQ(markers.size(), 28u);
  int stars = 0, lpoints = 0, centers = 0;
  for (const SvgMarker& m : markers) {
    bool star = m.element.find("#ffcc33") != std::string::npos;
    bool lpoint = m.element.compare(0, 8, "<polygon") == 0;
    bool center = m.element.compare(0, 5, "<path") == 0;
    bool belt = m.element.find("stroke=\"#c8a060\"") != std::string::npos;
    stars += star;
    lpoints += lpoint;
    centers += center;
    if (star || lpoint || center)
      continue;  // the star is the middle; lpoints and the center have no orbit
    bool on = false;
    for (const Ring& r : rings)
      on = on || (r.belt == belt && on_ring(m, r));
    EXPECT_TRUE(on) << m.element << (belt ? " is on no band" : " is on no orbit");
  }
  EXPECT_EQ(stars, 1);
  EXPECT_EQ(lpoints, 4);
  EXPECT_EQ(centers, 1);
  int bands = 0;
  double widest = 0, band = 0;
  for (const Ring& r : rings) {
    bands += r.belt;
    band = r.belt ? r.r : band;
    widest = std::max(widest, r.r);
  }
  EXPECT_EQ(bands, 1);
  EXPECT_LT(band, widest);
}

// The legend names only the kinds of marker and line the picture holds,
// and stands in a narrow column beside the drawing.
TEST(SvgDump, TheLegendListsOnlyWhatIsDrawn) {
  const char* const kEvery[] = {">star<", ">center<", ">body<", ">station<", ">lpoint<",
                                ">belt, with its band<", ">nebula<", ">orbit around its parent<",
                                ">an lpoint's two bodies<"};
  std::string full_svg = svg_of(full_sheet_map()), full = group(full_svg, "legend");
  for (const char* kind : kEvery)
    EXPECT_NE(full.find(kind), std::string::npos) << kind;
  System small = crowded_start(10);
  std::string svg;
  dump_svg(small.map, "crowded.map", small.stations, &svg);
  std::string legend = group(svg, "legend");
  for (const char* kind : {">star<", ">center<", ">body<", ">station from the station file<",
                           ">orbit around its parent<"})
    EXPECT_NE(legend.find(kind), std::string::npos) << kind;
  for (const char* kind : {">station<", ">lpoint<", ">belt, with its band<", ">nebula<",
                           ">an lpoint's two bodies<", "Routes without"})
    EXPECT_EQ(legend.find(kind), std::string::npos) << kind;
  for (const std::string* picture : {&svg, &full_svg}) {
    std::smatch rule;
    std::regex rule_re("<line x1=\"([0-9.]+)\" y1=\"0.0\"");
    ASSERT_TRUE(std::regex_search(*picture, rule, rule_re));
    EXPECT_GT(std::stod(rule[1]), 0.6 * svg_attribute(*picture, "width"));
  }
}

TEST(SvgDump, StationFileStationsAreDrawnAndCounted) {
  MapContents map;
  std::vector<FileStation> stations;
  std::string err;
  ASSERT_TRUE(parse_bytes(read_file_bytes(std::string(MAPBAKE_TESTDATA) + "/full_sheet_stations.map"),
                          &map, &err))
      << err;
  ASSERT_TRUE(parse_station_file(read_file_bytes(std::string(MAPBAKE_TESTDATA) + "/full_sheet.ini"),
                                 &stations, &err))
      << err;
  ASSERT_EQ(stations.size(), 2u);
  std::string svg;
  dump_svg(map, "full.map", stations, &svg);
  for (const char* part : {">Dock1<", ">Fort<", "2 stations from the station file<",
                           ">station from the station file<", "8 entities, 3 route lists<"})
    EXPECT_NE(svg.find(part), std::string::npos) << part;
  EXPECT_NE(svg.find("fill=\"none\" stroke=\"#b8ffc8\""), std::string::npos);
}

TEST(SvgDump, CountsAgreeWithTheirNouns) {
  std::string bytes = full_sheet_map();
  // One route list: the header's count and the block that follows it.
  MapContents map;
  std::string err;
  ASSERT_TRUE(parse_bytes(bytes, &map, &err)) << err;
  map.route_count = 1;
  map.routes.resize(1);
  std::string svg;
  dump_svg(map, "one.map", &svg);
  EXPECT_NE(svg.find("10 entities, 1 route list<"), std::string::npos);
}

}  // namespace
