// Small helpers for the wording of messages.
#ifndef COMMON_TEXT_H_
#define COMMON_TEXT_H_

#include <cstdint>

namespace common {

// "" for one, "s" for any other count: "1 error", "2 errors", "0 errors".
const char* plural(int64_t n);

}  // namespace common

#endif  // COMMON_TEXT_H_
