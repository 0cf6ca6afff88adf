/*
 * Compares crmath's sine and cosine bit for bit with MPFR's correctly rounded results. Most tests
 * gather a list of doubles aimed at one hard region, pass it to a Checker, which evaluates both
 * functions on each value, and end with summarize, which prints the counts and asserts that
 * nothing differed. Signed zeros, infinities and NaN are checked directly, without MPFR.
 */
#include "crmath/crmath.h"

#include <mpfr.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// MPFR at 53 bits with round-to-nearest gives exactly the correctly rounded
// double, the reference for every comparison here.
class Reference {
 public:
  Reference() {
    mpfr_init2(in_, 53);
    mpfr_init2(out_, 53);
  }
  ~Reference() {
    mpfr_clear(in_);
    mpfr_clear(out_);
  }
  double eval(double x, bool cosine) {
    // Loading x is exact, as a double's significand fits in 53 bits, so the function is taken of x
    // itself.
    mpfr_set_d(in_, x, MPFR_RNDN);
    int t = cosine ? mpfr_cos(out_, in_, MPFR_RNDN) : mpfr_sin(out_, in_, MPFR_RNDN);
    mpfr_subnormalize(out_, t, MPFR_RNDN);
    return mpfr_get_d(out_, MPFR_RNDN);
  }

 private:
  mpfr_t in_;
  mpfr_t out_;
};

