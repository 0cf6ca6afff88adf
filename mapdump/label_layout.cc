#include "mapdump/label_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace labels {

namespace {

const double kCell = 24;          // grid cell, in pixels
const double kMostCells = 4e6;    // past this the cells grow, to bound the grid's memory
const double kGap = 1;            // kept clear around every label
const double kSmallest = 7;       // the smallest font a label shrinks to
const double kShrink = 0.8;
const double kLeaderRings[] = {12, 22, 34, 48, 64, 84, 110, 140, 175};
// Sixteen directions a leader line may take, as exact constants rather
// than the platform's cosine: (cos, sin) of k x 22.5 degrees.
const double kLeaderDirections[16][2] = {
    {1, 0},
    {0.92387953251128674, 0.38268343236508977},
    {0.70710678118654752, 0.70710678118654752},
    {0.38268343236508977, 0.92387953251128674},
    {0, 1},
    {-0.38268343236508977, 0.92387953251128674},
    {-0.70710678118654752, 0.70710678118654752},
    {-0.92387953251128674, 0.38268343236508977},
    {-1, 0},
    {-0.92387953251128674, -0.38268343236508977},
    {-0.70710678118654752, -0.70710678118654752},
    {-0.38268343236508977, -0.92387953251128674},
    {0, -1},
    {0.38268343236508977, -0.92387953251128674},
    {0.70710678118654752, -0.70710678118654752},
    {0.92387953251128674, -0.38268343236508977},
};

struct Segment {
  double x0, y0, x1, y1;
};

// One filing of a box or line in a cell, and the filing before it there.
struct Filed {
  int id;
  int next;  // index in Grid::filed, or -1
};

// Everything taken so far, filed by the cells it touches: boxes by their
// index, leader lines by ~index. Each cell holds the start of a chain of
// filings in one shared list, so that filing allocates nothing per cell.
struct Grid {
  double x0 = 0, y0 = 0, cell = kCell;
  int cols = 0, rows = 0;
  std::vector<int> first;  // per cell: its latest filing, or -1
  std::vector<Filed> filed;
  std::vector<Box> boxes;
  std::vector<Segment> segments;
};

// Whether the segment passes through the inside of the box (clipping it
// to the box's four sides, one after the other).
bool crosses(const Segment& s, const Box& b) {
  double t0 = 0, t1 = 1, dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {s.x0 - b.x, b.x + b.w - s.x0, s.y0 - b.y, b.y + b.h - s.y0};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] <= 0)
        return false;
      continue;
    }
    double t = q[k] / p[k];
    if (p[k] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  return t1 - t0 > 1e-9;
}

double side(const Segment& s, double x, double y) {
  return (s.x1 - s.x0) * (y - s.y0) - (s.y1 - s.y0) * (x - s.x0);
}

// Whether two segments cross at a point inside both.
bool crosses(const Segment& a, const Segment& b) {
  double d1 = side(a, b.x0, b.y0), d2 = side(a, b.x1, b.y1);
  double d3 = side(b, a.x0, a.y0), d4 = side(b, a.x1, a.y1);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

void make_grid(const std::vector<Request>& requests, double pad, Grid* g) {
  double lo_x = 0, lo_y = 0, hi_x = 0, hi_y = 0;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const Request& r = requests[i];
    lo_x = i ? std::min(lo_x, r.x) : r.x;
    lo_y = i ? std::min(lo_y, r.y) : r.y;
    hi_x = i ? std::max(hi_x, r.x) : r.x;
    hi_y = i ? std::max(hi_y, r.y) : r.y;
  }
  double w = hi_x - lo_x + 2 * pad, h = hi_y - lo_y + 2 * pad;
  g->x0 = lo_x - pad;
  g->y0 = lo_y - pad;
  g->cell = std::max(kCell, std::sqrt(w * h / kMostCells) + 1);
  g->cols = static_cast<int>(w / g->cell) + 1;
  g->rows = static_cast<int>(h / g->cell) + 1;
  g->first.assign(static_cast<std::size_t>(g->cols) * g->rows, -1);
}

// The cell range a box touches; false when the box leaves the grid.
bool cell_range(const Grid& g, const Box& b, int* c0, int* r0, int* c1, int* r1) {
  double left = (b.x - g.x0) / g.cell, top = (b.y - g.y0) / g.cell;
  double right = (b.x + b.w - g.x0) / g.cell, bottom = (b.y + b.h - g.y0) / g.cell;
  if (!(left >= 0 && top >= 0 && right < g.cols && bottom < g.rows))
    return false;
  *c0 = static_cast<int>(left);
  *r0 = static_cast<int>(top);
  *c1 = static_cast<int>(right);
  *r1 = static_cast<int>(bottom);
  return true;
}

bool is_free(const Grid& g, const Box& b) {
  Box wide{b.x - kGap, b.y - kGap, b.w + 2 * kGap, b.h + 2 * kGap};
  int c0, r0, c1, r1;
  if (!cell_range(g, wide, &c0, &r0, &c1, &r1))
    return false;
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      for (int f = g.first[static_cast<std::size_t>(r) * g.cols + c]; f >= 0;
           f = g.filed[f].next) {
        int k = g.filed[f].id;
        if (k >= 0 ? boxes_overlap(wide, g.boxes[k]) : crosses(g.segments[~k], wide))
          return false;
      }
    }
  }
  return true;
}

