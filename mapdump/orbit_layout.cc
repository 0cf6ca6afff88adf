#include "mapdump/orbit_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geometry/trig.h"

namespace orbits {

namespace {

const double kPi = 3.14159265358979323846;
const double kClear = 5;       // between a parent's marker and its nearest child's disc
const double kDensity = 0.45;  // of the ring around a parent that its children's discs may fill
const double kTopDensity = 0.25;  // the same for the system's main level, which reads first
const double kCorner = 1.4143;  // a square's corner from its centre, per half side (above sqrt 2)
const double kDiagonal = 0.70710678118654752;  // an object with no direction goes down-right
const int kRingsBeforeJump = 48;
const int kMostTurns = 720;        // places tried each way round one orbit
const int kWholeFamilyHeight = 3;  // a planet, its moons and their stations

// The natural logarithm from basic operations alone: the exponent is
// exact, and the mantissa's logarithm a series that converges in a fixed
// number of steps.
double log_of(double x) {
  int e = 0;
  double m = std::frexp(x, &e);  // x = m * 2^e, m in [0.5, 1)
  if (m < kDiagonal) {
    m *= 2;
    --e;
  }
  double s = (m - 1) / (m + 1), s2 = s * s, term = s, sum = 0;
  for (int k = 1; k <= 23; k += 2) {
    sum += term / k;
    term *= s2;
  }
  return e * 0.69314718055994530942 + 2 * sum;
}

double length(double x, double y) {
  return std::sqrt(x * x + y * y);
}

// The layout tree: objects by their drawn parent; index n is the origin.
struct Tree {
  int n = 0;
  std::vector<int> parent;              // n for the origin
  std::vector<std::vector<int>> kids;   // n + 1 lists
  std::vector<int> size;                // objects in each family
  std::vector<bool> zero;               // no true distance from its drawn parent
  std::vector<double> dist, ux, uy;
};

void build_tree(const std::vector<Object>& objects, Tree* t) {
  int n = static_cast<int>(objects.size());
  t->n = n;
  t->parent.assign(n, n);
  t->kids.assign(n + 1, {});
  t->size.assign(n, 1);
  t->zero.assign(n, true);
  t->dist.assign(n, 0);
  t->ux.assign(n, kDiagonal);
  t->uy.assign(n, kDiagonal);
  for (int i = 0; i < n; ++i) {
    const Object& o = objects[i];
    if (o.loose)
      continue;
    int p = o.parent >= 0 && o.parent < i && !objects[o.parent].loose ? o.parent : n;
    t->parent[i] = p;
    t->kids[p].push_back(i);
    if (std::isfinite(o.dist) && o.dist > 0 && std::isfinite(o.ux) && std::isfinite(o.uy) &&
        length(o.ux, o.uy) > 0.5) {
      t->zero[i] = false;
      t->dist[i] = o.dist;
      t->ux[i] = o.ux;
      t->uy[i] = o.uy;
    }
  }
  for (int i = n - 1; i >= 0; --i)
    if (t->parent[i] != n)
      t->size[t->parent[i]] += t->size[i];
}

void adopt_all(Tree* t, int from, int to) {
  for (int k : t->kids[from]) {
    if (k == to)
      continue;
    t->parent[k] = to;
    t->kids[to].push_back(k);
  }
  t->kids[from].clear();
}

// Objects at their parent's very place: the one that carries most of the
// family takes the place (a star at its system's center), and the others,
// the parent too, are drawn beside it. At the origin the largest such
// root takes the place and the other roots go around it.
void settle_shared_places(const std::vector<Object>& objects, Tree* t) {
  int n = t->n;
  int anchor = -1;
  for (int k : t->kids[n])
    if (t->zero[k] && (anchor < 0 || t->size[k] > t->size[anchor]))
      anchor = k;
  if (anchor >= 0) {
    adopt_all(t, n, anchor);
    t->kids[n].push_back(anchor);
    int total = 0;
    for (int i = 0; i < n; ++i)
      total += !objects[i].loose;
    t->size[anchor] = total;
  }
  std::vector<int> queue = t->kids[n];
  for (std::size_t q = 0; q < queue.size(); ++q) {
    int v = queue[q];
    for (;;) {
      int z = -1;
      for (int k : t->kids[v])
        if (t->zero[k] && (z < 0 || t->size[k] > t->size[z]))
          z = k;
      bool takes = z >= 0 && (2 * t->size[z] > t->size[v] ||
                              (2 * t->size[z] == t->size[v] &&
                               objects[z].marker > objects[v].marker));
      if (!takes)
        break;
      int p = t->parent[v];
      std::replace(t->kids[p].begin(), t->kids[p].end(), v, z);
      t->parent[z] = p;
      t->zero[z] = t->zero[v];
      t->dist[z] = t->dist[v];
      t->ux[z] = t->ux[v];
      t->uy[z] = t->uy[v];
      adopt_all(t, v, z);
      t->parent[v] = z;
      t->kids[z].push_back(v);
      t->zero[v] = true;
      t->ux[v] = t->uy[v] = kDiagonal;
      t->size[z] = t->size[v];
      t->size[v] = 1;
      v = z;
      queue[q] = z;
    }
    queue.insert(queue.end(), t->kids[v].begin(), t->kids[v].end());
  }
}

// Families bottom-up: each object after everything it carries.
std::vector<int> families_bottom_up(const Tree& t) {
  std::vector<int> order, stack(t.kids[t.n]);
  while (!stack.empty()) {
    int v = stack.back();
    stack.pop_back();
    order.push_back(v);
    stack.insert(stack.end(), t.kids[v].begin(), t.kids[v].end());
  }
  std::reverse(order.begin(), order.end());
  return order;
}

// Where each child of one parent stands among its siblings, 0 for the
// closest up to 1 for the farthest: half by the logarithm of its true
// distance, half by its order, so that a single close object does not
// squeeze all others together at the rim. Children with no distance come
// first, at 0.
std::vector<double> shares(const Tree& t, const std::vector<int>& kids) {
  std::vector<double> share(kids.size(), 0);
  std::size_t first = 0;
  while (first < kids.size() && t.zero[kids[first]])
    ++first;
  std::size_t count = kids.size() - first;
  if (count < 2)
    return share;
  // Kids come by distance, so the first and last logarithms are those of
  // the first and last run of equal distances: each is worked out once.
  double lo = log_of(t.dist[kids[first]]), hi = log_of(t.dist[kids.back()]);
  for (std::size_t a = first; a < kids.size();) {
    std::size_t b = a;
    while (b < kids.size() && t.dist[kids[b]] == t.dist[kids[a]])
      ++b;
    double rank = ((a - first) + (b - a - 1) / 2.0) / (count - 1);
    double log_a = a == first ? lo : b == kids.size() ? hi : log_of(t.dist[kids[a]]);
    double by_log = hi > lo ? (log_a - lo) / (hi - lo) : rank;
    for (std::size_t k = a; k < b; ++k)
      share[k] = (by_log + rank) / 2;
    a = b;
  }
  return share;
}

struct Disc {
  double x, y, r;
};

// Things filed by the cells of a square grid that their bounding boxes
// touch, so that a look around a point sees only its neighbours. The cells
// in use sit in an open-addressed table, each at the start of a chain of
// filings in one shared list. A layout places the children of hundreds of
// parents, one after the other, in the same index: reset() empties it by
// a new stamp, without clearing or allocating.
struct CellIndex {
  struct Filed {
    int id;
    int next;  // index in `filed`, or -1
  };
  double cell = 32;
  std::vector<int64_t> keys;    // per slot: the cell's key
  std::vector<int> first;       // per slot: its latest filing, or -1
  std::vector<uint32_t> stamp;  // per slot: in use when it equals `now`
  uint32_t now = 1;
  std::vector<Filed> filed;
  std::size_t cells_used = 0;

