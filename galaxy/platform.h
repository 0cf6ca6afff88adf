// The few things galaxy needs from the operating system, kept in one place:
// whether a stream is a terminal, an in-memory stream, and the interrupt
// key. Which file a path names comes from common/platform.h.
#ifndef GALAXY_PLATFORM_H_
#define GALAXY_PLATFORM_H_

#include <cstddef>
#include <cstdio>
#include <string>

namespace galaxy {

// Whether `f` is an interactive terminal (progress display only then).
bool is_terminal(std::FILE* f);

// A stream that collects what is written to it: in memory where the C
// library can (POSIX open_memstream), else an unnamed temporary file.
struct Capture {
  std::FILE* file = nullptr;  // null when none could be opened
  char* buffer = nullptr;
  std::size_t size = 0;
};
bool open_capture(Capture* c);

// Closes the stream and returns what was written to it; "" for none.
std::string close_capture(Capture* c);

// From the first call on, the interrupt key (Ctrl-C) sets a flag instead of
// ending the process; interrupt_requested() reads it.
void catch_interrupt();
bool interrupt_requested();

}  // namespace galaxy

#endif  // GALAXY_PLATFORM_H_
