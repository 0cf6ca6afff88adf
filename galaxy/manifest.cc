#include "galaxy/manifest.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>
#include <map>
#include <utility>
#include <nlohmann/json.hpp>

#include "common/byte_words.h"
#include "common/platform.h"
#include "galaxy/file_layer.h"
#include "galaxy/output_files.h"
#include "galaxy/utf8_path.h"
#include "sheetlint/cell_checks.h"

namespace galaxy {

const char kGalaxyVersion[] = "1.2.0";
const char kManifestName[] = "galaxy.lock";
const char kSeedsPerSystem[] = "per system";

Hash hash_of(const std::string& bytes) {
  const std::uint64_t basis = 14695981039346656037ull;  // FNV-1a 64's offset basis
  return hash_more(Hash::of_number(basis), bytes.data(), bytes.size());
}

Hash hash_more(const Hash& before, const char* bytes, std::size_t n) {
  const std::uint64_t prime = 1099511628211ull;  // FNV-1a 64
  std::uint64_t h = before.value;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  // Eight bytes a turn: each byte still waits for the one before it, but
  // the loop's own counting and testing is paid once for eight.
  for (; n >= 8; p += 8, n -= 8) {
    h = (h ^ p[0]) * prime;
    h = (h ^ p[1]) * prime;
    h = (h ^ p[2]) * prime;
    h = (h ^ p[3]) * prime;
    h = (h ^ p[4]) * prime;
    h = (h ^ p[5]) * prime;
    h = (h ^ p[6]) * prime;
    h = (h ^ p[7]) * prime;
  }
  for (; n > 0; ++p, --n)
    h = (h ^ *p) * prime;
  return Hash::of_number(h);
}

std::string content_hash(const std::string& bytes) {
  return hash_of(bytes).text();
}

namespace {
const char kHashLead[] = "fnv1a64:";
const std::size_t kHashLeadSize = sizeof kHashLead - 1;
const std::size_t kHashDigits = 16;
}  // namespace

namespace {

// content_hash's text of `h` at `p`, 24 bytes; returns their end.
char* put_hash(char* p, const Hash& h) {
  static const char hex[] = "0123456789abcdef";
  std::memcpy(p, kHashLead, kHashLeadSize);
  p += kHashLeadSize;
  std::uint64_t v = h.value;
  for (std::size_t i = kHashDigits; i-- > 0; v >>= 4)
    p[i] = hex[v & 15];
  return p + kHashDigits;
}

}  // namespace

void append_hash_text(std::string* out, const Hash& h) {
  if (!h.known)
    return;
  char text[kHashLeadSize + kHashDigits];
  out->append(text, static_cast<std::size_t>(put_hash(text, h) - text));
}

std::string Hash::text() const {
  std::string out;
  append_hash_text(&out, *this);
  return out;
}

namespace {

// Eight hex digits, the first most significant, or false: all eight
// looked at side by side in one word (the reader of a big galaxy.lock
// meets some four million digits). The first byte is the word's lowest,
// whatever the machine's order.
bool parse_hex8(const char* text, std::uint32_t* out) {
  std::uint64_t w = common::load_word(text);
  const std::uint64_t ones = common::kByteOnes, high = common::kByteHighs;
  if (common::word_has_high(w))
    return false;
  // A byte's high bit after adding (0x80 - lo) says byte >= lo; no carry
  // crosses into the next byte while each is below 0x80.
  auto at_least = [&](unsigned lo) { return (w + ones * (0x80 - lo)) & high; };
  std::uint64_t digit = at_least('0') & ~at_least('9' + 1);
  std::uint64_t letter = at_least('a') & ~at_least('f' + 1);
  if ((digit | letter) != high)
    return false;
  std::uint64_t v = (w & ones * 0x0f) + ((w >> 6) & ones) * 9;
  // Digit pairs, then fours, then all eight, the first one highest.
  v = ((v & 0x000f000f000f000full) << 4) | ((v >> 8) & 0x000f000f000f000full);
  v = ((v & 0x000000ff000000ffull) << 8) | ((v >> 16) & 0x000000ff000000ffull);
  *out = static_cast<std::uint32_t>(((v & 0xffff) << 16) | ((v >> 32) & 0xffff));
  return true;
}

}  // namespace

bool parse_hash(const char* text, std::size_t size, Hash* out) {
  if (size != kHashLeadSize + kHashDigits || std::memcmp(text, kHashLead, kHashLeadSize) != 0)
    return false;
  std::uint32_t high = 0, low = 0;
  if (!parse_hex8(text + kHashLeadSize, &high) || !parse_hex8(text + kHashLeadSize + 8, &low))
    return false;
  *out = Hash::of_number(static_cast<std::uint64_t>(high) << 32 | low);
  return true;
}

Hash::Hash(const std::string& text) {
  if (!parse_hash(text.data(), text.size(), this))
    *this = Hash();
}

namespace {

std::uint64_t half_at(const char* p) {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

// `h` hashed on with `n` bytes, eight at a time, the last word read
// where it ends (over bytes already hashed, as short hashes do): a name is
// hashed at every lookup, and a byte at a time that cost as much as the
// rest of one. Only the table's slots depend on it, never a byte written.
std::uint64_t hash_on(std::uint64_t h, const char* p, std::size_t n) {
  const std::uint64_t k = 0x9e3779b97f4a7c15ull;
  std::uint64_t w = 0;
  if (n >= 8) {
    std::size_t left = n;
    for (; left > 8; p += 8, left -= 8) {
      h = (h ^ common::load_word(p)) * k;
      h ^= h >> 32;
    }
    w = common::load_word(p + left - 8);
  } else if (n >= 4) {
    w = half_at(p) | half_at(p + n - 4) << 32;
  } else if (n > 0) {
    auto byte = [p](std::size_t i) {
      return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i]));
    };
    w = byte(0) | byte(n >> 1) << 8 | byte(n - 1) << 16;
  }
  h = (h ^ w ^ (static_cast<std::uint64_t>(n) << 56)) * k;
  // The low bits pick the slot: the high ones mixed down into them.
  return h ^ (h >> 29);
}

