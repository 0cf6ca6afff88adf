// Reads galaxy.lock as it streams by, straight into the manifest's
// structs: a no-change build of a big galaxy does little else, and a JSON
// tree of it first cost more than all the rest of such a build.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/byte_words.h"
#include "common/platform.h"
#include "galaxy/file_layer.h"
#include "galaxy/manifest.h"
#include "galaxy/output_files.h"
#include "sheetlint/cell_checks.h"
#include "galaxy/utf8_path.h"

namespace galaxy {

namespace {

using json = nlohmann::json;

// Where the reader stands in the layout that manifest.h shows.
enum class At {
  kTop, kRoot, kDesignStamp, kSystems, kSystem, kMap, kMapRoutes, kFindings, kRoutes,
  kRoute, kFiles, kFileArray, kFileObject, kRouteCheck, kRouteNotes, kRouteNote, kSkip,
};

// One value as the parser hands it over.
struct Scalar {
  enum Kind { kString, kUnsigned, kNegative, kOther } kind;
  std::string* text;
  std::uint64_t number;  // kUnsigned
};

// The strings and numbers of a big galaxy.lock are some 40 MB of bytes:
// looked at a byte at a time they were a third of reading it.
using common::kByteOnes;
using common::load_word;
using common::word_has_below;
using common::word_has_byte;
using common::word_has_high;

// A word of a JSON string's inside with nothing to stop at: no quote, no
// backslash, no control byte.
bool plain_word(std::uint64_t w) {
  return !(word_has_byte(w, '"') | word_has_byte(w, '\\') | word_has_below(w, 0x20));
}

bool eight_digits(std::uint64_t w) {
  return (w & (kByteOnes * 0xf0)) == kByteOnes * 0x30 &&
         ((w + kByteOnes * 0x06) & (kByteOnes * 0xf0)) == kByteOnes * 0x30;
}

// The value of eight digits, the first one highest.
std::uint64_t value_of_digits(std::uint64_t w) {
  w -= kByteOnes * '0';
  w = (w * 10 + (w >> 8)) & 0x00ff00ff00ff00ffull;          // pairs
  w = (w * 100 + (w >> 16)) & 0x0000ffff0000ffffull;        // fours
  return (w * 10000 + (w >> 32)) & 0xffffffffull;           // all eight
}

bool is_hash_text(const std::string& s) {
  static const std::size_t kHashSize = content_hash("").size();
  return s.empty() || s.size() == kHashSize;
}

bool as_int(const Scalar& v, int* out) {
  if (v.kind != Scalar::kUnsigned || v.number > static_cast<std::uint64_t>(INT32_MAX))
    return false;
  *out = static_cast<int>(v.number);
  return true;
}

bool as_mtime(const Scalar& v, std::int64_t* out) {
  if (v.kind != Scalar::kUnsigned && v.kind != Scalar::kNegative)
    return false;
  *out = static_cast<std::int64_t>(v.number);
  return true;
}

bool take_hash(const Scalar& v, std::string* out) {
  if (v.kind != Scalar::kString || !is_hash_text(*v.text))
    return false;
  *out = std::move(*v.text);
  return true;
}

// A hash held as its number: "" for none, else content_hash's text alone.
bool take_hash(const Scalar& v, Hash* out) {
  if (v.kind != Scalar::kString)
    return false;
  if (v.text->empty()) {
    *out = Hash();
    return true;
  }
  return parse_hash(v.text->data(), v.text->size(), out);
}

bool take_string(const Scalar& v, std::string* out) {
  if (v.kind != Scalar::kString)
    return false;
  *out = std::move(*v.text);
  return true;
}

// Vectors that lists are read into, kept from one entry to the next by
// the reader of one galaxy.lock. (Not thread-local: MinGW destroys such
// objects after their thread's storage is gone.)
struct ListScratch {
  std::tuple<std::vector<std::string>, std::vector<SheetRoute>> kept;
  template <typename T>
  std::vector<T>& of() {
    return std::get<std::vector<T>>(kept);
  }
};

// Text in the layout manifest_text writes it, read a piece at a time: each
// step either takes what it expects and moves on, or says false.
struct Layout {
  const char* p;
  const char* end;
  ListScratch* scratch;

  // Of a literal: its length is known where it is written.
  template <std::size_t N>
  bool word(const char (&text)[N]) {
    const std::size_t n = N - 1;
    if (static_cast<std::size_t>(end - p) < n || std::memcmp(p, text, n) != 0)
      return false;
    p += n;
    return true;
  }

