#include "common/number_text.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Every precision the tools write with, and a few around them.
const int kPrecisions[] = {0, 1, 2, 3, 6, 10, 17, 25, 40};

std::string printf_text(const char* conversion, double value, int precision) {
  char format[16];
  std::snprintf(format, sizeof format, "%%.%d%s", precision, conversion);
  std::vector<char> text(512);
  int n = std::snprintf(text.data(), text.size(), format, value);
  return std::string(text.data(), static_cast<std::size_t>(n));
}

std::string fixed_text(double value, int precision) {
  char text[common::kNumberTextRoom];
  return std::string(text, common::put_fixed(text, value, precision));
}

std::string exponent_text(double value, int precision) {
  char text[common::kNumberTextRoom];
  return std::string(text, common::put_exponent(text, value, precision));
}

// Checks one value against the C library's own "%f" and "%e" at every
// precision; returns how many texts differ (the first few are reported).
int differences(double value) {
  int wrong = 0;
  for (int p : kPrecisions) {
    std::string want_f = printf_text("f", value, p);
    std::string want_e = printf_text("e", value, p);
    if (fixed_text(value, p) != want_f && ++wrong <= 3)
      ADD_FAILURE() << "%." << p << "f of " << want_e << ": " << fixed_text(value, p)
                    << " instead of " << want_f;
    if (exponent_text(value, p) != want_e && ++wrong <= 3)
      ADD_FAILURE() << "%." << p << "e: " << exponent_text(value, p) << " instead of " << want_e;
  }
  return wrong;
}

double from_bits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

TEST(NumberText, MatchesPrintfOnEdgeValues) {
  const double cases[] = {
      0.0, -0.0, 1.0, -1.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, 0.0078125, 1e-7, 5e-7,
      0.0000005, 0.0000015, 999999.9999995, 9.5, 99.5, 0.05, 0.15, 0.25, 0.35, 1e15, 1e16,
      1e17 + 8, 1e21, 1e22, 1e23, 123456789012345678.0, 4503599627370496.5, 9007199254740993.0,
      DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, std::numeric_limits<double>::denorm_min(),
      DBL_EPSILON, 1.0 - DBL_EPSILON / 2, 100000000000.0 * 0.3f, 5.00e+06, 1.0 / 3.0,
      static_cast<double>(3.4028234663852886e38f), static_cast<double>(1.17549435e-38f),
      // Fractions just under one, whole parts near the limits of 64 bits.
      0.99999999999, 1 - std::ldexp(1.0, -40), 12345.9999999996, -0.9999999999999999,
      4.5e18, 4.6e18, 4611686018427387904.0, 9.2e18, 2.675, 1.0000005, 0.1499999999,
      -1e-9, -0.04, 4503599627370495.5, 0.9999995, 0.99999949999,
  };
  for (double v : cases)
    EXPECT_EQ(differences(v), 0) << "value " << printf_text("a", v, 13);
}

// Exact ties at each precision: n / 2^k has k digits after the point, so at
// precision k - 1 the last kept digit is followed by a lone 5.
TEST(NumberText, RoundsExactTiesToEvenAsPrintfDoes) {
  std::mt19937_64 draw(7);
  for (int k = 1; k <= 24; ++k) {
    for (int i = 0; i < 200; ++i) {
      double v = std::ldexp(static_cast<double>(draw() >> 30 | 1), -k);
      ASSERT_EQ(differences(v), 0) << printf_text("a", v, 13);
      ASSERT_EQ(differences(-v), 0) << printf_text("a", -v, 13);
    }
  }
}

// Values next to decimal halves, which an approximate product would round
// the wrong way: n + 0.5 units of the precision, and its neighbours.
TEST(NumberText, RoundsNearTiesAsPrintfDoes) {
  std::mt19937_64 draw(11);
  int wrong = 0;
  for (int i = 0; i < 6000 && wrong == 0; ++i) {
    int precision = kPrecisions[i % 6];
    double unit = std::pow(10.0, -precision);
    double near = (static_cast<double>(draw() % 100000000) + 0.5) * unit;
    const double values[] = {near, std::nextafter(near, 0.0), std::nextafter(near, 1e300),
                             -near};
    for (double v : values)
      wrong += differences(v);
  }
  EXPECT_EQ(wrong, 0);
}