// A stem's slots: the first slot of a name lies within this many of its
// stem's (a system's files are some six to ten).
constexpr std::uint64_t kStemSlots = 16;
// A probe longer than this while adding a name gives up the stems.
constexpr std::size_t kLongestRun = 64;

template <typename T>
void prefetch(const T* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

}  // namespace

// The high half is the name's own (the slot's tag), the low half says
// where its probe starts.
std::uint64_t FileTable::name_hash(const std::string& name) const {
  const char* p = name.data();
  const std::size_t n = name.size();
  if (!by_stem_)
    return hash_on(0, p, n);
  const void* dot = std::memchr(p, '.', n);
  std::size_t stem_size = dot ? static_cast<std::size_t>(static_cast<const char*>(dot) - p) : n;
  std::uint64_t stem = hash_on(0, p, stem_size);
  std::uint64_t whole = hash_on(stem, p + stem_size, n - stem_size);
  std::uint64_t start = (stem * kStemSlots + (whole & (kStemSlots - 1))) & 0xffffffffu;
  return (whole >> 32 << 32) | start;
}

std::size_t FileTable::slot_of(const std::string& name, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const std::uint64_t tag = hash >> 32 << 32;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    std::uint64_t s = slots_[i];
    if (s == 0 || ((s >> 32 << 32) == tag && entries_[(s & 0xffffffffu) - 1].first == name))
      return i;
  }
}

std::size_t FileTable::position_at(const std::string& name, std::uint64_t hash) const {
  std::uint64_t s = slots_[slot_of(name, hash)];
  std::size_t at = s == 0 ? entries_.size() : (s & 0xffffffffu) - 1;
  return at < entries_.size() && !erased_[at] ? at : entries_.size();
}

std::size_t FileTable::position(const std::string& name) const {
  if (slots_.empty())
    return entries_.size();
  return position_at(name, name_hash(name));
}

