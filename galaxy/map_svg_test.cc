#include "galaxy/map_svg.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_files.h"
#include "galaxy/galaxy_map.h"

namespace {

std::string number(double v) {
  std::string s;
  galaxy::append_map_number(&s, v);
  return s;
}

std::string fixed2(double v) {
  std::string s;
  galaxy::append_map_fixed2(&s, v);
  return s;
}

std::string printf_fixed2(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// printf's two decimals with trailing zeros (and a bare point) dropped,
// and 0 for what rounds to zero.
std::string printf_number(double v) {
  std::string s = printf_fixed2(v);
  while (s.back() == '0')
    s.pop_back();
  if (s.back() == '.')
    s.pop_back();
  return s == "-0" ? "0" : s;
}

// The digits written out, whatever the C library's printf does with ties:
// the exact binary value decides, and an exact tie goes to the even digit;
// trailing zeros go, and what rounds to zero is 0.
TEST(MapSvgNumbers, TableOfValues) {
  struct Case {
    double v;
    const char* number;
    const char* fixed2;
  };
  const Case cases[] = {
      {0, "0", "0.00"},
      {-0.0, "0", "-0.00"},
      {0.004, "0", "0.00"},
      {-0.004, "0", "-0.00"},
      {0.005, "0.01", "0.01"},    // 0.005000000000000000104
      {-0.005, "-0.01", "-0.01"},
      {0.125, "0.12", "0.12"},    // an exact tie: to the even digit
      {0.375, "0.38", "0.38"},
      {-2.5, "-2.5", "-2.50"},
      {1.005, "1", "1.00"},       // 1.00499999999999989...
      {2.675, "2.67", "2.67"},
      {21.6, "21.6", "21.60"},
      {5551.065, "5551.06", "5551.06"},
      {9671.545, "9671.55", "9671.55"},
      {-6139.64, "-6139.64", "-6139.64"},
      {11459.98, "11459.98", "11459.98"},
      {100, "100", "100.00"},
      {99.999, "100", "100.00"},
      {0.1 + 0.2, "0.3", "0.30"},
      {1e15 + 0.25, "1000000000000000.25", "1000000000000000.25"},
      {-100.001, "-100", "-100.00"},
      {-0.1, "-0.1", "-0.10"},
      {std::numeric_limits<double>::denorm_min(), "0", "0.00"},
      {-std::numeric_limits<double>::denorm_min(), "0", "-0.00"},
      {1e17, "100000000000000000", "100000000000000000.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(number(c.v), c.number);
    EXPECT_EQ(fixed2(c.v), c.fixed2);
  }
}

// Against printf over values of every kind a map holds: hundredths and
// thousandths (near ties), coordinates of tens of thousands of points with
// awkward fractions, tiny and large magnitudes.
TEST(MapSvgNumbers, SameDigitsAsPrintf) {
  int differ = 0;
  auto check = [&](double v) {
    if (fixed2(v) != printf_fixed2(v) || number(v) != printf_number(v)) {
      if (++differ <= 10)
        ADD_FAILURE() << printf_fixed2(v) << " written as " << fixed2(v) << " / " << number(v);
    }
  };
  for (int k = -200000; k <= 200000; ++k) {
    check(k / 1000.0);
    check(k / 100.0);
    check(k * 0.37 + k / 7.0);
    check(k * 1234.5678 / 3.0);
  }
  for (double v = 1e-6; v < 1e20; v *= 1.37)
    for (double s : {v, -v, v + 0.005, v * 0.995})
      check(s);
  EXPECT_EQ(differ, 0);
}

}  // namespace

namespace {

// Each kind of node and route, and names that need escaping: a dash (which
// may not stand doubled in a comment), two spaces, quotes, a backslash.
std::vector<galaxy::MapSystem> small_galaxy() {
  return {
      {"Alpha-1", 2, 1, {"Beta  'B'", "Nowhere"}, "systems/Alpha-1.html", galaxy::map_node_id(0)},
      {"Beta  'B'", 1, 0, {"Alpha-1", "Back\\slash \"q\""}, "systems/Beta%20%20%27B%27.html",
       galaxy::map_node_id(1)},
      {"Back\\slash \"q\"", 3, 2, {}, "", ""},
  };
}

// The golden is the document Graphviz's own SVG renderer drew from this
// layout, less its version comments: the map looks as it did.
TEST(MapSvgDocument, SmallGalaxyByteForByte) {
  std::string svg, err;
  ASSERT_TRUE(galaxy::render_dot_svg(galaxy::galaxy_dot(small_galaxy()), &svg, &err)) << err;
  bool read = false;
  std::string golden = read_file_bytes(GALAXY_TESTDATA "/small_map.svg", &read);
  ASSERT_TRUE(read);
  EXPECT_EQ(svg, golden);
}

}  // namespace
