// Freed memory that the allocator keeps for reuse by threads that are gone.
#ifndef GALAXY_FREED_MEMORY_H_
#define GALAXY_FREED_MEMORY_H_

namespace galaxy {

// Hands the pages of freed blocks back to the system, where the allocator
// can be told to (jemalloc); elsewhere it does nothing.
void give_back_freed_memory();

}  // namespace galaxy

#endif  // GALAXY_FREED_MEMORY_H_
