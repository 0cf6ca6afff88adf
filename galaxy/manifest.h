// galaxy.lock: what galaxy last wrote into an output folder, so that a
// later build can tell its own files from a designer's edits, knows which
// systems are up to date, and can check routes and draw the pages without
// reading every sheet again.
//
//   {
//     "galaxy_version": "1.2.0",
//     "design_sheet": "<hash of the design sheet last generated from>",
//     "design_stamp": {"size": 4218931, "mtime": <ns>},
//     "pages": "<hash of what the pages show>",
//     "page_graph": "<hash>", "page_index": "<hash>",
//     "page_map": "<hash>", "page_search": "<hash>",
//     "seeds": "per system",                       (only with --stable-seeds)
//     "systems": [ {"name": "Sol", "sheet": "<hash>", "list": "<hash>",
//                   "baked_from": "<hash>",
//                   "map": {"bodies": 3, "stations": 2, "entities": 9,
//                           "route_lists": 1, "routes": ["Vega"]},
//                   "checked": "<hash>", "findings": ["Sol.csv:4:2: ..."],
//                   "page": "<hash>", "routes": [[12, 7, "Vega"]]}, ... ],
//                                                            (design order)
//     "files": { "Sol.csv": ["<hash>", 1234, <mtime in ns, 0 if unknown>], ... },
//     "route_check": {"key": "<hash>", "findings": [[0, 12, 7, "message"], ...]}
//   }
//
// "sheet" and "list" are the hashes of the system sheet and name list that
// sheetgen last made; "baked_from" the hash of the system sheet that the
// map and station file were baked from (of a workbook kept in its place,
// its bytes' hash: an edit of the workbook, or its going, changes what
// the system is baked from, with no entry of its own), and "map" what
// that map holds; "checked" the hash of the system sheet last checked, with its findings
// and the routes it lists (line, column, name); "files" every file galaxy
// wrote and the bytes it wrote there; "route_check" the findings of the
// last check of routes across the galaxy (system index, line, column,
// message) and the hash of what it checked: the systems in order, and the
// routes each one's sheet lists (a key of an earlier version, which hashed
// the sheets, never matches: the routes are checked once more). Hashes are FNV-1a 64 (not
// cryptographic: they tell edits apart, they do not guard against forgery).
//
// "page" is the key of what the system's own page parts (systems/NAME.html
// and NAME.data.js) show, and "page_map" and "page_search" those of
// systems/map.js and search.js, as the build that wrote galaxy.lock left
// them: a later build rewrites only the parts whose key changed (see
// pages.h). "page_graph" is the key of what galaxy.dot was made from, and
// "page_index" that of index.html: while either file's stamp vouches for
// it, an unchanged key lets a build keep it without making its text
// again. Each is missing where a part could not be written.
//
// "files" holds the pages too (galaxy.svg, galaxy.dot, index.html): the
// manifest is written last, after them, as the record of a finished
// build, so what a build stopped before it changed is found by the next.
//
// A stamp (size and modification time) lets a later build take a file's
// hash as recorded without reading it: only when both are unchanged and the
// file was written before galaxy.lock itself, since a file written within
// the same tick of the clock could change again unseen. The stamps and
// everything but "sheet", "list", "baked_from" and "files" may be missing
// (galaxy 1.0.0 wrote none of them, and files as {"hash": .., "size": ..}).
#ifndef GALAXY_MANIFEST_H_
#define GALAXY_MANIFEST_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/platform.h"
#include "sheetlint/route_checks.h"

