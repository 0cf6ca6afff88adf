#include "mapdump/orbit_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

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
  double lo = log_of(t.dist[kids[first]]), hi = log_of(t.dist[kids.back()]);
  for (std::size_t a = first; a < kids.size();) {
    std::size_t b = a;
    while (b < kids.size() && t.dist[kids[b]] == t.dist[kids[a]])
      ++b;
    double rank = ((a - first) + (b - a - 1) / 2.0) / (count - 1);
    double by_log = hi > lo ? (log_of(t.dist[kids[a]]) - lo) / (hi - lo) : rank;
    for (std::size_t k = a; k < b; ++k)
      share[k] = (by_log + rank) / 2;
    a = b;
  }
  return share;
}

struct Disc {
  double x, y, r;
};

bool is_clear(const std::vector<Disc>& placed, double x, double y, double r) {
  for (const Disc& d : placed) {
    double dx = x - d.x, dy = y - d.y, least = r + d.r + kMarkerGap;
    if (dx * dx + dy * dy < least * least)
      return false;
  }
  return true;
}

// The nearest free place for a disc of radius `e` on the orbit of radius
// `r`, turning both ways from the direction (ux, uy); then on wider
// orbits. Past a few orbits it goes beyond every disc placed, where
// there is always room. Returns the orbit taken.
double find_place(const std::vector<Disc>& placed, double ux, double uy, double r, double e,
                  double* x, double* y) {
  for (int ring = 0;; ++ring) {
    if (ring == kRingsBeforeJump) {
      double reach = 0;
      for (const Disc& d : placed)
        reach = std::max(reach, length(d.x, d.y) + d.r);
      r = std::max(r, reach + e + kMarkerGap + 1);
    }
    if (is_clear(placed, r * ux, r * uy, e)) {
      *x = r * ux;
      *y = r * uy;
      return r;
    }
    double step = std::min(kPi / 3, (e + kMarkerGap / 2) / r);
    int turns = static_cast<int>(kPi / step);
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
        if (is_clear(placed, r * dx, r * dy, e)) {
          *x = r * dx;
          *y = r * dy;
          return r;
        }
      }
    }
    r += e + kMarkerGap;
  }
}

// Places the children of `v` around it, as offsets, and gives `v`'s
// family its disc.
void arrange(const std::vector<Object>& objects, Tree* t, int v, double density,
             std::vector<double>* reach,
             std::vector<double>* off_x, std::vector<double>* off_y, std::vector<double>* orbit) {
  std::vector<int>& kids = t->kids[v];
  double centre = v == t->n ? 0 : kCorner * objects[v].marker;
  std::stable_sort(kids.begin(), kids.end(), [&](int a, int b) {
    if (t->zero[a] != t->zero[b])
      return static_cast<bool>(t->zero[a]);
    return t->dist[a] < t->dist[b] || (t->dist[a] == t->dist[b] && a < b);
  });
  double asked = 0;
  for (int k : kids) {
    double side = 2 * (*reach)[k] + kMarkerGap;
    asked += side * side + objects[k].label_area;
  }
  std::vector<double> share = shares(*t, kids);
  // The ring from the innermost orbit out holds the room asked.
  double inner = centre + kClear;
  double span = kids.size() > 1 ? std::sqrt(inner * inner + asked / (kPi * density)) - inner : 0;
  std::vector<Disc> placed;
  double widest = centre, floor = 0;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    int k = kids[i];
    double e = (*reach)[k];
    double r = std::max(floor, inner + std::max(e, span * share[i]));
    double x = 0, y = 0;
    r = find_place(placed, t->ux[k], t->uy[k], r, e, &x, &y);
    placed.push_back({x, y, e});
    floor = r;
    (*off_x)[k] = x;
    (*off_y)[k] = y;
    (*orbit)[k] = t->zero[k] ? 0 : r;
    widest = std::max(widest, length(x, y) + e);
  }
  if (v < t->n)
    (*reach)[v] = std::max(widest, centre);
}

// Markers filed by the cells of a grid they touch, for the loose objects
// to find room among them.
struct MarkerGrid {
  static constexpr double kCell = 32;
  std::unordered_map<int64_t, std::vector<int>> cells;
  std::vector<Disc> boxes;  // centre and half side
  double right = 0;         // no marker reaches further right

  static int64_t cell(double v) {
    return static_cast<int64_t>(std::floor(std::max(-1e9, std::min(1e9, v / kCell))));
  }
  static int64_t key(int64_t col, int64_t row) { return col * 4000000007LL + row; }

  void add(double x, double y, double m) {
    int id = static_cast<int>(boxes.size());
    boxes.push_back({x, y, m});
    right = id == 0 ? x + m : std::max(right, x + m);
    for (int64_t c = cell(x - m); c <= cell(x + m); ++c)
      for (int64_t r = cell(y - m); r <= cell(y + m); ++r)
        cells[key(c, r)].push_back(id);
  }

  bool is_clear(double x, double y, double m) const {
    double w = m + kMarkerGap;
    for (int64_t c = cell(x - w); c <= cell(x + w); ++c) {
      for (int64_t r = cell(y - w); r <= cell(y + w); ++r) {
        auto it = cells.find(key(c, r));
        if (it == cells.end())
          continue;
        for (int id : it->second) {
          const Disc& b = boxes[id];
          double least = m + b.r + kMarkerGap;
          if (std::fabs(x - b.x) < least && std::fabs(y - b.y) < least)
            return false;
        }
      }
    }
    return true;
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
  std::vector<double> reach(n), off_x(n, 0), off_y(n, 0), orbit(n, 0);
  for (int i = 0; i < n; ++i)
    reach[i] = kCorner * objects[i].marker;
  std::vector<int> order = families_bottom_up(t);
  // One anchor at the origin stays there; roots with a distance go around it.
  bool anchored = t.kids[n].size() == 1 && t.zero[t.kids[n][0]];
  int top = anchored ? t.kids[n][0] : n;
  for (int v : order)
    arrange(objects, &t, v, v == top ? kTopDensity : kDensity, &reach, &off_x, &off_y, &orbit);
  if (!anchored)
    arrange(objects, &t, n, kTopDensity, &reach, &off_x, &off_y, &orbit);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    int v = *it;
    int p = t.parent[v];
    Spot& s = (*spots)[v];
    if (p != n) {
      s.cx = (*spots)[p].x;
      s.cy = (*spots)[p].y;
    }
    bool anchor = anchored && p == n;
    s.x = anchor ? 0 : s.cx + off_x[v];
    s.y = anchor ? 0 : s.cy + off_y[v];
    s.orbit = anchor ? 0 : orbit[v];
    s.tethered = !anchor && t.zero[v] && p != n;
  }
}

}  // namespace orbits