void FileTable::find_all(const std::vector<std::string>& names, std::vector<Entry*>* out) {
  out->assign(names.size(), nullptr);
  if (slots_.empty())
    return;
  const std::size_t n = names.size(), mask = slots_.size() - 1;
  std::vector<std::uint64_t> hashes(n);
  for (std::size_t i = 0; i < n; ++i)
    hashes[i] = name_hash(names[i]);
  // Three steps ahead of the lookup: the slot, then the entry it names,
  // then the entry's name where it lies apart.
  const std::size_t kSlotAhead = 12, kEntryAhead = 8, kNameAhead = 4;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kSlotAhead < n)
      prefetch(&slots_[hashes[i + kSlotAhead] & mask]);
    if (i + kEntryAhead < n) {
      std::uint64_t s = slots_[hashes[i + kEntryAhead] & mask];
      if (s != 0)
        prefetch(&entries_[(s & 0xffffffffu) - 1]);
    }
    if (i + kNameAhead < n) {
      std::uint64_t s = slots_[hashes[i + kNameAhead] & mask];
      if (s != 0)
        prefetch(entries_[(s & 0xffffffffu) - 1].first.data());
    }
    std::size_t at = position_at(names[i], hashes[i]);
    if (at != entries_.size())
      (*out)[i] = &entries_[at];
  }
}

void FileTable::rehash() {
  std::fill(slots_.begin(), slots_.end(), 0);
  for (std::size_t at = 0; at < entries_.size(); ++at) {
    std::uint64_t h = name_hash(entries_[at].first);
    slots_[slot_of(entries_[at].first, h)] = (h >> 32 << 32) | (at + 1);
  }
}

void FileTable::reserve(std::size_t n) {
  entries_.reserve(n);
  erased_.reserve(n);
  std::size_t want = 16;
  while (want < 2 * n)
    want *= 2;
  if (want <= slots_.size())
    return;
  slots_.assign(want, 0);
  rehash();
}

void FileTable::grow() {
  // At most half full: a miss ends within a slot or two.
  if (2 * (entries_.size() + 1) > slots_.size())
    reserve(std::max<std::size_t>(16, 2 * entries_.size()));
}

std::pair<FileTable::iterator, bool> FileTable::emplace(const std::string& name,
                                                         const FileRecord& r) {
  return add(name, r);
}

std::pair<FileTable::iterator, bool> FileTable::emplace(std::string&& name, const FileRecord& r) {
  return add(std::move(name), r);
}

template <typename Name>
std::pair<FileTable::iterator, bool> FileTable::add(Name&& name, const FileRecord& r) {
  grow();
  std::uint64_t h = name_hash(name);
  std::size_t slot = slot_of(name, h);
  if (by_stem_ && ((slot - h) & (slots_.size() - 1)) > kLongestRun) {
    by_stem_ = false;
    rehash();
    h = name_hash(name);
    slot = slot_of(name, h);
  }
  if (slots_[slot] != 0) {
    std::size_t at = (slots_[slot] & 0xffffffffu) - 1;
    if (!erased_[at])
      return {iterator(this, at), false};
    // Added again after it was erased: in its old place.
    erased_[at] = 0;
    entries_[at].second = r;
    ++live_;
    return {iterator(this, at), true};
  }
  entries_.emplace_back(std::forward<Name>(name), r);
  erased_.push_back(0);
  slots_[slot] = (h >> 32 << 32) | entries_.size();
  ++live_;
  return {iterator(this, entries_.size() - 1), true};
}

void update_file_record(FileRecord* now, const FileRecord& r) {
  FileRecord before = *now;
  *now = r;
  now->present = before.present;
  bool same = before.hash == r.hash && before.size == r.size && before.mtime == r.mtime;
  now->text_size = same ? before.text_size : 0;
  now->text_at = same ? before.text_at : 0;
}

FileRecord& FileTable::operator[](const std::string& name) {
  return emplace(name, FileRecord()).first->second;
}

void FileTable::erase(iterator it) {
  if (it.at_ >= entries_.size() || erased_[it.at_])
    return;
  erased_[it.at_] = 1;
  entries_[it.at_].second = FileRecord();
  --live_;
}

bool is_plain_file_name(const std::string& name) {
  // Looked at for every entry of galaxy.lock: by size first, not by
  // comparing the name with "." and ".." as text.
  std::size_t n = name.size();
  if (n == 0 || (n <= 2 && name[0] == '.' && name[n - 1] == '.'))
    return false;
  // Eight bytes at a time: a byte at a time this was a tenth of reading
  // galaxy.lock's entries.
  auto plain = [](std::uint64_t w) {
    using common::word_has_byte;
    return !(word_has_byte(w, '/') | word_has_byte(w, '\\') | word_has_byte(w, ':') |
             word_has_byte(w, 0));
  };
  const char* p = name.data();
  if (n < 8) {
    for (std::size_t i = 0; i < n; ++i)
      if (p[i] == '/' || p[i] == '\\' || p[i] == ':' || p[i] == '\0')
        return false;
    return true;
  }
  // The last word read where the name ends, over bytes already looked at.
  for (std::size_t i = 0; i + 8 < n; i += 8)
    if (!plain(common::load_word(p + i)))
      return false;
  return plain(common::load_word(p + n - 8));
}

