/*
 * Keeps a tree of files and folders in memory under one root path and serves it through the same
 * table of functions as the real file layer. A path goes first through key_of, which either turns
 * it into a key of the tree or leaves it to the real layer, so both kinds can be used side by
 * side. The nodes, the clock and the index counter sit in one Tree behind one mutex. That mutex is
 * not recursive, so functions built on others, such as mem_write_pieces or mem_lock, call them
 * without holding it.
 */
#include "fuzz/memory_files.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "fuzz/fuzz_support.h"

// An array rather than a pointer, because key_of and mem_make_folders take its length with sizeof:
// 15 with the closing zero, so 14 characters.
const char kMemoryRoot[] = "/galaxy-memory";

namespace {

using galaxy::FileLayer;
using galaxy::PathKind;

const FileLayer& real() {
  return galaxy::real_file_layer();
}

// A file or a folder. Its time is the clock's when it was last written
// (a folder: when an entry was added, removed or renamed); its index, which
// file it is, changes when a new one is put in its place, as a rename does.
struct Node {
  bool folder = false;
  std::string bytes;
  // A count from the tree's clock, not a time of day; it is only good for comparing with other
  // stamps of this tree.
  long long mtime = 0;
  unsigned long long index = 0;
};

// The tree, by path: every folder a node of its own, the root among them.
// The clock counts changes, so that every write has a time of its own and
// one later than all before it: a file the harness rewrites never looks
// as recorded. Made once and kept, since bake threads reach it until the
// very end.
struct Tree {
  // Guards the three members below. The methods do not lock by themselves: the caller holds the
  // mutex for as long as it uses a Node pointer.
  std::mutex mutex;
  // Sorted by key, which is what lets children, has_children and erase_tree find a folder's
  // contents as one run. Each node but the root has its parent here as a folder: nodes are added
  // only under a folder, and a folder goes only when empty or with all below it.
  std::map<std::string, Node> nodes;
  long long clock = 0;
  unsigned long long indexes = 0;

  // The root does not go through make, so its index stays 0 and its time is 0 until something
  // under it changes; other nodes get indexes from 1 up.
  Tree() { nodes[kMemoryRoot].folder = true; }

