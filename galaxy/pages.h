// The pages of a built galaxy: the galaxy map (galaxy.svg, and galaxy.dot
// for users' own tools) and index.html, a page to browse the galaxy with:
// a line per system with search and filters, the map, and one system at a
// time under its own address (index.html#NAME). The index holds only the
// list; what it shows besides is loaded when needed, from the systems
// folder: the map (map.js), a system's counts, findings and kept edits
// (NAME.data.js), every system's object names for the search (search.js),
// and, beside each picture, what its objects are (NAME.objects.js, which
// the bake writes with NAME.svg). Each system also has a page of its own
// (systems/NAME.html). Static pages, no server and no network: scripts
// load with script elements, which a page opened from disk may use. A
// file is written only where its bytes change.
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
  bool edit_kept = false;    // counted as a kept edit by the build's summary
  Hash objects;              // of NAME.objects.js as recorded; empty when it does not stand
  std::vector<std::string> findings;  // "FILE:LINE:COLUMN: SEVERITY: message"
  std::vector<std::string> notices;   // about edits kept
  Hash part_key_before;  // of its page parts, as galaxy.lock records them
  // `objects` as the build that wrote galaxy.lock showed it (while that
  // build's search.js stands, its line of this system shows those names).
  Hash objects_before;
  // The key of its page parts as pages_key gave it (made again when empty).
  Hash part_key;
};

// Keys of the page parts that a galaxy holds one of for every system or
// for the whole galaxy (systems/map.js, search.js): galaxy.lock records
// them, and a part whose key is unchanged is not made again, so that an
// edit of one system costs the page that system's parts alone.
struct PagePartKeys {
  std::vector<Hash> systems;  // in design order; empty where a part failed
  std::string map, search;           // "" where unknown or failed
  std::string graph, index;          // of galaxy.dot and index.html, likewise
};

// What galaxy.lock says of the parts: their keys, trusted only while the
// systems folder has not changed since galaxy.lock was written at
// `written` (every part is put in place by a rename, which changes the
// folder's time).
struct PagePartsBefore {
  std::string map, search;
  long long written = 0;
  FileRecord svg;  // galaxy.svg as recorded, with its stamp
  bool same_systems = false;  // galaxy.lock records the same systems, in order
  // galaxy.dot and index.html: the keys of what they were made from, and
  // the files as recorded, with their stamps (see manifest.h).
  std::string graph, index;
  FileRecord dot, index_file;
};

// A hash of everything the pages show of `systems`: equal keys, equal pages.
// With `part_keys`, also the key of each system's own page parts, made in
// the same pass (see PageSystem::part_key).
std::string pages_key(const std::vector<PageSystem>& systems,
                      std::vector<Hash>* part_keys = nullptr);

// The files the pages are made of: galaxy.dot, galaxy.svg and index.html.
// galaxy.lock records them like every other output.
const std::vector<std::string>& page_file_names();

// Whether every system of `systems` has its page in DIR's systems folder,
// with what they share: one look at the folder, or, when the folder is
// older than galaxy.lock (written at `written`) and that build wrote them
// all, one look at its time. (galaxy.lock records the three files above;
// these pages, in a folder, it records by their keys.)
bool system_pages_stand(const std::string& dir, const std::vector<std::string>& systems,
                        long long written);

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
// should (a file that failed is left out), and `keys` the keys of the
// parts as they stand (see PagePartKeys).
void write_galaxy_pages(const std::vector<PageSystem>& systems, const std::string& dir,
                        const Hash& recorded_svg, const PagePartsBefore& before,
                        const WriteFault& fault, std::FILE* err, BuildReport* report,
                        std::vector<PageFile>* standing, PagePartKeys* keys);

}  // namespace galaxy

#endif  // GALAXY_PAGES_H_