bool can_record_name(const std::string& name) {
  return is_utf8(name.data(), name.size());
}

namespace {

using nlohmann::json;

// JSON text that never throws: drop_unrecordable leaves no text that is
// not UTF-8, and should any be left, a replacement character stands in.
std::string text_of(const json& j) {
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// An array or object with each of its entries on a line of its own.
std::string one_entry_a_line(const json& j) {
  if (j.empty())
    return text_of(j);
  bool array = j.is_array();
  std::string text = array ? "[" : "{";
  for (auto it = j.begin(); it != j.end(); ++it) {
    text += it == j.begin() ? "\n  " : ",\n  ";
    if (!array)
      text += text_of(json(it.key())) + ": ";
    text += text_of(*it);
  }
  return text + (array ? "\n ]" : "\n }");
}

bool same_routes(const std::vector<SheetRoute>& a, const std::vector<SheetRoute>& b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].line != b[i].line || a[i].column != b[i].column || a[i].to != b[i].to)
      return false;
  return true;
}

bool same_system(const SystemRecord& x, const SystemRecord& y) {
  return x.name == y.name && x.sheet == y.sheet && x.list == y.list &&
         x.baked_from == y.baked_from && x.map_known == y.map_known &&
         x.map.bodies == y.map.bodies &&
         x.map.stations == y.map.stations && x.map.entities == y.map.entities &&
         x.map.route_lists == y.map.route_lists && x.map.routes == y.map.routes &&
         x.checked == y.checked && x.findings == y.findings && same_routes(x.routes, y.routes) &&
         x.page == y.page;
}

// Whether `s` goes into JSON as it is: ASCII with nothing to escape, as
// almost every name and every hash in galaxy.lock is.
bool plain_ascii(const std::string& s) {
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
      return false;
  }
  return true;
}

// JSON string text as nlohmann's dump writes it (no ASCII escaping):
// written by hand because a big galaxy's manifest is mostly strings, and
// building a JSON value for each cost more than the rest of a no-change
// build. Text that is not UTF-8 goes through the library, which replaces it.
void append_string(std::string* out, const std::string& s) {
  if (plain_ascii(s)) {
    out->push_back('"');
    *out += s;
    out->push_back('"');
    return;
  }
  if (!is_utf8(s.data(), s.size())) {
    *out += text_of(json(s));
    return;
  }
  static const char hex[] = "0123456789abcdef";
  out->push_back('"');
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': *out += "\\\""; break;
      case '\\': *out += "\\\\"; break;
      case '\b': *out += "\\b"; break;
      case '\f': *out += "\\f"; break;
      case '\n': *out += "\\n"; break;
      case '\r': *out += "\\r"; break;
      case '\t': *out += "\\t"; break;
      default:
        if (c < 0x20) {
          *out += "\\u00";
          out->push_back(hex[c >> 4]);
          out->push_back(hex[c & 15]);
        } else {
          out->push_back(ch);
        }
    }
  }
  out->push_back('"');
}

void append_strings(std::string* out, const std::vector<std::string>& list) {
  out->push_back('[');
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0)
      out->push_back(',');
    append_string(out, list[i]);
  }
  out->push_back(']');
}

// Keys are literals, their lengths known where they are written: a big
// galaxy's galaxy.lock is some million of them.
template <std::size_t N>
void append_field(std::string* out, const char (&key)[N], const std::string& value) {
  out->append(key, N - 1);
  append_string(out, value);
}

// A hash's text, or "" for none, written in place with no string of its own.
template <std::size_t N>
void append_field(std::string* out, const char (&key)[N], const Hash& h) {
  out->append(key, N - 1);
  out->push_back('"');
  append_hash_text(out, h);
  out->push_back('"');
}

void append_number(std::string* out, long long n) {
  char digits[24];
  std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, n);
  out->append(digits, static_cast<std::size_t>(r.ptr - digits));
}

