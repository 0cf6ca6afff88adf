// Checks and bakes system sheets on every core: each system sheet is
// linted, and only a clean one is baked into NAME.map and NAME.ini and
// drawn as NAME.svg, written under temporary names and put in place only
// where their bytes change.
#ifndef GALAXY_BAKE_H_
#define GALAXY_BAKE_H_

#include <functional>
#include <string>
#include <vector>

#include "galaxy/manifest.h"
#include "galaxy/output_files.h"
#include "sheetlint/findings.h"
#include "sheetlint/route_checks.h"

namespace galaxy {

// A file to write before the system is checked and baked: its system
// sheet or name list, whose bytes (and their hash) the build holds.
struct FileToWrite {
  std::string name;
  const std::string* bytes;
  std::string hash;
};

struct BakeJob {
  std::string name;
  std::string dir;
  std::string log_prefix;  // sheetgen's lines for NAME.log (with --log)
  std::vector<FileToWrite> writes;
  bool bake = true;  // false: only the writes
  // None of the files the bake writes stood when the build began: there
  // is nothing to compare with, and no read that can only fail is made.
  bool outputs_absent = false;
  // The sheet checked and baked, when not NAME.csv: a workbook kept in
  // its place (see kept_workbook.h).
  std::string sheet;
};

struct BakedFile {
  std::string name;  // file name inside the folder
  FileRecord record;  // its bytes' hash and size, and its stamp
  bool written = false;  // false: the bytes were already there
};

struct BakeResult {
  bool checked = false;               // the sheet was read and linted
  std::string sheet_hash;             // of the sheet as read
  std::vector<SheetRoute> routes;     // the routes it lists
  std::vector<SheetFinding> findings;  // sheetlint's, in sheet order
  std::vector<std::string> errors;    // bare text of errors that are no finding
  std::vector<std::string> failed_writes;  // of the job's writes, by name
  int lint_errors = 0;
  int lint_warnings = 0;
  bool baked = false;                 // map and station file stand as baked
  MapSummary map;                     // of the map baked, when baked
  std::vector<BakedFile> files;       // what stands now (written, map, ini, svg, log)
};

struct BakeOptions {
  int jobs = 0;  // threads; 0 for default_bake_threads()
  bool log = false;
  WriteFault write_fault;
  // Called now and then on the calling thread while the work goes on.
  std::function<void(int done, int total)> tick;
};

// Bake threads when none are asked for: one per core, at most this many.
constexpr int kMaxDefaultBakeThreads = 4;
int default_bake_threads();

// Runs every job; results come back in job order whatever the timing.
std::vector<BakeResult> bake_systems(const std::vector<BakeJob>& jobs, const BakeOptions& opt);

}  // namespace galaxy

#endif  // GALAXY_BAKE_H_
