// The few things galaxy needs from the operating system, kept in one place:
// whether a stream is a terminal, an in-memory stream, the interrupt key,
// and whether it was started from the desktop. Which file a path names comes from common/platform.h.
#ifndef GALAXY_PLATFORM_H_
#define GALAXY_PLATFORM_H_

#include <cstddef>
#include <cstdio>
#include <functional>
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

// An exclusive lock on a file, which the system lets go of when the process
// ends, however it ends: a build killed halfway never leaves its folder
// locked.
struct FileLock {
  int fd = -1;               // POSIX
  void* handle = nullptr;    // Windows
};
enum class LockResult { kTaken, kBusy, kFailed };

// Opens (creating it when missing, never through a link) and locks `path`
// without waiting. kTaken: `lock` holds it, and the file holds `owner`
// for others to read. kBusy: another process holds it. kFailed: errno
// tells why.
LockResult try_lock_file(const std::string& path, const std::string& owner, FileLock* lock);

// Removes the lock file and lets go of the lock. A process that waited on
// the removed file sees it gone and makes a new one.
void release_lock(FileLock* lock, const std::string& path);

// Options for a listening socket: its port may be taken again at once
// after an earlier run, but never shared with another process that listens
// there too (a second server on a port in use must fail, not split its
// visitors with the first). `socket` is the socket's descriptor.
void set_listening_socket_options(long long socket);

// One entry of a folder as list_folder hands it over.
struct FolderEntry {
  std::string name;  // UTF-8
  bool link = false;     // a symbolic link
  bool regular = false;  // a regular file, or a link that leads to one
};

// Calls `each` for every entry of the folder `dir` but "." and "..". The
// system's own listing, which tells most entries' kinds without a look at
// each: a folder of a big galaxy holds over a hundred thousand files.
// False when the folder cannot be listed to its end.
bool list_folder(const std::string& dir, const std::function<void(const FolderEntry&)>& each);

// This process's id, to name it to others.
long process_id();

// A write past the file-size limit (ulimit -f) is an ordinary write error,
// not a signal that ends the process without a word.
void ignore_file_size_signal();

// From the first call on, the interrupt key (Ctrl-C) sets a flag instead of
// ending the process; interrupt_requested() reads it.
void catch_interrupt();
bool interrupt_requested();

// Whether the process was started from the desktop rather than from a
// command prompt: double-clicked, or a file dropped on it, so that its
// console window is its own and closes when it ends. Never so outside
// Windows.
bool started_from_desktop();

// Waits until a key is pressed in the console.
void wait_for_key();

}  // namespace galaxy

#endif  // GALAXY_PLATFORM_H_
