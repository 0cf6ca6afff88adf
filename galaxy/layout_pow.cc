#include "galaxy/layout_pow.h"

#include <cmath>
#include <limits>

namespace galaxy {

namespace {

// ln 2 in two parts: the first has 21 trailing zero bits, so that an
// exponent times it is exact.
const double kLn2Hi = 6.93147180369123816490e-01;
const double kLn2Lo = 1.90821492927058770002e-10;
const double kInvLn2 = 1.44269504088896338700e+00;
const double kSqrtHalf = 7.07106781186547524401e-01;

bool whole(double y) {
  return std::floor(y) == y;  // exact everywhere: floor only drops bits
}

bool odd_whole(double y) {
  return whole(y) && !whole(y * 0.5);
}

// x^n by squaring: for n = 9 four products.
double power_by_squaring(double x, unsigned n) {
  double result = 1, base = x;
  while (n != 0) {
    if (n & 1u)
      result *= base;
    n >>= 1;
    if (n != 0)
      base *= base;
  }
  return result;
}

// ln x for finite x > 0: x = m 2^e with m in [sqrt(1/2), sqrt(2)), and
// ln m = 2 atanh(s), s = (m-1)/(m+1), |s| < 0.172, by its series to s^25.
double log_positive(double x) {
  int e = 0;
  double m = std::frexp(x, &e);  // exact
  if (m < kSqrtHalf) {
    m *= 2;
    --e;
  }
  double s = (m - 1) / (m + 1), s2 = s * s;
  double series = 0;
  for (int k = 25; k >= 3; k -= 2)
    series = (series + 1.0 / k) * s2;
  double log_m = 2 * s + 2 * s * series;
  return e * kLn2Hi + (e * kLn2Lo + log_m);
}

// e^t: t = k ln 2 + r with |r| <= ln 2 / 2, e^r by its series to r^16.
double exp_of(double t) {
  if (t > 709.8)
    return std::numeric_limits<double>::infinity();
  if (t < -745.2)
    return 0;
  double k = std::floor(t * kInvLn2 + 0.5);
  double r = (t - k * kLn2Hi) - k * kLn2Lo;
  double sum = 1;
  for (int i = 16; i >= 1; --i)
    sum = 1 + sum * r / i;
  return std::ldexp(sum, static_cast<int>(k));  // exact but in the subnormal range
}

// The cases where x or y is not a finite number, or x is zero.
double special_pow(double x, double y) {
  const double inf = std::numeric_limits<double>::infinity();
  if (std::isnan(x) || std::isnan(y))
    return std::numeric_limits<double>::quiet_NaN();
  if (std::isinf(y)) {
    double size = std::fabs(x);
    if (size == 1)
      return 1;
    return (size > 1) == (y > 0) ? inf : 0;
  }
  // x is zero or infinite; y finite and not zero.
  bool odd = odd_whole(y);
  bool big = std::isinf(x);
  double size = (y > 0) == big ? inf : 0;
  return odd && std::signbit(x) ? -size : size;
}

// Any exponent but the small whole ones; kept out of line, so that the
// common case below needs no stack frame.
[[gnu::noinline]] double general_pow(double x, double y) {
  if (y == 0 || x == 1)
    return 1;
  if (!std::isfinite(x) || !std::isfinite(y) || x == 0)
    return special_pow(x, y);
  if (x < 0) {
    if (!whole(y))
      return std::numeric_limits<double>::quiet_NaN();
    double p = exp_of(y * log_positive(-x));
    return odd_whole(y) ? -p : p;
  }
  return exp_of(y * log_positive(x));
}

}  // namespace

// Whole exponents past the fast path's, up to 64, by squaring in a loop;
// the fast path's own cases give the same bits here.
double layout_pow_general(double x, double y) {
  double size = std::fabs(y);
  unsigned n = size <= 64 ? static_cast<unsigned>(size) : 0;  // 0 for NaN too
  if (n != 0 && n == size && std::isfinite(x) && x != 0) {
    double p = power_by_squaring(x, n);
    return y > 0 ? p : 1 / p;
  }
  return general_pow(x, y);
}

}  // namespace galaxy
