#include "sheetlint/name_table.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

const std::size_t kFirstSlotCount = 1024;  // a power of two, doubled as needed
const std::size_t kNameBlockSize = 64 * 1024;

// `size` free slots, a power of two of them (1024 or more), marked four
// at a time: a loop of one int each costs four instructions a slot, and
// a table sized for a large sheet has half a million.
NameSlots free_slots(std::size_t size) {
  NameSlots s;
  s.at.reset(new int[size]);
  s.count = size;
  int* slots = s.at.get();
  for (std::size_t i = 0; i < size; i += 4) {
    slots[i] = -1;
    slots[i + 1] = -1;
    slots[i + 2] = -1;
    slots[i + 3] = -1;
  }
  return s;
}

// A copy of the first `n` bytes of `name` that stays where it is.
const char* keep_name(NameTable* t, const char* name, std::size_t n) {
  if (t->name_blocks.empty() || t->block_used + n + 1 > kNameBlockSize) {
    t->name_blocks.emplace_back(new char[kNameBlockSize]);
    t->block_used = 0;
  }
  char* kept = t->name_blocks.back().get() + t->block_used;
  std::memcpy(kept, name, n);
  kept[n] = '\0';
  t->block_used += n + 1;
  return kept;
}

bool too_long(const char* name) {
  return std::strlen(name) > static_cast<std::size_t>(mapfile::kMaxStoredName);
}

}  // namespace

static_assert(mapfile::kMaxStoredName + 1 <= kNameBlockSize, "a name fits a block");

using name_table_detail::hash_full_name;
using name_table_detail::name_slot;

uint64_t name_table_detail::hash_full_name(const char* name) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a, 64 bits
  for (; *name; ++name) {
    h ^= static_cast<unsigned char>(*name);
    h *= 1099511628211ull;
  }
  return h;
}

void name_table_detail::double_slots(NameTable* t) {
  std::size_t size = t->slots.empty() ? kFirstSlotCount : t->slots.size() * 2;
  NameSlots slots = free_slots(size);
  for (std::size_t k = 0; k < t->slots.size(); ++k) {
    int i = t->slots[k];
    if (i >= 0) {
      const NameEntry& e = t->entries[i];
      slots[name_slot(*t, slots, e.name, e.name_hash)] = i;
    }
  }
  t->slots = std::move(slots);
}

uint32_t hash_text(const char* text, std::size_t size) {
  return name_table_detail::hash_words(text, size);
}

void clear_names(NameTable* t) {
  t->entries.clear();
  t->count = 0;
  t->block_used = kNameBlockSize;  // the next name starts a block
  t->name_blocks.clear();
  t->slots = free_slots(kFirstSlotCount);
}

void expect_names(NameTable* t, std::size_t count) {
  // A file of blank lines names nothing: past this, the table grows.
  const std::size_t kMostExpected = std::size_t{1} << 18;
  count = count < kMostExpected ? count : kMostExpected;
  t->entries.reserve(count);
  std::size_t size = t->slots.empty() ? kFirstSlotCount : t->slots.size();
  while (size <= count * 2)
    size *= 2;
  if (size == t->slots.size())
    return;
  t->slots = free_slots(size);
  for (int i = 0; i < t->count; ++i) {
    const NameEntry& e = t->entries[i];
    std::size_t slot = name_slot(*t, t->slots, e.name, e.name_hash);
    if (t->slots[slot] < 0)
      t->slots[slot] = i;
  }
}

NameEntry* add_name(NameTable* t, const char* name, const char* kind, int group, int row,
                    int line, int column) {
  return add_sized_name(t, name, std::strlen(name), kind, group, row, line, column);
}

NameEntry* add_sized_name(NameTable* t, const char* name, std::size_t n, const char* kind,
                          int group, int row, int line, int column) {
  bool cut = n > static_cast<std::size_t>(mapfile::kMaxStoredName);
  std::size_t kept = cut ? static_cast<std::size_t>(mapfile::kMaxStoredName) : n;
  NameEntry* e = add_kept_name(t, keep_name(t, name, kept), kept, kind, group, row, line, column);
  if (cut) {  // the entry tells the name as read from the longer ones
    e->cut = true;
    e->full_hash = hash_full_name(name);
  }
  return e;
}


int first_named(const NameTable& t, const char* name) {
  if (t.slots.empty() || too_long(name))
    return -1;
  return t.slots[name_slot(t, t.slots, name, hash_text(name, std::strlen(name)))];
}

int first_named_in_group(const NameTable& t, const char* name, int group) {
  int first = first_named(t, name);
  if (first < 0)
    return -1;
  // The last group of the name keeps its first entry; an earlier group is
  // found along the chain, whose groups only grow.
  const NameEntry& last = t.entries[t.entries[first].last_same];
  if (last.group == group)
    return last.first_in_group;
  for (int i = first; i >= 0 && t.entries[i].group <= group; i = t.entries[i].next_same)
    if (t.entries[i].group == group)
      return i;
  return -1;
}


bool same_full_name(const NameEntry& e, const char* name) {
  if (std::strncmp(e.name, name, mapfile::kMaxStoredName) != 0)
    return false;
  // A name shorter than a record keeps is all there: equal, it is the name.
  if (std::strlen(e.name) < static_cast<std::size_t>(mapfile::kMaxStoredName))
    return true;
  return e.full_hash == hash_full_name(name);
}
