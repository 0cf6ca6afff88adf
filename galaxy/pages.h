// The pages of a built galaxy: the galaxy map (galaxy.svg, and galaxy.dot
// for users' own tools), index.html with the map and a line per system,
// and one page per system (systems/NAME.html) with its counts, findings,
// kept edits and picture (NAME.svg, drawn beside its map by the bake),
// which a browser loads only when the system is opened: the index stays
// small however many findings and objects the systems have. Static pages,
// no server and no network. A file is written only where its bytes change.
#ifndef GALAXY_PAGES_H_
#define GALAXY_PAGES_H_

#include <cstdio>
#include <string>
#include <vector>

#include "galaxy/build.h"
#include "galaxy/manifest.h"

namespace galaxy {

// One system as the pages show it, in design order.
struct PageSystem {
  std::string name;
  bool has_map = false;
  MapSummary map;            // when it has a map
  bool has_picture = false;  // NAME.svg stands
  std::string objects;       // hash of NAME.objects.js as recorded; "" when it does not stand
  std::vector<std::string> findings;  // "FILE:LINE:COLUMN: SEVERITY: message"
  std::vector<std::string> notices;   // about edits kept
};

// A hash of everything the pages show of `systems`: equal keys, equal pages.
std::string pages_key(const std::vector<PageSystem>& systems);

// The files the pages are made of: galaxy.dot, galaxy.svg and index.html.
// galaxy.lock records them like every other output.
const std::vector<std::string>& page_file_names();

// Whether every system of `systems` has its page in DIR's systems folder,
// with what they share: one look at the folder. (galaxy.lock records the
// three files above; these pages, in a folder, it does not.)
bool system_pages_stand(const std::string& dir, const std::vector<std::string>& systems);

// A page file as it stands after write_galaxy_pages: holding what this
// build made of it, whether written now or already there.
struct PageFile {
  std::string name;
  FileRecord record;
};

// Writes the pages of `dir`; a file whose bytes are unchanged is left
// alone. `recorded_svg` is the hash galaxy.lock holds for galaxy.svg (""
// for none): an unchanged graph keeps that map only when the file still
// holds it. Errors go to `err` as "Error: " lines and count in `report`,
// like the build's own; `standing` gets every page file that holds what it
// should (a file that failed is left out).
void write_galaxy_pages(const std::vector<PageSystem>& systems, const std::string& dir,
                        const std::string& recorded_svg, const WriteFault& fault,
                        std::FILE* err, BuildReport* report, std::vector<PageFile>* standing);

}  // namespace galaxy

#endif  // GALAXY_PAGES_H_
