/*
 * Tells the six known kinds from other bytes, zeroes whole records and stores names cut to fit
 * their field.
 */
#include "mapfile/map_format.h"

#include <cstring>

namespace mapfile {

bool known_kind(uint8_t kind) {
  return kind == kKindBody || kind == kKindStation || kind == kKindLpoint ||
         kind == kKindBelt || kind == kKindStar || kind == kKindNebula;
}

void clear_record(EntityRecord* rec) {
  std::memset(rec, 0, sizeof *rec);
}

void store_name(EntityRecord* rec, const char* name) {
  std::memset(rec->name, 0, sizeof rec->name);
  std::size_t n = std::strlen(name);
  // The cut leaves name[261] at the zero set above.
  if (n > kMaxStoredName)
    n = kMaxStoredName;
  std::memcpy(rec->name, name, n);
}

}  // namespace mapfile
