#include "mapbake/entity_names.h"

#include <cstring>

#include "common/text.h"
#include "mapbake/map_tables.h"

namespace {

// Each name is indexed once, so at most every record holds a slot and more
// than half of them stay free.
static_assert(kEntityNameSlots >= 2 * (mapfile::kMaxEntities + 1), "name index too small");


// The slot of `name`'s first indexed record, or the free slot where it
// would go.
int find_slot(const MapTables& t, const char* name) {
  const EntityNameIndex& index = t.names;
  int slot = static_cast<int>(common::hash_name(name) % kEntityNameSlots);
  while (index.slots[slot] != 0 &&
         std::strcmp(t.entities[index.slots[slot] - 1].name, name) != 0)
    slot = (slot + 1) % kEntityNameSlots;
  return slot;
}

}  // namespace

void index_counted_names(MapTables* t) {
  EntityNameIndex* index = &t->names;
  for (int32_t i = index->indexed_count; i < t->entity_count && i <= mapfile::kMaxEntities; ++i) {
    int slot = find_slot(*t, t->entities[i].name);
    if (index->slots[slot] == 0)
      index->slots[slot] = static_cast<int16_t>(i + 1);
  }
  if (t->entity_count > index->indexed_count)
    index->indexed_count = t->entity_count;
}

int32_t find_counted_name(const MapTables& t, const char* name) {
  int32_t indexed = t.names.indexed_count < t.entity_count ? t.names.indexed_count
                                                           : t.entity_count;
  int16_t found = t.names.slots[find_slot(t, name)];
  if (found != 0)
    return found - 1 < indexed ? found - 1 : -1;
  for (int32_t i = indexed; i < t.entity_count; ++i)
    if (std::strcmp(t.entities[i].name, name) == 0)
      return i;
  return -1;
}
