/*
 * Keeps a table of file functions for the system's own files and one process-wide pointer to the
 * table in use. The small functions here fit library and platform calls to the table's signatures,
 * mostly by turning UTF-8 text into C strings or filesystem paths; those that fit already stand in
 * the table directly. Callers fetch the current table with file_layer(), and use_file_layer()
 * swaps it.
 */
#include "galaxy/file_layer.h"

#include <atomic>
#include <filesystem>
#include <fstream>

#include "galaxy/utf8_path.h"

namespace galaxy {

namespace {

namespace fs = std::filesystem;

bool real_read(const std::string& path, std::string* bytes) {
  return read_whole_file(path, bytes);
}

std::FILE* real_open_stream(const std::string& path) {
  return std::fopen(path.c_str(), "rb");
}

std::unique_ptr<std::istream> real_open_seekable(const std::string& path) {
  // Held as an ifstream so that is_open() can be asked; the return hands it on as an istream,
  // whose virtual destructor still closes the file.
  std::unique_ptr<std::ifstream> in(new std::ifstream(utf8_path(path), std::ios::binary));
  if (!in->is_open())
    return nullptr;
  return in;
}

bool real_write(const std::string& final_path, const std::string& bytes, const WriteFault& fault,
                std::string* err, FileStamp* stamp) {
  return write_file_atomically(final_path, bytes, fault, err, stamp);
}

bool real_stamp(const std::string& path, FileStamp* stamp) {
  return file_stamp(path.c_str(), stamp);
}

void real_let_go(HeldFolder* folder) {
  let_go(folder);
}

bool real_folder_time(const std::string& path, long long* mtime) {
  return folder_time(path.c_str(), mtime);
}

bool real_identity(const std::string& path, FileIdentity* id) {
  return file_identity(path.c_str(), id);
}

bool real_same_file(const std::string& a, const std::string& b) {
  return same_file(a.c_str(), b.c_str());
}

// As std::filesystem::exists tells it: a path that is not there is no
// error, one whose state cannot be told is.
PathKind real_kind(const std::string& path, bool follow_links, std::error_code* ec) {
  std::error_code e;
  fs::file_status s = follow_links ? fs::status(utf8_path(path), e)
                                   : fs::symlink_status(utf8_path(path), e);
  if (!fs::status_known(s)) {
    *ec = e;
    return PathKind::kNone;
  }
  // A missing path is a known state, not_found, yet the library may leave its error in e; clearing
  // ec lets callers tell "nothing there" from a failed look, both kNone.
  ec->clear();
  switch (s.type()) {
    case fs::file_type::not_found:
      return PathKind::kNone;
    case fs::file_type::regular:
      return PathKind::kRegular;
    case fs::file_type::directory:
      return PathKind::kFolder;
    // Reached only with follow_links false: a link whose target is gone gives kLink then, but
    // kNone when followed.
    case fs::file_type::symlink:
      return PathKind::kLink;
    default:
      return PathKind::kOther;
  }
}

bool real_make_folders(const std::string& path, std::error_code* ec) {
  return fs::create_directories(utf8_path(path), *ec);
}

bool real_make_folder(const std::string& path, std::error_code* ec) {
  return fs::create_directory(utf8_path(path), *ec);
}

bool real_remove(const std::string& path, std::error_code* ec) {
  // False with ec clear when nothing stood there, so only ec tells a failure.
  return fs::remove(utf8_path(path), *ec);
}

void real_remove_all(const std::string& path, std::error_code* ec) {
  fs::remove_all(utf8_path(path), *ec);
}

bool real_replace(const std::string& from, const std::string& to) {
  return replace_file(from.c_str(), to.c_str());
}

std::FILE* real_open_sheet(const std::string& path, const WorkbookOptions& options,
                           WorkbookText* text, std::string* err) {
  return ::open_sheet(path.c_str(), options, text, err);
}

bool real_lint_sheet(const std::string& path, SheetChoice kind, DesignRoutes routes,
                     SheetLintResult* result, const WorkbookOptions& book) {
  return lint_sheet_file(path, kind, routes, result, book);
}

// Filled by position, in the order of FileLayer's fields. make_folders, make_folder and remove
// share one type, so the compiler would accept them swapped.
const FileLayer kRealLayer = {
    real_read,        real_open_stream, real_open_seekable, real_write,
    write_file_from_pieces,
    open_temp_rooms,  close_temp_rooms, real_stamp,         hold_folder,
    real_let_go,      file_stamp_in,    real_folder_time,   real_identity,
    real_same_file,   real_kind,        list_folder,        real_make_folders,
    real_make_folder, real_remove,      real_remove_all,    real_replace,
    try_lock_file,    release_lock,     real_open_sheet,    real_lint_sheet,
};

// Read by every thread of a build, set only between builds.
std::atomic<const FileLayer*> current_layer{&kRealLayer};

}  // namespace

const FileLayer& real_file_layer() {
  return kRealLayer;
}

const FileLayer& file_layer() {
  return *current_layer.load(std::memory_order_acquire);
}

const FileLayer* use_file_layer(const FileLayer* layer) {
  // The pointer is kept, not a copy, so the table must outlive its use. Null becomes kRealLayer,
  // so file_layer() always has a table to follow; passing the returned pointer back restores the
  // earlier one.
  return current_layer.exchange(layer ? layer : &kRealLayer, std::memory_order_acq_rel);
}

}  // namespace galaxy
