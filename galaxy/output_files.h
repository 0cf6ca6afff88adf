// Files put in place whole: written under a temporary name in the output
// folder and renamed over the final name, so that a build stopped at any
// moment leaves either the old file or the new one, never a part.
#ifndef GALAXY_OUTPUT_FILES_H_
#define GALAXY_OUTPUT_FILES_H_

#include <functional>
#include <string>
#include <vector>

#include "common/platform.h"

namespace galaxy {

// Every temporary name ends in this, and no final name does: a build
// removes what an interrupted one left behind.
extern const char kTempSuffix[];

// Test hook: called with the final path before each file is put in place;
// returning true makes that write fail halfway, as a full disk would.
using WriteFault = std::function<bool(const std::string& final_path)>;

// Whether `name` (a file name, no folder) is one that galaxy gives its
// temporary files.
bool is_temp_name(const std::string& name);

// While `dir` is open for rooms, each file written into it or into a
// folder of it goes through a room: a folder of temporary files of its own
// in `dir` (a temporary name), lent to one writer at a time. So threads
// writing at once do not queue for `dir`'s entries to make their temporary
// names, and each file changes `dir`'s entries once, at its rename, rather
// than three times. Where no room can be had, files are written as before.
// Closing removes the rooms; every write into `dir` must have ended then.
void open_temp_rooms(const std::string& dir);
void close_temp_rooms(const std::string& dir);

// Writes `bytes` to `final_path` through a temporary file of its folder,
// made new under a name no other program can foresee and never through a
// link. False, with `err` naming `final_path` and the system's reason, when
// any step fails; no temporary file is left then, and the final name
// still holds what it held before.
bool write_file_atomically(const std::string& final_path, const std::string& bytes,
                           const WriteFault& fault, std::string* err);

// As above; `stamp` then gets the written file's size and time, as a look
// at it would (zero when none could be had), for the manifest's record
// without a second look.
bool write_file_atomically(const std::string& final_path, const std::string& bytes,
                           const WriteFault& fault, std::string* err, FileStamp* stamp);

// As above, for a file made of `pieces`: bytes in memory and ranges of the
// file at `source` (see write_new_file_from), which may be `final_path`
// itself. False with `*source_changed` when the source did not show
// `source_stamp` while it was copied from: the caller then makes the bytes
// itself. No temporary file is left then either.
bool write_file_from_pieces(const std::string& final_path, const std::vector<FilePiece>& pieces,
                            const std::string& source, const FileStamp& source_stamp,
                            const WriteFault& fault, std::string* err, bool* source_changed);

// Why writing, renaming or replacing a file failed, for an error message
// that names the file first: the system's reason, or for a file another
// program holds open (a spreadsheet showing it, on Windows) what to do.
std::string write_failure_reason(int error_number);

// Reads a whole file; false when it does not exist or cannot be read.
bool read_whole_file(const std::string& path, std::string* bytes);

}  // namespace galaxy

#endif  // GALAXY_OUTPUT_FILES_H_
