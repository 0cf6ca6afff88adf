// The system sheets and name lists that the design sheet makes, produced by
// the sheet generator straight into memory.
#ifndef GALAXY_GENERATE_H_
#define GALAXY_GENERATE_H_

#include <string>
#include <vector>

namespace galaxy {

struct GeneratedSystem {
  std::string name;
  std::string sheet;     // NAME.csv as sheetgen writes it
  std::string list;      // NAME.txt
  std::string sheet_hash;  // content_hash of each
  std::string list_hash;
  std::string progress;  // sheetgen's lines from this system's Center row on
};

// Name of the staging folder that earlier versions made inside the output
// folder; a build clears what an interrupted one left there.
extern const char kStagingName[];

// Runs sheetgen on `design_sheet` and returns the systems in design sheet
// order (a name given twice counts once, at its first place, with the
// later system's files, as sheetgen would leave them). False with `err`
// holding sheetgen's error lines when it fails.
// With `seed_each_system`, each system's draws start from its own name
// (see run_sheetgen_to).
bool generate_systems(const std::string& design_sheet, bool seed_each_system,
                      std::vector<GeneratedSystem>* systems, std::string* err);

}  // namespace galaxy

#endif  // GALAXY_GENERATE_H_