void file_in_cells(Grid* g, const Box& b, int id) {
  int c0, r0, c1, r1;
  if (!cell_range(*g, b, &c0, &r0, &c1, &r1))
    return;
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      int& first = g->first[static_cast<std::size_t>(r) * g->cols + c];
      g->filed.push_back(Filed{id, first});
      first = static_cast<int>(g->filed.size()) - 1;
    }
  }
}

// Files the box; returns its index.
int take(Grid* g, const Box& b) {
  int id = static_cast<int>(g->boxes.size());
  g->boxes.push_back(b);
  file_in_cells(g, b, id);
  return id;
}

Box bounds(const Segment& s) {
  double x = std::min(s.x0, s.x1), y = std::min(s.y0, s.y1);
  return Box{x, y, std::max(s.x0, s.x1) - x, std::max(s.y0, s.y1) - y};
}

void take(Grid* g, const Segment& s) {
  int id = static_cast<int>(g->segments.size());
  g->segments.push_back(s);
  file_in_cells(g, bounds(s), ~id);
}

// A leader line crosses no box but its own marker's, and no other line.
bool is_clear(const Grid& g, const Segment& s, int own) {
  int c0, r0, c1, r1;
  if (!cell_range(g, bounds(s), &c0, &r0, &c1, &r1))
    return false;
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      for (int f = g.first[static_cast<std::size_t>(r) * g.cols + c]; f >= 0;
           f = g.filed[f].next) {
        int k = g.filed[f].id;
        if (k >= 0 ? k != own && crosses(s, g.boxes[k]) : crosses(s, g.segments[~k]))
          return false;
      }
    }
  }
  return true;
}

// The eight spots right beside the marker, the most readable first.
bool place_beside(const Grid& g, const Request& r, double font, std::size_t chars, Box* out) {
  double m = r.marker + 2, w = text_width(font, chars), h = font, x = r.x, y = r.y;
  const Box spots[] = {
      {x + m, y - h / 2, w, h},     {x - m - w, y - h / 2, w, h},
      {x - w / 2, y - m - h, w, h}, {x - w / 2, y + m, w, h},
      {x + m, y - m - h, w, h},     {x + m, y + m, w, h},
      {x - m - w, y - m - h, w, h}, {x - m - w, y + m, w, h},
  };
  for (const Box& spot : spots) {
    if (is_free(g, spot)) {
      *out = spot;
      return true;
    }
  }
  return false;
}

// Spots on rings further out; the label's near side faces the point, and
// the line to it crosses nothing.
bool place_leader(const Grid& g, const Request& r, int own, double font, std::size_t chars,
                  Placement* out) {
  double w = text_width(font, chars), h = font;
  for (double ring : kLeaderRings) {
    double d = r.marker + ring;
    for (const double* u : kLeaderDirections) {
      double px = r.x + d * u[0], py = r.y + d * u[1];
      bool left = u[0] < -0.2, right = u[0] > 0.2;
      Box b{left ? px - w : right ? px : px - w / 2, py - h / 2, w, h};
      if (!is_free(g, b) || !is_clear(g, Segment{r.x, r.y, px, py}, own))
        continue;
      out->box = b;
      out->leader = true;
      out->lead_x = left ? b.x + b.w : right ? b.x : px;
      out->lead_y = py;
      return true;
    }
  }
  return false;
}

bool place_text(Grid* g, const Request& r, int own, std::size_t chars, How near,
                Placement* out) {
  for (double font = r.font; font >= kSmallest - 1e-9; font = std::max(kSmallest, font * kShrink)) {
    if (place_beside(*g, r, font, chars, &out->box)) {
      out->how = near;
      out->font = font;
      take(g, out->box);
      return true;
    }
    if (font == kSmallest)
      break;
  }
  double font = std::max(kSmallest, r.font * kShrink);
  if (!place_leader(*g, r, own, font, chars, out))
    return false;
  out->how = near == How::kNumber ? How::kNumber : How::kLeader;
  out->font = font;
  take(g, out->box);
  take(g, Segment{r.x, r.y, out->lead_x, out->lead_y});
  return true;
}

std::size_t digits(int n) {
  return std::to_string(n).size();
}

}  // namespace

double text_width(double font, std::size_t chars) {
  return 0.6 * font * static_cast<double>(chars);
}

void place_labels(const std::vector<Request>& requests, double pad, std::vector<Placement>* out) {
  std::size_t n = requests.size();
  out->assign(n, Placement{});
  if (n == 0)
    return;
  Grid g;
  make_grid(requests, pad, &g);
  g.boxes.reserve(2 * n);
  g.filed.reserve(16 * n);
  std::vector<int> marker_box(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Request& r = requests[i];
    marker_box[i] = take(&g, Box{r.x - r.marker, r.y - r.marker, 2 * r.marker, 2 * r.marker});
  }

  std::vector<int> order(n);
  for (std::size_t i = 0; i < n; ++i)
    order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return requests[a].marker > requests[b].marker; });
  for (int i : order)
    place_text(&g, requests[i], marker_box[i], requests[i].chars, How::kBeside, &(*out)[i]);

  // What found no room stands as a number, numbered in table order.
  int number = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Placement& p = (*out)[i];
    if (p.how != How::kUnplaced)
      continue;
    p.number = ++number;
    Request small = requests[i];
    small.font = kSmallest + 1;
    if (!place_text(&g, small, marker_box[i], digits(p.number), How::kNumber, &p))
      p.how = How::kUnplaced;
  }
}

}  // namespace labels