namespace galaxy {

extern const char kGalaxyVersion[];
extern const char kManifestName[];  // "galaxy.lock"

// A hash of bytes as content_hash names it, held as its number: a big
// galaxy's galaxy.lock holds hundreds of thousands of them, and as text
// each was a block of the heap. The text is made only where it is written.
// Empty, like "" in galaxy.lock, where there is none.
struct Hash {
  Hash() = default;
  // Text as content_hash makes it; any other (as "") is no hash.
  Hash(const std::string& text);  // NOLINT: implicit, as the text it stands for
  static Hash of_number(std::uint64_t n) {
    Hash h;
    h.value = n;
    h.known = true;
    return h;
  }
  bool empty() const { return !known; }
  void clear() { *this = Hash(); }
  std::string text() const;  // "" when empty
  std::uint64_t value = 0;
  bool known = false;
};

inline bool operator==(const Hash& a, const Hash& b) {
  return a.known == b.known && a.value == b.value;
}
inline bool operator!=(const Hash& a, const Hash& b) { return !(a == b); }

// Whether `text` is a hash as content_hash makes it; then `*out` holds it.
bool parse_hash(const char* text, std::size_t size, Hash* out);

// Appends `h`'s text ("" for none) with no string of its own on the way.
void append_hash_text(std::string* out, const Hash& h);

// FNV-1a 64 of `bytes`.
Hash hash_of(const std::string& bytes);

// FNV-1a 64 of what `h` is the hash of followed by the `n` bytes at `p`:
// hash_of(a + b) is hash_more(hash_of(a), b), so that texts that begin
// alike are hashed from where they part.
Hash hash_more(const Hash& h, const char* p, std::size_t n);

// "fnv1a64:" and 16 lower-case hex digits: hash_of(bytes).text().
std::string content_hash(const std::string& bytes);

struct FileRecord {
  Hash hash;
  std::uint64_t size = 0;
  std::int64_t mtime = 0;  // of the file as recorded, in ns; 0: unknown
  // Not in the text: a build's note that the file stands in the folder,
  // kept beside the record so that one lookup tells both.
  bool present = false;
  // Nor this: where load_manifest read the entry, `\n  "NAME": [...]`, in
  // galaxy.lock (size 0: read otherwise, or not read), so that an entry
  // left as it was is copied from there (see update_file_record).
  std::uint32_t text_size = 0;
  std::uint64_t text_at = 0;
};

// Puts `r` in the place of `*now`, with the notes that are not in the
// text kept as they hold: whether the file stands, and where galaxy.lock
// has its entry while the hash, size and stamp are unchanged.
void update_file_record(FileRecord* now, const FileRecord& r);

// The files galaxy.lock records, by name: the entries in one flat vector
// in the order they came (galaxy.lock's, by name, so that one system's
// files lie side by side), with an open-addressed index of them. A node
// per file made each lookup of a big galaxy wait on several cache misses;
// lookups were a third of a build with nothing to do.
class FileTable {
 public:
  using Entry = std::pair<std::string, FileRecord>;

  // Visits the entries in the order they were added, those erased left out.
  template <typename EntryT>
  class Iterator {
   public:
    Iterator(const FileTable* t, std::size_t i) : table_(t), at_(i) { skip_erased(); }
    EntryT& operator*() const { return entry(); }
    EntryT* operator->() const { return &entry(); }
    Iterator& operator++() {
      ++at_;
      skip_erased();
      return *this;
    }
    bool operator==(const Iterator& o) const { return at_ == o.at_; }
    bool operator!=(const Iterator& o) const { return at_ != o.at_; }

