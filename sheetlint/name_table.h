// The names that the rows of one sheet define, gathered before the sheet is
// checked, so that a row naming an object of a later row can be told where
// that object stands.
#ifndef SHEETLINT_NAME_TABLE_H_
#define SHEETLINT_NAME_TABLE_H_

#include <cstdint>

#include "mapfile/map_format.h"

// More names than a map file holds entities: a design sheet lists many
// systems, and Station rows that go to a station file take no entity.
const int kMaxNames = 8 * mapfile::kMaxEntities;

struct NameEntry {
  char name[mapfile::kMaxStoredName + 1];  // as a map record keeps it
  bool cut;                       // the name as read was longer
  uint64_t full_hash;             // of the whole name as read
  int group;                      // the star system of a design sheet row
  const char* kind;               // the row kind word
  int row;                        // which row of the sheet defines it
  int line;                       // sheet line of that row
  int column;                     // spreadsheet column of the name cell
  int next_same;                  // next entry with the same name, or -1
  int last_same;                  // in a name's first entry: its last one
  double position[3];             // where mapbake places it (system sheets)
};

struct NameTable {
  NameEntry entries[kMaxNames];
  int count;
  int unrecorded_row;  // the first row that found no room, or -1
  int slots[2 * kMaxNames];  // hashed: first entry of each name, or -1
};

void clear_names(NameTable* t);

// Adds a name as read (any length) and returns its entry, or null when the
// table is full. `group` tells the star systems of a design sheet apart.
NameEntry* add_name(NameTable* t, const char* name, const char* kind, int group, int row,
                    int line, int column);

// Whether `e` carries exactly `name`, also past what a record keeps.
bool same_full_name(const NameEntry& e, const char* name);

// The first entry named exactly `name` (as a record keeps it), or -1. A
// name longer than a record keeps matches nothing, as in mapbake.
int first_named(const NameTable& t, const char* name);

#endif  // SHEETLINT_NAME_TABLE_H_
