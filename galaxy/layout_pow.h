// x to the power y, the same bits on every platform: the galaxy map's force
// layout raises distances to a power in its inner loop, and the C library's
// pow rounds differently on Linux and Windows (MinGW-w64), so one galaxy
// gave two maps. galaxy_map.cc hands this function to Graphviz as `pow`.
//
// Built from + - * / and exact scaling by powers of two only (no platform
// math, no fused multiply-add). Whole-number exponents up to 64 in size
// are repeated multiplication (within |y| units in the last place, and far
// cheaper than a general pow); others go through a logarithm and an
// exponential of our own, within about |y ln x| + 4 units in the last
// place. Special values follow C's pow.
#ifndef GALAXY_LAYOUT_POW_H_
#define GALAXY_LAYOUT_POW_H_

namespace galaxy {

// The power of distances in galaxy's force layout's inner loop: Graphviz's
// repulsion takes pow(d, -(1 + repulsiveforce)), and the map sets
// repulsiveforce to this less one (galaxy_map.cc).
constexpr int kLayoutRepulsionPower = 9;

// Every case but the small whole exponents of the fast path below.
double layout_pow_general(double x, double y);

// x^n for n from 1 to 15 with the products of squaring (x, x^2, x^4, x^8)
// taken in the order of the bits of n, a factor of 1 for a bit that is
// clear: the same bits as squaring in a loop, without its branches. The
// force layout's power comes here tens of millions of times at 5,000
// systems, where the loop, its call and its checks took a seventh of the
// map's instructions.
inline double small_whole_power(double x, unsigned n) {
  double x2 = x * x, x4 = x2 * x2, x8 = x4 * x4;
  double result = (n & 1u) ? x : 1;
  result *= (n & 2u) ? x2 : 1;
  result *= (n & 4u) ? x4 : 1;
  result *= (n & 8u) ? x8 : 1;
  return result;
}

// Inline, so that Graphviz's calls (through galaxy's pow) reach the fast
// path without a second call, and with few checks: products alone give C's
// pow for every x with a whole exponent (zeros and infinities with their
// signs, NaN), so x needs none. The layout's own power first: it is nearly
// every call. No <cmath> here: see graphviz_pow.cc.
inline double layout_pow(double x, double y) {
  if (y == -kLayoutRepulsionPower)
    return 1 / small_whole_power(x, kLayoutRepulsionPower);
  if (y >= -15 && y <= 15) {  // false for NaN
    const int n = static_cast<int>(y);
    if (n == y && n != 0) {
      double p = small_whole_power(x, static_cast<unsigned>(n < 0 ? -n : n));
      return n > 0 ? p : 1 / p;
    }
  }
  return layout_pow_general(x, y);
}

}  // namespace galaxy

#endif  // GALAXY_LAYOUT_POW_H_
