/*
 * Picks plural endings and hashes names byte by byte.
 */
#include "common/text.h"

namespace common {

const char* plural(int64_t n) {
  return n == 1 ? "" : "s";
}

uint32_t hash_name(const char* name) {
  uint32_t h = 2166136261u;
  for (; *name; ++name) {
    // Without the cast, a byte above 127 could sign-extend into the upper bits.
    h ^= static_cast<unsigned char>(*name);
    h *= 16777619u;
  }
  return h;
}

}  // namespace common