   private:
    friend class FileTable;
    EntryT& entry() const { return const_cast<EntryT&>(table_->entries_[at_]); }
    void skip_erased() {
      while (at_ < table_->entries_.size() && table_->erased_[at_])
        ++at_;
    }
    const FileTable* table_;
    std::size_t at_;
  };
  using iterator = Iterator<Entry>;
  using const_iterator = Iterator<const Entry>;

  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, entries_.size()); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, entries_.size()); }

  iterator find(const std::string& name) { return iterator(this, position(name)); }
  const_iterator find(const std::string& name) const { return const_iterator(this, position(name)); }
  std::size_t count(const std::string& name) const { return position(name) != entries_.size(); }
  // Of a name given twice, the first record counts.
  std::pair<iterator, bool> emplace(const std::string& name, const FileRecord& r);
  // The name moved in: galaxy.lock's reader makes each name once.
  std::pair<iterator, bool> emplace(std::string&& name, const FileRecord& r);
  FileRecord& operator[](const std::string& name);
  void erase(iterator it);
  std::size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }
  void reserve(std::size_t n);

  // The entries of `names`, in turn (null where there is none): a
  // folder's listing comes in the file system's order, each lookup a wait
  // on memory, and looked up a few names ahead those waits overlap.
  void find_all(const std::vector<std::string>& names, std::vector<Entry*>* out);

 private:
  template <typename Name>
  std::pair<iterator, bool> add(Name&& name, const FileRecord& r);
  std::size_t position(const std::string& name) const;  // entries_.size() when absent
  std::size_t position_at(const std::string& name, std::uint64_t hash) const;
  std::size_t slot_of(const std::string& name, std::uint64_t hash) const;
  std::uint64_t name_hash(const std::string& name) const;
  void rehash();
  void grow();
  std::vector<Entry> entries_;
  std::vector<char> erased_;  // beside each entry; its slot stays, for a name added again
  // 0 for an empty slot, else the high half of the name's hash and the
  // entry's position plus one.
  std::vector<std::uint64_t> slots_;
  std::size_t live_ = 0;
  // A name's first slot is picked by its stem (up to its first '.') and
  // a little of the rest, so that one system's files, looked up one after
  // another, share a line or two of slots. Names that crowd one stem
  // (none a build writes) would make long runs of full slots: the table
  // then falls back to the whole name's hash.
  bool by_stem_ = true;
};

// What a map file and its station file hold, as the pages show it.
struct MapSummary {
  int bodies = 0;
  int stations = 0;  // in the map and in the station file
  int entities = 0;
  int route_lists = 0;
  std::vector<std::string> routes;  // the systems its route lists name
};

struct SystemRecord {
  std::string name;
  Hash sheet;       // of the generated system sheet
  Hash list;        // of the generated name list
  Hash baked_from;  // of the sheet the map came from; empty if none
  bool map_known = false;  // `map` is recorded
  MapSummary map;          // of that map
  Hash checked;            // of the sheet last checked; empty if none
  std::vector<std::string> findings;  // sheetlint's lines for it
  std::vector<SheetRoute> routes;     // the routes it lists
  Hash page;  // key of its page parts as written; empty if unknown
};

// A finding of the route check across the galaxy, in the sheet of system
// number `system` (in design order).
struct RouteNote {
  int system = 0;
  int line = 0;
  int column = 0;
  std::string message;
};

// Where an entry's text stands in the galaxy.lock it was read from: `size`
// 0 where it was read in another layout than manifest_text's, whose text
// is made again. `follows` says that the entry before it ends just before
// it, the two apart by manifest_text's own ",\n  ".
struct EntryText {
  std::uint64_t at = 0;
  std::uint32_t size = 0;
  bool follows = false;
};

// galaxy.lock's "seeds" for systems seeded each by its own name; without
// it, the draws ran through the design sheet as sheetgen's do.
extern const char kSeedsPerSystem[];

struct Manifest {
  std::string version;
  std::string design_sheet;
  std::string seeds;  // "" or kSeedsPerSystem
  std::string pages_key;  // of what the pages show, when all of them were written
  std::string map_part_key, search_part_key;  // "" if unknown
  std::string graph_key, index_key;            // of galaxy.dot, index.html; "" if unknown
  std::uint64_t design_size = 0;
  std::int64_t design_mtime = 0;  // 0: unknown
  std::vector<SystemRecord> systems;
  // By file name inside the folder; galaxy.lock lists them in name order.
  FileTable files;
  std::string route_key;                 // "" when no check is recorded
  std::vector<RouteNote> route_findings;
  std::int64_t written = 0;  // galaxy.lock's own mtime when loaded; not in the text
  // Not in the text either: of a manifest loaded, its text's size, and
  // where each system's entry stands in it (beside `systems`), so that a
  // build can copy the entries it leaves as they were.
  std::uint64_t text_size = 0;
  std::vector<EntryText> system_text;
};

