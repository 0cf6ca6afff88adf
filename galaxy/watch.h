// Builds, then builds again whenever the design sheet or a system sheet is
// saved, until the interrupt key or a build limit ends it.
#ifndef GALAXY_WATCH_H_
#define GALAXY_WATCH_H_

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>

#include "galaxy/build.h"

namespace galaxy {

struct WatchOptions {
  int max_builds = 0;                     // 0: no limit
  int poll_ms = 500;
  const std::atomic<bool>* stop = nullptr;  // set from elsewhere to end it
  // Told after each build, with its status, its report and what it wrote
  // to `err` (which still goes to `err` too, once the build is done).
  std::function<void(int status, const BuildReport& report, const std::string& messages)>
      after_build;
};

// Whether `name` (a file name, no folder) is one that a spreadsheet program
// or editor keeps beside the file it has open: its lock and owner files
// (~$NAME.xlsx, .~lock.NAME#) and its backups and temporary files. Watch
// takes no save of these for a save of the sheet.
bool is_editor_side_file(const std::string& name);

// Returns 0 when ended by the interrupt key, the stop flag or the build
// limit; the last build's status is in `last_status` when not null.
int watch_galaxy(const BuildOptions& opt, const WatchOptions& w, std::FILE* out,
                 std::FILE* err, int* last_status);

}  // namespace galaxy

#endif  // GALAXY_WATCH_H_
