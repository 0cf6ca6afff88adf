// Small helpers for text: the wording of messages, and the hash that name
// tables use.
#ifndef COMMON_TEXT_H_
#define COMMON_TEXT_H_

#include <cstdint>

namespace common {

// "" for one, "s" for any other count: "1 error", "2 errors", "0 errors".
const char* plural(int64_t n);

// The 32-bit FNV-1a hash of a name's bytes, up to its zero.
uint32_t hash_name(const char* name);

}  // namespace common

#endif  // COMMON_TEXT_H_
