#include "geometry/trig.h"

#include <cmath>

namespace geometry {

double sine(double radians) {
  return std::sin(radians);
}

double cosine(double radians) {
  return std::cos(radians);
}

}  // namespace geometry
