// A picture of a star system seen from above (the x-z plane, x to the
// right and z downwards): every entity drawn, labelled and coloured by
// kind, on a faint orbit around its parent, belts as bands at their own
// distance. Each object keeps its true direction from its parent where
// there is room, but distances are scaled logarithmically within each
// level of the hierarchy, so that moons and stations stay visible beside
// planets a thousand times further out (orbit_layout.h).
//
// Nothing hides: no two markers overlap, and labels overlap neither one
// another nor a marker and never leave the canvas. A label that finds no
// room beside its marker goes a little further out on a leader line that
// crosses nothing, and failing that the marker gets a number that the key
// explains. The legend, in a narrow column beside the drawing, names the
// system and lists only what the picture holds.
#ifndef MAPDUMP_SVG_DUMP_H_
#define MAPDUMP_SVG_DUMP_H_

#include <string>
#include <string_view>
#include <vector>

#include "mapdump/station_file.h"
#include "mapfile/map_reader.h"

// Appends the SVG document of a parsed map to `out`. The legend is headed
// by the system's name, its first center's name less "_center", or
// failing that by `file_name` (any bytes). `stations` (from the map's
// station file) are drawn around their parent bodies with a marker of
// their own.
void dump_svg(const mapfile::MapContents& map, std::string_view file_name,
              const std::vector<FileStation>& stations, std::string* out);

// Where the picture put an object, in its own coordinates (the viewBox):
// the marker's centre and radius, and the object it is drawn around
// (an index of the same list, or -1).
struct PictureSpot {
  double x = 0, y = 0, r = 0;
  int parent = -1;
};

// The picture's size and its objects' spots: the map's entities in table
// order, then the station file's stations in theirs. Pages use them to
// point at objects of the picture.
struct PictureLayout {
  double width = 0, height = 0;
  std::vector<PictureSpot> spots;
};

// dump_svg() that also tells where it drew each object.
void dump_svg(const mapfile::MapContents& map, std::string_view file_name,
              const std::vector<FileStation>& stations, std::string* out,
              PictureLayout* layout);
void dump_svg(const mapfile::MapContents& map, std::string_view file_name, std::string* out);

// The picture of a map file's bytes and, when `station_text` is not null,
// of its station file's text. False with `err` ("MAP at byte N: ...",
// "STATIONS line N: ...") when either cannot be read as what it should be.
bool draw_map_picture(const std::string& map_bytes, const std::string& map_name,
                      const std::string* station_text, const std::string& station_name,
                      std::string* svg, std::string* err);

#endif  // MAPDUMP_SVG_DUMP_H_
