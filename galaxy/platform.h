// The few things galaxy needs from the operating system, kept in one place:
// whether a stream is a terminal, an in-memory stream, which file a path
// names, and the interrupt key.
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

// Which file a path names, links followed: two paths with equal identities
// name one file. False where there is no such file, or where this system
// gives no identity (then std::filesystem::equivalent has to tell).
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
};
bool file_identity(const std::string& path, FileIdentity* id);

// From the first call on, the interrupt key (Ctrl-C) sets a flag instead of
// ending the process; interrupt_requested() reads it.
void catch_interrupt();
bool interrupt_requested();

}  // namespace galaxy

#endif  // GALAXY_PLATFORM_H_