  // A string with nothing to unescape: UTF-8 without control bytes.
  bool text(std::string* out) {
    if (p == end || *p != '"')
      return false;
    const char* start = ++p;
    bool wide = false;
    for (std::uint64_t w; end - p >= 8 && plain_word(w = load_word(p)); p += 8)
      wide = wide || word_has_high(w);
    for (; p != end && *p != '"'; ++p) {
      unsigned char c = static_cast<unsigned char>(*p);
      if (c < 0x20 || c == '\\')
        return false;
      wide = wide || c >= 0x80;
    }
    std::size_t n = static_cast<std::size_t>(p - start);
    if (p == end || (wide && !is_utf8(start, n)))
      return false;
    out->assign(start, n);
    ++p;
    return true;
  }

  // Read where it stands: a hash is never text of its own in memory.
  bool hash(Hash* out) {
    if (p == end || *p != '"')
      return false;
    const char* start = p + 1;
    const char* close = static_cast<const char*>(std::memchr(start, '"', static_cast<std::size_t>(end - start)));
    if (close == nullptr)
      return false;
    std::size_t n = static_cast<std::size_t>(close - start);
    if (n == 0)
      *out = Hash();
    else if (!parse_hash(start, n, out))
      return false;
    p = close + 1;
    return true;
  }

