// The system sheets and name lists that the design sheet makes, produced by
// the sheet generator straight into memory.
#ifndef GALAXY_GENERATE_H_
#define GALAXY_GENERATE_H_

#include <functional>
#include <string>
#include <vector>

#include "galaxy/manifest.h"
#include "workbook/workbook.h"

namespace galaxy {

// How galaxy reads a design sheet kept as a workbook: every worksheet in
// tab order, as one design sheet, so that a galaxy can be kept one region
// per tab.
inline WorkbookOptions design_workbook() {
  WorkbookOptions o;
  o.all_worksheets = true;
  return o;
}

struct GeneratedSystem {
  std::string name;
  std::string sheet;     // NAME.csv as sheetgen writes it
  std::string list;      // NAME.txt
  Hash sheet_hash;  // hash_of each
  Hash list_hash;
  std::string progress;  // sheetgen's lines from this system's Center row on
};

// Name of the staging folder that earlier versions made inside the output
// folder; a build clears what an interrupted one left there.
extern const char kStagingName[];

// Runs sheetgen on `design_sheet` and returns the systems in design sheet
// order (a name given twice counts once, at its first place, with the
// later system's files, as sheetgen would leave them). False with `err`
// holding sheetgen's error lines when it fails. With `seed_each_system`,
// each system's draws start from its own name (see run_sheetgen_to).
bool generate_systems(const std::string& design_sheet, bool seed_each_system,
                      std::vector<GeneratedSystem>* systems, std::string* err);

// Takes one system's files, on the thread that runs sheetgen, as soon as
// sheetgen has closed both: name, bytes and hashes, no progress yet.
using SystemSink = std::function<void(GeneratedSystem&& system)>;

// As generate_systems, but no system's bytes are kept: each goes to `take`
// (when not null) the moment it is made, and `systems` gets names, hashes
// and progress only. So memory stays flat however large the galaxy: a
// build can plan from the hashes, and write and bake each system as it
// comes. A name given twice comes to `take` twice, the later files last.
// When this returns false, `take` has seen only part of the galaxy.
bool generate_streamed(const std::string& design_sheet, bool seed_each_system,
                       const SystemSink& take, std::vector<GeneratedSystem>* systems,
                       std::string* err);

}  // namespace galaxy

#endif  // GALAXY_GENERATE_H_