  void reset(double cell_size) {
    if (++now == 0) {
      std::fill(stamp.begin(), stamp.end(), 0u);
      now = 1;
    }
    cells_used = 0;
    filed.clear();
    cell = cell_size;
  }

  int64_t at(double v) const {
    return static_cast<int64_t>(std::floor(std::max(-1e9, std::min(1e9, v / cell))));
  }
  static int64_t key(int64_t col, int64_t row) { return col * 4000000007LL + row; }

  // The slot of the cell, or the free slot where it would go.
  std::size_t slot_of(int64_t k) const {
    std::size_t mask = keys.size() - 1;
    std::size_t s = static_cast<std::size_t>(
                        (static_cast<uint64_t>(k) * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
    while (stamp[s] == now && keys[s] != k)
      s = (s + 1) & mask;
    return s;
  }

  void grow() {
    std::size_t size = keys.empty() ? 64 : 2 * keys.size();
    std::vector<int64_t> old_keys(size);
    std::vector<int> old_first(size, -1);
    std::vector<uint32_t> old_stamp(size, 0u);
    old_keys.swap(keys);
    old_first.swap(first);
    old_stamp.swap(stamp);
    for (std::size_t s = 0; s < old_keys.size(); ++s) {
      if (old_stamp[s] != now)
        continue;
      std::size_t t = slot_of(old_keys[s]);
      keys[t] = old_keys[s];
      first[t] = old_first[s];
      stamp[t] = now;
    }
  }

  void file(int64_t k, int id) {
    if (2 * (cells_used + 1) > keys.size())
      grow();
    std::size_t s = slot_of(k);
    if (stamp[s] != now) {
      stamp[s] = now;
      keys[s] = k;
      first[s] = -1;
      ++cells_used;
    }
    filed.push_back(Filed{id, first[s]});
    first[s] = static_cast<int>(filed.size()) - 1;
  }

  void add(int id, double x, double y, double half) {
    int64_t c0 = at(x - half), c1 = at(x + half), r0 = at(y - half), r1 = at(y + half);
    for (int64_t c = c0; c <= c1; ++c)
      for (int64_t r = r0; r <= r1; ++r)
        file(key(c, r), id);
  }

  // Calls `f` with what is filed near the square of `half` around (x, y)
  // until it returns false; returns false then.
  template <typename F>
  bool all_near(double x, double y, double half, F f) const {
    if (cells_used == 0)
      return true;
    int64_t c0 = at(x - half), c1 = at(x + half), r0 = at(y - half), r1 = at(y + half);
    for (int64_t c = c0; c <= c1; ++c) {
      for (int64_t r = r0; r <= r1; ++r) {
        std::size_t s = slot_of(key(c, r));
        if (stamp[s] != now)
          continue;
        for (int i = first[s]; i >= 0; i = filed[i].next)
          if (!f(filed[i].id))
            return false;
      }
    }
    return true;
  }
};

// A marker of a family, placed relative to the family's head.
struct Member {
  double x, y, half;
};

// The room taken around one parent while its children are placed: the
// discs of the families placed so far, and the parent's own marker.
struct Crowd {
  const CellIndex* index = nullptr;
  std::vector<Disc> discs;
  double reach = 0;   // no disc reaches further from the parent
  double parent = 0;  // half the side of the parent's marker; 0: none
};

bool meets_a_sibling(const Crowd& c, double x, double y, double e) {
  return !c.index->all_near(x, y, e + kMarkerGap, [&](int id) {
    const Disc& d = c.discs[id];
    double dx = x - d.x, dy = y - d.y, least = e + d.r + kMarkerGap;
    return dx * dx + dy * dy >= least * least;
  });
}

// Whether a family placed with its head at (x, y) covers the parent's
// marker: checked marker by marker, so that a family may stand around its
// parent, and a chain of families grows by its links, not by doubling.
bool meets_the_parent(const Crowd& c, const std::vector<Member>& family, double e, double x,
                      double y) {
  if (c.parent <= 0 || x * x + y * y >= (e + kCorner * c.parent + kMarkerGap) *
                                            (e + kCorner * c.parent + kMarkerGap))
    return false;
  for (const Member& m : family) {
    double least = c.parent + m.half + kMarkerGap;
    if (std::fabs(x + m.x) < least && std::fabs(y + m.y) < least)
      return true;
  }
  return false;
}

// The nearest free place for a family of reach `e` on the orbit of radius
// `r`, turning both ways from the direction (ux, uy); then on wider
// orbits. Past a few orbits it goes beyond every disc placed and the
// parent, where there is always room. Returns the orbit taken.
double find_place(const Crowd& c, const std::vector<Member>& family, double ux, double uy,
                  double r, double e, double* x, double* y) {
  auto fits = [&](double px, double py) {
    return !meets_a_sibling(c, px, py, e) && !meets_the_parent(c, family, e, px, py);
  };
  for (int ring = 0;; ++ring) {
    if (ring == kRingsBeforeJump)
      r = std::max({r, c.reach + e + kMarkerGap + 1, kCorner * c.parent + e + kMarkerGap + 1});
    if (fits(r * ux, r * uy)) {
      *x = r * ux;
      *y = r * uy;
      return r;
    }
    // Steps of a family's width along the orbit, or of the parent's
    // marker near it, where a gap in the family may take the parent.
    double stride = std::min(e, 2 * kCorner * c.parent) + kMarkerGap;
    int turns = std::min(kMostTurns, static_cast<int>(kPi * r / stride));
    turns = std::max(turns, 3);
    double step = kPi / turns;
    double cs = geometry::cosine(step), sn = geometry::sine(step);
    double px = ux, py = uy, mx = ux, my = uy;
    for (int j = 1; j <= turns; ++j) {
      double nx = px * cs - py * sn, ny = px * sn + py * cs;
      px = nx;
      py = ny;
      nx = mx * cs + my * sn;
      ny = my * cs - mx * sn;
      mx = nx;
      my = ny;
      for (int side = 0; side < 2; ++side) {
        double dx = side ? mx : px, dy = side ? my : py;
        if (fits(r * dx, r * dy)) {
          *x = r * dx;
          *y = r * dy;
          return r;
        }
      }
    }
    r += stride;
  }
}

// A grid that suits the families at hand: cells about twice the typical
// reach, so that a look sees few discs.
double cell_for(const std::vector<double>& reach, const std::vector<int>& kids) {
  std::vector<double> r;
  for (int k : kids)
    r.push_back(reach[k]);
  if (r.empty())
    return 32;
  std::nth_element(r.begin(), r.begin() + r.size() / 2, r.end());
  return std::max(8.0, 2 * r[r.size() / 2] + kMarkerGap);
}

// What the layout works out, family by family.
struct Families {
  std::vector<double> reach;          // how far each family reaches from its head
  std::vector<double> off_x, off_y;   // each head from its parent
  std::vector<double> orbit;          // radius of each head's orbit; 0: none
  std::vector<std::vector<Member>> members;
  std::vector<int> height;            // levels below each head
  CellIndex crowd_index;              // the discs of the children being placed
};

// The ring from the innermost orbit out holds the room the children ask.
double spread_of(const std::vector<Object>& objects, const Families& f,
                 const std::vector<int>& kids, double inner, double density) {
  if (kids.size() < 2)
    return 0;
  double asked = 0;
  for (int k : kids) {
    double side = 2 * f.reach[k] + kMarkerGap;
    asked += side * side + objects[k].label_area;
  }
  return std::sqrt(inner * inner + asked / (kPi * density)) - inner;
}

// Places the children of `v` around it, as offsets, and gathers `v`'s
// family: its markers relative to it and its reach.
void arrange(const std::vector<Object>& objects, Tree* t, int v, double density, Families* f) {
  std::vector<int>& kids = t->kids[v];
  double half = v == t->n ? 0 : objects[v].marker, centre = kCorner * half;
  if (kids.empty() && v < t->n) {
    // Most objects carry nothing: their family is their own marker, and
    // there is nothing to sort, index or place.
    f->reach[v] = centre;
    f->members[v].assign(1, Member{0, 0, half});
    return;
  }
  std::stable_sort(kids.begin(), kids.end(), [&](int a, int b) {
    if (t->zero[a] != t->zero[b])
      return static_cast<bool>(t->zero[a]);
    return t->dist[a] < t->dist[b] || (t->dist[a] == t->dist[b] && a < b);
  });
  std::vector<double> share = shares(*t, kids);
  double span = spread_of(objects, *f, kids, centre + kClear, density);
  Crowd crowd;
  f->crowd_index.reset(cell_for(f->reach, kids));
  crowd.index = &f->crowd_index;
  crowd.discs.reserve(kids.size());
  crowd.parent = half;
  std::vector<Member> family;
  std::size_t members = 1;
  for (int k : kids)
    members += f->members[k].size();
  family.reserve(members);
  if (v < t->n)
    family.push_back({0, 0, half});
  double widest = centre, floor = 0;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    int k = kids[i];
    double e = f->reach[k];
    // A shallow family keeps clear of its parent's marker as a whole, so
    // that moons and stations stay on their own planet's side; a deeper
    // one only marker by marker, or each level would double the picture
    // (with room for its label, which the family does not count).
    double clear = f->height[k] <= kWholeFamilyHeight
                       ? e
                       : kCorner * objects[k].marker + std::sqrt(objects[k].label_area);
    double r = std::max(floor, centre + kClear + std::max(clear, span * share[i]));
    double x = 0, y = 0;
    r = find_place(crowd, f->members[k], t->ux[k], t->uy[k], r, e, &x, &y);
    f->crowd_index.add(static_cast<int>(crowd.discs.size()), x, y, e);
    crowd.discs.push_back({x, y, e});
    crowd.reach = std::max(crowd.reach, std::sqrt(x * x + y * y) + e);
    floor = r;
    f->off_x[k] = x;
    f->off_y[k] = y;
    f->orbit[k] = t->zero[k] ? 0 : r;
    // The family's reach is measured on its markers, not its discs: a
    // disc is a loose bound, and bounds on bounds would grow with depth.
    for (const Member& m : f->members[k]) {
      Member moved{x + m.x, y + m.y, m.half};
      widest = std::max(widest, std::sqrt(moved.x * moved.x + moved.y * moved.y) +
                                    kCorner * moved.half);
      family.push_back(moved);
    }
    std::vector<Member>().swap(f->members[k]);
  }
  if (v < t->n) {
    f->reach[v] = widest;
    f->members[v].swap(family);
    for (int k : kids)
      f->height[v] = std::max(f->height[v], f->height[k] + 1);
  }
}

// Markers by the cells they touch, for the loose objects to find room.
struct MarkerGrid {
  CellIndex index;
  std::vector<Disc> boxes;  // centre and half side
  double right = 0;         // no marker reaches further right