template <std::size_t N>
void append_number(std::string* out, const char (&key)[N], long long n) {
  out->append(key, N - 1);
  append_number(out, n);
}

// One system's entry, its keys in order as a JSON object keeps them.
void append_system(std::string* out, const SystemRecord& s) {
  append_field(out, "{\"baked_from\":", s.baked_from);
  bool checked = !s.checked.empty();
  if (checked) {
    append_field(out, ",\"checked\":", s.checked);
    *out += ",\"findings\":";
    append_strings(out, s.findings);
  }
  append_field(out, ",\"list\":", s.list);
  if (s.map_known) {
    append_number(out, ",\"map\":{\"bodies\":", s.map.bodies);
    append_number(out, ",\"entities\":", s.map.entities);
    append_number(out, ",\"route_lists\":", s.map.route_lists);
    *out += ",\"routes\":";
    append_strings(out, s.map.routes);
    append_number(out, ",\"stations\":", s.map.stations);
    out->push_back('}');
  }
  append_field(out, ",\"name\":", s.name);
  if (!s.page.empty())
    append_field(out, ",\"page\":", s.page);
  if (checked) {
    *out += ",\"routes\":[";
    for (std::size_t i = 0; i < s.routes.size(); ++i) {
      if (i > 0)
        out->push_back(',');
      append_number(out, "[", s.routes[i].line);
      append_number(out, ",", s.routes[i].column);
      out->push_back(',');
      append_string(out, s.routes[i].to);
      out->push_back(']');
    }
    out->push_back(']');
  }
  append_field(out, ",\"sheet\":", s.sheet);
  out->push_back('}');
}

bool text_is_utf8(const std::string& t) {
  return plain_ascii(t) || is_utf8(t.data(), t.size());
}

bool all_utf8(const std::vector<std::string>& texts) {
  for (const std::string& t : texts)
    if (!text_is_utf8(t))
      return false;
  return true;
}

bool routes_utf8(const std::vector<SheetRoute>& routes) {
  for (const SheetRoute& r : routes)
    if (!text_is_utf8(r.to))
      return false;
  return true;
}

}  // namespace

void drop_unrecordable(Manifest* m, const std::vector<bool>* only) {
  for (std::size_t i = 0; i < m->systems.size(); ++i) {
    if (only && (i >= only->size() || !(*only)[i]))
      continue;
    SystemRecord& s = m->systems[i];
    if (s.map_known && !all_utf8(s.map.routes)) {
      s.map_known = false;
      s.map = MapSummary();
    }
    if (!s.checked.empty() && (!all_utf8(s.findings) || !routes_utf8(s.routes))) {
      s.checked.clear();
      s.findings.clear();
      s.routes.clear();
    }
  }
  for (const RouteNote& n : m->route_findings) {
    if (!text_is_utf8(n.message)) {
      m->route_key.clear();
      m->route_findings.clear();
      return;
    }
  }
}

bool same_keys_recorded(const Manifest& a, const Manifest& b) {
  return a.version == b.version && a.design_sheet == b.design_sheet && a.seeds == b.seeds &&
         a.pages_key == b.pages_key && a.map_part_key == b.map_part_key &&
         a.graph_key == b.graph_key && a.index_key == b.index_key &&
         a.search_part_key == b.search_part_key && a.route_key == b.route_key;
}

bool same_systems_recorded(const Manifest& a, const Manifest& b) {
  if (!same_keys_recorded(a, b) || a.systems.size() != b.systems.size())
    return false;
  for (std::size_t i = 0; i < a.systems.size(); ++i)
    if (!same_system(a.systems[i], b.systems[i]))
      return false;
  return true;
}

FileRecord file_record(const std::string& path, const std::string& bytes) {
  return file_record(path, bytes, hash_of(bytes));
}

FileRecord file_record(const std::string& path, const std::string& bytes, const Hash& hash) {
  FileStamp stamp;
  if (!file_layer().stamp(path, &stamp))
    stamp = FileStamp();
  return file_record(stamp, bytes, hash);
}

FileRecord file_record(const FileStamp& stamp, const std::string& bytes, const Hash& hash) {
  FileRecord r{hash, bytes.size(), 0};
  if (stamp.size == bytes.size())
    r.mtime = stamp.mtime;
  return r;
}

