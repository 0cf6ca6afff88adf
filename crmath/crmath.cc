#include "crmath/crmath.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "crmath/crmath_tables.h"

// Dekker's splitting and the error bounds below assume every operation is
// rounded to double once (SSE2 or similar, never x87 extended precision).
// The library is built with -ffp-contract=off so that no product is fused.
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "crmath needs double operations evaluated in double precision"
#endif

namespace crmath {
namespace {

namespace tab = tables;

// ---------------------------------------------------------------------------
// Double-double arithmetic. u = 2^-53; the bounds quoted are the known
// relative error bounds of these algorithms for the exact result.

struct DD {
  double hi;
  double lo;
};

DD two_sum(double a, double b) {
  double s = a + b;
  double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// Needs |a| >= |b| (or a == 0).
DD fast_two_sum(double a, double b) {
  double s = a + b;
  return {s, b - (s - a)};
}

// Veltkamp: hi takes the upper 26 bits of a, lo the rest; both exact.
void split(double a, double* hi, double* lo) {
  double c = 134217729.0 * a;  // 2^27 + 1
  *hi = c - (c - a);
  *lo = a - *hi;
}

// Dekker's exact product, with no fused multiply-add anywhere.
DD two_prod(double a, double b) {
  double p = a * b;
  double ah, al, bh, bl;
  split(a, &ah, &al);
  split(b, &bh, &bl);
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

DD add(DD x, DD y) {  // <= 3u^2
  DD s = two_sum(x.hi, y.hi);
  DD t = two_sum(x.lo, y.lo);
  DD v = fast_two_sum(s.hi, s.lo + t.hi);
  return fast_two_sum(v.hi, v.lo + t.lo);
}

DD add(DD x, double y) {  // <= 2u^2
  DD s = two_sum(x.hi, y);
  return fast_two_sum(s.hi, x.lo + s.lo);
}

DD mul(DD x, DD y) {  // <= 7u^2
  DD c = two_prod(x.hi, y.hi);
  double t = x.hi * y.lo + x.lo * y.hi;
  return fast_two_sum(c.hi, c.lo + t);
}

DD mul(DD x, double y) {  // <= 2u^2
  DD c = two_prod(x.hi, y);
  return fast_two_sum(c.hi, c.lo + x.lo * y);
}

DD negate(DD x) { return {-x.hi, -x.lo}; }

// ---------------------------------------------------------------------------
// Fixed-point numbers of 12 limbs of 32 bits: limb 0 is the integer part,
// limbs 1..11 hold 352 fraction bits. Bit b counts from the top of limb 0,
// so it weighs 2^(31-b).

constexpr int kLimbs = 12;
constexpr int kBits = 32 * kLimbs;

struct Fixed {
  uint32_t limb[kLimbs];
};

bool bit_at(const Fixed& a, int b) {
  if (b >= kBits) return false;
  return (a.limb[b / 32] >> (31 - b % 32)) & 1u;
}

// 32 bits starting at bit b; bits past the end read as zero.
uint32_t bits32_at(const Fixed& a, int b) {
  int i = b / 32;
  int off = b % 32;
  if (i >= kLimbs) return 0;
  uint64_t pair = static_cast<uint64_t>(a.limb[i]) << 32;
  if (i + 1 < kLimbs) pair |= a.limb[i + 1];
  return static_cast<uint32_t>(pair >> (32 - off));
}

// Index of the highest set bit, or -1 when a is zero.
int leading_bit(const Fixed& a) {
  for (int i = 0; i < kLimbs; ++i) {
    if (a.limb[i] == 0) continue;
    int b = 32 * i;
    for (uint32_t v = a.limb[i]; !(v & 0x80000000u); v <<= 1) ++b;
    return b;
  }
  return -1;
}

bool is_zero(const Fixed& a) { return leading_bit(a) < 0; }

Fixed fixed_add(const Fixed& a, const Fixed& b) {
  Fixed r;
  uint64_t carry = 0;
  for (int i = kLimbs - 1; i >= 0; --i) {
    uint64_t s = static_cast<uint64_t>(a.limb[i]) + b.limb[i] + carry;
    r.limb[i] = static_cast<uint32_t>(s);
    carry = s >> 32;
  }
  return r;
}

// Needs a >= b.
Fixed fixed_sub(const Fixed& a, const Fixed& b) {
  Fixed r;
  uint64_t borrow = 0;
  for (int i = kLimbs - 1; i >= 0; --i) {
    uint64_t d = static_cast<uint64_t>(a.limb[i]) - b.limb[i] - borrow;
    r.limb[i] = static_cast<uint32_t>(d);
    borrow = (d >> 32) ? 1 : 0;
  }
  return r;
}

// Product truncated to 352 fraction bits (error below 2^-352); needs a
// product below 2^32.
Fixed fixed_mul(const Fixed& a, const Fixed& b) {
  uint64_t col[2 * kLimbs] = {};  // col[c] weighs 2^(-32c)
  for (int i = 0; i < kLimbs; ++i) {
    for (int j = 0; j < kLimbs; ++j) {
      uint64_t p = static_cast<uint64_t>(a.limb[i]) * b.limb[j];
      col[i + j] += p & 0xFFFFFFFFu;
      if (i + j > 0) col[i + j - 1] += p >> 32;
    }
  }
  for (int c = 2 * kLimbs - 1; c > 0; --c) {
    col[c - 1] += col[c] >> 32;
    col[c] &= 0xFFFFFFFFu;
  }
  Fixed r;
  for (int i = 0; i < kLimbs; ++i) r.limb[i] = static_cast<uint32_t>(col[i]);
  return r;
}

// Quotient by a small divisor, truncated (error below 2^-352).
Fixed fixed_div(const Fixed& a, uint32_t d) {
  Fixed r;
  uint64_t rem = 0;
  for (int i = 0; i < kLimbs; ++i) {
    uint64_t cur = (rem << 32) | a.limb[i];
    r.limb[i] = static_cast<uint32_t>(cur / d);
    rem = cur % d;
  }
  return r;
}

// ---------------------------------------------------------------------------
// Exact argument reduction (Payne-Hanek): x * 2/pi = n + f with n the
// nearest integer, from the integer significand of x times the bits of 2/pi
// that can affect n mod 4 and the first 352 bits of f. Bits of 2/pi weighing
// 2^(2-e) or more only add multiples of 4 to m * 2^e * 2/pi and are skipped;
// the bits left out below cost less than M * 2^-352 < 2^-267 in f.

struct Reduced {
  int quadrant;   // n mod 4
  bool negative;  // x * 2/pi lies below n
  Fixed frac;     // |x * 2/pi - n| <= 1/2, limb 0 zero
};

Reduced reduce_exact(double ax) {
  uint64_t bits;
  std::memcpy(&bits, &ax, sizeof bits);
  int biased = static_cast<int>(bits >> 52) & 0x7FF;
  uint64_t m = bits & ((uint64_t{1} << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= uint64_t{1} << 52;
    e = biased - 1075;
  }
  // ax = M * 2^(32s) with M = m * 2^rho below 2^85, in three limbs.
  int s = (e >= 0) ? e / 32 : -((31 - e) / 32);
  int rho = e - 32 * s;
  uint64_t low = (m & 0xFFFFFFFFu) << rho;
  uint64_t high = ((m >> 32) << rho) + (low >> 32);
  const uint64_t big_m[3] = {low & 0xFFFFFFFFu, high & 0xFFFFFFFFu, high >> 32};

  // Limb i of 2/pi times 2^(32s) weighs 2^(-32(i-s+1)): column i-s+1.
  constexpr int kTableLimbs = sizeof tab::kTwoOverPi / sizeof tab::kTwoOverPi[0];
  uint64_t col[kLimbs] = {};
  for (int c = 0; c < kLimbs; ++c) {
    int i = c - 1 + s;
    if (i < 0) continue;
    if (i >= kTableLimbs) break;  // not reached: e <= 971 needs i <= 40
    uint64_t t = tab::kTwoOverPi[i];
    for (int l = 0; l < 3; ++l) {
      uint64_t p = t * big_m[l];
      int at = c - l;  // M's limb l weighs 2^(32l)
      if (at >= 0) col[at] += p & 0xFFFFFFFFu;
      if (at >= 1) col[at - 1] += p >> 32;
    }
  }
  for (int c = kLimbs - 1; c > 0; --c) {
    col[c - 1] += col[c] >> 32;
    col[c] &= 0xFFFFFFFFu;
  }

  Reduced r;
  r.quadrant = static_cast<int>(col[0] & 3);
  r.negative = false;
  r.frac.limb[0] = 0;
  for (int c = 1; c < kLimbs; ++c) r.frac.limb[c] = static_cast<uint32_t>(col[c]);
  if (r.frac.limb[1] & 0x80000000u) {  // f >= 1/2: take 1 - f, round n up
    Fixed one = {};
    one.limb[0] = 1;
    r.frac = fixed_sub(one, r.frac);
    r.quadrant = (r.quadrant + 1) & 3;
    r.negative = true;
  }
  return r;
}

// ---------------------------------------------------------------------------
// Cases needing no evaluation. For 0 < |x| < 2^-27, |sin x - x| < |x|^3/6 is
// below half the gap from |x| to the next double toward zero, so sin rounds
// to x (keeping the sign of zero); 1 - cos x < x^2/2 < 2^-55 is below half
// the gap under 1, so cos rounds to 1.
bool special_case(double x, bool cosine, double* out) {
  double ax = std::fabs(x);
  if (!(ax <= DBL_MAX)) {
    *out = x - x;  // NaN for NaN and for infinities
    return true;
  }
  if (ax < 0x1p-27) {
    *out = cosine ? 1.0 : x;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Fast path.

// Cody-Waite: r = x - k*pi/2 with pi/2 in pieces of 36, 36, 36 and 53 bits,
// for 0.78 <= x < 2^17 (k < 2^17, so k times a 36-bit piece is exact, and
// x - k*C1 is exact: both are multiples of 2^-53 and differ by less than 1).
// The absolute error is below 2^-103 |r| + 2^-143; a remainder under 2^-40
// is left to the exact reduction so that the relative error stays below
// 2^-102.
bool reduce_cody_waite(double ax, int* quadrant, DD* r) {
  int k = static_cast<int>(ax * tab::kTwoOverPiDouble + 0.5);
  double kd = k;
  double r0 = ax - kd * tab::kPiOver2Cw1;
  DD v = two_sum(r0, -(kd * tab::kPiOver2Cw2));
  v = add(v, -(kd * tab::kPiOver2Cw3));
  v = add(v, two_prod(-kd, tab::kPiOver2Cw4));
  if (std::fabs(v.hi) < 0x1p-40) return false;
  *quadrant = k & 3;
  *r = v;
  return true;
}

// f * pi/2 from the exact reduction: f's leading 128 bits give it to a
// relative 2^-104, the product adds 7u^2 and pi/2's own rounding 2^-107.
DD remainder_to_dd(const Reduced& red) {
  int lead = leading_bit(red.frac);
  if (lead < 0) return {0.0, 0.0};  // not reached: |f| > 2^-62 for doubles
  double scale = std::ldexp(1.0, -lead);  // weight of the window's last bit
  DD f = two_sum(bits32_at(red.frac, lead) * scale,
                 bits32_at(red.frac, lead + 32) * (scale * 0x1p-32));
  double rest = bits32_at(red.frac, lead + 64) * (scale * 0x1p-64) +
                bits32_at(red.frac, lead + 96) * (scale * 0x1p-96);
  f = fast_two_sum(f.hi, f.lo + rest);
  DD r = mul(f, DD{tab::kPiOver2Hi, tab::kPiOver2Lo});
  return red.negative ? negate(r) : r;
}

DD coef_dd(const double (*coef)[2], int k) { return DD{coef[k][0], coef[k][1]}; }

// Series in z = r^2 for |r| <= 0.79 (z <= 0.6236): the terms of z^9 and
// beyond are summed in double (they weigh below 2^-58 of the result, so
// their rounding costs below 2^-108); the rest in double-double, as two
// independent halves c1..c4 and c5..c8 so that their chains of dependent
// operations overlap. Each partial sum is dominated by its first term, so
// no step cancels. Terms past z^13 weigh below 2^-107.
DD series(const double (*coef)[2], DD z) {
  double tail = coef[12][0];
  for (int k = 11; k >= 8; --k) tail = tail * z.hi + coef[k][0];
  DD high = add(mul(z, tail), coef_dd(coef, 7));
  DD low = coef_dd(coef, 3);
  for (int k = 6; k >= 4; --k) high = add(mul(z, high), coef_dd(coef, k));
  for (int k = 2; k >= 0; --k) low = add(mul(z, low), coef_dd(coef, k));
  DD z2 = mul(z, z);
  DD p = add(mul(mul(z2, z2), high), low);
  return add(mul(z, p), 1.0);  // 1 + c1 z + ... + c13 z^13
}

DD sin_poly(DD r) { return mul(r, series(tab::kSinCoef, mul(r, r))); }
DD cos_poly(DD r) { return series(tab::kCosCoef, mul(r, r)); }

// The fast result has a relative error below 2^-100: about 20 double-double
// operations of at most 7u^2 each (the series terms shrink by 6 or more at
// each step, so inner errors are damped), series truncation 2^-107, and the
// reduction's 2^-102 carried over with a factor at most 1.2. The test allows
// 2^-90. It is sound: below and above bound the interval of values within
// that error (the rounding of l -+ err is at most 2^-106 |h|), and when both
// ends round to h, by monotonicity every value between does too.
bool round_is_sure(DD v, double* out) {
  DD n = fast_two_sum(v.hi, v.lo);
  double err = std::fabs(n.hi) * 0x1p-90;
  double below = n.hi + (n.lo - err);
  double above = n.hi + (n.lo + err);
  if (below != n.hi || above != n.hi) return false;
  *out = n.hi;
  return true;
}

// ---------------------------------------------------------------------------
// Slow path: Taylor series in fixed point. Each term's product and quotient
// are truncated (2^-352 each), the sum of at most 40 terms stays below
// 2^-345 off, and r's error below 2^-265 passes through unchanged at most:
// the result is within 2^-262 of the exact value.

Fixed sin_fixed(const Fixed& r) {
  Fixed r2 = fixed_mul(r, r);
  Fixed term = r;
  Fixed sum = r;
  for (uint32_t n = 1; n < 64; ++n) {
    term = fixed_div(fixed_mul(term, r2), (2 * n) * (2 * n + 1));
    if (is_zero(term)) break;
    sum = (n & 1) ? fixed_sub(sum, term) : fixed_add(sum, term);
  }
  return sum;
}

Fixed cos_fixed(const Fixed& r) {
  Fixed r2 = fixed_mul(r, r);
  Fixed term = {};
  term.limb[0] = 1;
  Fixed sum = term;
  for (uint32_t n = 1; n < 64; ++n) {
    term = fixed_div(fixed_mul(term, r2), (2 * n - 1) * (2 * n));
    if (is_zero(term)) break;
    sum = (n & 1) ? fixed_sub(sum, term) : fixed_add(sum, term);
  }
  return sum;
}

// Rounds v (within 2^-260 of y, 2^-63 < y <= 1) to the double nearest v.
// That is the double nearest y unless a midpoint between doubles lies within
// 2^-260 of y, i.e. y agrees with a midpoint to over 190 bits; searches of
// the whole double range for sine and cosine found no argument closer than
// about 2^-(53+70) relative, so this never happens.
double fixed_to_double(const Fixed& v) {
  int lead = leading_bit(v);
  if (lead < 0) return 0.0;
  uint64_t mant = (static_cast<uint64_t>(bits32_at(v, lead)) << 21) |
                  (bits32_at(v, lead + 32) >> 11);
  bool half = bit_at(v, lead + 53);
  if (half) {
    bool rest_zero = true;  // an exact tie in v goes to even
    for (int b = lead + 54; b < kBits && rest_zero; ++b) {
      rest_zero = !bit_at(v, b);
    }
    if (!rest_zero || (mant & 1)) ++mant;
  }
  return std::ldexp(static_cast<double>(mant), 31 - lead - 52);
}

bool sign_flips(int quadrant, bool remainder_negative, bool cosine, double x) {
  bool neg = (quadrant & 2) != 0;
  if (!(quadrant & 1) && remainder_negative) neg = !neg;  // sin is odd
  if (!cosine && x < 0) neg = !neg;
  return neg;
}

}  // namespace

namespace internal {

bool sin_cos_fast(double x, bool cosine, double* out) {
  if (special_case(x, cosine, out)) return true;
  double ax = std::fabs(x);
  int quadrant = 0;
  DD r = {ax, 0.0};
  if (ax >= 0.78) {
    if (ax >= 0x1p17 || !reduce_cody_waite(ax, &quadrant, &r)) {
      Reduced red = reduce_exact(ax);
      quadrant = red.quadrant;
      r = remainder_to_dd(red);
    }
  }
  // cos x = sin(x + pi/2); the remainder's sign is carried by r itself.
  if (cosine) quadrant = (quadrant + 1) & 3;
  DD v = (quadrant & 1) ? cos_poly(r) : sin_poly(r);
  if (sign_flips(quadrant, false, cosine, x)) v = negate(v);
  return round_is_sure(v, out);
}

double sin_cos_slow(double x, bool cosine) {
  double out;
  if (special_case(x, cosine, &out)) return out;
  Reduced red = reduce_exact(std::fabs(x));
  int quadrant = (red.quadrant + (cosine ? 1 : 0)) & 3;
  Fixed half_pi;
  for (int i = 0; i < kLimbs; ++i) half_pi.limb[i] = tab::kPiOver2Fixed[i];
  Fixed r = fixed_mul(red.frac, half_pi);
  double m = fixed_to_double((quadrant & 1) ? cos_fixed(r) : sin_fixed(r));
  return sign_flips(quadrant, red.negative, cosine, x) ? -m : m;
}

}  // namespace internal

double sin(double x) {
  double out;
  if (internal::sin_cos_fast(x, false, &out)) return out;
  return internal::sin_cos_slow(x, false);
}

double cos(double x) {
  double out;
  if (internal::sin_cos_fast(x, true, &out)) return out;
  return internal::sin_cos_slow(x, true);
}

}  // namespace crmath
