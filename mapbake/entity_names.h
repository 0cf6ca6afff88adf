// A hashed index of the names of the counted entity records, so that each
// parent lookup of a bake costs about the same however long the table is.
#ifndef MAPBAKE_ENTITY_NAMES_H_
#define MAPBAKE_ENTITY_NAMES_H_

#include <cstdint>

struct MapTables;

const int kEntityNameSlots = 2048;  // over twice the records: short probes

// All zero is an empty index: it lives in the tables, zeroed with them.
struct EntityNameIndex {
  int16_t slots[kEntityNameSlots];  // 1 + the first record of a name; 0: free
  int32_t indexed_count;            // records below this are in the slots
};

// Adds the records counted since the last call. Called whenever a count
// advances; a record filled at the count but not counted stays out.
void index_counted_names(MapTables* tables);

// The first counted record named exactly `name`, or -1. Counted records
// that were never indexed (tables filled by hand) are looked through one
// by one.
int32_t find_counted_name(const MapTables& tables, const char* name);

#endif  // MAPBAKE_ENTITY_NAMES_H_
