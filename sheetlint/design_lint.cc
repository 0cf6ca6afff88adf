#include "sheetlint/design_lint.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "sheetlint/row_reader.h"
#include "sheets/code_tables.h"
#include "sheets/design_parents.h"
#include "sheets/system_name.h"

// A report kept out of the checks that every row passes: its message's
// buffers would otherwise be made ready for each of them. And a check
// that every plain row passes, once, made part of its caller: the call
// costs about as much as the check.
#if defined(__GNUC__)
#define SHEETLINT_COLD __attribute__((noinline, cold))
#define SHEETLINT_EVERY_ROW inline __attribute__((always_inline))
#else
#define SHEETLINT_COLD
#define SHEETLINT_EVERY_ROW inline
#endif

namespace {

using sheets::DesignRow;

const int kDesignNameSize = 1024;  // sheetgen's cells hold 1023 characters

// The entry of the current row's own name, when it has one.
NameEntry* own_entry(DesignLint* d, const SheetLine& l) {
  NameTable* t = d->names;
  if (d->next_name < t->count && t->entries[d->next_name].row == l.row)
    return &t->entries[d->next_name];
  return nullptr;
}

int index_of(const DesignLint& d, const NameEntry* e) {
  return e ? static_cast<int>(e - d.names->entries.data()) : -1;
}

// The name with letter case folded: names equal but for case fold alike.
std::string folded(const char* name) {
  std::string s;
  // ASCII letters only, as tolower folds them in the C locale that the
  // tools run in.
  for (; *name; ++name)
    s += *name >= 'A' && *name <= 'Z' ? static_cast<char>(*name - 'A' + 'a') : *name;
  return s;
}

// The first earlier Center entry with exactly the name of `own`, or null.
const NameEntry* earlier_system(const DesignLint& d, const NameEntry& own, const char* entity) {
  const NameTable& t = *d.names;
  for (int i = first_named(t, own.name); i >= 0 && i < index_of(d, &own);
       i = t.entries[i].next_same)
    if (std::strcmp(t.entries[i].kind, "Center") == 0 && same_full_name(t.entries[i], entity))
      return &t.entries[i];
  return nullptr;
}

void check_system_name(DesignLint* d, int line, int column, const char* name, NameEntry* own) {
  const char* reason = sheets::unsafe_system_name_reason(name);
  if (reason) {
    report(d->sink, kError, line, column,
           "system name '%s' cannot name an output file, %s: sheetgen stops here",
           shown(name).text, reason);
    return;
  }
  if (own == nullptr)
    return;
  char entity[kDesignNameSize + 8];
  design_entity_name(DesignRow::kCenter, name, entity, sizeof entity);
  if (own->cut)
    report(d->sink, kWarning, line, column,
           "the center's name '%s' is longer than the %d characters a map record keeps; it "
           "is cut",
           shown(entity).text, mapfile::kMaxStoredName);

  // Both systems write the same two files; the later one's rows remain.
  std::string key = folded(own->name);
  auto folded_system = d->folded_systems.find(key);
  const NameEntry* same = earlier_system(*d, *own, entity);
  if (same) {
    report(d->sink, kError, line, column,
           "system '%s' is already defined at line %d; sheetgen writes its files again, and "
           "only this system's rows remain in them",
           shown(name).text, same->line);
  } else if (folded_system != d->folded_systems.end()) {
    const NameEntry& other = d->names->entries[folded_system->second];
    report(d->sink, kWarning, line, column,
           "system '%s' differs from the system at line %d only in letter case; where file "
           "names ignore case, as on Windows, both write the same files",
           shown(name).text, other.line);
  } else {
    d->folded_systems.emplace(std::move(key), index_of(*d, own));
  }
}

// The first entry named `name` in the current system before this row, or
// -1; the rows of one system become one system sheet.
int earlier_in_system(const DesignLint& d, const char* name) {
  int i = first_named_in_group(*d.names, name, d.system);
  return i < d.next_name ? i : -1;
}

// The same for the row's own entry, which was added with the group's
// first entry of its name.
int earlier_in_system(const DesignLint& d, const NameEntry& own) {
  int i = own.first_in_group;
  return i < d.next_name ? i : -1;
}

SHEETLINT_COLD void report_object_name(DesignLint* d, int line, int column, const char* name,
                                       const NameEntry* own, int first) {
  if (own->cut)
    report(d->sink, kWarning, line, column,
           "name '%s' is longer than the %d characters a map record keeps; it is cut",
           shown(name).text, mapfile::kMaxStoredName);
  if (first >= 0)
    report(d->sink, kWarning, line, column,
           "'%s' is already the name of the %s row at line %d in this system; rows that name "
           "it find that one",
           shown(own->name).text, d->names->entries[first].kind, d->names->entries[first].line);
}

SHEETLINT_EVERY_ROW void check_object_name(DesignLint* d, int line, const ReadValue& v, const char* name,
                       const NameEntry* own) {
  if (!v.present || !v.in_place)
    return;
  if (name[0] == '\0') {
    report(d->sink, kWarning, line, v.column, "the name cell is blank");
    return;
  }
  if (own == nullptr)
    return;
  int first = earlier_in_system(*d, *own);
  if (own->cut || first >= 0)
    report_object_name(d, line, v.column, name, own, first);
}

// A station type or faction keyword that no table key matches: the key
// it was meant to be when one is close, else the keys worth showing.
void check_keyword(DesignLint* d, RowReader* r, const ReadValue& v, const char* keyword,
                   const char* label, const char* (*key)(int), const char* fallback) {
  if (!v.present || !v.in_place)
    return;
  // First letters first: most keys differ there.
  for (int i = 0; key(i) != nullptr; ++i)
    if (key(i)[0] == keyword[0] && std::strcmp(key(i), keyword) == 0)
      return;
  // The nearest key is sought only for a keyword that no key matches.
  NearestName nearest;
  nearest_start(&nearest, keyword);
  for (int i = 0; key(i) != nullptr; ++i)
    nearest_consider(&nearest, key(i));
  if (keyword[0] == '\0')
    report(d->sink, kError, r->line->line, v.column, "the %s cell is blank: sheetgen writes %s",
           label, fallback);
  else if (nearest.best)
    report(d->sink, kError, r->line->line, v.column,
           "%s '%s' is in no table: sheetgen writes %s%s", label, shown(keyword).text, fallback,
           did_you_mean(nearest).text);
  else
    report(d->sink, kError, r->line->line, v.column,
           "%s '%s' is in no table: sheetgen writes %s%s", label, shown(keyword).text, fallback,
           keys_to_show(keyword, key, "docs/sheets.md").text);
}

// Why an Lpoint body that is not found is not: where it stands instead,
// now that every row of the sheet is known. Formats the message into
// `message` of kFindingMessageSize bytes.
void missing_body_message(const DesignLint& d, const PendingBody& p, char* message) {
  const NameTable& t = *d.names;
  const char* name = p.name.c_str();
  const char* label = p.label;
  const std::size_t size = kFindingMessageSize;
  int later = -1;
  int elsewhere = -1;
  for (int i = first_named(t, name); i >= 0; i = t.entries[i].next_same) {
    if (t.entries[i].group == p.system && later < 0 && i >= p.next_name)
      later = i;
    if (t.entries[i].group != p.system && elsewhere < 0)
      elsewhere = i;
  }
  if (name[0] == '\0') {
    std::snprintf(message, size, "the %s cell is blank", label);
  } else if (p.name == p.system_name) {
    std::snprintf(message, size, "%s '%s' is the system's own name; its center is '%s_center'",
                  label, shown(name).text, shown(name).text);
  } else if (p.name.size() > static_cast<std::size_t>(mapfile::kMaxStoredName)) {
    std::snprintf(message, size,
                  "%s '%s' is longer than the %d characters a map record keeps, so mapbake "
                  "never finds it",
                  label, shown(name).text, mapfile::kMaxStoredName);
  } else if (later >= 0 && later == p.own) {
    std::snprintf(message, size,
                  "%s '%s' is this row's own name; a row can name only rows before it", label,
                  shown(name).text);
  } else if (later >= 0) {
    std::snprintf(message, size,
                  "%s '%s' is not defined in an earlier row; it is defined at line %d", label,
                  shown(name).text, t.entries[later].line);
  } else if (elsewhere >= 0) {
    std::snprintf(message, size,
                  "%s '%s' belongs to another star system (line %d); an Lpoint names rows of "
                  "its own system",
                  label, shown(name).text, t.entries[elsewhere].line);
  } else {
    NearestName nearest;
    nearest_start(&nearest, name);
    for (int i = p.system_entry < 0 ? 0 : p.system_entry; i < p.next_name; ++i)
      nearest_consider(&nearest, t.entries[i].name);
    std::snprintf(message, size, "%s '%s' is not defined in an earlier row%s", label,
                  shown(name).text, did_you_mean(nearest).text);
  }
}

// Reports the body as not found; the message follows once the sheet is
// walked (every branch of it is an error).
void report_missing_body(DesignLint* d, int line, int column, const char* name,
                         const char* label, const NameEntry* own) {
  std::size_t before = d->sink->found->size();
  report(d->sink, kError, line, column, "%s", "");
  if (d->sink->found->size() == before)
    return;  // muted
  d->pending_bodies.push_back(PendingBody{before, line, column, name, label, d->system,
                                          d->next_name, d->system_entry, index_of(*d, own),
                                          d->system_name});
}

// Looks an Lpoint body up among the earlier rows of its system; returns
// its entry or -1.
int check_body(DesignLint* d, int line, const ReadValue& v, const char* name,
               const char* label, const NameEntry* own) {
  if (!v.present)
    return -1;
  int found = earlier_in_system(*d, name);
  if (found >= 0) {
    if (v.in_place && std::strcmp(d->names->entries[found].kind, "Station") == 0)
      report(d->sink, kWarning, line, v.column,
             "%s '%s' is a Station: with a station file, stations stay out of the map and "
             "mapbake does not find it",
             label, shown(name).text);
    return found;
  }
  if (v.in_place)
    report_missing_body(d, line, v.column, name, label, own);
  return -1;
}

void check_lpoint(DesignLint* d, RowReader* r, const NameEntry* own) {
  char body[2][kDesignNameSize];
  int found[2];
  ReadValue v[2];
  for (int i = 0; i < 2; ++i) {
    const char* label = r->columns[r->next].label;
    v[i] = read_name_column(r, body[i], kDesignNameSize);
    found[i] = check_body(d, r->line->line, v[i], body[i], label, own);
  }
  if (found[0] >= 0 && found[0] == found[1] && v[1].in_place)
    report(d->sink, kError, r->line->line, v[1].column,
           "the first and the second body are both '%s': the Lpoint has no direction",
           shown(body[0]).text);

  int32_t count = 0;
  ReadValue c = read_int_column(r, &count);
  if (check_int_cell(r, c, r->columns[r->next - 1].label, count) && c.present && c.in_place)
    check_route_list(r, c, count);
}

// An object that sheetgen hangs from the system's name, which names no
// object of the system sheet: the sheet fails its own check (mapbake
// would hang the object from the center), so the row is an error here.
// The parent slot of each design row kind and the slots it sets, by its
// id, as sheets::parent_slot_of and parents_set_by give them: every row
// asks.
const std::size_t kDesignRowIds = 16;  // more than sheets::DesignRow has
static_assert(static_cast<std::size_t>(sheets::DesignRow::kLpoint) < kDesignRowIds,
              "every design row id has its place");

// Each kind's parent as a bit of DesignLint::parents_known (0 for none),
// and what its row leaves of those bits and adds to them.
struct KindParent {
  unsigned need;
  unsigned keep;
  unsigned add;
  const char* missing;  // the rows that would have set the bit
};

struct KindParents {
  KindParent of[kDesignRowIds];
};

const unsigned kPlanetParent = 1;
const unsigned kMoonParent = 2;
const unsigned kStationParent = 4;

unsigned parent_bit(sheets::ParentSlot slot) {
  return slot == sheets::ParentSlot::kPlanet   ? kPlanetParent
         : slot == sheets::ParentSlot::kMoon    ? kMoonParent
         : slot == sheets::ParentSlot::kStation ? kStationParent
                                                : 0;
}

const char* parent_rows(sheets::ParentSlot slot) {
  return slot == sheets::ParentSlot::kPlanet ? "Star row"
         : slot == sheets::ParentSlot::kMoon ? "Star, Giant, Planet or Belt row"
                                             : "Star, Giant, Planet, Belt or Moon row";
}

KindParents kind_parents() {
  KindParents p{};
  for (int i = 0; i < sheets::kDesignRowCount; ++i) {
    sheets::DesignRow id = sheets::kDesignRows[i].id;
    auto at = static_cast<std::size_t>(id);
    if (at >= kDesignRowIds)
      continue;
    sheets::ParentSlot slot = sheets::parent_slot_of(id);
    sheets::ParentSlots set = sheets::parents_set_by(id);
    unsigned bits = (set.planet ? kPlanetParent : 0) | (set.moon ? kMoonParent : 0) |
                    (set.station ? kStationParent : 0);
    // A Center leaves the system's name in the slots, which names no entity.
    bool names_entity = id != DesignRow::kCenter;
    p.of[at] = KindParent{parent_bit(slot), ~bits, names_entity ? bits : 0, parent_rows(slot)};
  }
  return p;
}

SHEETLINT_COLD void report_parent_missing(DesignLint* d, int line,
                                          const sheets::DesignRowKind& kind, int column,
                                          const char* missing) {
  report(d->sink, kError, line, column,
         "%s row with no %s before it in its system: sheetgen gives it the parent '%s', "
         "which its system sheet does not define (the center is '%s_center'); put a %s "
         "before it",
         kind.word, missing, shown(d->system_name).text, shown(d->system_name).text, missing);
}

const KindParents kParents = kind_parents();

SHEETLINT_EVERY_ROW void check_parent_known(DesignLint* d, int line, const sheets::DesignRowKind& kind,
                        int column) {
  const KindParent& p = kParents.of[static_cast<std::size_t>(kind.id)];
  bool known = (d->parents_known & p.need) == p.need;
  d->parents_known = (d->parents_known & p.keep) | p.add;
  if (!known)
    report_parent_missing(d, line, kind, column, p.missing);
}

// Reads and checks the cells of one recognised row.
void read_cells(DesignLint* d, RowReader* r, const sheets::DesignRowKind& kind,
                NameEntry* own) {
  char name[kDesignNameSize];
  ReadValue v = read_name_column(r, name, sizeof name);
  if (kind.id == DesignRow::kCenter) {
    std::memcpy(d->system_name, name, sizeof name);
    if (!v.present || v.in_place)
      check_system_name(d, r->line->line, v.present ? v.column : r->kind_column + 1, name,
                        own);
    return;
  }
  check_object_name(d, r->line->line, v, name, own);
  if (kind.id == DesignRow::kStation) {
    char keyword[kDesignNameSize];
    ReadValue t = read_name_column(r, keyword, sizeof keyword);
    check_keyword(d, r, t, keyword, "station type keyword", sheets::station_type_key,
                  "type 116 and template 34");
    ReadValue f = read_name_column(r, keyword, sizeof keyword);
    check_keyword(d, r, f, keyword, "faction keyword", sheets::faction_key, "faction 8");
  } else if (kind.id == DesignRow::kLpoint) {
    check_lpoint(d, r, own);
  }
}

// The keys of a code table, hashed: nearly every keyword of a sheet is
// one of them, and only one that is not is looked at key by key.
struct KeySet {
  std::vector<const char*> slots;  // a power of two, at most a quarter full
  std::vector<int> lengths;        // of each slot's key
  int shift;                       // 32 less the bits of a slot's number
};

// A keyword's slot from its length and three of its bytes: the keys of a
// table seldom share all four, and a keyword is short.
std::size_t key_slot(const KeySet& set, const char* word, std::size_t length) {
  uint32_t bytes = static_cast<uint32_t>(length);
  if (length > 0)
    bytes |= static_cast<uint32_t>(static_cast<unsigned char>(word[0])) << 8 |
             static_cast<uint32_t>(static_cast<unsigned char>(word[length / 2])) << 16 |
             static_cast<uint32_t>(static_cast<unsigned char>(word[length - 1])) << 24;
  return (bytes * 0x9E3779B1u) >> set.shift;
}

KeySet key_set(const char* (*key)(int)) {
  int count = 0;
  while (key(count) != nullptr)
    ++count;
  std::size_t size = 16;
  int bits = 4;
  for (; size < static_cast<std::size_t>(count) * 4; size *= 2)
    ++bits;
  KeySet set;
  set.slots.assign(size, nullptr);
  set.lengths.assign(size, -1);
  set.shift = 32 - bits;
  for (int i = 0; i < count; ++i) {
    std::size_t length = std::strlen(key(i));
    std::size_t slot = key_slot(set, key(i), length);
    while (set.slots[slot] != nullptr && std::strcmp(set.slots[slot], key(i)) != 0)
      slot = (slot + 1) & (size - 1);
    set.slots[slot] = key(i);
    set.lengths[slot] = static_cast<int>(length);
  }
  return set;
}

// Whether `n` bytes at `a` and at `b` are the same: a keyword of 4 to 16
// bytes as two words that may overlap, read within its bytes; a call of
// memcmp cost as much as the rest of the look-up.
template <typename Word>
SHEETLINT_EVERY_ROW bool same_ends(const char* a, const char* b, std::size_t n) {
  Word a0, b0, a1, b1;
  std::memcpy(&a0, a, sizeof a0);
  std::memcpy(&b0, b, sizeof b0);
  std::memcpy(&a1, a + n - sizeof a1, sizeof a1);
  std::memcpy(&b1, b + n - sizeof b1, sizeof b1);
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

SHEETLINT_EVERY_ROW bool same_key_bytes(const char* a, const char* b, std::size_t n) {
  if (n >= 8 && n <= 16)
    return same_ends<uint64_t>(a, b, n);
  if (n >= 4 && n < 8)
    return same_ends<uint32_t>(a, b, n);
  return std::memcmp(a, b, n) == 0;
}

// Whether the `length` bytes at `word` are one of the keys.
SHEETLINT_EVERY_ROW bool has_key(const KeySet& set, const char* word, int length) {
  std::size_t mask = set.slots.size() - 1;
  for (std::size_t slot = key_slot(set, word, static_cast<std::size_t>(length));
       set.slots[slot] != nullptr; slot = (slot + 1) & mask)
    if (set.lengths[slot] == length &&
        same_key_bytes(set.slots[slot], word, static_cast<std::size_t>(length)))
      return true;
  return false;
}

const KeySet& station_type_keys() {
  static const KeySet keys = key_set(sheets::station_type_key);
  return keys;
}

const KeySet& faction_keys() {
  static const KeySet keys = key_set(sheets::faction_key);
  return keys;
}

// How a plain row's bytes are cut: printable ASCII but the double quote
// stays in its cell; anything else makes the row take the general way.
enum : unsigned char { kPlainByte, kCellEnd, kLineEnd, kOtherByte };

struct ByteClasses {
  unsigned char at[256];
};

constexpr ByteClasses plain_byte_classes() {
  ByteClasses b{};
  for (int c = 0; c < 256; ++c)
    b.at[c] = c == ','                                 ? kCellEnd
              : c == '\n'                              ? kLineEnd
              : c >= 0x20 && c < 0x7F && c != '"' ? kPlainByte
                                                        : kOtherByte;
  return b;
}

constexpr ByteClasses kPlainBytes = plain_byte_classes();

// A cell that the field reader takes as it stands: not empty, and no
// white space for it to trim.
bool filled_as_is(const PlainCells& c, int i) {
  return i < c.count && c.length[i] > 0 && c.text[i][0] != ' ' &&
         c.text[i][c.length[i] - 1] != ' ';
}

bool all_digits(const char* text, int length) {
  for (int i = 0; i < length; ++i)
    if (text[i] < '0' || text[i] > '9')
      return false;
  return true;
}

// An Lpoint's route count and names that give no finding: a count of a
// few digits, as many names, none cut, a route text that fits, and no
// cell behind them that the reader would take as one more.
bool plain_routes(const PlainCells& c, int count_cell) {
  if (!all_digits(c.text[count_cell], c.length[count_cell]) || c.length[count_cell] > 4)
    return false;
  int count = std::atoi(c.text[count_cell]);
  int text_length = 0;
  for (int k = count_cell + 1; k <= count_cell + count; ++k) {
    if (!filled_as_is(c, k) || c.length[k] > mapfile::kMapNameSize - 1)
      return false;
    text_length += c.length[k] + 1;
  }
  if (text_length > mapfile::kRouteTextSize - 1)
    return false;
  for (int k = count_cell + count + 1; k < c.count; ++k)
    if (c.length[k] != 0)
      return false;
  return true;
}

// Whether every column of the row reads as it stands and gives no finding
// of its own cells: what the plain way checks is then the whole row.
SHEETLINT_EVERY_ROW bool plain_cells_fit(const sheets::DesignRowKind& kind, const PlainCells& c) {
  if (c.count <= kind.column_count)
    return false;
  for (int i = 1; i <= kind.column_count; ++i) {
    int n = c.length[i];
    // Filled as it stands; a name neither cut nor one that mapbake never
    // finds.
    if (n == 0 || c.text[i][0] == ' ' || c.text[i][n - 1] == ' ' ||
        (n > mapfile::kMaxStoredName - 8 && sheets::is_text_column(kind.columns[i - 1].type)))
      return false;
  }
  if (kind.id == DesignRow::kStation)
    return has_key(station_type_keys(), c.text[2], c.length[2]) &&
           has_key(faction_keys(), c.text[3], c.length[3]);
  if (kind.id == DesignRow::kLpoint)
    return plain_routes(c, kind.column_count);
  return true;
}

// The gathering a plain row needs: its name into the table, its system
// and routes into the book. Returns its name's entry.
SHEETLINT_EVERY_ROW NameEntry* gather_plain_row(DesignLint* d, const SheetLine& l, const sheets::DesignRowKind& kind,
                            const PlainCells& c) {
  const char* name = c.text[1];
  bool center = kind.id == DesignRow::kCenter;
  if (center)
    note_design_center(d->routes, name);
  if (kind.takes_route)
    for (int k = kind.column_count + 1; k < c.count && c.length[k] > 0; ++k)
      note_design_route(d->routes, c.text[k], l.row, l.line, k + 1);
  if (!center)  // the cells fit: an object's entity name is its name cell
    return add_kept_name(d->names, name, static_cast<std::size_t>(c.length[1]), kind.word,
                         d->system, l.row, l.line, 2);
  char entity[mapfile::kMaxStoredName + 8];
  design_entity_name(kind.id, name, entity, sizeof entity);
  return add_name(d->names, entity, kind.word, d->system + 1, l.row, l.line, 2);
}

void check_plain_lpoint(DesignLint* d, int line, const sheets::DesignRowKind& kind,
                        const PlainCells& c, const NameEntry* own) {
  int found[2];
  for (int i = 0; i < 2; ++i) {
    ReadValue v{true, true, 3 + i, c.text[2 + i], nullptr};
    found[i] = check_body(d, line, v, c.text[2 + i], kind.columns[1 + i].label, own);
  }
  if (found[0] >= 0 && found[0] == found[1])
    report(d->sink, kError, line, 4,
           "the first and the second body are both '%s': the Lpoint has no direction",
           shown(c.text[2]).text);
}

}  // namespace

namespace {

bool is_plain(char c) {
  return kPlainBytes.at[static_cast<unsigned char>(c)] == kPlainByte;
}

// How many plain bytes `text` starts with. Four at a time: a byte looked
// at costs a load and a test, and the loop's count and jump go once for
// four of them. No byte past the first that is not plain is read.
std::size_t plain_run(const char* text) {
  std::size_t i = 0;
  for (;; i += 4) {
    if (!is_plain(text[i]))
      return i;
    if (!is_plain(text[i + 1]))
      return i + 1;
    if (!is_plain(text[i + 2]))
      return i + 2;
    if (!is_plain(text[i + 3]))
      return i + 3;
  }
}

// The row kind of a plain row's first cell (in the sheet's bytes, which
// eight bytes can be read from), as sheets::find_design_row tells it: a
// few kinds come again and again, and an answer kept is found again
// without a call.
const sheets::DesignRowKind* design_kind(DesignLint* d, const char* text, int length) {
  if (length < 1 || length > 8)
    return sheets::find_design_row(text, static_cast<std::size_t>(length));
  KnownKind& known = d->known_kinds[length][static_cast<unsigned char>(text[0]) & 31];
  uint64_t key = sheets::token_key(text, static_cast<std::size_t>(length));
  if (known.kind != nullptr && known.key == key)
    return known.kind;
  const sheets::DesignRowKind* kind = sheets::find_design_row(text, static_cast<std::size_t>(length));
  if (kind != nullptr)
    known = KnownKind{key, kind};
  return kind;
}

}  // namespace

std::size_t cut_plain_line(char* raw, std::size_t most, PlainCells* c) {
  int n = 0;
  std::size_t start = 0;
  // No bound but the byte that is not plain: the cut looks at every byte
  // anyway, and finds the line's end on the way.
  for (std::size_t i = 0;; ++i) {
    i += plain_run(raw + i);
    unsigned char k = kPlainBytes.at[static_cast<unsigned char>(raw[i])];
    if (k == kOtherByte || n == kMaxPlainCells)
      return 0;
    c->text[n] = raw + start;
    c->length[n++] = static_cast<int>(i - start);
    start = i + 1;
    if (k == kLineEnd)
      break;
  }
  if (start > most)
    return 0;
  // Each cell's end made a zero once the line is known to be plain: a
  // line that is not stays as it was.
  c->count = n;
  for (int k = 0; k < n; ++k)
    raw[(c->text[k] - raw) + c->length[k]] = '\0';
  return start;
}

void uncut_plain_line(const PlainCells& c) {
  for (int k = 0; k < c.count; ++k)
    const_cast<char*>(c.text[k])[c.length[k]] = k + 1 < c.count ? ',' : '\n';
}

bool lint_plain_design_row(DesignLint* d, const SheetLine& l, const PlainCells& c) {
  if (l.continued || l.column_base != 0)
    return false;
  const sheets::DesignRowKind* kind = design_kind(d, c.text[0], c.length[0]);
  if (kind == nullptr || (kind->id != DesignRow::kCenter && d->system == 0) ||
      !plain_cells_fit(*kind, c))
    return false;
  NameEntry* own = gather_plain_row(d, l, *kind, c);
  const char* name = c.text[1];
  int line = l.line;
  if (kind->id == DesignRow::kCenter) {
    ++d->system;
    d->system_entry = index_of(*d, own);
    std::memcpy(d->system_name, name, static_cast<std::size_t>(c.length[1]) + 1);
    check_system_name(d, line, 2, name, own);
  } else {
    check_object_name(d, line, ReadValue{true, true, 2, name, nullptr}, name, own);
    if (kind->id == DesignRow::kLpoint)
      check_plain_lpoint(d, line, *kind, c, own);
  }
  check_parent_known(d, line, *kind, 1);
  ++d->next_name;
  return true;
}

void finish_design_lint(DesignLint* d) {
  char message[kFindingMessageSize];
  for (const PendingBody& p : d->pending_bodies) {
    missing_body_message(*d, p, message);
    (*d->sink->found)[p.finding].message = message;
  }
  d->pending_bodies.clear();
}

void design_entity_name(sheets::DesignRow kind, const char* name, char* buf, int size) {
  if (size <= 0)
    return;
  // Cut short to fit, as snprintf would: every row comes here once a walk.
  static const char kTail[] = "_center";
  std::size_t tail = kind == sheets::DesignRow::kCenter ? sizeof kTail - 1 : 0;
  std::size_t room = static_cast<std::size_t>(size) - 1;
  std::size_t n = std::min(std::strlen(name), room);
  std::memcpy(buf, name, n);
  std::size_t t = std::min(tail, room - n);
  if (t > 0)
    std::memcpy(buf + n, kTail, t);
  buf[n + t] = '\0';
}

void start_design_lint(DesignLint* d, FindingSink* sink, NameTable* names, RouteBook* routes) {
  d->sink = sink;
  d->names = names;
  d->routes = routes;
  d->next_name = 0;
  d->system = 0;
  d->system_entry = -1;
  d->system_name[0] = '\0';
  d->parents_known = 0;
  for (auto& by_length : d->known_kinds)
    for (KnownKind& k : by_length)
      k = KnownKind{0, nullptr};
  d->folded_systems.clear();
  d->pending_bodies.clear();
}

void check_design_row(DesignLint* d, SheetLine* l) {
  RowReader r;
  const char* token = start_row(&r, l, d->sink);
  if (token == nullptr)
    return;
  const sheets::DesignRowKind* kind = sheets::find_design_row(token);
  if (kind == nullptr) {
    std::vector<const char*> kinds;
    std::vector<const char*> system_only;
    for (int i = 0; i < sheets::kDesignRowCount; ++i)
      kinds.push_back(sheets::kDesignRows[i].word);
    for (int i = 0; i < sheets::kSystemRowCount; ++i)
      if (sheets::find_design_row(sheets::kSystemRows[i].word) == nullptr)
        system_only.push_back(sheets::kSystemRows[i].word);
    check_unknown_kind(d->sink, *l, token, r.kind_column, kinds.data(),
                       static_cast<int>(kinds.size()), system_only.data(),
                       static_cast<int>(system_only.size()), "system", "sheetgen");
    return;
  }

  // Without an open system there is no sheet to write the object to.
  if (kind->id != DesignRow::kCenter && d->system == 0) {
    report(d->sink, kError, l->line, r.kind_column,
           "%s row before the first Center row: sheetgen skips it", kind->word);
    return;
  }
  set_row_columns(&r, kind->word, kind->columns, kind->column_count);
  NameEntry* own = own_entry(d, *l);
  if (kind->id == DesignRow::kCenter) {
    ++d->system;
    d->system_entry = own ? index_of(*d, own) : d->next_name;
  }
  read_cells(d, &r, *kind, own);
  check_parent_known(d, l->line, *kind, r.kind_column);
  finish_row(&r);
  if (own)
    ++d->next_name;
}