  // A whole number from 0 to INT32_MAX, written as JSON writes it.
  bool number(int* out) {
    const char* start = p;
    std::uint64_t n = 0;
    for (; p != end && *p >= '0' && *p <= '9' && n <= static_cast<std::uint64_t>(INT32_MAX); ++p)
      n = n * 10 + static_cast<unsigned>(*p - '0');
    if (p == start || n > static_cast<std::uint64_t>(INT32_MAX) || (*start == '0' && p - start > 1) ||
        (p != end && ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E')))
      return false;
    *out = static_cast<int>(n);
    return true;
  }

  // Lists are read into a vector kept from one entry to the next and then
  // moved into one of their own size: growing each from empty cost a few
  // allocations an entry, and a big galaxy.lock holds tens of thousands.
  // `item` reads one element into the blank one it is given.
  template <typename T, typename ReadItem>
  bool list(std::vector<T>* out, const T& blank, ReadItem item) {
    if (!word("["))
      return false;
    if (word("]"))
      return true;
    std::vector<T>& read = scratch->template of<T>();
    read.clear();
    do {
      read.push_back(blank);
      if (!item(&read.back()))
        return false;
    } while (word(","));
    out->reserve(out->size() + read.size());
    out->insert(out->end(), std::make_move_iterator(read.begin()),
                std::make_move_iterator(read.end()));
    return word("]");
  }

  bool texts(std::vector<std::string>* out) {
    return list(out, std::string(), [this](std::string* t) { return text(t); });
  }

  bool routes(std::vector<SheetRoute>* out) {
    return list(out, SheetRoute{0, 0, ""}, [this](SheetRoute* r) {
      return word("[") && number(&r->line) && word(",") && number(&r->column) && word(",") &&
             text(&r->to) && word("]");
    });
  }

  bool map(MapSummary* m) {
    return word("{\"bodies\":") && number(&m->bodies) && word(",\"entities\":") &&
           number(&m->entities) && word(",\"route_lists\":") && number(&m->route_lists) &&
           word(",\"routes\":") && texts(&m->routes) && word(",\"stations\":") &&
           number(&m->stations) && word("}");
  }

  // A system's entry, its fields in the order manifest_text writes them.
  bool system(SystemRecord* s) {
    if (!word("{\"baked_from\":") || !hash(&s->baked_from))
      return false;
    bool checked = word(",\"checked\":");
    if (checked && !(hash(&s->checked) && word(",\"findings\":") && texts(&s->findings)))
      return false;
    if (!word(",\"list\":") || !hash(&s->list))
      return false;
    s->map_known = word(",\"map\":");
    if (s->map_known && !map(&s->map))
      return false;
    if (!word(",\"name\":") || !text(&s->name) || !is_plain_file_name(s->name))
      return false;
    if (word(",\"page\":") && !hash(&s->page))
      return false;
    if (checked && !(word(",\"routes\":") && routes(&s->routes)))
      return false;
    return word(",\"sheet\":") && hash(&s->sheet) && word("}");
  }
};

// Bits of the fields an entry has shown so far.
enum Field : unsigned {
  kVersion = 1, kDesign = 2, kSystemsSeen = 4, kFilesSeen = 8,
  kName = 1, kSheet = 2, kList = 4, kBakedFrom = 8, kChecked = 16, kFindingsSeen = 32,
  kRoutesSeen = 64,
  kBodies = 1, kStations = 2, kEntities = 4, kRouteLists = 8, kMapRoutesSeen = 16,
  kHash = 1, kSize = 2, kMtime = 4,
  kKey = 1, kNotes = 2,
};

struct Reader : nlohmann::json_sax<json> {
  Reader(Manifest* manifest, const char* text) : m(manifest), base(text) {}
  Manifest* m;
  ListScratch lists;
  const char* base;  // of the whole text
  std::string why = "it lacks the fields of a manifest";
  std::vector<At> stack{At::kTop};
  std::string field;  // the key of the value that comes next
  unsigned root = 0, stamp = 0, system_fields = 0, map_fields = 0, file_fields = 0;
  unsigned check_fields = 0;
  RouteNote note;
  SystemRecord system;
  SheetRoute route;
  int items = 0;  // of the route or file array being read
  std::string file_name;
  FileRecord file;

  At at() const { return stack.back(); }

  bool fail(const std::string& text) {
    why = text;
    return false;
  }
  bool bad_system() { return fail("a system entry is malformed"); }
  bool bad_file() { return fail("the entry of file '" + file_name + "' is malformed"); }

  bool root_value(const Scalar& v) {
    if (field == "galaxy_version") {
      root |= kVersion;
      return take_string(v, &m->version) || fail("it lacks the fields of a manifest");
    }
    if (field == "design_sheet") {
      root |= kDesign;
      return take_hash(v, &m->design_sheet) || fail("it lacks the fields of a manifest");
    }
    if (field == "seeds")
      return take_string(v, &m->seeds) || fail("its \"seeds\" is not text");
    if (field == "pages")
      return take_hash(v, &m->pages_key) || fail("its \"pages\" is not a hash");
    if (field == "page_graph")
      return take_hash(v, &m->graph_key) || fail("its \"page_graph\" is not a hash");
    if (field == "page_index")
      return take_hash(v, &m->index_key) || fail("its \"page_index\" is not a hash");
    if (field == "page_map")
      return take_hash(v, &m->map_part_key) || fail("its \"page_map\" is not a hash");
    if (field == "page_search")
      return take_hash(v, &m->search_part_key) || fail("its \"page_search\" is not a hash");
    return true;  // a field this version does not know
  }

  bool stamp_value(const Scalar& v) {
    if (field == "size" && v.kind == Scalar::kUnsigned) {
      stamp |= kSize;
      m->design_size = v.number;
      return true;
    }
    if (field == "mtime" && as_mtime(v, &m->design_mtime))
      return true;
    return field == "size" || field == "mtime" ? fail("it lacks the fields of a manifest") : true;
  }

  bool system_value(const Scalar& v) {
    if (field == "name") {
      system_fields |= kName;
      return take_string(v, &system.name) || bad_system();
    }
    struct { const char* key; unsigned bit; Hash* to; } fields[] = {
        {"sheet", kSheet, &system.sheet},
        {"list", kList, &system.list},   {"baked_from", kBakedFrom, &system.baked_from},
        {"checked", kChecked, &system.checked},
        {"page", 0, &system.page},
    };
    for (const auto& f : fields) {
      if (field != f.key)
        continue;
      system_fields |= f.bit;
      return take_hash(v, f.to) || bad_system();
    }
    return true;
  }

  bool map_value(const Scalar& v) {
    struct { const char* key; unsigned bit; int* to; } fields[] = {
        {"bodies", kBodies, &system.map.bodies},
        {"stations", kStations, &system.map.stations},
        {"entities", kEntities, &system.map.entities},
        {"route_lists", kRouteLists, &system.map.route_lists},
    };
    for (const auto& f : fields) {
      if (field != f.key)
        continue;
      map_fields |= f.bit;
      return as_int(v, f.to) || bad_system();
    }
    return true;
  }

  bool route_value(const Scalar& v) {
    int n = items++;
    bool ok = n == 0   ? as_int(v, &route.line)
              : n == 1 ? as_int(v, &route.column)
              : n == 2 && take_string(v, &route.to);
    return ok || bad_system();
  }

  bool file_array_value(const Scalar& v) {
    int n = items++;
    bool ok = n == 0   ? take_hash(v, &file.hash) && !file.hash.empty()
              : n == 1 ? v.kind == Scalar::kUnsigned && (file.size = v.number, true)
              : n == 2 && as_mtime(v, &file.mtime);
    return ok || bad_file();
  }

  bool file_object_value(const Scalar& v) {
    if (field == "hash") {
      file_fields |= kHash;
      return (take_hash(v, &file.hash) && !file.hash.empty()) || bad_file();
    }
    if (field == "size") {
      file_fields |= kSize;
      return (v.kind == Scalar::kUnsigned && (file.size = v.number, true)) || bad_file();
    }
    if (field == "mtime")
      return as_mtime(v, &file.mtime) || bad_file();
    return true;
  }

  bool bad_check() { return fail("the route check is malformed"); }

  bool note_value(const Scalar& v) {
    int n = items++;
    bool ok = n == 0   ? as_int(v, &note.system)
              : n == 1 ? as_int(v, &note.line)
              : n == 2 ? as_int(v, &note.column)
              : n == 3 && take_string(v, &note.message);
    return ok || bad_check();
  }

  bool value(Scalar v) {
    switch (at()) {
      case At::kRouteCheck:
        if (field != "key")
          return true;
        check_fields |= kKey;
        return (take_hash(v, &m->route_key) && !m->route_key.empty()) || bad_check();
      case At::kRouteNote: return note_value(v);
      case At::kRouteNotes: return bad_check();
      case At::kRoot: return root_value(v);
      case At::kDesignStamp: return stamp_value(v);
      case At::kSystem: return system_value(v);
      case At::kMap: return map_value(v);
      case At::kMapRoutes:
      case At::kFindings: {
        std::vector<std::string>& to = at() == At::kMapRoutes ? system.map.routes : system.findings;
        if (v.kind != Scalar::kString)
          return bad_system();
        to.push_back(std::move(*v.text));
        return true;
      }
      case At::kRoute: return route_value(v);
      case At::kFileArray: return file_array_value(v);
      case At::kFileObject: return file_object_value(v);
      case At::kSkip: return true;
      case At::kSystems: return bad_system();
      case At::kFiles: return fail("the entry of file '" + field + "' is malformed");
      default: return fail("it lacks the fields of a manifest");
    }
  }

  // Where an object or array that starts here leads; kSkip for a field
  // this version does not know, kTop for one out of place.
  At opened(bool object) {
    switch (at()) {
      case At::kTop: return object ? At::kRoot : At::kTop;
      case At::kRoot:
        if (field == "design_stamp")
          return object ? At::kDesignStamp : At::kTop;
        if (field == "systems")
          return object ? At::kTop : At::kSystems;
        if (field == "files")
          return object ? At::kFiles : At::kTop;
        if (field == "route_check")
          return object ? At::kRouteCheck : At::kTop;
        return At::kSkip;
      case At::kRouteCheck:
        if (field == "findings")
          return object ? At::kTop : At::kRouteNotes;
        return At::kSkip;
      case At::kRouteNotes: return object ? At::kTop : At::kRouteNote;
      case At::kSystems: return object ? At::kSystem : At::kTop;
      case At::kSystem:
        if (field == "map")
          return object ? At::kMap : At::kTop;
        if (field == "findings")
          return object ? At::kTop : At::kFindings;
        if (field == "routes")
          return object ? At::kTop : At::kRoutes;
        return At::kSkip;
      case At::kMap:
        if (field == "routes")
          return object ? At::kTop : At::kMapRoutes;
        return At::kSkip;
      case At::kRoutes: return object ? At::kTop : At::kRoute;
      case At::kFiles: return object ? At::kFileObject : At::kFileArray;
      case At::kSkip: return At::kSkip;
      default: return At::kTop;
    }
  }

  bool open(bool object) {
    At next = opened(object);
    if (next == At::kTop && (at() == At::kRouteCheck || at() == At::kRouteNotes))
      return bad_check();
    if (next == At::kTop)
      return at() == At::kFiles || at() == At::kFileArray || at() == At::kFileObject
                 ? bad_file()
             : at() == At::kTop || at() == At::kRoot ? fail("it lacks the fields of a manifest")
                                                      : bad_system();
    switch (next) {
      case At::kDesignStamp: stamp = 0; break;
      case At::kRouteCheck: check_fields = 0; m->route_findings.clear(); break;
      case At::kRouteNotes: check_fields |= kNotes; break;
      case At::kRouteNote: note = RouteNote(); items = 0; break;
      case At::kSystems: root |= kSystemsSeen; break;
      case At::kFiles: root |= kFilesSeen; break;
      case At::kSystem: system = SystemRecord(); system_fields = map_fields = 0; break;
      case At::kMap: system.map = MapSummary(); system.map_known = true; break;
      case At::kMapRoutes: map_fields |= kMapRoutesSeen; break;
      case At::kFindings: system_fields |= kFindingsSeen; break;
      case At::kRoutes: system_fields |= kRoutesSeen; break;
      case At::kRoute: route = SheetRoute{0, 0, ""}; items = 0; break;
      case At::kFileArray:
      case At::kFileObject: file_name = field; file = FileRecord(); items = 0; file_fields = 0; break;
      default: break;
    }
    stack.push_back(next);
    return true;
  }

  bool end_system() {
    const unsigned needed = kName | kSheet | kList | kBakedFrom;
    const unsigned checked = kChecked | kFindingsSeen | kRoutesSeen;
    const unsigned whole_map = kBodies | kStations | kEntities | kRouteLists | kMapRoutesSeen;
    if ((system_fields & needed) != needed || !is_plain_file_name(system.name) ||
        ((system_fields & checked) != 0 && (system_fields & checked) != checked) ||
        (map_fields != 0 && map_fields != whole_map))
      return bad_system();
    m->systems.push_back(std::move(system));
    m->system_text.emplace_back();
    return true;
  }

  // A file's entry as galaxy.lock writes it, `"NAME": ["HASH",SIZE,MTIME]`
  // with nothing to unescape, read in one go from `p`: most of the text of
  // a big galaxy's galaxy.lock. Returns where it ends, or null (nothing
  // taken) for any other text, which the walk then reads as JSON.
  const char* quick_file_entry(const char* p, const char* end) {
    const char* name = plain_string(p, end);
    if (name == nullptr || end - name < 3 || name[0] != ':' || name[1] != ' ' || name[2] != '[')
      return nullptr;
    // The hash by its known length: parse_hash looks at each of its bytes.
    static const std::size_t kHashSize = content_hash("").size();
    const char* open = name + 3;
    if (static_cast<std::size_t>(end - open) < kHashSize + 3 || open[0] != '"' ||
        open[kHashSize + 1] != '"')
      return nullptr;
    const char* hash = open + kHashSize + 2;
    if (*hash != ',')
      return nullptr;
    std::uint64_t size = 0, mtime = 0;
    bool negative = hash + 1 != end && hash[1] == '-';
    const char* after_size = digits(hash + 1, end, &size);
    const char* after_mtime =
        after_size && after_size != end && *after_size == ',' ? digits(after_size + 1 + negative, end, &mtime)
                                                            : nullptr;
    if (after_mtime == nullptr || after_mtime == end || *after_mtime != ']' ||
        mtime > static_cast<std::uint64_t>(INT64_MAX))
      return nullptr;
    std::string key(p + 1, static_cast<std::size_t>(name - p) - 2);
    if (!is_plain_file_name(key))
      return nullptr;
    std::int64_t signed_mtime = static_cast<std::int64_t>(mtime);
    FileRecord record{Hash(), size, negative ? -signed_mtime : signed_mtime};
    if (!parse_hash(open + 1, kHashSize, &record.hash))
      return nullptr;
    // Only an entry that stands as manifest_text writes it, after "{" or
    // ",", on a line of its own, is noted for copying ("-0" it writes "0").
    const char* line = p - 3;
    std::size_t span = static_cast<std::size_t>(after_mtime + 1 - line);
    if (p - base >= 4 && (p[-4] == ',' || p[-4] == '{') && std::memcmp(line, "\n  ", 3) == 0 &&
        span <= UINT32_MAX && !(negative && mtime == 0)) {
      record.text_at = static_cast<std::uint64_t>(line - base);
      record.text_size = static_cast<std::uint32_t>(span);
    }
    m->files.emplace(std::move(key), record);
    return after_mtime + 1;
  }

  // Past a JSON string at `p` of printable ASCII alone, or null.
  static const char* plain_string(const char* p, const char* end) {
    if (p == end || *p != '"')
      return nullptr;
    for (++p; end - p >= 8; p += 8) {
      std::uint64_t w = load_word(p);
      if (!plain_word(w) || word_has_high(w))
        break;
    }
    for (; p != end; ++p) {
      unsigned char c = static_cast<unsigned char>(*p);
      if (c == '"')
        return p + 1;
      if (c < 0x20 || c >= 0x80 || c == '\\')
        return nullptr;
    }
    return nullptr;
  }

  // Past a whole number at `p` that JSON writes so and that fits, or null.
  static const char* digits(const char* p, const char* end, std::uint64_t* n) {
    const char* start = p;
    auto is_digit = [end](const char* at) { return at != end && *at >= '0' && *at <= '9'; };
    std::uint64_t v = 0;
    // Nineteen digits always fit; a twentieth only below the largest.
    const char* fits = end - p > 19 ? p + 19 : end;
    for (std::uint64_t w; fits - p >= 8 && eight_digits(w = load_word(p)); p += 8)
      v = v * 100000000 + value_of_digits(w);
    for (; p != fits && *p >= '0' && *p <= '9'; ++p)
      v = v * 10 + static_cast<unsigned>(*p - '0');
    if (p - start == 19 && is_digit(p)) {
      unsigned d = static_cast<unsigned>(*p - '0');
      if (v > (UINT64_MAX - d) / 10)
        return nullptr;
      v = v * 10 + d;
      if (is_digit(++p))
        return nullptr;
    }
    *n = v;
    if (p == start || (*start == '0' && p - start > 1) ||
        (p != end && (*p == '.' || *p == 'e' || *p == 'E')))
      return nullptr;
    return p;
  }

  // A system's entry in the layout manifest_text writes, read in one go
  // from `p`; returns where it ends, or null (nothing taken) for any other
  // text, which the walk then reads as JSON.
  const char* quick_system(const char* p, const char* end) {
    Layout text{p, end, &lists};
    SystemRecord s;
    if (!text.system(&s))
      return nullptr;
    m->systems.push_back(std::move(s));
    EntryText where;
    where.at = static_cast<std::uint64_t>(p - base);
    if (text.p - p <= static_cast<std::ptrdiff_t>(UINT32_MAX))
      where.size = static_cast<std::uint32_t>(text.p - p);
    where.follows = where.size != 0 && p - base >= 4 && std::memcmp(p - 4, ",\n  ", 4) == 0 &&
                    !m->system_text.empty() && m->system_text.back().size != 0 &&
                    m->system_text.back().at + m->system_text.back().size + 4 == where.at;
    m->system_text.push_back(where);
    return text.p;
  }

  bool end_file() {
    bool whole = at() == At::kFileArray ? items == 3 : (file_fields & (kHash | kSize)) == (kHash | kSize);
    if (!whole || !is_plain_file_name(file_name))
      return bad_file();
    // Of a name given twice, the first entry counts.
    m->files.emplace(std::move(file_name), std::move(file));
    return true;
  }

  bool close() {
    bool ok = true;
    switch (at()) {
      case At::kRoot:
        ok = root == (kVersion | kDesign | kSystemsSeen | kFilesSeen) ||
             fail("it lacks the fields of a manifest");
        break;
      case At::kDesignStamp: ok = (stamp & kSize) || fail("it lacks the fields of a manifest"); break;
      case At::kSystem: ok = end_system(); break;
      case At::kRouteCheck: ok = check_fields == (kKey | kNotes) || bad_check(); break;
      case At::kRouteNote:
        ok = items == 4 || bad_check();
        if (ok)
          m->route_findings.push_back(std::move(note));
        break;
      case At::kRoute:
        ok = items == 3 || bad_system();
        if (ok)
          system.routes.push_back(std::move(route));
        break;
      case At::kFileArray:
      case At::kFileObject: ok = end_file(); break;
      default: break;
    }
    stack.pop_back();
    return ok;
  }

  bool null() override { return value({Scalar::kOther, nullptr, 0}); }
  bool boolean(bool) override { return value({Scalar::kOther, nullptr, 0}); }
  bool number_integer(number_integer_t n) override {
    if (n >= 0)
      return number_unsigned(static_cast<number_unsigned_t>(n));
    return value({Scalar::kNegative, nullptr, static_cast<std::uint64_t>(n)});
  }
  bool number_unsigned(number_unsigned_t n) override {
    return value({Scalar::kUnsigned, nullptr, n});
  }
  bool number_float(number_float_t, const string_t&) override {
    return value({Scalar::kOther, nullptr, 0});
  }
  bool string(string_t& s) override { return value({Scalar::kString, &s, 0}); }
  bool binary(binary_t&) override { return value({Scalar::kOther, nullptr, 0}); }
  bool start_object(std::size_t) override { return open(true); }
  bool key(string_t& k) override {
    // Copied, not moved: both strings keep their room for the next key.
    field.assign(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return fail("it is not valid JSON");
  }
};


// What a walk over JSON text ended in.
enum class Walk { kDone, kStopped, kNotJson };

// JSON text handed to `sax` event by event, as nlohmann's sax_parse hands
// it (the same events for the same text, the same text refused): written
// for galaxy.lock alone, where the library's general lexer was most of a
// no-change build. No recursion: nesting costs heap, not stack.
class JsonWalk {
 public:
  JsonWalk(const std::string& text, Reader* sax)
      : p_(text.data()), end_(text.data() + text.size()), sax_(sax) {}

  Walk run() {
    static const char kBom[] = "\xEF\xBB\xBF";
    if (end_ - p_ >= 3 && std::equal(kBom, kBom + 3, p_))
      p_ += 3;
    enum Want { kValue, kFirstValue, kKey, kFirstKey, kNext } want = kValue;
    for (;;) {
      skip_space();
      if (want == kNext && open_.empty())
        return p_ == end_ ? Walk::kDone : Walk::kNotJson;
      if (p_ == end_)
        return Walk::kNotJson;
      char c = *p_;
      if ((want == kNext || want == kFirstKey || want == kFirstValue) &&
          c == (want == kFirstValue || (want == kNext && open_.back() == '[') ? ']' : '}')) {
        ++p_;
        bool object = open_.back() == '{';
        open_.pop_back();
        if (!(object ? sax_->end_object() : sax_->end_array()))
          return Walk::kStopped;
        want = kNext;
        continue;
      }
      if (want == kNext) {
        if (c != ',')
          return Walk::kNotJson;
        ++p_;
        want = open_.back() == '{' ? kKey : kValue;
        continue;
      }
      if ((want == kKey || want == kFirstKey) && sax_->at() == At::kFiles) {
        if (const char* next = sax_->quick_file_entry(p_, end_)) {
          p_ = next;
          want = kNext;
          continue;
        }
      }
      if (want == kKey || want == kFirstKey) {
        if (c != '"' || !string())
          return Walk::kNotJson;
        if (!sax_->key(text_))
          return Walk::kStopped;
        skip_space();
        if (p_ == end_ || *p_ != ':')
          return Walk::kNotJson;
        ++p_;
        want = kValue;
        continue;
      }
      if (c == '{' && sax_->at() == At::kSystems) {
        if (const char* next = sax_->quick_system(p_, end_)) {
          p_ = next;
          want = kNext;
          continue;
        }
      }
      Walk w = value(c, &want);
      if (w != Walk::kDone)
        return w;
    }
  }

 private:
  template <typename Want>
  Walk value(char c, Want* want) {
    *want = Want::kNext;
    if (c == '{' || c == '[') {
      ++p_;
      if (!(c == '{' ? sax_->start_object(std::size_t(-1)) : sax_->start_array(std::size_t(-1))))
        return Walk::kStopped;
      open_.push_back(c);
      *want = c == '{' ? Want::kFirstKey : Want::kFirstValue;
      return Walk::kDone;
    }
    bool ok = true;
    if (c == '"') {
      if (!string())
        return Walk::kNotJson;
      ok = sax_->string(text_);
    } else if (c == 't' || c == 'f' || c == 'n') {
      const char* word = c == 't' ? "true" : c == 'f' ? "false" : "null";
      std::size_t n = std::strlen(word);
      if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0)
        return Walk::kNotJson;
      p_ += n;
      ok = c == 'n' ? sax_->null() : sax_->boolean(c == 't');
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      Walk w = number();
      if (w != Walk::kDone)
        return w;
    } else {
      return Walk::kNotJson;
    }
    return ok ? Walk::kDone : Walk::kStopped;
  }

  void skip_space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
      ++p_;
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // An integer that fits goes as one, anything else as a float, as the
  // library hands them over.
  Walk number() {
    bool negative = *p_ == '-';
    if (negative)
      ++p_;
    if (p_ == end_ || !digit(*p_))
      return Walk::kNotJson;
    std::uint64_t n = 0;
    bool fits = true;
    if (*p_ == '0') {
      ++p_;
    } else {
      for (; p_ != end_ && digit(*p_); ++p_) {
        unsigned d = static_cast<unsigned>(*p_ - '0');
        fits = fits && n <= (UINT64_MAX - d) / 10;
        n = n * 10 + d;
      }
    }
    bool whole = true;
    if (p_ != end_ && *p_ == '.') {
      whole = false;
      ++p_;
      if (p_ == end_ || !digit(*p_))
        return Walk::kNotJson;
      while (p_ != end_ && digit(*p_))
        ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      whole = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-'))
        ++p_;
      if (p_ == end_ || !digit(*p_))
        return Walk::kNotJson;
      while (p_ != end_ && digit(*p_))
        ++p_;
    }
    const std::uint64_t kMostNegative = std::uint64_t(INT64_MAX) + 1;
    bool ok;
    if (!whole || !fits || (negative && n > kMostNegative))
      ok = sax_->number_float(0.0, text_);
    else if (negative)
      ok = sax_->number_integer(n == kMostNegative ? INT64_MIN : -static_cast<std::int64_t>(n));
    else
      ok = sax_->number_unsigned(n);
    return ok ? Walk::kDone : Walk::kStopped;
  }

  bool hex4(unsigned* out) {
    if (end_ - p_ < 4)
      return false;
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      char c = *p_++;
      unsigned d = digit(c) ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 16;
      if (d == 16)
        return false;
      v = v * 16 + d;
    }
    *out = v;
    return true;
  }

  void put_utf8(unsigned cp) {
    if (cp < 0x80) {
      text_.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      text_.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      text_.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      text_.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      text_.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      text_.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      text_.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      text_.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      text_.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      text_.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  // \uXXXX, a surrogate pair as one code point.
  bool unicode_escape() {
    unsigned cp;
    if (!hex4(&cp) || (cp >= 0xDC00 && cp <= 0xDFFF))
      return false;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      unsigned low;
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
        return false;
      p_ += 2;
      if (!hex4(&low) || low < 0xDC00 || low > 0xDFFF)
        return false;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    put_utf8(cp);
    return true;
  }

  bool escape() {
    if (p_ == end_)
      return false;
    char c = *p_++;
    switch (c) {
      case '"': case '\\': case '/': text_.push_back(c); return true;
      case 'b': text_.push_back('\b'); return true;
      case 'f': text_.push_back('\f'); return true;
      case 'n': text_.push_back('\n'); return true;
      case 'r': text_.push_back('\r'); return true;
      case 't': text_.push_back('\t'); return true;
      case 'u': return unicode_escape();
      default: return false;
    }
  }

  // A string's text into text_; p_ stands on its opening quote. Raw runs
  // must be UTF-8 without control bytes.
  bool string() {
    ++p_;
    text_.clear();
    for (;;) {
      const char* run = p_;
      bool wide = false;
      while (p_ != end_ && *p_ != '"' && *p_ != '\\') {
        unsigned char c = static_cast<unsigned char>(*p_);
        if (c < 0x20)
          return false;
        wide = wide || c >= 0x80;
        ++p_;
      }
      if (p_ == end_ || (wide && !is_utf8(run, static_cast<std::size_t>(p_ - run))))
        return false;
      text_.append(run, static_cast<std::size_t>(p_ - run));
      if (*p_++ == '"')
        return true;
      if (!escape())
        return false;
    }
  }

  const char* p_;
  const char* end_;
  Reader* sax_;
  std::vector<char> open_;  // '{' or '[' of each container open
  std::string text_;
};
}  // namespace

ManifestState load_manifest(const std::string& path, Manifest* m, std::string* why) {
  std::error_code ec;
  if (!path_exists(path, &ec) && !ec)
    return ManifestState::kAbsent;
  std::string text;
  if (!file_layer().read(path, &text)) {
    *why = "it cannot be read";
    return ManifestState::kDamaged;
  }
  Manifest read;
  // About the size of a file's entry: the table is made once.
  read.files.reserve(text.size() / 128);
  Reader reader(&read, text.data());
  Walk walk = JsonWalk(text, &reader).run();
  if (walk != Walk::kDone || reader.stack.size() != 1) {
    *why = walk == Walk::kNotJson ? "it is not valid JSON" : reader.why;
    return ManifestState::kDamaged;
  }
  for (const RouteNote& n : read.route_findings) {
    if (static_cast<std::size_t>(n.system) >= read.systems.size()) {
      *why = "the route check is malformed";
      return ManifestState::kDamaged;
    }
  }
  FileStamp stamp;
  if (file_layer().stamp(path, &stamp))
    read.written = stamp.mtime;
  read.text_size = text.size();
  *m = std::move(read);
  return ManifestState::kLoaded;
}

}  // namespace galaxy