uint64_t bits_of(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

double from_bits(uint64_t b) {
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

// Comparing bits tells -0.0 from 0.0, which == would not; NaNs match whatever their sign or
// payload.
bool same(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return bits_of(a) == bits_of(b);
}

// The map compiler's conversion of a sheet angle, kept to the operation.
double radians_from_degrees(float degrees) {
  // Widening before the doubling keeps d + d finite even for the largest float.
  double d = degrees;
  return ((d + d) * 3.14159) / 360.0;
}

// Checks sin and cos of each input against MPFR, through the public entry
// points and, for every slow_every-th input, through the slow path alone.
// Counts the inputs the fast path could not round with certainty.
struct Checker {
  Reference ref;
  // Grows by two for each value passed to check, once for sine and once for cosine.
  long inputs = 0;
  long slow_path = 0;
  long failures = 0;

  void check(const std::vector<double>& xs, int slow_every) {
    for (size_t i = 0; i < xs.size(); ++i) {
      for (bool cosine : {false, true}) {
        // A slow_every of 0 turns the extra check off, and testing it first avoids a remainder by
        // zero. With 7, the values at 0, 7, 14 and so on also take the slow path.
        check_one(xs[i], cosine, slow_every > 0 && i % slow_every == 0);
      }
    }
  }

  void check_one(double x, bool cosine, bool also_slow) {
    ++inputs;
    double want = ref.eval(x, cosine);
    double got = cosine ? crmath::cos(x) : crmath::sin(x);
    double fast;
    // Run again only for the count: when it succeeds, its value is the one the public function has
    // just returned.
    if (!crmath::internal::sin_cos_fast(x, cosine, &fast)) ++slow_path;
    report(x, cosine, "", got, want);
    if (also_slow) {
      report(x, cosine, " slow path", crmath::internal::sin_cos_slow(x, cosine), want);
    }
  }

  void report(double x, bool cosine, const char* path, double got, double want) {
    if (same(got, want)) return;
    // Messages stop after 20 mismatches, but counting goes on, so summarize shows the full number.
    if (++failures <= 20) {
      ADD_FAILURE() << (cosine ? "cos(" : "sin(") << std::hexfloat << x << ")" << path
                    << " = " << got << ", want " << want;
    }
  }

  void summarize(const char* what) {
    std::printf("[ crmath   ] %s: %ld evaluations, %ld past the fast path\n", what,
                inputs, slow_path);
    EXPECT_EQ(failures, 0);
  }
};

TEST(CrmathTest, SheetAnglesEveryTwentiethOfADegree) {
  std::vector<double> xs;
  for (int i = -14400; i <= 14400; ++i) {
    // Dividing a whole index avoids the drift of adding 0.05 repeatedly: -14400 / 20 is exactly
    // -720.
    xs.push_back(radians_from_degrees(static_cast<float>(i) / 20.0f));
  }
  Checker c;
  c.check(xs, 7);
  c.summarize("every 0.05 degree in [-720, 720]");
}

TEST(CrmathTest, SheetAnglesWholeDegrees) {
  std::vector<double> xs;
  for (int d = -100000; d <= 100000; ++d) {
    // 100000 degrees is about 1745 radians, well below 2^17, so this range stays off the
    // large-argument branch.
    xs.push_back(radians_from_degrees(static_cast<float>(d)));
  }
  Checker c;
  c.check(xs, 50);
  c.summarize("whole degrees in [-100000, 100000]");
}

TEST(CrmathTest, SheetAnglesRandomFloats) {
  std::mt19937 gen(20240611);
  std::vector<double> xs;
  while (xs.size() < 300000) {
    // Random bit patterns spread the floats over all magnitudes, where a uniform range would give
    // mostly large ones. Infinities and NaNs are drawn again, so the list still reaches 300000.
    uint32_t b = static_cast<uint32_t>(gen());
    float f;
    std::memcpy(&f, &b, sizeof f);
    if (std::isfinite(f)) xs.push_back(radians_from_degrees(f));
  }
  Checker c;
  c.check(xs, 30);
  c.summarize("random float degrees");
}

// Doubles nearest k*pi/2 and their neighbours: the reduction's quadrant
// boundaries, from small k to k near 2^1020.
std::vector<double> near_multiples_of_half_pi() {
  mpfr_t half_pi, v;
  // With k below 2^1020, 2400 bits leave the product's error far under the last place of a double.
  mpfr_init2(half_pi, 2400);
  mpfr_init2(v, 2400);
  mpfr_const_pi(half_pi, MPFR_RNDN);
  mpfr_div_2ui(half_pi, half_pi, 1, MPFR_RNDN);
  std::vector<double> ks;
  for (int k = 1; k <= 400; ++k) ks.push_back(k);
  std::mt19937_64 gen(7);
  for (int e = 10; e <= 1020; e += 5) {
    ks.push_back(std::ldexp(static_cast<double>(gen() >> 11), e - 53));
  }
  std::vector<double> xs;
  for (double k : ks) {
    mpfr_mul_d(v, half_pi, k, MPFR_RNDN);
    double x = mpfr_get_d(v, MPFR_RNDN);
    if (!std::isfinite(x)) continue;
    double lo = x, hi = x;
    // Three steps each way give seven neighbouring doubles for each k, and fourteen entries with
    // both signs.
    for (int step = 0; step < 3; ++step) {
      lo = std::nextafter(lo, 0.0);
      hi = std::nextafter(hi, HUGE_VAL);
    }
    for (double y = lo; y <= hi; y = std::nextafter(y, HUGE_VAL)) {
      xs.push_back(y);
      xs.push_back(-y);
    }
  }
  mpfr_clear(half_pi);
  mpfr_clear(v);
  return xs;
}

TEST(CrmathTest, LargeArguments) {
  std::vector<double> xs = {
      DBL_MAX,
      -DBL_MAX,
      std::nextafter(DBL_MAX, 0.0),
      std::ldexp(6381956970095103.0, 797),  // closest double to a multiple of pi/2
      -std::ldexp(6381956970095103.0, 797),
      std::ldexp(1.0, 1023) * (1 + 0x1p-52),
      std::ldexp(1.0, 1023) * (1 + 0x1p-1),
      1e22,
      1e300,
      0x1p17,
      std::nextafter(0x1p17, 0.0),
      1e6,
      123456789.0,
  };
  // From the smallest subnormal to the largest power of two a double holds.
  for (int e = -1074; e <= 1023; ++e) {
    xs.push_back(std::ldexp(1.0, e));
    xs.push_back(-std::ldexp(1.0, e));
  }
  for (double y : near_multiples_of_half_pi()) xs.push_back(y);
  std::mt19937_64 gen(11);
  for (int i = 0; i < 40000; ++i) {
    double x = from_bits(gen());
    if (std::isfinite(x)) xs.push_back(x);
  }
  Checker c;
  c.check(xs, 3);
  c.summarize("large, near k*pi/2 and random doubles");
}

TEST(CrmathTest, TinyArgumentsAroundTheShortcut) {
  std::vector<double> xs = {0x1p-1074, 3 * 0x1p-1074, DBL_MIN, std::nextafter(DBL_MIN, 0.0),
                            1e-300, 1e-20, 1e-9};
  // Both sides of 2^-27, below which sin x rounds to x and cos x to 1.
  for (double x = 0x1p-28; x < 0x1p-25; x *= 1.0009765625) {
    // The factor is 1 + 2^-10, so the walk from 2^-28 to 2^-25 takes some two thousand small
    // steps.
    xs.push_back(x);
    xs.push_back(std::nextafter(x, 0.0));
  }
  std::mt19937_64 gen(5);
  for (int i = 0; i < 2000; ++i) {
    xs.push_back(from_bits(gen() >> 12));  // subnormal or zero
    // Patterns of positive doubles sort like their values, so a remainder below the pattern of
    // 2^-15 is a smaller double.
    xs.push_back(from_bits(gen() % (uint64_t{0x3F0} << 52)));  // below 2^-15
  }
  // A second list, because appending to xs while looping over it could invalidate the iteration.
  std::vector<double> both;
  for (double x : xs) {
    both.push_back(x);
    both.push_back(-x);
  }
  Checker c;
  c.check(both, 1);
  c.summarize("tiny and subnormal");
}

TEST(CrmathTest, ZerosInfinitiesAndNaN) {
  for (bool slow : {false, true}) {
    // The slow path is called by name because the public functions settle these inputs in the fast
    // path.
    auto sin = [slow](double x) {
      return slow ? crmath::internal::sin_cos_slow(x, false) : crmath::sin(x);
    };
    auto cos = [slow](double x) {
      return slow ? crmath::internal::sin_cos_slow(x, true) : crmath::cos(x);
    };
    // Compared as bits, since 0.0 == -0.0 would hide a lost sign.
    EXPECT_EQ(bits_of(sin(0.0)), bits_of(0.0));
    EXPECT_EQ(bits_of(sin(-0.0)), bits_of(-0.0));
    EXPECT_EQ(cos(0.0), 1.0);
    EXPECT_EQ(cos(-0.0), 1.0);
    for (double x : {HUGE_VAL, -HUGE_VAL, std::nan(""), -std::nan("")}) {
      EXPECT_TRUE(std::isnan(sin(x))) << x;
      EXPECT_TRUE(std::isnan(cos(x))) << x;
    }
  }
}

}  // namespace