bool stamp_vouches(const FileRecord& r, unsigned long long size, std::int64_t mtime,
                   std::int64_t written) {
  return r.mtime != 0 && r.size == size && r.mtime == mtime && mtime < written;
}

namespace {

// The galaxy.lock a manifest was loaded from, as a source of the text of
// the entries a build left as they were. It is read a run of entries at a
// time straight into the new text, never held whole.
struct OldEntries {
  const Manifest& old;
  const std::vector<std::size_t>& before;
  const std::string& path;
  std::unique_ptr<std::istream> in;
  bool opened = false;
  bool usable = true;
  // With a draft, runs are named there, not read: only their bounds are.
  ManifestDraft* draft = nullptr;

  bool byte_at(std::uint64_t at, char want) {
    if (!in->seekg(static_cast<std::streamoff>(at)))
      return false;
    std::istream::int_type c = in->get();
    return c != std::istream::traits_type::eof() && static_cast<char>(c) == want;
  }

  bool stands_as_loaded() const {
    FileStamp stamp;
    return old.written != 0 && file_layer().stamp(path, &stamp) &&
           stamp.size == old.text_size && stamp.mtime == old.written;
  }

  // Where system `i` of `m` stands in the old text, when its record there
  // is the same; else null.
  const EntryText* entry(const Manifest& m, std::size_t i) const {
    if (!usable || i >= before.size() || before[i] >= old.systems.size() ||
        old.system_text.size() != old.systems.size())
      return nullptr;
    const EntryText& t = old.system_text[before[i]];
    return t.size != 0 && same_system(m.systems[i], old.systems[before[i]]) ? &t : nullptr;
  }

  // Appends the old text's `n` bytes from `at`, which begin with `first`
  // and end with `last` (an entry's bounds); on failure appends nothing and
  // copies no more.
  bool copy(std::uint64_t at, std::uint64_t n, char first, char last, std::string* text) {
    if (!opened) {
      opened = true;
      usable = stands_as_loaded();
      if (usable)
        in = file_layer().open_seekable(path);
      usable = usable && in != nullptr;
    }
    std::size_t start = text->size();
    if (usable && n != 0 && draft != nullptr) {
      usable = byte_at(at, first) && byte_at(at + n - 1, last);
      if (usable)
        draft->runs.push_back({start, at, n});
      return usable;
    }
    if (usable && n != 0) {
      text->resize(start + n);
      usable = static_cast<bool>(in->seekg(static_cast<std::streamoff>(at))) &&
               static_cast<bool>(in->read(&(*text)[start], static_cast<std::streamsize>(n))) &&
               (*text)[start] == first && text->back() == last;
    }
    if (!usable)
      text->resize(start);
    return usable;
  }
};

// A file's entry, `"NAME": ["HASH",SIZE,MTIME]` on a line of its own:
// made in one piece and appended once, as a big galaxy.lock is mostly these.
void append_file_entry(std::string* text, bool first, const std::string& name,
                       const FileRecord& f) {
  const std::size_t kShortName = 64;
  if (name.size() > kShortName || !plain_ascii(name)) {
    text->append(first ? "\n  " : ",\n  ");
    append_string(text, name);
    append_field(text, ": [", f.hash);
    text->push_back(',');
    append_number(text, static_cast<long long>(f.size));
    text->push_back(',');
    append_number(text, f.mtime);
    text->push_back(']');
    return;
  }
  char line[kShortName + 96];
  char* p = line;
  // A whole number's digits at `p`, 20 at most.
  auto put_number = [](char* at, long long n) {
    char digits[24];
    std::size_t size = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
    std::memcpy(at, digits, size);
    return at + size;
  };
  if (!first)
    *p++ = ',';
  std::memcpy(p, "\n  \"", 4);
  p += 4;
  std::memcpy(p, name.data(), name.size());
  p += name.size();
  std::memcpy(p, "\": [\"", 5);
  p += 5;
  if (f.hash.known)
    p = put_hash(p, f.hash);
  *p++ = '"';
  *p++ = ',';
  p = put_number(p, static_cast<long long>(f.size));
  *p++ = ',';
  p = put_number(p, f.mtime);
  *p++ = ']';
  text->append(line, static_cast<std::size_t>(p - line));
}

// The first 16 bytes of `name`, zeros past its end, as two numbers that
// compare as the bytes do: copied once and put in order a word at a time,
// not shifted in a byte at a time, which cost as much as the sort.
void name_head(const std::string& name, std::uint64_t head[2]) {
  unsigned char bytes[16] = {};
  std::memcpy(bytes, name.data(), std::min<std::size_t>(name.size(), sizeof bytes));
  for (int w = 0; w < 2; ++w) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
      v = v << 8 | bytes[8 * w + i];
    head[w] = v;
  }
}

