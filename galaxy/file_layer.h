// Every way galaxy's build reaches the file system, in one table: reading,
// writing whole files through a temporary name, stamps, listing, folders,
// removing, renaming, the folder's lock and opening sheets. The build calls
// file_layer(), which is the system's own (real_file_layer(): the safe
// writes of output_files.h, the looks of common/platform.h) unless a test
// harness put another in its place, such as one that keeps a folder in
// memory so that a build costs no file at all. The server and the watch
// work on the system's files alone and never go through here.
#ifndef GALAXY_FILE_LAYER_H_
#define GALAXY_FILE_LAYER_H_

#include <cstdio>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "common/platform.h"
#include "galaxy/output_files.h"
#include "galaxy/platform.h"
#include "sheetlint/sheetlint.h"
#include "workbook/workbook.h"

namespace galaxy {

// What stands at a path, as one look tells.
enum class PathKind { kNone, kRegular, kFolder, kLink, kOther };

// Paths are UTF-8 text throughout (see utf8_path.h). Each entry keeps the
// contract of the function it stands for, named beside it.
struct FileLayer {
  // read_whole_file()
  bool (*read)(const std::string& path, std::string* bytes);
  // A stream that reads the file from its start in binary mode (std::fopen
  // "rb"); null when it cannot be opened. Closed with std::fclose.
  std::FILE* (*open_stream)(const std::string& path);
  // A stream for reads at any offset (std::ifstream, binary); null when
  // the file cannot be opened.
  std::unique_ptr<std::istream> (*open_seekable)(const std::string& path);
  // write_file_atomically(), with the stamp of what was written.
  bool (*write)(const std::string& final_path, const std::string& bytes, const WriteFault& fault,
                std::string* err, FileStamp* stamp);
  // write_file_from_pieces()
  bool (*write_pieces)(const std::string& final_path, const std::vector<FilePiece>& pieces,
                       const std::string& source, const FileStamp& source_stamp,
                       const WriteFault& fault, std::string* err, bool* source_changed);
  // open_temp_rooms(), close_temp_rooms()
  void (*open_rooms)(const std::string& dir);
  void (*close_rooms)(const std::string& dir);
  // file_stamp(), hold_folder(), let_go(), file_stamp_in(), folder_time()
  bool (*stamp)(const std::string& path, FileStamp* stamp);
  void (*hold)(const std::string& prefix, HeldFolder* folder);
  void (*let_go)(HeldFolder* folder);
  bool (*stamp_in)(const HeldFolder& folder, const std::string& name, FileStamp* stamp);
  bool (*folder_time)(const std::string& path, long long* mtime);
  // file_identity(), same_file()
  bool (*identity)(const std::string& path, FileIdentity* id);
  bool (*same_file)(const std::string& a, const std::string& b);
  // What stands at `path`, a link followed (std::filesystem::status) or not
  // (symlink_status). kNone with `ec` set when the look failed.
  PathKind (*kind)(const std::string& path, bool follow_links, std::error_code* ec);
  // list_folder()
  bool (*list)(const std::string& dir, const std::function<void(const FolderEntry&)>& each);
  // std::filesystem::create_directories and create_directory (true when
  // made; false and `ec` clear when a folder stood there).
  bool (*make_folders)(const std::string& path, std::error_code* ec);
  bool (*make_folder)(const std::string& path, std::error_code* ec);
  // std::filesystem::remove (a file, or a folder when empty) and remove_all.
  bool (*remove)(const std::string& path, std::error_code* ec);
  void (*remove_all)(const std::string& path, std::error_code* ec);
  // replace_file(): false with errno set.
  bool (*replace)(const std::string& from, const std::string& to);
  // try_lock_file(), release_lock()
  LockResult (*lock)(const std::string& path, const std::string& owner, FileLock* lock);
  void (*unlock)(FileLock* lock, const std::string& path);
  // open_sheet(): a CSV sheet as it is, a workbook as its CSV lines.
  std::FILE* (*open_sheet)(const std::string& path, const WorkbookOptions& options,
                           WorkbookText* text, std::string* err);
  // lint_sheet_file()
  bool (*lint_sheet)(const std::string& path, SheetChoice kind, DesignRoutes routes,
                     SheetLintResult* result, const WorkbookOptions& book);
};

// The system's own files.
const FileLayer& real_file_layer();

// The layer the build goes through now.
const FileLayer& file_layer();

// Puts `layer` in place of the one in use (null: the system's) for the
// whole process; returns the one it replaces. Only while no build runs.
const FileLayer* use_file_layer(const FileLayer* layer);

// Whether something stands at `path`, a link followed (std::filesystem::
// exists); false with `ec` set when the look failed.
inline bool path_exists(const std::string& path, std::error_code* ec) {
  return file_layer().kind(path, true, ec) != PathKind::kNone;
}

// Whether the file at `path` holds exactly `bytes`: then writing them again
// would only change its time.
inline bool layer_file_holds(const std::string& path, const std::string& bytes) {
  std::string old;
  return file_layer().read(path, &old) && old == bytes;
}

}  // namespace galaxy

#endif  // GALAXY_FILE_LAYER_H_
