// What the pages tell of each object of a system's picture, beside the
// picture itself (NAME.objects.js, written with NAME.svg by the bake): for
// every marker its name, kind, type, faction, parent and orbit, read from
// the map and its station file, and where the picture drew it. A script
// file rather than data, so that a page opened from disk can load it on
// demand with a script element:
//
//   galaxyObjects({"system": "Sol", "width": 812.5, "height": 640.0,
//     "objects": [["Dock1", "station", "14 (WaterMine)", "7 (OBrask)",
//                  "Ares", "15000000", 310.5, 212.0, 3.0], ...]});
//
// Each object: name, kind, type, faction, parent, orbit, then x, y and the
// marker's radius in the picture's coordinates; "" where the kind has no
// such thing. Names are shown as mapdump shows them (any byte that is not
// UTF-8 text as \xNN).
#ifndef GALAXY_PICTURE_DATA_H_
#define GALAXY_PICTURE_DATA_H_

#include <string>
#include <string_view>
#include <vector>

#include "mapdump/station_file.h"
#include "mapdump/svg_dump.h"
#include "mapfile/map_reader.h"

namespace galaxy {

// The file name beside the system's picture: NAME.objects.js.
std::string picture_data_name(const std::string& system);

// The script text for the objects of `map` and `stations` as `layout`
// drew them (dump_svg's layout of the same map and stations).
std::string picture_data_js(const std::string& system, const mapfile::MapContents& map,
                            const std::vector<FileStation>& stations,
                            const PictureLayout& layout);

// Appends UTF-8 `text` as a JSON string, escaped as the JSON library
// dumps it (the script's names are such strings).
void append_json_string(std::string* out, std::string_view text);

// The objects' names of such a script, in its order, for the pages'
// search. False when `js` is not one.
bool picture_data_names(const std::string& js, std::vector<std::string>* names);

}  // namespace galaxy

#endif  // GALAXY_PICTURE_DATA_H_
