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
// sheet or name list. Its bytes may come while the bake runs (see
// BytesFeed); they are dropped once the job is done.
struct FileToWrite {
  std::string name;
  std::string bytes;
  Hash hash;
  bool pending = false;  // the bytes are not here yet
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
  Hash sheet_hash;                    // of the sheet as read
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

// Says that job `index`'s pending writes now hold their bytes.
using BytesReady = std::function<void(std::size_t index)>;
// Fills the pending writes of jobs, in job order, calling `ready` after
// each job; it may be held in `ready` while enough jobs wait for their
// bake, so that only a few jobs' bytes are held at a time. A write still
// pending when it returns is not made, and says so.
using BytesFeed = std::function<void(const BytesReady& ready)>;

// Jobs that may bake at once while the feed waits for room.
constexpr std::size_t kJobsFedAhead = 32;

// Runs every job; results come back in job order whatever the timing.
// With `feed`, a job waits for its pending writes' bytes, and each job's
// bytes are dropped once it is done.
std::vector<BakeResult> bake_systems(std::vector<BakeJob>* jobs, const BakeOptions& opt,
                                     const BytesFeed& feed = nullptr);

}  // namespace galaxy

#endif  // GALAXY_BAKE_H_
