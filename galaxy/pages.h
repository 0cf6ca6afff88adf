// The pages of a built galaxy: the galaxy map (galaxy.svg, and galaxy.dot
// for users' own tools) and index.html, one static page to browse the
// galaxy and each system's picture (NAME.svg, drawn beside its map by the
// bake) with no server and no network. A file is written only where its
// bytes change.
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
  std::vector<std::string> findings;  // "FILE:LINE:COLUMN: SEVERITY: message"
  std::vector<std::string> notices;   // about edits kept
};

// The files the pages are made of: galaxy.dot, galaxy.svg and index.html.
// galaxy.lock records them like every other output.
const std::vector<std::string>& page_file_names();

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
