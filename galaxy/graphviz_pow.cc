// Graphviz's pow, in every program that lays out a galaxy map: a
// definition in the program comes before the C library's for the Graphviz
// libraries too (linked statically on Windows, shared on Linux), so the
// force layout computes the same positions on every platform. See
// layout_pow.h. Nothing here may include <cmath>, whose own declaration of
// pow differs between the platforms.
#include "galaxy/layout_pow.h"

extern "C" double pow(double x, double y) {
  return galaxy::layout_pow(x, y);
}
