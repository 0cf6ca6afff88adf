#include "galaxy/output_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <system_error>
#include <vector>

#include "common/platform.h"
#include "galaxy/utf8_path.h"

namespace galaxy {

namespace fs = std::filesystem;

const char kTempSuffix[] = ".galaxy-tmp";

bool is_temp_name(const std::string& name) {
  const std::size_t n = sizeof kTempSuffix - 1;
  return name.size() > n + 1 && name[0] == '.' &&
         name.compare(name.size() - n, n, kTempSuffix) == 0;
}

namespace {

// 64 bits no other program can guess: a name it cannot plant a link at in
// advance. Each thread draws from its own generator.
std::string random_token() {
  thread_local std::mt19937_64 engine([] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }());
  static const char hex[] = "0123456789abcdef";
  std::uint64_t v = engine();
  std::string token(16, '0');
  for (char& c : token) {
    c = hex[v & 15];
    v >>= 4;
  }
  return token;
}

// The temporary name beside `final_path`: `.NAME.TOKEN.galaxy-tmp`.
std::string temp_name_for(const std::string& final_path) {
  fs::path p = utf8_path(final_path);
  return (p.parent_path() /
          utf8_path("." + p.filename().u8string() + "." + random_token() + kTempSuffix))
      .u8string();
}

// What a file is written from: its bytes, or pieces of bytes and of a
// source file (see write_new_file_from).
struct Content {
  const std::string* bytes = nullptr;
  std::vector<FilePiece> pieces;
  const char* source = nullptr;
  FileStamp source_stamp;
};

// The first half of `c`, as a full disk would leave it.
Content first_half(const Content& c) {
  if (c.bytes != nullptr)
    return c;
  std::size_t size = 0;
  for (const FilePiece& p : c.pieces)
    size += p.size;
  Content half = c;
  half.pieces.clear();
  for (std::size_t left = size / 2, i = 0; left > 0 && i < c.pieces.size(); ++i) {
    FilePiece p = c.pieces[i];
    p.size = std::min(p.size, left);
    left -= p.size;
    half.pieces.push_back(p);
  }
  return half;
}

// Makes the new file `name`, in `folder` when one is given, holding `c`
// (half when `cut_short`).
bool write_content(const PrivateFolder* folder, const char* name, const Content& c,
                   bool cut_short, FileStamp* stamp, bool* stamped) {
  if (c.bytes != nullptr) {
    std::size_t n = cut_short ? c.bytes->size() / 2 : c.bytes->size();
    return folder ? write_new_file_in(*folder, name, c.bytes->data(), n, stamp, stamped)
                  : write_new_file(name, c.bytes->data(), n, stamp, stamped);
  }
  Content half = cut_short ? first_half(c) : Content();
  const std::vector<FilePiece>& pieces = cut_short ? half.pieces : c.pieces;
  return folder ? write_new_file_from_in(*folder, name, pieces.data(), pieces.size(), c.source,
                                         c.source_stamp, stamp, stamped)
                : write_new_file_from(name, pieces.data(), pieces.size(), c.source,
                                      c.source_stamp, stamp, stamped);
}

// Writes all of `c` (half when `cut_short`, as a full disk would) into
// a new temporary file beside `final_path`; false with errno set when any
// of it failed, `temp` then naming what must go.
bool write_temp_file(const std::string& final_path, const Content& c, bool cut_short,
                     std::string* temp, FileStamp* stamp, bool* stamped) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    *temp = temp_name_for(final_path);
    errno = 0;
    if (write_content(nullptr, temp->c_str(), c, cut_short, stamp, stamped)) {
      if (cut_short) {
        errno = ENOSPC;
        return false;
      }
      return true;
    }
    if (errno != EEXIST)
      return false;
  }
  temp->clear();  // eight names taken: none of them is ours to remove
  return false;
}

// A folder of temporary files that one writer at a time borrows.
struct TempRoom {
  std::string path;
  PrivateFolder folder;
};

// The folders whose writes go through rooms, each with the rooms made in
// it and not lent out.
struct RoomRegistry {
  std::mutex mutex;
  std::map<std::string, std::vector<TempRoom>> spare;
  std::atomic<int> open{0};
};

RoomRegistry& rooms() {
  static RoomRegistry registry;
  return registry;
}

std::string folder_key(const fs::path& folder) {
  std::string key = folder.lexically_normal().u8string();
  while (key.size() > 1 && (key.back() == '/' || key.back() == '\\'))
    key.pop_back();
  return key;
}

// The registered folder that `final_path` stands in, or in a subfolder of;
// empty when there is none.
std::string room_folder_of(const std::string& final_path) {
  if (rooms().open.load() == 0)
    return "";
  fs::path folder = utf8_path(final_path).parent_path();
  std::lock_guard<std::mutex> lock(rooms().mutex);
  for (int up = 0; up < 2 && !folder.empty(); ++up, folder = folder.parent_path()) {
    auto it = rooms().spare.find(folder_key(folder));
    if (it != rooms().spare.end())
      return it->first;
  }
  return "";
}

