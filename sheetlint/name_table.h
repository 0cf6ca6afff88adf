// The names that the rows of one sheet define, gathered before the sheet is
// checked, so that a row naming an object of a later row can be told where
// that object stands. The table grows with the sheet: every row is checked.
#ifndef SHEETLINT_NAME_TABLE_H_
#define SHEETLINT_NAME_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "mapfile/map_format.h"

struct NameEntry {
  // Made without clearing: an entry is filled whole as it goes in, once for
  // every name of a sheet.
  NameEntry() {}
  const char* name;               // as a map record keeps it; lives in the
                                  // table, or where add_kept_name found it
  bool cut;                       // the name as read was longer
  uint64_t full_hash;             // of the whole name as read, when that
                                  // is as long as a record keeps or longer
  uint32_t name_hash;             // hash_text of `name`, for the slots
  int group;                      // the star system of a design sheet row
  const char* kind;               // the row kind word
  int row;                        // which row of the sheet defines it
  int line;                       // sheet line of that row
  int column;                     // spreadsheet column of the name cell
  int first_in_group;             // the group's first entry of the same
                                  // name when it was added: an earlier one,
                                  // or this one
  int next_same;                  // next entry with the same name, or -1
  int last_same;                  // in a name's first entry: its last one
  double position[3];             // where mapbake places it (system sheets)
};

// A power of two of slots, each an entry's index or -1 where free; made
// without the zeroing that a vector gives and its fill then undoes.
struct NameSlots {
  std::unique_ptr<int[]> at;
  std::size_t count = 0;
  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }
  int& operator[](std::size_t i) { return at[i]; }
  int operator[](std::size_t i) const { return at[i]; }
};

struct NameTable {
  std::vector<NameEntry> entries;  // in sheet order
  int count = 0;
  // The names' bytes, in blocks that never move.
  std::vector<std::unique_ptr<char[]>> name_blocks;
  std::size_t block_used = 0;
  // Hashed, twice as many as the entries or more: the first entry of each
  // name; -1 where free.
  NameSlots slots;
};

void clear_names(NameTable* t);

// Makes room for about `count` names at once (a sheet's line count), so
// that the entries and slots do not grow and move name by name.
void expect_names(NameTable* t, std::size_t count);

// The hash of the `size` bytes at `text` that the slots are placed by,
// eight bytes at a time: every name of a sheet is hashed once or more.
uint32_t hash_text(const char* text, std::size_t size);

// Adds a name as read (any length) and returns its entry, which stays put
// until the next add (its name stays put for good). `group` tells the star
// systems of a design sheet apart; the groups come one after another,
// never falling: a group's entries follow those of the groups before.
NameEntry* add_name(NameTable* t, const char* name, const char* kind, int group, int row,
                    int line, int column);

// The same for a name whose length `n` is known (name[n] is its end).
NameEntry* add_sized_name(NameTable* t, const char* name, std::size_t n, const char* kind,
                          int group, int row, int line, int column);

// The same for a name of at most kMaxStoredName bytes that stays where it
// is (name[n] is its end) as long as the table keeps it: not copied.
// Defined below, in the caller: nearly every row of a design sheet adds its
// name this way, and the call of eight arguments cost a fifth of the add.
inline NameEntry* add_kept_name(NameTable* t, const char* name, std::size_t n, const char* kind,
                                int group, int row, int line, int column);

// Whether `e` carries exactly `name`, also past what a record keeps.
bool same_full_name(const NameEntry& e, const char* name);

// The first entry named exactly `name` (as a record keeps it), or -1. A
// name longer than a record keeps matches nothing, as in mapbake.
int first_named(const NameTable& t, const char* name);

// The same within one group: the first entry of `group` named `name`.
int first_named_in_group(const NameTable& t, const char* name, int group);

// What add_kept_name is made of, made part of each caller.
#if defined(__GNUC__)
#define NAME_TABLE_INLINE inline __attribute__((always_inline))
#else
#define NAME_TABLE_INLINE inline
#endif

namespace name_table_detail {

// FNV-1a of a whole name, for the few names that fill a record.
uint64_t hash_full_name(const char* name);

// Doubles the slot table; the entries' hashes place them again.
void double_slots(NameTable* t);

NAME_TABLE_INLINE uint32_t hash_words(const char* text, std::size_t size) {
  const uint64_t kMix = 0xFF51AFD7ED558CCDull;
  uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
  const char* end = text + size;
  for (; end - text > 8; text += 8) {
    uint64_t word;
    std::memcpy(&word, text, 8);
    h = (h ^ word) * kMix;
    h ^= h >> 32;
  }
  // The last eight bytes, which may overlap those before, or the few
  // bytes of a short text.
  uint64_t rest = 0;
  if (size >= 8)
    std::memcpy(&rest, end - 8, 8);
  else
    for (std::size_t i = 0; i < size; ++i)
      rest |= static_cast<uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
  h = (h ^ rest) * kMix;
  h ^= h >> 29;
  return static_cast<uint32_t>(h);
}

// The slot that holds the entry `same` accepts, or the free slot where it
// would go. The slots are never more than half full.
template <typename Same>
NAME_TABLE_INLINE std::size_t find_slot(const NameSlots& slots, uint32_t hash, Same same) {
  std::size_t mask = slots.size() - 1;
  std::size_t slot = hash & mask;
  while (slots[slot] >= 0 && !same(slots[slot]))
    slot = (slot + 1) & mask;
  return slot;
}

// `hash` is hash_text of `name`: the entries keep theirs, so the
// slot tables grow without hashing any name again.
NAME_TABLE_INLINE std::size_t name_slot(const NameTable& t, const NameSlots& slots,
                                        const char* name, uint32_t hash) {
  return find_slot(slots, hash, [&](int i) {
    const NameEntry& e = t.entries[i];
    return e.name_hash == hash && std::strcmp(e.name, name) == 0;
  });
}

}  // namespace name_table_detail

inline NameEntry* add_kept_name(NameTable* t, const char* name, std::size_t n, const char* kind,
                                int group, int row, int line, int column) {
  using namespace name_table_detail;
  // The slots stay at most half full.
  if (static_cast<std::size_t>(t->count) * 2 >= t->slots.size())
    double_slots(t);
  int index = t->count++;
  t->entries.emplace_back();
  NameEntry& e = t->entries.back();
  e.cut = n > static_cast<std::size_t>(mapfile::kMaxStoredName);
  e.name = name;
  // Only a name that fills a record needs the hash of all of it to be
  // told from the longer names that it starts.
  bool fills = n >= static_cast<std::size_t>(mapfile::kMaxStoredName);
  e.full_hash = fills ? hash_full_name(name) : 0;
  e.name_hash = hash_words(name, e.cut ? mapfile::kMaxStoredName : n);
  e.group = group;
  e.kind = kind;
  e.row = row;
  e.line = line;
  e.column = column;
  e.next_same = -1;
  e.last_same = index;
  e.position[0] = e.position[1] = e.position[2] = 0.0;

  // Chain it behind the last entry of the same name. Groups come one after
  // another, so that entry is of this group, or there is none before.
  std::size_t slot = name_slot(*t, t->slots, name, e.name_hash);
  int first = t->slots[slot];
  if (first < 0) {
    e.first_in_group = index;
    t->slots[slot] = index;
    return &e;
  }
  NameEntry& last = t->entries[t->entries[first].last_same];
  e.first_in_group = last.group == group ? last.first_in_group : index;
  last.next_same = index;
  t->entries[first].last_same = index;
  return &e;
}

#endif  // SHEETLINT_NAME_TABLE_H_
