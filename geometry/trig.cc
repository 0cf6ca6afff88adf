#include "geometry/trig.h"

#include <cstdint>
#include <cstring>

#include "crmath/crmath.h"

namespace geometry {

// Correctly rounded, so that positions are the same bytes on every
// platform, whatever its own sine and cosine return. Most angles of a
// sheet are zero, whose sine (of its sign) and cosine are exact.
double sine(double radians) {
  if (radians == 0.0)
    return radians;
  return crmath::sin(radians);
}

double cosine(double radians) {
  if (radians == 0.0)
    return 1.0;
  return crmath::cos(radians);
}

namespace {

// Angles asked about lately, by the bits of the angle; each thread keeps
// its own, so that none waits for another.
const int kKeptAngles = 64;
struct KeptAngles {
  uint64_t bits[kKeptAngles];
  double sin[kKeptAngles];
  double cos[kKeptAngles];
  bool kept[kKeptAngles];
};
thread_local KeptAngles kept_angles;

}  // namespace

void sine_cosine(double radians, double* sin_out, double* cos_out) {
  uint64_t bits;
  std::memcpy(&bits, &radians, sizeof bits);
  std::size_t slot = static_cast<std::size_t>((bits ^ (bits >> 23) ^ (bits >> 41)) %
                                              kKeptAngles);
  KeptAngles& k = kept_angles;
  if (!k.kept[slot] || k.bits[slot] != bits) {
    k.bits[slot] = bits;
    k.sin[slot] = sine(radians);
    k.cos[slot] = cosine(radians);
    k.kept[slot] = true;
  }
  *sin_out = k.sin[slot];
  *cos_out = k.cos[slot];
}

}  // namespace geometry
