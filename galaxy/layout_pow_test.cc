#include "galaxy/layout_pow.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

namespace {

std::uint64_t bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The same bits on every platform (this test runs under Wine too): the
// powers the force layout takes (whole exponents, C^((2-p)/3), the cube
// roots of Graphviz's spline solver) and the general path.
TEST(LayoutPow, SameBitsEverywhere) {
  struct Case {
    double x, y;
    std::uint64_t result;
  };
  const Case cases[] = {
      {0x1.b333333333333p+0, 9, 0x405da59fc4be2cebull},
      {0x1.3333333333333p-2, 9, 0x3ef4a39d75e98891ull},
      {0x1.edd2f1a9fbe77p+6, 8, 0x4367f6e786b683b5ull},
      {2.5, -3, 0x3fb0624dd2f1a9fcull},
      {-0x1.4cccccccccccdp+0, 7, 0xc0191972b95b0004ull},
      {0x1.999999999999ap-3, 0x1.aaaaaaaaaaaabp+1, 0x3f7329b00e4c804cull},
      {0x1.b00068db8bac7p+4, 0x1.5555555555555p-2, 0x40080001f11a2215ull},
      {0x1.d99999999999ap+1, -2.25, 0x3faaf749f3971bd3ull},
      {0x1.fae147ae147aep-1, 1000.5, 0x3f06854d5df4dbf3ull},
      {0x1.0624dd2f1a9fcp-10, 64, 0x18123ff06eea8476ull},
      {5.5, 65, 0x49ed1a285274812eull},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bits(galaxy::layout_pow(c.x, c.y)), c.result) << c.x << " ^ " << c.y;
}

// The unrolled fast path takes the products of the squaring loop in the
// same order: the same bits for every exponent it serves, either sign.
TEST(LayoutPow, FastPathAsTheLoop) {
  const double xs[] = {0x1.b333333333333p+0, 0x1.3333333333333p-2, -0x1.4cccccccccccdp+0,
                       0x1.fae147ae147aep-1, 3.1e7, 1e-40, 1e300};
  for (double x : xs) {
    for (int n = 1; n <= 15; ++n) {
      EXPECT_EQ(bits(galaxy::layout_pow(x, n)), bits(galaxy::layout_pow_general(x, n)))
          << x << " ^ " << n;
      EXPECT_EQ(bits(galaxy::layout_pow(x, -n)), bits(galaxy::layout_pow_general(x, -n)))
          << x << " ^ " << -n;
    }
  }
}

// Near the true power: within |y| units in the last place for whole
// exponents up to 64, |y ln x| + 4 for the others (long double's powl as
// the reference, to 64 bits).
TEST(LayoutPow, CloseToTheTruePower) {
  const double whole[] = {2, 3, 9, 10, -1, -9, 17, 64, -64};
  const double other[] = {0.5, 1.0 / 3, 10.0 / 3, -2.25, 1.5e-3, 65, 200.75, -300.5};
  const double xs[] = {1e-300, 3e-9, 0.2, 0.7071, 0.999999, 1.0000001, 1.41, 2.5, 77.7,
                       6.02e23, 1e300};
  auto check = [](double x, double y, double ulps) {
    long double truth = powl(static_cast<long double>(x), static_cast<long double>(y));
    double got = galaxy::layout_pow(x, y);
    if (truth > 1e300L || truth < 1e-300L) {  // past the double range: only a sign
      EXPECT_FALSE(std::isnan(got)) << x << " ^ " << y;
      return;
    }
    long double ulp = std::ldexp(1.0L, std::ilogb(static_cast<double>(truth)) - 52);
    EXPECT_LE(std::fabs(static_cast<long double>(got) - truth) / ulp, ulps) << x << " ^ " << y;
  };
  for (double x : xs) {
    for (double y : whole)
      check(x, y, std::fabs(y) + 1);
    for (double y : other)
      check(x, y, std::fabs(y * std::log(x)) + 4);
  }
}

TEST(LayoutPow, SpecialValuesAsTheCLibrary) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double x, y, result;
  };
  const Case cases[] = {
      {nan, 0, 1},       {1, nan, 1},      {-1, inf, 1},     {0.5, inf, 0},
      {0.5, -inf, inf},  {2, inf, inf},    {2, -inf, 0},     {0.0, 3, 0.0},
      {-0.0, 3, -0.0},   {-0.0, 2, 0.0},   {-0.0, -3, -inf}, {0.0, -0.5, inf},
      {-0.0, 0.5, 0.0},  {inf, 0.5, inf},  {inf, -2, 0.0},   {-inf, 3, -inf},
      {-inf, -3, -0.0},  {-inf, 0.5, inf}, {-2, 3, -8},      {-1, 66, 1},
      {-1, 67, -1},      {-1, 1e300, 1},   {-2, 0.5, nan},   {nan, 2, nan},    {2, nan, nan},
  };
  for (const Case& c : cases) {
    double got = galaxy::layout_pow(c.x, c.y);
    if (std::isnan(c.result)) {
      EXPECT_TRUE(std::isnan(got)) << c.x << " ^ " << c.y;
    } else {
      EXPECT_EQ(got, c.result) << c.x << " ^ " << c.y;
      EXPECT_EQ(std::signbit(got), std::signbit(c.result)) << c.x << " ^ " << c.y;
    }
  }
}

}  // namespace
