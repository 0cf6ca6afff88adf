#include "common/text.h"

namespace common {

const char* plural(int64_t n) {
  return n == 1 ? "" : "s";
}

}  // namespace common
