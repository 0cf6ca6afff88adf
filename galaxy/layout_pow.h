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

double layout_pow(double x, double y);

}  // namespace galaxy

#endif  // GALAXY_LAYOUT_POW_H_
