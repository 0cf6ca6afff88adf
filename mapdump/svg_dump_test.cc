#include "mapdump/svg_dump.h"

#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "mapdump/dump_format.h"
#include "mapdump/dump_test_util.h"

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

}  // namespace