// Doubles of every exponent, by their bits, and values of the sizes the
// sheets and maps hold (a few digits either side of the point).
TEST(NumberText, MatchesPrintfOnRandomDoubles) {
  std::mt19937_64 draw(20261216);
  int wrong = 0;
  for (int i = 0; i < 8000 && wrong == 0; ++i) {
    double v = from_bits(draw());
    if (std::isfinite(v))
      wrong += differences(v);
  }
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-12, 16);
  for (int i = 0; i < 8000 && wrong == 0; ++i) {
    double v = mantissa(draw) * std::pow(10.0, exponent(draw));
    wrong += differences(i % 2 ? -v : v);
    wrong += differences(static_cast<double>(static_cast<float>(v)));
  }
  EXPECT_EQ(wrong, 0);
}

// glibc's words, on every platform: a sheet cell of "inf" or "nan" reaches
// the outputs as these.
TEST(NumberText, WritesNonFiniteValuesAsGlibcDoes) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double value;
    const char* text;
  } cases[] = {{inf, "inf"}, {-inf, "-inf"}, {nan, "nan"}, {-nan, "-nan"}};
  for (const auto& c : cases) {
    for (int p : kPrecisions) {
      EXPECT_EQ(fixed_text(c.value, p), c.text);
      EXPECT_EQ(exponent_text(c.value, p), c.text);
    }
  }
}

TEST(NumberText, IntegersMatchPrintf) {
  const long long cases[] = {0, 1, -1, 9, 10, -10, 2147483647LL, -2147483647LL - 1,
                             std::numeric_limits<long long>::max(),
                             std::numeric_limits<long long>::min()};
  for (long long v : cases) {
    char want[32];
    std::snprintf(want, sizeof want, "%lld", v);
    char text[common::kNumberTextRoom];
    EXPECT_EQ(std::string(text, common::put_int(text, v)), want);
  }
}

// Every decimal number in the tools' golden outputs comes back as the same
// text, at the precision it was written with, and as printf writes it.
TEST(NumberText, ReproducesEveryNumberInTheGoldens) {
  const char* goldens[] = {"sheetgen/testdata/sol/Sol.csv", "mapbake/testdata/full_sheet.out",
                           "mapbake/testdata/full_sheet.ini", "mapdump/testdata/crowded.ini",
                           "mapdump/testdata/tarsis.svg", "mapdump/testdata/tarsis.txt",
                           "mapdump/testdata/full_sheet.txt"};
  int numbers = 0;
  for (const char* name : goldens) {
    std::ifstream in(std::string(SOURCE_DIR) + "/" + name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    for (std::size_t at = 0; at < text.size();) {
      std::size_t start = text.find_first_of("-0123456789", at);
      if (start == std::string::npos)
        break;
      std::size_t point = text.find_first_not_of("0123456789", start + 1);
      std::size_t end = point == std::string::npos || text[point] != '.'
                            ? point
                            : text.find_first_not_of("0123456789", point + 1);
      at = end == std::string::npos ? text.size() : end;
      bool no_digit_before_point = text[start] == '-' && point == start + 1;
      if (point == std::string::npos || text[point] != '.' || end == point + 1 ||
          no_digit_before_point)
        continue;
      std::string token = text.substr(start, end - start);
      int precision = static_cast<int>(end - point - 1);
      double value = std::strtod(token.c_str(), nullptr);
      ASSERT_EQ(fixed_text(value, precision), token) << name;
      ASSERT_EQ(printf_text("f", value, precision), token) << name;
      ++numbers;
    }
  }
  EXPECT_GT(numbers, 1000);  // the goldens were found and read
}

TEST(NumberText, WriterKeepsOrderPastItsBufferAndDropsAllWithoutStream) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  common::TextWriter w;
  w.out = f;
  std::string want;
  for (int i = 0; i < 300; ++i) {
    common::put_text(&w, "x=");
    common::put_fixed(&w, i * 0.1);
    common::put_text(&w, ",n=");
    common::put_int(&w, -i);
    common::put_text(&w, "\n", 1);
    want += "x=" + printf_text("f", i * 0.1, 6) + ",n=" + std::to_string(-i) + "\n";
  }
  std::string big(3000, 'y');
  common::put_text(&w, big.c_str());
  want += big;
  EXPECT_TRUE(common::flush_text(&w));
  std::rewind(f);
  std::string got;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
    got.append(buf, n);
  std::fclose(f);
  EXPECT_EQ(got, want);

  common::TextWriter silent;
  common::put_text(&silent, "dropped");
  common::put_fixed(&silent, 1.5);
  EXPECT_EQ(silent.used, 0u);
  EXPECT_TRUE(common::flush_text(&silent));
}

}  // namespace
