// The pictures of a built galaxy: each system's picture beside its map
// (NAME.svg, drawn again only when its map or station file was written),
// the galaxy map (galaxy.svg, and galaxy.dot for users' own tools) and
// index.html, one static page to browse them all with no server and no
// network. A file is written only where its bytes change.
#ifndef GALAXY_PAGES_H_
#define GALAXY_PAGES_H_

#include <cstdio>
#include <string>

#include "galaxy/build.h"
#include "galaxy/manifest.h"

namespace galaxy {

// Runs after a build has written its manifest `m` into `dir`. Does
// nothing when the build wrote nothing and the page stands. Errors go to
// `err` as "Error: " lines and count in `report`, like the build's own.
void write_galaxy_pages(const Manifest& m, const std::string& dir, const WriteFault& fault,
                        std::FILE* err, BuildReport* report);

}  // namespace galaxy

#endif  // GALAXY_PAGES_H_