void append_files(const FileTable& files, std::string* text, OldEntries* from) {
  if (files.empty()) {
    *text += "{}";
    return;
  }
  // Sorted by the first bytes of each name, held beside it, and only on a
  // tie by the names themselves: 120,000 names compared where they stand
  // were a cache miss a comparison.
  struct Sorted {
    std::uint64_t head[2];
    const FileTable::Entry* entry;
  };
  std::vector<Sorted> sorted;
  sorted.reserve(files.size());
  for (const auto& entry : files) {
    Sorted s{{0, 0}, &entry};
    name_head(entry.first, s.head);
    sorted.push_back(s);
  }
  auto before = [](const Sorted& a, const Sorted& b) {
    if (a.head[0] != b.head[0])
      return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1])
      return a.head[1] < b.head[1];
    return a.entry->first < b.entry->first;
  };
  // The table holds galaxy.lock's entries in its order, by name, and then
  // those added since: only they are sorted, and merged in.
  auto tail = std::is_sorted_until(sorted.begin(), sorted.end(), before);
  std::sort(tail, sorted.end(), before);
  std::inplace_merge(sorted.begin(), tail, sorted.end(), before);
  *text += "{";
  // Entries that stood side by side in the old text, as they were, are
  // copied in one read: `run` of them, from `run_first`.
  std::size_t run_first = 0, run = 0;
  std::uint64_t run_at = 0, run_end = 0;
  auto flush = [&] {
    if (run == 0)
      return;
    std::size_t mark = text->size();
    if (run_first != 0)
      text->push_back(',');
    if (!from->copy(run_at, run_end - run_at, '\n', ']', text)) {
      text->resize(mark);
      for (std::size_t i = run_first; i < run_first + run; ++i)
        append_file_entry(text, i == 0, sorted[i].entry->first, sorted[i].entry->second);
    }
    run = 0;
  };
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const FileRecord& r = sorted[i].entry->second;
    bool copied = from != nullptr && from->usable && r.text_size != 0;
    if (copied && run != 0 && r.text_at == run_end + 1) {
      run_end = r.text_at + r.text_size;
      ++run;
      continue;
    }
    flush();
    if (copied) {
      run_first = i;
      run = 1;
      run_at = r.text_at;
      run_end = r.text_at + r.text_size;
    } else {
      append_file_entry(text, i == 0, sorted[i].entry->first, r);
    }
  }
  flush();
  *text += "\n }";
}

// Systems [first, first + count) of `m`, made from their records.
void append_made_systems(const Manifest& m, std::size_t first, std::size_t count,
                         std::string* text) {
  for (std::size_t i = first; i < first + count; ++i) {
    *text += i == 0 ? "\n  " : ",\n  ";
    append_system(text, m.systems[i]);
  }
}

// Each system's entry made from its record, or, with `from`, copied where
// the old text holds the same: a run of entries that stand side by side
// there in one read.
void append_systems(const Manifest& m, std::string* text, OldEntries* from) {
  if (m.systems.empty()) {
    *text += "[]";
    return;
  }
  *text += "[";
  std::size_t run_first = 0, run_count = 0;
  std::uint64_t run_at = 0, run_end = 0;
  auto flush = [&] {
    if (run_count == 0)
      return;
    std::size_t mark = text->size();
    *text += run_first == 0 ? "\n  " : ",\n  ";
    if (!from->copy(run_at, run_end - run_at, '{', '}', text)) {
      text->resize(mark);
      append_made_systems(m, run_first, run_count, text);
    }
    run_count = 0;
  };
  for (std::size_t i = 0; i < m.systems.size(); ++i) {
    const EntryText* t = from ? from->entry(m, i) : nullptr;
    if (t != nullptr && run_count != 0 && t->follows && t->at == run_end + 4) {
      run_end = t->at + t->size;
      ++run_count;
      continue;
    }
    flush();
    if (t != nullptr) {
      run_first = i;
      run_count = 1;
      run_at = t->at;
      run_end = t->at + t->size;
    } else {
      append_made_systems(m, i, 1, text);
    }
  }
  flush();
  *text += "\n ]";
}

