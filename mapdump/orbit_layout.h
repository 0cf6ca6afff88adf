// Where a system picture draws its objects. Each object keeps its true
// direction from its parent where there is room, at a drawn distance that
// grows with the logarithm and the order of its true distance among its
// siblings. Every object's family (it and all it carries) stays inside a
// disc of its own; the discs of siblings never meet one another nor their
// parent's marker, so no two markers overlap however crowded the system:
// where the true direction is taken, an object moves along its orbit to the
// nearest free place, and failing that to a wider orbit.
//
// Only IEEE basic operations, square roots and geometry's correctly rounded
// sine and cosine reach the positions, so the picture is the same on every
// platform.
#ifndef MAPDUMP_ORBIT_LAYOUT_H_
#define MAPDUMP_ORBIT_LAYOUT_H_

#include <vector>

namespace orbits {

struct Object {
  int parent;         // an earlier object that is not loose, or -1 (the origin)
  double dist;        // true distance from the parent in the drawn plane; 0: none known
  double ux, uy;      // true direction from the parent (a unit vector) when dist > 0
  double marker;      // half the side of its marker
  double label_area;  // the room its label asks for, in square pixels
  bool loose;         // not part of the tree (an lpoint): see settle_loose
};

struct Spot {
  double x = 0, y = 0;
  double cx = 0, cy = 0;  // where the object it is drawn around stands
  double orbit = 0;       // radius of its drawn orbit around (cx, cy); 0 when it has none
  bool tethered = false;  // no true distance from its parent: drawn beside (cx, cy)
};

// Places every object that is not loose; loose ones get a zero Spot.
void lay_out(const std::vector<Object>& objects, std::vector<Spot>* spots);

// Moves each loose object from where its Spot stands to the nearest place
// where its marker meets no other marker (loose ones earlier in the table
// included).
void settle_loose(const std::vector<Object>& objects, std::vector<Spot>* spots);

// The gap kept between two markers, in pixels.
const double kMarkerGap = 2;

}  // namespace orbits

#endif  // MAPDUMP_ORBIT_LAYOUT_H_
