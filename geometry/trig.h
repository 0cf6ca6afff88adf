// The sine and cosine that every placement goes through. Positions reach
// the map file's bytes, so this is the one place that decides how they
// round.
#ifndef GEOMETRY_TRIG_H_
#define GEOMETRY_TRIG_H_

namespace geometry {

double sine(double radians);
double cosine(double radians);

}  // namespace geometry

#endif  // GEOMETRY_TRIG_H_
