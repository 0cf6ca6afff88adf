// The names that the rows of one sheet define, gathered before the sheet is
// checked, so that a row naming an object of a later row can be told where
// that object stands. The table grows with the sheet: every row is checked.
#ifndef SHEETLINT_NAME_TABLE_H_
#define SHEETLINT_NAME_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "mapfile/map_format.h"

struct NameEntry {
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
NameEntry* add_kept_name(NameTable* t, const char* name, std::size_t n, const char* kind,
                         int group, int row, int line, int column);

// Whether `e` carries exactly `name`, also past what a record keeps.
bool same_full_name(const NameEntry& e, const char* name);

// The first entry named exactly `name` (as a record keeps it), or -1. A
// name longer than a record keeps matches nothing, as in mapbake.
int first_named(const NameTable& t, const char* name);

// The same within one group: the first entry of `group` named `name`.
int first_named_in_group(const NameTable& t, const char* name, int group);

#endif  // SHEETLINT_NAME_TABLE_H_
