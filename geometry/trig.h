// The sine and cosine that every placement goes through. Positions reach
// the map file's bytes, so this is the one place that decides how they
// round.
#ifndef GEOMETRY_TRIG_H_
#define GEOMETRY_TRIG_H_

namespace geometry {

double sine(double radians);
double cosine(double radians);

// Both of one angle, the same bits as sine and cosine give. The answers
// of the last angles each thread asked about are kept: a sheet's objects
// stand at a few angles, and the check, the bake and the picture place
// every object in turn.
void sine_cosine(double radians, double* sin_out, double* cos_out);

}  // namespace geometry

#endif  // GEOMETRY_TRIG_H_