enum class ManifestState { kAbsent, kLoaded, kDamaged };

// Reads `path`. kAbsent when there is no such file; kDamaged, with `why`,
// when it cannot be read or is not a manifest this version understands
// (any file name in it that is not a plain name inside the folder counts
// as damage). Only a kLoaded manifest fills `m`.
ManifestState load_manifest(const std::string& path, Manifest* m, std::string* why);

// Drops what galaxy.lock cannot hold as it is: a system's map summary,
// findings and routes, or the route check, where any of their text is not
// UTF-8 (a name as bytes from a sheet). A later build then works them out
// again. With `only`, only the systems it marks are looked at (the others
// hold what galaxy.lock held, which was read as UTF-8).
void drop_unrecordable(Manifest* m, const std::vector<bool>* only = nullptr);

// Whether `a` and `b` record the same version, design sheet and systems;
// their files are not compared.
bool same_systems_recorded(const Manifest& a, const Manifest& b);

// The same but for the systems: their version, design sheet, seeds and keys.
bool same_keys_recorded(const Manifest& a, const Manifest& b);

// The record of `bytes`, which were just written to or read from `path`:
// their hash and size, with the file's stamp when it still matches.
FileRecord file_record(const std::string& path, const std::string& bytes);

// The same for bytes whose hash is known already.
FileRecord file_record(const std::string& path, const std::string& bytes, const Hash& hash);

// The same for bytes just written whose stamp the write itself gave.
FileRecord file_record(const FileStamp& stamp, const std::string& bytes, const Hash& hash);

// Whether a file now of `size` bytes, written at `mtime`, still holds the
// bytes that `r` records in a manifest written at `written` (see above).
bool stamp_vouches(const FileRecord& r, unsigned long long size, std::int64_t mtime,
                   std::int64_t written);

// The manifest as the text galaxy.lock holds: sorted keys, one line end.
std::string manifest_text(const Manifest& m);

// The same text, with the entries of systems left as `old` records them
// copied from `old_path`, the galaxy.lock `old` was loaded from, while it
// stands as loaded (by its size and time): `before[i]` is the position in
// `old.systems` of system i's record there, or npos. An entry whose
// record differs, or whose text cannot be read, is made again.
std::string manifest_text(const Manifest& m, const Manifest& old,
                          const std::vector<std::size_t>& before, const std::string& old_path);

// galaxy.lock's text as the second manifest_text makes it, but with the
// runs of entries left as they were named where they stand in the old
// galaxy.lock rather than read from there, so that they are copied file to
// file as the new one is written (write_file_from_pieces).
struct ManifestDraft {
  std::string made;  // the text but for the runs
  struct Run {
    std::size_t made_at = 0;  // where in `made` the run goes
    std::uint64_t old_at = 0;
    std::uint64_t size = 0;
  };
  std::vector<Run> runs;  // in order
  FileStamp old_stamp;    // of the old galaxy.lock, as loaded
};

// The draft of manifest_text(m, old, before, old_path). Each run's first
// and last bytes are checked as manifest_text checks the runs it reads;
// where the old galaxy.lock does not stand as loaded, or a check fails,
// the entries are made instead, and with no runs `made` is the whole text.
void draft_manifest(const Manifest& m, const Manifest& old,
                    const std::vector<std::size_t>& before, const std::string& old_path,
                    ManifestDraft* draft);

// The draft's text in turn: what it made, and the runs of the old file.
std::vector<FilePiece> draft_pieces(const ManifestDraft& draft);

// Whether `name` is a plain file name: no separator, not "." or "..".
bool is_plain_file_name(const std::string& name);

// Whether the manifest can hold `name` as it is (JSON text is UTF-8).
bool can_record_name(const std::string& name);

}  // namespace galaxy

#endif  // GALAXY_MANIFEST_H_
