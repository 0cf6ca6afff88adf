#include "mapdump/svg_dump.h"

#include <cstring>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// Names reach the picture as XML text: specials escaped, bytes that are
// not UTF-8 shown as \xNN as in the listing, so the document stays valid.
TEST(SvgDump, AnyNameBytesGiveValidXmlText) {
  std::string bytes = full_sheet_map();
  const char odd[] = "<b>&\"\x01\xFF";
  std::memset(&bytes[record_byte(2, 1)], 0, 262);
  std::memcpy(&bytes[record_byte(2, 1)], odd, sizeof odd - 1);
  std::string svg = svg_of(bytes, "a&b\xFE.map");
  EXPECT_NE(svg.find(">&lt;b&gt;&amp;&quot;\\x01\\xff<"), std::string::npos);
  EXPECT_NE(svg.find(">a&amp;b\\xfe.map<"), std::string::npos);
  EXPECT_TRUE(is_valid_utf8(svg));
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

// Every text box inside the canvas and clear of every other; `texts` is
// sorted by x on the way, so the check is a sweep, not all pairs.
void expect_readable(const std::string& svg) {
  double width = svg_attribute(svg, "width"), height = svg_attribute(svg, "height");
  std::vector<SvgText> texts = svg_texts(svg);
  ASSERT_FALSE(texts.empty());
  std::vector<labels::Box> boxes;
  for (const SvgText& t : texts) {
    labels::Box b = text_box(t);
    EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= width && b.y + b.h <= height)
        << "'" << t.text << "' leaves the " << width << "x" << height << " canvas";
    boxes.push_back(b);
  }
  std::vector<std::size_t> order(boxes.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return boxes[a].x < boxes[b].x; });
  int overlaps = 0;
  for (std::size_t a = 0; a < order.size(); ++a) {
    const labels::Box& p = boxes[order[a]];
    for (std::size_t b = a + 1; b < order.size() && boxes[order[b]].x < p.x + p.w; ++b) {
      if (labels::boxes_overlap(p, boxes[order[b]]) && ++overlaps <= 5)
        ADD_FAILURE() << "'" << texts[order[a]].text << "' overlaps '" << texts[order[b]].text << "'";
    }
  }
  EXPECT_EQ(overlaps, 0);
}

// The crowded fixture: 577 map entities and 410 stations in its station
// file, 987 objects in one picture.
struct Crowded {
  MapContents map;
  std::vector<FileStation> stations;
};

const Crowded& crowded() {
  static Crowded* c = [] {
    Crowded* c = new Crowded;
    std::string err;
    EXPECT_TRUE(parse_bytes(read_file_bytes(mapdump_testdata("crowded.map")), &c->map, &err))
        << err;
    EXPECT_TRUE(parse_station_file(read_file_bytes(mapdump_testdata("crowded.ini")),
                                   &c->stations, &err))
        << err;
    return c;
  }();
  return *c;
}

TEST(SvgLabels, CrowdedSystemHasNoOverlapAndStaysOnCanvas) {
  const Crowded& c = crowded();
  ASSERT_EQ(c.map.entity_count + c.stations.size(), 987u);
  std::string svg;
  dump_svg(c.map, "crowded.map", c.stations, &svg);
  expect_readable(svg);
  // Every object is named, beside its marker or in the key.
  std::size_t texts = svg_texts(svg).size();
  EXPECT_GE(texts, 987u);
  std::string all_in_map;
  dump_svg(c.map, "crowded.map", &all_in_map);
  expect_readable(all_in_map);
}

TEST(SvgLabels, SmallPicturesAreReadableToo) {
  expect_readable(svg_of(full_sheet_map()));
  expect_readable(svg_of(tarsis_map(), "tarsis.map"));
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
