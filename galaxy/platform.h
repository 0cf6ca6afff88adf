// The few things galaxy needs from the operating system, kept in one place:
// whether a stream is a terminal, an in-memory stream, and the interrupt
// key. Which file a path names comes from common/platform.h.
#ifndef GALAXY_PLATFORM_H_
#define GALAXY_PLATFORM_H_

#include <cstdio>
#include <string>

namespace galaxy {

// Whether `f` is an interactive terminal (progress display only then).
bool is_terminal(std::FILE* f);

// A stream that collects what is written to it; close_capture closes it and
// returns the text. Null when none can be opened.
std::FILE* open_capture();
std::string close_capture(std::FILE* f);

// From the first call on, the interrupt key (Ctrl-C) sets a flag instead of
// ending the process; interrupt_requested() reads it.
void catch_interrupt();
bool interrupt_requested();

}  // namespace galaxy

#endif  // GALAXY_PLATFORM_H_
