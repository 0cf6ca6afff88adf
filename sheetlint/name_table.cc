#include "sheetlint/name_table.h"

#include <cstdint>
#include <cstring>

namespace {

const int kSlotCount = 2 * kMaxNames;

uint32_t hash_name(const char* name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (; *name; ++name) {
    h ^= static_cast<unsigned char>(*name);
    h *= 16777619u;
  }
  return h;
}

uint64_t hash_full_name(const char* name) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a, 64 bits
  for (; *name; ++name) {
    h ^= static_cast<unsigned char>(*name);
    h *= 1099511628211ull;
  }
  return h;
}

// The slot that holds `name`'s first entry, or the empty slot where it
// would go. The table is never more than half full, so a free slot exists.
int find_slot(const NameTable& t, const char* name) {
  int slot = static_cast<int>(hash_name(name) % kSlotCount);
  while (t.slots[slot] >= 0 && std::strcmp(t.entries[t.slots[slot]].name, name) != 0)
    slot = (slot + 1) % kSlotCount;
  return slot;
}

}  // namespace

void clear_names(NameTable* t) {
  t->count = 0;
  t->unrecorded_row = -1;
  for (int& s : t->slots)
    s = -1;
}

NameEntry* add_name(NameTable* t, const char* name, const char* kind, int group, int row,
                    int line, int column) {
  if (t->count >= kMaxNames) {
    if (t->unrecorded_row < 0)
      t->unrecorded_row = row;
    return nullptr;
  }
  int index = t->count++;
  NameEntry* e = &t->entries[index];
  std::size_t n = std::strlen(name);
  e->cut = n > static_cast<std::size_t>(mapfile::kMaxStoredName);
  if (e->cut)
    n = mapfile::kMaxStoredName;
  std::memcpy(e->name, name, n);
  e->name[n] = '\0';
  e->full_hash = hash_full_name(name);
  e->group = group;
  e->kind = kind;
  e->row = row;
  e->line = line;
  e->column = column;
  e->next_same = -1;
  e->last_same = index;
  e->position[0] = e->position[1] = e->position[2] = 0.0;

  // Chain it behind the last entry of the same name.
  int slot = find_slot(*t, e->name);
  if (t->slots[slot] < 0) {
    t->slots[slot] = index;
    return e;
  }
  NameEntry& first = t->entries[t->slots[slot]];
  t->entries[first.last_same].next_same = index;
  first.last_same = index;
  return e;
}

int first_named(const NameTable& t, const char* name) {
  if (std::strlen(name) > static_cast<std::size_t>(mapfile::kMaxStoredName))
    return -1;
  return t.slots[find_slot(t, name)];
}

bool same_full_name(const NameEntry& e, const char* name) {
  return std::strncmp(e.name, name, mapfile::kMaxStoredName) == 0 &&
         e.full_hash == hash_full_name(name);
}