  void add(double x, double y, double half) {
    index.add(static_cast<int>(boxes.size()), x, y, half);
    right = boxes.empty() ? x + half : std::max(right, x + half);
    boxes.push_back({x, y, half});
  }

  bool is_clear(double x, double y, double half) const {
    return index.all_near(x, y, half + kMarkerGap, [&](int id) {
      const Disc& b = boxes[id];
      double least = half + b.r + kMarkerGap;
      return !(std::fabs(x - b.x) < least && std::fabs(y - b.y) < least);
    });
  }
};

// The nearest clear place on rings around (x, y), or past every marker.
void find_room(const MarkerGrid& g, double m, double* x, double* y) {
  if (g.is_clear(*x, *y, m))
    return;
  for (int ring = 1; ring <= kRingsBeforeJump; ++ring) {
    double d = ring * (m + kMarkerGap / 2);
    double step = std::min(kPi / 4, (m + kMarkerGap / 2) / d);
    int turns = static_cast<int>(2 * kPi / step);
    double cs = geometry::cosine(step), sn = geometry::sine(step), ux = 1, uy = 0;
    for (int j = 0; j < turns; ++j) {
      if (g.is_clear(*x + d * ux, *y + d * uy, m)) {
        *x += d * ux;
        *y += d * uy;
        return;
      }
      double nx = ux * cs - uy * sn;
      uy = ux * sn + uy * cs;
      ux = nx;
    }
  }
  *x = g.right + m + kMarkerGap + 1;
}

}  // namespace

void settle_loose(const std::vector<Object>& objects, std::vector<Spot>* spots) {
  MarkerGrid g;
  for (std::size_t i = 0; i < objects.size(); ++i)
    if (!objects[i].loose)
      g.add((*spots)[i].x, (*spots)[i].y, objects[i].marker);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (!objects[i].loose)
      continue;
    Spot& s = (*spots)[i];
    find_room(g, objects[i].marker, &s.x, &s.y);
    g.add(s.x, s.y, objects[i].marker);
  }
}

void lay_out(const std::vector<Object>& objects, std::vector<Spot>* spots) {
  Tree t;
  build_tree(objects, &t);
  settle_shared_places(objects, &t);
  int n = t.n;
  spots->assign(n, Spot{});
  Families f;
  f.reach.assign(n, 0);
  f.off_x.assign(n, 0);
  f.off_y.assign(n, 0);
  f.orbit.assign(n, 0);
  f.members.assign(n, {});
  f.height.assign(n, 0);
  for (int i = 0; i < n; ++i)
    f.reach[i] = kCorner * objects[i].marker;
  std::vector<int> order = families_bottom_up(t);
  // One anchor at the origin stays there; roots with a distance go around it.
  bool anchored = t.kids[n].size() == 1 && t.zero[t.kids[n][0]];
  int top = anchored ? t.kids[n][0] : n;
  for (int v : order)
    arrange(objects, &t, v, v == top ? kTopDensity : kDensity, &f);
  if (!anchored)
    arrange(objects, &t, n, kTopDensity, &f);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    int v = *it;
    int p = t.parent[v];
    Spot& s = (*spots)[v];
    if (p != n) {
      s.cx = (*spots)[p].x;
      s.cy = (*spots)[p].y;
    }
    bool anchor = anchored && p == n;
    s.x = anchor ? 0 : s.cx + f.off_x[v];
    s.y = anchor ? 0 : s.cy + f.off_y[v];
    s.orbit = anchor ? 0 : f.orbit[v];
    s.tethered = !anchor && t.zero[v] && p != n;
  }
}

}  // namespace orbits
