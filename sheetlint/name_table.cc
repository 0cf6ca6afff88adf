#include "sheetlint/name_table.h"

#include <cstdint>
#include <cstring>

namespace {

uint64_t hash_full_name(const char* name) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a, 64 bits
  for (; *name; ++name) {
    h ^= static_cast<unsigned char>(*name);
    h *= 1099511628211ull;
  }
  return h;
}

// The group in front: a name holds no NUL, so no two keys run together.
std::string group_key(const char* name, int group) {
  std::string key = std::to_string(group);
  key += '\0';
  key += name;
  return key;
}

bool too_long(const char* name) {
  return std::strlen(name) > static_cast<std::size_t>(kMaxStoredName);
}

int lookup(const std::unordered_map<std::string, int>& map, const std::string& key) {
  auto it = map.find(key);
  return it == map.end() ? -1 : it->second;
}

}  // namespace

void clear_names(NameTable* t) {
  t->entries.clear();
  t->count = 0;
  t->first.clear();
  t->first_in_group.clear();
}

NameEntry* add_name(NameTable* t, const char* name, const char* kind, int group, int row,
                    int line, int column) {
  int index = t->count++;
  t->entries.emplace_back();
  NameEntry* e = &t->entries.back();
  std::size_t n = std::strlen(name);
  e->cut = n > static_cast<std::size_t>(kMaxStoredName);
  if (e->cut)
    n = kMaxStoredName;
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
  t->first_in_group.emplace(group_key(e->name, group), index);

  // Chain it behind the last entry of the same name.
  auto inserted = t->first.emplace(e->name, index);
  if (inserted.second)
    return e;
  NameEntry& first = t->entries[inserted.first->second];
  t->entries[first.last_same].next_same = index;
  first.last_same = index;
  return e;
}

int first_named(const NameTable& t, const char* name) {
  return too_long(name) ? -1 : lookup(t.first, name);
}

int first_named_in_group(const NameTable& t, const char* name, int group) {
  return too_long(name) ? -1 : lookup(t.first_in_group, group_key(name, group));
}

bool same_full_name(const NameEntry& e, const char* name) {
  return std::strncmp(e.name, name, kMaxStoredName) == 0 && e.full_hash == hash_full_name(name);
}
