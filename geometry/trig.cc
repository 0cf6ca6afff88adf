#include "geometry/trig.h"

#include "crmath/crmath.h"

namespace geometry {

// Correctly rounded, so that positions are the same bytes on every
// platform, whatever its own sine and cosine return.
double sine(double radians) {
  return crmath::sin(radians);
}

double cosine(double radians) {
  return crmath::cos(radians);
}

}  // namespace geometry
