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
  std::vector<std::string> findings;  // "FILE:LINE:COLUMN: SEVERITY: message"
  std::vector<std::string> notices;   // about edits kept
};

// Whether the pages of `dir` stand and the build of `report` wrote nothing:
// then they need no writing.
bool pages_up_to_date(const std::string& dir, const BuildReport& report);

// Writes the pages at the end of a build of `dir` that found them not up
// to date; a file whose bytes are unchanged is left alone. Errors go to
// `err` as "Error: " lines and count in `report`, like the build's own.
void write_galaxy_pages(const std::vector<PageSystem>& systems, const std::string& dir,
                        const WriteFault& fault, std::FILE* err, BuildReport* report);

}  // namespace galaxy

#endif  // GALAXY_PAGES_H_