  long long tick() { return ++clock; }
  // The pointer stays good while other nodes come and go, as std::map does not move its elements,
  // but not once this node is erased.
  Node* find(const std::string& key) {
    auto it = nodes.find(key);
    return it == nodes.end() ? nullptr : &it->second;
  }
  Node* folder_at(const std::string& key) {
    Node* n = find(key);
    return n && n->folder ? n : nullptr;
  }
  void touch(const std::string& folder_key) {
    if (Node* n = find(folder_key))
      n->mtime = tick();
  }
  // Replaces whatever is at the key with an empty node of a new index. It neither looks at the
  // parent nor updates the parent's time: callers check the first beforehand and call touch
  // afterwards.
  Node* make(const std::string& key, bool folder) {
    Node& n = nodes[key];
    n = Node();
    n.folder = folder;
    n.mtime = tick();
    n.index = ++indexes;
    return &n;
  }
};

Tree& tree() {
  static Tree* t = new Tree;
  return *t;
}

bool is_separator(char c) {
#if defined(_WIN32)
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

// Whether `path` is a key as it stands: parts joined by single '/', no "."
// or ".." among them, no '/' at the end. Most paths the build makes are.
bool is_plain_key(const std::string& path) {
  // back() needs a path that is not empty; key_of has already checked that it is at least as long
  // as the root.
  if (path.back() == '/')
    return false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    if (c != '/') {
#if defined(_WIN32)
      // A backslash separates parts here but keys hold only '/', so such a path has to be rebuilt
      // by key_of.
      if (c == '\\')
        return false;
#endif
      continue;
    }
    std::size_t next = i + 1;
    if (next < path.size() && (path[next] == '/' || path[next] == '.'))
      return false;  // "//", "/." and "/.." (and names that begin with a dot) go the long way
  }
  return true;
}

// The key of a path under the root: its parts joined by single '/', with
// "." and ".." taken as written. False for a path elsewhere.
bool key_of(const std::string& path, std::string* key) {
  const std::size_t n = sizeof kMemoryRoot - 1;
  // The first character is compared apart, since on Windows it may be a backslash. The character
  // after the root must be a separator or the end, so "/galaxy-memory/a" is taken and
  // "/galaxy-memoryx" is not.
  if (path.size() < n || !is_separator(path[0]) || path.compare(1, n - 1, kMemoryRoot + 1) != 0 ||
      (path.size() > n && !is_separator(path[n])))
    return false;
  if (is_plain_key(path)) {
    *key = path;
    return true;
  }
  // The long way: "/galaxy-memory/a//./b/../c/" gives the parts a, b, then a alone, then a and c,
  // and so the key "/galaxy-memory/a/c". Whether the parts exist is not looked at.
  std::vector<std::string> parts;
  std::size_t at = n;
  while (at < path.size()) {
    while (at < path.size() && is_separator(path[at]))
      ++at;
    std::size_t end = at;
    while (end < path.size() && !is_separator(path[end]))
      ++end;
    std::string part = path.substr(at, end - at);
    at = end;
    if (part.empty() || part == ".")
      continue;
    if (part == "..") {
      if (parts.empty())
        return false;  // above the root: not in memory
      parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  *key = kMemoryRoot;
  for (const std::string& p : parts)
    *key += "/" + p;
  return true;
}

// "/galaxy-memory/a/b" gives "/galaxy-memory/a". The root's only slash is its first character, so
// the root is its own parent.
std::string parent_of(const std::string& key) {
  std::size_t slash = key.rfind('/');
  return slash == 0 || slash == std::string::npos ? key : key.substr(0, slash);
}

bool is_root(const std::string& key) {
  return key == kMemoryRoot;
}

std::error_code error_of(int number) {
  return std::error_code(number, std::generic_category());
}

// The names right under the folder `key`, each with whether it is a file.
std::vector<galaxy::FolderEntry> children(Tree& t, const std::string& key) {
  std::vector<galaxy::FolderEntry> found;
  // The slash at the end matters: "/galaxy-memory/a-b" sorts between "/galaxy-memory/a" and
  // "/galaxy-memory/a/", and a search by the bare key would run into such neighbours.
  const std::string prefix = key + "/";
  for (auto it = t.nodes.lower_bound(prefix);
       it != t.nodes.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    // Another slash after the prefix means an entry deeper down, which belongs to a folder inside
    // this one.
    if (it->first.find('/', prefix.size()) != std::string::npos)
      continue;
    galaxy::FolderEntry e;
    e.name = it->first.substr(prefix.size());
    e.regular = !it->second.folder;
    found.push_back(std::move(e));
  }
  return found;
}

bool has_children(Tree& t, const std::string& key) {
  const std::string prefix = key + "/";
  auto it = t.nodes.lower_bound(prefix);
  return it != t.nodes.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

// The folder's own node is erased apart from the rest, because other keys can sort between it and
// its contents. The parent's time is left to the caller.
void erase_tree(Tree& t, const std::string& key) {
  t.nodes.erase(key);
  const std::string prefix = key + "/";
  auto it = t.nodes.lower_bound(prefix);
  while (it != t.nodes.end() && it->first.compare(0, prefix.size(), prefix) == 0)
    it = t.nodes.erase(it);
}

bool mem_read(const std::string& path, std::string* bytes) {
  std::string key;
  if (!key_of(path, &key))
    return real().read(path, bytes);
  Tree& t = tree();
  std::lock_guard<std::mutex> hold(t.mutex);
  Node* n = t.find(key);
  // A missing file and a folder both give false, and `bytes` is then left as it was.
  if (n == nullptr || n->folder)
    return false;
  *bytes = n->bytes;
  return true;
}

std::FILE* mem_open_stream(const std::string& path) {
  std::string key, bytes;
  if (!key_of(path, &key))
    return real().open_stream(path);
  if (!mem_read(path, &bytes))
    return nullptr;
  // The stream reads a copy, so later writes to the file do not show in it.
  return fuzz_stream_of_copy(bytes);
}

std::unique_ptr<std::istream> mem_open_seekable(const std::string& path) {
  std::string key, bytes;
  if (!key_of(path, &key))
    return real().open_seekable(path);
  if (!mem_read(path, &bytes))
    return nullptr;
  return std::unique_ptr<std::istream>(
      new std::istringstream(bytes, std::ios::in | std::ios::binary));
}

// Puts `bytes` at `key` as a new file; an errno value when it cannot be.
int put_file(const std::string& key, const std::string& bytes, FileStamp* stamp) {
  Tree& t = tree();
  std::lock_guard<std::mutex> hold(t.mutex);
  // Parent folders are not made on the way; a write into a missing folder fails as it would on a
  // disk.
  if (is_root(key) || t.folder_at(parent_of(key)) == nullptr)
    return ENOENT;
  Node* old = t.find(key);
  if (old && old->folder)
    return EISDIR;
  // Made anew even when the file exists, so a rewrite changes its index as well as its time, and
  // the folder's time with it. With the clock at 7 the file gets 8 and its folder 9.
  Node* n = t.make(key, false);
  n->bytes = bytes;
  t.touch(parent_of(key));
  stamp->size = bytes.size();
  stamp->mtime = n->mtime;
  return 0;
}

bool mem_write(const std::string& final_path, const std::string& bytes,
               const galaxy::WriteFault& fault, std::string* err, FileStamp* stamp) {
  std::string key;
  if (!key_of(final_path, &key))
    return real().write(final_path, bytes, fault, err, stamp);
  // A write cut short leaves the old file, as the real one's temporary
  // file does.
  int failure = fault && fault(final_path) ? ENOSPC : put_file(key, bytes, stamp);
  if (failure == 0)
    return true;
  *err = "cannot write " + final_path + ": " + galaxy::write_failure_reason(failure);
  return false;
}

void mem_open_rooms(const std::string& dir) {
  std::string key;
  if (!key_of(dir, &key))
    real().open_rooms(dir);
}

void mem_close_rooms(const std::string& dir) {
  std::string key;
  if (!key_of(dir, &key))
    real().close_rooms(dir);
}

bool mem_stamp(const std::string& path, FileStamp* stamp) {
  std::string key;
  if (!key_of(path, &key))
    return real().stamp(path, stamp);
  Tree& t = tree();
  std::lock_guard<std::mutex> hold(t.mutex);
  Node* n = t.find(key);
  if (n == nullptr || n->folder)
    return false;
  stamp->size = n->bytes.size();
  stamp->mtime = n->mtime;
  return true;
}

// The file as the real layer makes it: the pieces of the source read
// where they stand, given up when the source is not as looked at.
bool mem_write_pieces(const std::string& final_path, const std::vector<FilePiece>& pieces,
                      const std::string& source, const FileStamp& source_stamp,
                      const galaxy::WriteFault& fault, std::string* err, bool* source_changed) {
  std::string key;
  if (!key_of(final_path, &key))
    return real().write_pieces(final_path, pieces, source, source_stamp, fault, err,
                               source_changed);
  *source_changed = false;
  std::string old, bytes;
  FileStamp now;
  // The source may lie in either layer, as mem_stamp and mem_read each pass a path outside the
  // tree on. Size and time must both match before the bytes are read.
  bool same = mem_stamp(source, &now) && now.size == source_stamp.size &&
              now.mtime == source_stamp.mtime && mem_read(source, &old);
  // A piece carries its own bytes or names a range of the source. The range test subtracts instead
  // of adding, so that huge numbers cannot wrap: of 10 bytes, at 8 with size 2 fits, size 3 does
  // not, and at 12 fails before the subtraction.
  for (std::size_t i = 0; same && i < pieces.size(); ++i) {
    const FilePiece& p = pieces[i];
    if (p.data != nullptr)
      bytes.append(p.data, p.size);
    else if (p.at <= old.size() && p.size <= old.size() - p.at)
      bytes.append(old, static_cast<std::size_t>(p.at), p.size);
    else
      same = false;
  }
  if (!same) {
    *source_changed = true;
    *err = "cannot write " + final_path + ": " + galaxy::write_failure_reason(ECANCELED);
    return false;
  }
  FileStamp stamp;
  return mem_write(final_path, bytes, fault, err, &stamp);
}

void mem_hold(const std::string& prefix, HeldFolder* folder) {
  std::string key;
  if (!key_of(prefix, &key)) {
    real().hold(prefix, folder);
    return;
  }
  // No descriptor is opened for a folder in memory; the prefix alone is enough for mem_stamp_in to
  // find the files.
  folder->descriptor = -1;
  folder->prefix = prefix;
}

void mem_let_go(HeldFolder* folder) {
  real().let_go(folder);
}

bool mem_stamp_in(const HeldFolder& folder, const std::string& name,
                  FileStamp* stamp) {
  std::string key;
  if (!key_of(folder.prefix, &key))
    return real().stamp_in(folder, name, stamp);
  // The name is put straight after the prefix, so the prefix has to end with its own separator.
  return mem_stamp(folder.prefix + name, stamp);
}

bool mem_folder_time(const std::string& path, long long* mtime) {
  std::string key;
  if (!key_of(path, &key))
    return real().folder_time(path, mtime);
  Tree& t = tree();
  std::lock_guard<std::mutex> hold(t.mutex);
  Node* n = t.folder_at(key);
  if (n == nullptr)
    return false;
  *mtime = n->mtime;
  return true;
}

// A volume no disk has.
const unsigned long long kMemoryVolume = ~0ULL;

bool mem_identity(const std::string& path, FileIdentity* id) {
  std::string key;
  if (!key_of(path, &key))
    return real().identity(path, id);
  // Folders have an identity too, unlike in mem_stamp, which answers for files only.
  Tree& t = tree();
  std::lock_guard<std::mutex> hold(t.mutex);
  Node* n = t.find(key);
  if (n == nullptr)
    return false;
  id->volume = kMemoryVolume;
  id->index = n->index;
  id->links = 1;
  return true;
}

bool mem_same_file(const std::string& a, const std::string& b) {
  std::string ka, kb;
  bool in_a = key_of(a, &ka), in_b = key_of(b, &kb);
  if (!in_a && !in_b)
    return real().same_file(a, b);
  // The tree has no links, so two paths are one file exactly when their keys are equal. The file
  // must also exist: a missing one is not the same even as itself.
  if (!in_a || !in_b || ka != kb)
    return false;
  Tree& t = tree();
  std::lock_guard<std::mutex> hold(t.mutex);
  return t.find(ka) != nullptr;
}

PathKind mem_kind(const std::string& path, bool follow_links, std::error_code* ec) {
  std::string key;
  if (!key_of(path, &key))
    return real().kind(path, follow_links, ec);
  ec->clear();
  Tree& t = tree();
  std::lock_guard<std::mutex> hold(t.mutex);
  Node* n = t.find(key);
  // A missing path is an answer and not an error: `ec` stays clear.
  if (n == nullptr)
    return PathKind::kNone;
  return n->folder ? PathKind::kFolder : PathKind::kRegular;
}

bool mem_list(const std::string& dir,
              const std::function<void(const galaxy::FolderEntry&)>& each) {
  std::string key;
  if (!key_of(dir, &key))
    return real().list(dir, each);
  // A copy of the entries, taken under the lock. An entry that `each` removes along the way is
  // still shown if its turn has not come.
  std::vector<galaxy::FolderEntry> found;
  {
    Tree& t = tree();
    std::lock_guard<std::mutex> hold(t.mutex);
    if (t.folder_at(key) == nullptr)
      return false;
    found = children(t, key);
  }
  // Outside the lock: `each` may remove what it is shown.
  for (const galaxy::FolderEntry& e : found)
    each(e);
  return true;
}

bool mem_make_folders(const std::string& path, std::error_code* ec) {
  std::string key;
  if (!key_of(path, &key))
    return real().make_folders(path, ec);
  ec->clear();
  Tree& t = tree();
  std::lock_guard<std::mutex> hold(t.mutex);
  bool made = false;
  // Takes the key one level at a time from below the root: for "/galaxy-memory/a/b" the search
  // stops at 16 and gives "/galaxy-memory/a", then finds no slash, and substr with npos gives the
  // whole key. The root alone passes once and makes nothing.
  for (std::size_t at = sizeof kMemoryRoot - 1; at != std::string::npos;) {
    at = key.find('/', at + 1);
    std::string part = key.substr(0, at);
    Node* n = t.find(part);
    // Nothing can exist below a missing level, so a file in the way is met before any folder has
    // been made.
    if (n && !n->folder) {
      *ec = error_of(ENOTDIR);
      return false;
    }
    if (n == nullptr) {
      t.make(part, true);
      t.touch(parent_of(part));
      made = true;
    }
  }
  return made;
}

bool mem_make_folder(const std::string& path, std::error_code* ec) {
  std::string key;
  if (!key_of(path, &key))
    return real().make_folder(path, ec);
  ec->clear();
  Tree& t = tree();
  std::lock_guard<std::mutex> hold(t.mutex);
  // A folder already there gives false without an error; only a file of that name is one.
  if (Node* n = t.find(key)) {
    if (!n->folder)
      *ec = error_of(EEXIST);
    return false;
  }
  if (t.folder_at(parent_of(key)) == nullptr) {
    *ec = error_of(ENOENT);
    return false;
  }
  t.make(key, true);
  t.touch(parent_of(key));
  return true;
}

bool mem_remove(const std::string& path, std::error_code* ec) {
  std::string key;
  if (!key_of(path, &key))
    return real().remove(path, ec);
  ec->clear();
  Tree& t = tree();
  std::lock_guard<std::mutex> hold(t.mutex);
  Node* n = t.find(key);
  // Nothing to remove is no error, which mem_unlock relies on when the lock's file is already
  // gone.
  if (n == nullptr)
    return false;
  if (is_root(key) || (n->folder && has_children(t, key))) {
    *ec = error_of(is_root(key) ? EBUSY : ENOTEMPTY);
    return false;
  }
  t.nodes.erase(key);
  t.touch(parent_of(key));
  return true;
}

void mem_remove_all(const std::string& path, std::error_code* ec) {
  std::string key;
  if (!key_of(path, &key)) {
    real().remove_all(path, ec);
    return;
  }
  ec->clear();
  Tree& t = tree();
  std::lock_guard<std::mutex> hold(t.mutex);
  // The root is never removed, so there is a folder to write into for the whole run.
  if (is_root(key)) {
    *ec = error_of(EBUSY);
    return;
  }
  if (t.find(key) == nullptr)
    return;
  erase_tree(t, key);
  t.touch(parent_of(key));
}

// Renames a file: it keeps its bytes, time and index.
bool mem_replace(const std::string& from, const std::string& to) {
  std::string kf, kt;
  bool in_from = key_of(from, &kf), in_to = key_of(to, &kt);
  if (!in_from && !in_to)
    return real().replace(from, to);
  // A rename cannot cross between memory and disk; EXDEV is what a system reports for a rename
  // between two volumes.
  if (!in_from || !in_to) {
    errno = EXDEV;
    return false;
  }
  Tree& t = tree();
  std::lock_guard<std::mutex> hold(t.mutex);
  Node* source = t.find(kf);
  Node* target = t.find(kt);
  int failure = source == nullptr || t.folder_at(parent_of(kt)) == nullptr ? ENOENT
                : source->folder || (target && target->folder)         ? EISDIR
                                                                       : 0;
  if (failure != 0) {
    errno = failure;
    return false;
  }
  // Renaming a file to itself changes nothing, the folder's time included.
  if (kf == kt)
    return true;
  // Copied before the erase, which ends the life of what `source` points to. A file already at the
  // target is overwritten.
  Node moved = *source;
  t.nodes.erase(kf);
  t.nodes[kt] = moved;
  t.touch(parent_of(kf));
  t.touch(parent_of(kt));
  return true;
}

galaxy::LockResult mem_lock(const std::string& path, const std::string& owner,
                            galaxy::FileLock* lock) {
  std::string key;
  if (!key_of(path, &key))
    return real().lock(path, owner, lock);
  FileStamp unused;
  // The lock is an ordinary file that holds the owner's text. One already there is replaced, so in
  // memory the answer is kTaken, or kFailed when the file cannot be put there.
  int failure = put_file(key, owner, &unused);
  if (failure != 0) {
    errno = failure;
    return galaxy::LockResult::kFailed;
  }
  lock->fd = -1;
  lock->handle = nullptr;
  return galaxy::LockResult::kTaken;
}

void mem_unlock(galaxy::FileLock* lock, const std::string& path) {
  std::string key;
  if (!key_of(path, &key)) {
    real().unlock(lock, path);
    return;
  }
  std::error_code ec;
  mem_remove(path, &ec);
}

std::FILE* mem_open_sheet(const std::string& path, const WorkbookOptions& options,
                          WorkbookText* text, std::string* err) {
  std::string key;
  if (!key_of(path, &key))
    return real().open_sheet(path, options, text, err);
  *text = WorkbookText();
  std::string bytes;
  if (!mem_read(path, &bytes)) {
    *err = "trying to open input file " + path;
    return nullptr;
  }
  // Anything but a workbook is handed over byte for byte; a workbook is first turned into CSV text
  // in a memory stream.
  if (!is_workbook_path(path.c_str()))
    return fuzz_stream_of_copy(bytes);
  std::FILE* lines = fuzz_memory_stream();
  bool ok = workbook_bytes_to_csv(bytes.data(), bytes.size(), path.c_str(), options, lines, text,
                                  err);
  // Closed before the result is looked at, so the stream is given back after a failed conversion
  // too.
  std::string csv = fuzz_close_memory_stream(lines);
  return ok ? fuzz_stream_of_copy(csv) : nullptr;
}

bool mem_lint_sheet(const std::string& path, SheetChoice kind, DesignRoutes routes,
                    SheetLintResult* result, const WorkbookOptions& book) {
  std::string key;
  if (!key_of(path, &key))
    return real().lint_sheet(path, kind, routes, result, book);
  WorkbookText text;
  std::string err;
  std::FILE* sheet = mem_open_sheet(path, book, &text, &err);
  if (sheet == nullptr) {
    *result = SheetLintResult();
    result->error = err;
    return false;
  }
  bool readable = lint_sheet_stream(sheet, path, kind, result);
  std::fclose(sheet);
  return readable;
}

// Filled by position, so the order must be that of FileLayer's members. Several neighbours have
// the same signature, such as mem_open_rooms and mem_close_rooms, and swapping them would still
// compile.
const FileLayer kMemoryLayer = {
    mem_read,        mem_open_stream, mem_open_seekable, mem_write,        mem_write_pieces,
    mem_open_rooms,
    mem_close_rooms, mem_stamp,       mem_hold,          mem_let_go,       mem_stamp_in,
    mem_folder_time, mem_identity,    mem_same_file,     mem_kind,         mem_list,
    mem_make_folders, mem_make_folder, mem_remove,       mem_remove_all,   mem_replace,
    mem_lock,        mem_unlock,      mem_open_sheet,    mem_lint_sheet,
};

}  // namespace

const galaxy::FileLayer& memory_file_layer() {
  return kMemoryLayer;
}