bool borrow_room(const std::string& key, TempRoom* room) {
  {
    std::lock_guard<std::mutex> lock(rooms().mutex);
    auto it = rooms().spare.find(key);
    if (it == rooms().spare.end())
      return false;
    if (!it->second.empty()) {
      *room = it->second.back();
      it->second.pop_back();
      return true;
    }
  }
  for (int attempt = 0; attempt < 8; ++attempt) {
    room->path = (utf8_path(key) / utf8_path("." + random_token() + kTempSuffix)).u8string();
    if (make_private_folder(room->path.c_str(), &room->folder))
      return true;
    if (errno != EEXIST)
      return false;
  }
  return false;
}

void give_back_room(const std::string& key, TempRoom room) {
  {
    std::lock_guard<std::mutex> lock(rooms().mutex);
    auto it = rooms().spare.find(key);
    if (it != rooms().spare.end()) {
      it->second.push_back(room);
      return;
    }
  }
  remove_private_folder(&room.folder, room.path.c_str());
}

// Writes through a room of the folder: made there, renamed out. Returns
// false with `*tried` false when no room could be had or the rename
// crossed to another file system, so that the caller writes beside the
// file instead; nothing is left in the room then.
bool write_through_room(const std::string& key, const std::string& final_path,
                        const Content& c, bool cut_short, FileStamp* stamp,
                        bool* stamped, bool* tried) {
  *tried = false;
  TempRoom room;
  if (!borrow_room(key, &room))
    return false;
  std::string name;
  bool made = false, ok = false;
  for (int attempt = 0; attempt < 8 && !made; ++attempt) {
    name = random_token();
    errno = 0;
    ok = write_content(&room.folder, name.c_str(), c, cut_short, stamp, stamped);
    made = ok || errno != EEXIST;
  }
  if (ok && cut_short) {
    ok = false;
    errno = ENOSPC;
  }
  if (ok && !replace_file_from(room.folder, name.c_str(), final_path.c_str()))
    ok = false;
  int saved = errno;
  if (!ok && made)
    remove_file_in(room.folder, name.c_str());
  give_back_room(key, room);
  *tried = made && saved != EXDEV;
  errno = saved;
  return ok;
}

}  // namespace

void open_temp_rooms(const std::string& dir) {
  std::lock_guard<std::mutex> lock(rooms().mutex);
  if (rooms().spare.emplace(folder_key(utf8_path(dir)), std::vector<TempRoom>()).second)
    ++rooms().open;
}

void close_temp_rooms(const std::string& dir) {
  std::vector<TempRoom> made;
  {
    std::lock_guard<std::mutex> lock(rooms().mutex);
    auto it = rooms().spare.find(folder_key(utf8_path(dir)));
    if (it == rooms().spare.end())
      return;
    made = std::move(it->second);
    rooms().spare.erase(it);
    --rooms().open;
  }
  for (TempRoom& room : made)
    remove_private_folder(&room.folder, room.path.c_str());
}

std::string write_failure_reason(int error_number) {
  if (error_number == EBUSY)
    return "it is open in another program (a spreadsheet?); close it there, then build again";
  return std::strerror(error_number);
}

bool write_file_atomically(const std::string& final_path, const std::string& bytes,
                           const WriteFault& fault, std::string* err) {
  FileStamp unused;
  return write_file_atomically(final_path, bytes, fault, err, &unused);
}

namespace {

bool write_content_atomically(const std::string& final_path, const Content& content,
                              const WriteFault& fault, std::string* err, FileStamp* stamp,
                              bool* source_changed) {
  *source_changed = false;
  std::string temp;
  bool cut_short = fault && fault(final_path);
  bool stamped = false;
  std::string room_key = room_folder_of(final_path);
  bool tried = false;
  bool ok = !room_key.empty() && write_through_room(room_key, final_path, content, cut_short,
                                                     stamp, &stamped, &tried);
  int saved = errno;
  if (!ok && !tried) {
    ok = write_temp_file(final_path, content, cut_short, &temp, stamp, &stamped);
    saved = errno;
    if (ok && !replace_file(temp.c_str(), final_path.c_str())) {
      saved = errno;
      ok = false;
    }
  }
  if (!ok) {
    std::error_code ec;
    if (!temp.empty())
      fs::remove(utf8_path(temp), ec);
    *source_changed = content.bytes == nullptr && saved == ECANCELED;
    *err = "cannot write " + final_path + ": " + write_failure_reason(saved != 0 ? saved : EIO);
    return false;
  }
  if (!stamped && !file_stamp(final_path.c_str(), stamp))
    *stamp = FileStamp();
  return true;
}

}  // namespace

bool write_file_atomically(const std::string& final_path, const std::string& bytes,
                           const WriteFault& fault, std::string* err, FileStamp* stamp) {
  Content content;
  content.bytes = &bytes;
  bool unused = false;
  return write_content_atomically(final_path, content, fault, err, stamp, &unused);
}

bool write_file_from_pieces(const std::string& final_path, const std::vector<FilePiece>& pieces,
                            const std::string& source, const FileStamp& source_stamp,
                            const WriteFault& fault, std::string* err, bool* source_changed) {
  Content content;
  content.pieces = pieces;
  content.source = source.c_str();
  content.source_stamp = source_stamp;
  FileStamp unused;
  return write_content_atomically(final_path, content, fault, err, &unused, source_changed);
}

bool read_whole_file(const std::string& path, std::string* bytes) {
  return read_file(path.c_str(), bytes);
}

}  // namespace galaxy
