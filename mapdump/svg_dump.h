// A picture of a star system seen from above (the x-z plane, x to the
// right and z downwards): every entity drawn, labelled and coloured by
// kind, with a line to its parent. Each object keeps its true direction
// from its parent, but distances are scaled logarithmically within each
// level of the hierarchy, so that moons and stations stay visible beside
// planets a thousand times further out.
#ifndef MAPDUMP_SVG_DUMP_H_
#define MAPDUMP_SVG_DUMP_H_

#include <string>
#include <string_view>

#include "mapfile/map_reader.h"

// Appends the SVG document of a parsed map to `out`; `title` (any bytes)
// heads the legend.
void dump_svg(const mapfile::MapContents& map, std::string_view title, std::string* out);

#endif  // MAPDUMP_SVG_DUMP_H_
