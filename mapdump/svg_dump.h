// A picture of a star system seen from above (the x-z plane, x to the
// right and z downwards): every entity drawn, labelled and coloured by
// kind, with a line to its parent. Each object keeps its true direction
// from its parent, but distances are scaled logarithmically within each
// level of the hierarchy, so that moons and stations stay visible beside
// planets a thousand times further out.
//
// Labels never overlap one another or a marker and never leave the
// canvas: a label that finds no room beside its marker goes a little
// further out with a leader line, and failing that the marker gets a
// number that the key beside the legend explains. The canvas fits what is
// drawn, with a margin.
#ifndef MAPDUMP_SVG_DUMP_H_
#define MAPDUMP_SVG_DUMP_H_

#include <string>
#include <string_view>
#include <vector>

#include "mapdump/station_file.h"
#include "mapfile/map_reader.h"

// Appends the SVG document of a parsed map to `out`; `title` (any bytes)
// heads the legend. `stations` (from the map's station file) are drawn
// around their parent bodies with a marker of their own.
void dump_svg(const mapfile::MapContents& map, std::string_view title,
              const std::vector<FileStation>& stations, std::string* out);
void dump_svg(const mapfile::MapContents& map, std::string_view title, std::string* out);

// The picture of a map file's bytes and, when `station_text` is not null,
// of its station file's text. False with `err` ("MAP at byte N: ...",
// "STATIONS line N: ...") when either cannot be read as what it should be.
bool draw_map_picture(const std::string& map_bytes, const std::string& map_name,
                      const std::string* station_text, const std::string& station_name,
                      std::string* svg, std::string* err);

#endif  // MAPDUMP_SVG_DUMP_H_
