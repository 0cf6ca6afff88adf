#include "galaxy/freed_memory.h"

#include <cstddef>

#if defined(GALAXY_JEMALLOC)
extern "C" int mallctl(const char* name, void* old_value, std::size_t* old_size, void* new_value,
                       std::size_t new_size);
#endif

namespace galaxy {

void give_back_freed_memory() {
#if defined(GALAXY_JEMALLOC)
  // Every arena (4096 names them all): each thread that freed blocks
  // keeps their pages in its own, and a thread that ended never reuses
  // them, nor does jemalloc give them back while that arena is idle.
  mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
#endif
}

}  // namespace galaxy
