#include "geometry/trig.h"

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

}  // namespace geometry
