#include "galaxy/galaxy_map.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/galaxy_gen.h"

namespace {

// A galaxy as designers link one: rings of one and two steps both ways (as
// bench/galaxy_gen makes them), and now and then a one-way route and a
// route to a system that does not exist.
std::vector<galaxy::MapSystem> ring_galaxy(int size) {
  std::vector<galaxy::MapSystem> systems;
  for (int i = 0; i < size; ++i) {
    galaxy::MapSystem s;
    s.name = galaxy_system_name(i);
    s.bodies = 25;
    s.stations = i % 20;
    s.link = "index.html#system-" + std::to_string(i + 1);
    for (int hop : {1, 2, size - 1, size - 2})
      s.routes.push_back(galaxy_system_name((i + hop) % size));
    if (i % 7 == 3)
      s.routes.push_back(galaxy_system_name((i + size / 3) % size));
    if (i % 11 == 5)
      s.routes.push_back("Lost " + std::to_string(i));
    systems.push_back(s);
  }
  return systems;
}

struct Point {
  double x, y;
};

struct Box {
  double x0, y0, x1, y1;
};

struct Line {
  std::string from, to;
  std::vector<Point> controls;  // M then cubic Bezier pieces
};

struct DrawnMap {
  std::map<std::string, Box> boxes;
  std::vector<Line> lines;
};

std::string unescaped(std::string s) {
  for (auto [from, to] : {std::pair<const char*, const char*>{"&#45;", "-"}, {"&gt;", ">"},
                          {"&lt;", "<"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
      s.replace(at, std::string(from).size(), to);
  }
  return s;
}

// The numbers of an SVG path or polygon, in pairs.
std::vector<Point> points_of(const std::string& d) {
  std::vector<double> numbers;
  const char* p = d.c_str();
  while (*p) {
    char* end = nullptr;
    double v = std::strtod(p, &end);
    if (end == p) {
      ++p;
      continue;
    }
    numbers.push_back(v);
    p = end;
  }
  std::vector<Point> points;
  for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
    points.push_back({numbers[i], numbers[i + 1]});
  return points;
}

// What lies between `open` and the next `close` after `from`.
std::string between(const std::string& svg, std::size_t from, const std::string& open,
                    const std::string& close) {
  std::size_t start = svg.find(open, from);
  if (start == std::string::npos)
    return "";
  start += open.size();
  return svg.substr(start, svg.find(close, start) - start);
}

// Systems' boxes and route lines as the map draws them: each node's outline
// and each edge's path (its arrowhead aside), with the titles that name them.
DrawnMap parse_map(const std::string& svg) {
  DrawnMap map;
  for (std::size_t at = svg.find("class=\"node\">"); at != std::string::npos;
       at = svg.find("class=\"node\">", at + 1)) {
    std::string name = unescaped(between(svg, at, "<title>", "</title>"));
    std::size_t shape = std::min(svg.find(" d=\"", at), svg.find(" points=\"", at));
    std::vector<Point> outline = points_of(between(svg, shape, "=\"", "\""));
    Box b{1e300, 1e300, -1e300, -1e300};
    for (const Point& p : outline)
      b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
    map.boxes[name] = b;
  }
  for (std::size_t at = svg.find("class=\"edge\">"); at != std::string::npos;
       at = svg.find("class=\"edge\">", at + 1)) {
    std::string title = unescaped(between(svg, at, "<title>", "</title>"));
    std::size_t arrow = title.find("->");
    map.lines.push_back({title.substr(0, arrow), title.substr(arrow + 2),
                         points_of(between(svg, svg.find("<path", at), " d=\"", "\""))});
  }
  return map;
}

bool segment_crosses(Point p, Point q, const Box& b) {
  // Sampled finely enough for boxes a dozen points high and more.
  for (int k = 0; k <= 64; ++k) {
    double t = k / 64.0;
    double x = p.x + (q.x - p.x) * t, y = p.y + (q.y - p.y) * t;
    if (x > b.x0 && x < b.x1 && y > b.y0 && y < b.y1)
      return true;
  }
  return false;
}

bool line_crosses(const Line& line, const Box& box) {
  // A point away from the outline: lines end on their own boxes' outlines
  // and pass others a few points clear; coordinates carry two decimals.
  Box inner{box.x0 + 1, box.y0 + 1, box.x1 - 1, box.y1 - 1};
  const std::vector<Point>& c = line.controls;
  Point last = c.front();
  for (std::size_t i = 1; i + 2 < c.size(); i += 3) {
    for (int k = 1; k <= 32; ++k) {
      double t = k / 32.0, u = 1 - t;
      Point p{u * u * u * c[i - 1].x + 3 * u * u * t * c[i].x + 3 * u * t * t * c[i + 1].x +
                  t * t * t * c[i + 2].x,
              u * u * u * c[i - 1].y + 3 * u * u * t * c[i].y + 3 * u * t * t * c[i + 1].y +
                  t * t * t * c[i + 2].y};
      if (segment_crosses(last, p, inner))
        return true;
      last = p;
    }
  }
  return false;
}

std::size_t route_count(const std::string& dot) {
  std::size_t n = 0;
  for (std::size_t at = dot.find(" -> "); at != std::string::npos; at = dot.find(" -> ", at + 1))
    ++n;
  return n;
}

// A route that passes a system must not look like one that ends there: no
// line meets the box of a system that is not one of its ends, at every size
// (up to 2,000 systems here, for time; 5,000 pass the same check).
TEST(GalaxyMapRoutes, NoLinePassesThroughAnotherSystem) {
  for (int size : {20, 200, 300, 1000, 2000}) {
    SCOPED_TRACE(size);
    std::string dot = galaxy::galaxy_dot(ring_galaxy(size)), svg, err;
    ASSERT_TRUE(galaxy::render_dot_svg(dot, &svg, &err)) << err;
    DrawnMap map = parse_map(svg);
    ASSERT_EQ(map.lines.size(), route_count(dot));
    ASSERT_GT(map.boxes.size(), static_cast<std::size_t>(size));  // and the stand-ins
    // No box hides part of another (swept by left edge; a point of slack
    // for the two decimals of the coordinates).
    std::vector<std::pair<std::string, Box>> by_left(map.boxes.begin(), map.boxes.end());
    std::sort(by_left.begin(), by_left.end(),
              [](const auto& a, const auto& b) { return a.second.x0 < b.second.x0; });
    int overlapping = 0;
    for (std::size_t i = 0; i < by_left.size(); ++i) {
      const Box& a = by_left[i].second;
      for (std::size_t j = i + 1; j < by_left.size() && by_left[j].second.x0 < a.x1 - 1; ++j) {
        const Box& b = by_left[j].second;
        if (b.y0 < a.y1 - 1 && a.y0 < b.y1 - 1 && ++overlapping <= 5)
          ADD_FAILURE() << by_left[i].first << " overlaps " << by_left[j].first;
      }
    }
    EXPECT_EQ(overlapping, 0);
    int crossing = 0;
    for (const Line& line : map.lines) {
      ASSERT_TRUE(map.boxes.count(line.from) && map.boxes.count(line.to)) << line.from;
      ASSERT_GE(line.controls.size(), 4u);
      Box span{1e300, 1e300, -1e300, -1e300};
      for (const Point& p : line.controls)
        span = {std::min(span.x0, p.x), std::min(span.y0, p.y), std::max(span.x1, p.x),
                std::max(span.y1, p.y)};
      for (const auto& [name, box] : map.boxes) {
        bool apart = box.x1 < span.x0 || box.x0 > span.x1 || box.y1 < span.y0 || box.y0 > span.y1;
        if (apart || name == line.from || name == line.to || !line_crosses(line, box))
          continue;
        if (++crossing <= 5)
          ADD_FAILURE() << line.from << " -> " << line.to << " passes through " << name;
      }
    }
    EXPECT_EQ(crossing, 0);
  }
}

// The graph built in memory is galaxy.dot's graph: the same map, byte for
// byte, from names that galaxy.dot must escape as well as from plain ones,
// and where one node is written twice: a name two systems share (the last
// link and id given stand) and a system named as the stand-in of a route
// to no system (the stand-in's label, the system's link).
TEST(GalaxyMapRoutes, BuiltGraphDrawsAsItsText) {
  std::vector<galaxy::MapSystem> odd = {
      {"Back\\slash \"q\"", 3, 1, {"Two  spaces-", "Be\xd1ta", "\\n"}, "a.html", "map1"},
      {"Two  spaces-", 1, 0, {"Back\\slash \"q\""}, "", ""},
      {"\\n", 0, 2, {"Back\\slash \"q\"", "Lost \\\""}, "b.html", ""},
      {"Twice", 1, 1, {}, "first.html", "map4"},
      {"Twice", 2, 2, {"Gone"}, "second&.html", ""},
      {"Twice", 0, 0, {}, "", "map6"},
      {"?Gone", 0, 0, {}, "gone.html", "map7"},
  };
  for (const auto& systems : {odd, ring_galaxy(300)}) {
    const galaxy::MapGraph graph = galaxy::describe_map(systems);
    std::string from_text, built, err;
    ASSERT_TRUE(galaxy::render_dot_svg(galaxy::map_dot(graph), &from_text, &err)) << err;
    ASSERT_TRUE(galaxy::render_map_svg(graph, &built, &err)) << err;
    EXPECT_EQ(built, from_text);
    EXPECT_EQ(galaxy::map_dot(graph), galaxy::galaxy_dot(systems));
  }
}

// A map is drawn from the graph it is handed, whatever graph was described
// or drawn in between, and drawing a graph leaves it to be drawn again:
// each galaxy here differs from the one drawn in one thing that shows in
// the map.
TEST(GalaxyMapRoutes, AnotherGalaxyDescribedBeforeLeavesTheMapItsOwn) {
  const std::vector<galaxy::MapSystem> drawn = ring_galaxy(20);
  struct Case {
    const char* what;
    void (*change)(std::vector<galaxy::MapSystem>*);
  };
  const Case cases[] = {
      {"a system's bodies", [](auto* g) { (*g)[3].bodies += 1; }},
      {"a system's stations", [](auto* g) { (*g)[4].stations += 1; }},
      {"a route fewer", [](auto* g) { (*g)[5].routes.pop_back(); }},
      {"a system's link", [](auto* g) { (*g)[6].link += "x"; }},
      {"a system's id", [](auto* g) { (*g)[7].id = "other"; }},
      {"a system's name", [](auto* g) { (*g)[8].name += "x"; }},
      {"a system fewer", [](auto* g) { g->pop_back(); }},
      {"a system more", [](auto* g) { g->push_back(g->front()); g->back().name = "Extra"; }},
  };
  const galaxy::MapGraph graph = galaxy::describe_map(drawn);
  std::string expected, err;
  ASSERT_TRUE(galaxy::render_dot_svg(galaxy::map_dot(graph), &expected, &err)) << err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<galaxy::MapSystem> other = drawn;
    c.change(&other);
    const galaxy::MapGraph other_graph = galaxy::describe_map(other);
    ASSERT_NE(galaxy::map_dot(other_graph), galaxy::map_dot(graph));
    std::string other_svg, svg;
    ASSERT_TRUE(galaxy::render_map_svg(other_graph, &other_svg, &err)) << err;
    EXPECT_NE(other_svg, expected);
    ASSERT_TRUE(galaxy::render_map_svg(graph, &svg, &err)) << err;
    EXPECT_EQ(svg, expected);
  }
}

TEST(GalaxyMapRoutes, SameGraphSameBytes) {
  std::string dot = galaxy::galaxy_dot(ring_galaxy(300)), first, second, err;
  ASSERT_TRUE(galaxy::render_dot_svg(dot, &first, &err)) << err;
  ASSERT_TRUE(galaxy::render_dot_svg(dot, &second, &err)) << err;
  EXPECT_EQ(first, second);
}

// Every label line is a line of text of its own: Graphviz breaks a label at
// "\n" only when the backslash is not escaped itself.
TEST(GalaxyMapLabels, EveryLineOnItsOwn) {
  struct Case {
    const char* what;
    galaxy::MapSystem system;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a system", {"Vega", 1, 2, {}, "", ""}, {">Vega</text>", ">1 body, 2 stations</text>"}},
      {"a name with a backslash", {"Back\\slash", 3, 1, {}, "", ""},
       {">Back\\slash</text>", ">3 bodies, 1 station</text>"}},
      {"a route to no system", {"Altair", 0, 0, {"Nowhere"}, "", ""},
       {">Nowhere</text>", ">(no such system)</text>"}},
      {"a route to a name that is not UTF-8", {"Deneb", 0, 0, {"Be\xd1ta"}, "", ""},
       {">Be\\xd1ta</text>", ">(no such system)</text>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string svg, err;
    ASSERT_TRUE(galaxy::render_dot_svg(galaxy::galaxy_dot({c.system}), &svg, &err)) << err;
    for (const std::string& line : c.lines)
      EXPECT_NE(svg.find(line), std::string::npos) << line << "\n" << svg;
    for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1))
      EXPECT_EQ(between(svg, at, ">", "</text>").find("\\n"), std::string::npos);
  }
}

}  // namespace