json route_check_json(const Manifest& m) {
  json findings = json::array();
  for (const RouteNote& n : m.route_findings)
    findings.push_back(json::array({n.system, n.line, n.column, n.message}));
  return {{"key", m.route_key}, {"findings", std::move(findings)}};
}

// The fields in the order of their names, and one line per system and per
// file: short to read, quick to parse. Each system and file is made into
// text on its own, never the whole manifest as one JSON tree, which cost
// several times the size of the text for a big galaxy.
std::string manifest_text_from(const Manifest& m, OldEntries* from) {
  // About what a big galaxy's entries take, so that the text grows once.
  std::string text;
  // A draft holds only what changed.
  if (from == nullptr || from->draft == nullptr)
    text.reserve(4096 + 96 * m.files.size() + 400 * m.systems.size());
  text += "{\n \"design_sheet\": " + text_of(json(m.design_sheet));
  if (m.design_mtime != 0)
    text += ",\n \"design_stamp\": " +
            one_entry_a_line({{"size", m.design_size}, {"mtime", m.design_mtime}});
  text += ",\n \"files\": ";
  append_files(m.files, &text, from);
  text += ",\n \"galaxy_version\": " + text_of(json(m.version));
  if (!m.graph_key.empty())
    text += ",\n \"page_graph\": " + text_of(json(m.graph_key));
  if (!m.index_key.empty())
    text += ",\n \"page_index\": " + text_of(json(m.index_key));
  if (!m.map_part_key.empty())
    text += ",\n \"page_map\": " + text_of(json(m.map_part_key));
  if (!m.search_part_key.empty())
    text += ",\n \"page_search\": " + text_of(json(m.search_part_key));
  if (!m.pages_key.empty())
    text += ",\n \"pages\": " + text_of(json(m.pages_key));
  if (!m.route_key.empty())
    text += ",\n \"route_check\": " + one_entry_a_line(route_check_json(m));
  if (!m.seeds.empty())
    text += ",\n \"seeds\": " + text_of(json(m.seeds));
  text += ",\n \"systems\": ";
  append_systems(m, &text, from);
  // Appended in place: `text + ...` made a copy of it all (of a big
  // galaxy, twice its 17 MB at the peak of the build).
  text += "\n}\n";
  return text;
}

}  // namespace

std::string manifest_text(const Manifest& m) {
  return manifest_text_from(m, nullptr);
}

std::string manifest_text(const Manifest& m, const Manifest& old,
                          const std::vector<std::size_t>& before, const std::string& old_path) {
  OldEntries from{old, before, old_path, {}, false, true};
  std::string text = manifest_text_from(m, &from);
  // Copied from a galaxy.lock that changed while it was read: made anew.
  if (from.opened && !from.stands_as_loaded())
    return manifest_text(m);
  return text;
}

void draft_manifest(const Manifest& m, const Manifest& old,
                    const std::vector<std::size_t>& before, const std::string& old_path,
                    ManifestDraft* draft) {
  draft->runs.clear();
  draft->old_stamp.size = old.text_size;
  draft->old_stamp.mtime = old.written;
  OldEntries from{old, before, old_path, {}, false, true, draft};
  draft->made = manifest_text_from(m, &from);
  if (from.opened && !from.stands_as_loaded()) {
    draft->runs.clear();
    draft->made = manifest_text(m);
  }
}

std::vector<FilePiece> draft_pieces(const ManifestDraft& draft) {
  std::vector<FilePiece> pieces;
  pieces.reserve(2 * draft.runs.size() + 1);
  std::size_t made_at = 0;
  auto made_up_to = [&](std::size_t end) {
    if (end > made_at) {
      FilePiece p;
      p.data = draft.made.data() + made_at;
      p.size = end - made_at;
      pieces.push_back(p);
    }
    made_at = end;
  };
  for (const ManifestDraft::Run& r : draft.runs) {
    made_up_to(r.made_at);
    FilePiece p;
    p.at = r.old_at;
    p.size = static_cast<std::size_t>(r.size);
    pieces.push_back(p);
  }
  made_up_to(draft.made.size());
  return pieces;
}

}  // namespace galaxy
