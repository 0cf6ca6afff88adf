// One build of a galaxy: from the design sheet to every system's map file
// in one output folder, keeping designers' edits of system sheets and name
// lists, and writing only what changes.
#ifndef GALAXY_BUILD_H_
#define GALAXY_BUILD_H_

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "galaxy/output_files.h"

namespace galaxy {

struct BuildOptions {
  std::string design_sheet;
  std::string out_dir = "out";
  std::vector<std::string> regenerate;  // system names, or "all"
  bool prune = false;
  bool werror = false;            // cross-system warnings are errors
  bool log = false;               // DIR/NAME.log for every baked system
  int jobs = 0;                   // bake threads; 0 for default_bake_threads(), 1 for none but the caller's
  bool progress = true;           // a progress line on a terminal
  bool no_wait = false;           // another build holds the folder: stop, do not wait
  bool stable_seeds = false;      // each system's draws seeded by its name
  // The process ends with this build: what it holds is left to the system
  // rather than freed a record at a time.
  bool process_ends = false;
  WriteFault write_fault;         // tests: make chosen writes fail
  // Tests: asked after each step of the build ("files", "bake", "stale",
  // "pages"); true ends the build there as a killed process would end.
  std::function<bool(const std::string& step)> stop_after;
};

struct BuildReport {
  int systems = 0;
  // Each system counts once, in the first of these states that holds.
  int failed = 0;      // an error of its own: a write, its sheet's check, its bake
  int edits_kept = 0;  // its sheet or name list stands as edited by hand
  int generated = 0;   // its sheet or name list was written from the design
  int baked = 0;       // its map was baked again, nothing else changed
  int up_to_date = 0;  // nothing was written for it
  int errors = 0;
  int warnings = 0;
  bool stopped = false;              // an error ended the build early
  bool busy = false;                 // another build held the folder (no_wait)
  std::vector<std::string> written;  // every path written, in order
};

// The lock file that one build at a time holds in the output folder.
extern const char kLockName[];

// Whether a system of this name could not have files of its own beside
// galaxy's (galaxy.lock, galaxy.svg, ...): "galaxy" and "galaxy.*", in
// any letter case.
bool is_reserved_system_name(const std::string& name);

// Runs one build, holding the folder's lock throughout. Findings and
// notices go to `err`, the summary line to `out`. Returns the exit status:
// 0, or 1 after any error, or 2 when `no_wait` found another build at work.
int build_galaxy(const BuildOptions& opt, std::FILE* out, std::FILE* err, BuildReport* report);

}  // namespace galaxy

#endif  // GALAXY_BUILD_H_
