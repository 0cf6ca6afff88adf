#include "galaxy/platform.h"

#include <csignal>
#include <cstdlib>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/platform.h"
#include "galaxy/utf8_path.h"

#if defined(_WIN32)
#include <conio.h>
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace galaxy {

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void on_interrupt(int) {
  interrupted = 1;
}

}  // namespace

bool is_terminal(std::FILE* f) {
#if defined(_WIN32)
  return _isatty(_fileno(f)) != 0;
#else
  return isatty(fileno(f)) != 0;
#endif
}

#if defined(_WIN32)

bool open_capture(Capture* c) {
  *c = Capture();
  c->file = temporary_file();
  return c->file != nullptr;
}

std::string close_capture(Capture* c) {
  std::string text;
  if (c->file == nullptr)
    return text;
  std::fflush(c->file);
  std::rewind(c->file);
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, c->file)) > 0)
    text.append(buf, n);
  std::fclose(c->file);
  c->file = nullptr;
  return text;
}

#else

bool open_capture(Capture* c) {
  *c = Capture();
  c->file = open_memstream(&c->buffer, &c->size);
  return c->file != nullptr;
}

std::string close_capture(Capture* c) {
  if (c->file == nullptr)
    return std::string();
  std::fclose(c->file);  // sets buffer and size
  std::string text(c->buffer ? c->buffer : "", c->buffer ? c->size : 0);
  std::free(c->buffer);
  *c = Capture();
  return text;
}

#endif

#if defined(_WIN32)

namespace {

// The lock covers one byte far past the end of the file, so that the
// owner's text in the file stays readable to the processes that wait.
OVERLAPPED lock_range() {
  OVERLAPPED o = {};
  o.OffsetHigh = 1;
  return o;
}

}  // namespace

LockResult try_lock_file(const std::string& path, const std::string& owner, FileLock* lock) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // A lock file removed by its last holder while another process still
    // had it open refuses to open until that one closes it.
    DWORD e = GetLastError();
    if (e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION)
      return LockResult::kBusy;
    errno = EACCES;
    return LockResult::kFailed;
  }
  OVERLAPPED o = lock_range();
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &o)) {
    DWORD e = GetLastError();
    CloseHandle(h);
    if (e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING)
      return LockResult::kBusy;
    errno = EACCES;
    return LockResult::kFailed;
  }
  DWORD n = 0;
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  SetEndOfFile(h);
  WriteFile(h, owner.data(), static_cast<DWORD>(owner.size()), &n, nullptr);
  lock->handle = h;
  return LockResult::kTaken;
}

void release_lock(FileLock* lock, const std::string& path) {
  if (lock->handle == nullptr)
    return;
  HANDLE h = static_cast<HANDLE>(lock->handle);
  // Marked for removal while still locked: whoever opens it meanwhile
  // cannot lock it before it is gone.
  DeleteFileA(path.c_str());
  OVERLAPPED o = lock_range();
  UnlockFileEx(h, 0, 1, 0, &o);
  CloseHandle(h);
  lock->handle = nullptr;
}

long process_id() {
  return static_cast<long>(_getpid());
}

void ignore_file_size_signal() {}

bool started_from_desktop() {
  // A console made for this process alone has it as its only process; one
  // started from a command prompt shares that prompt's console. Input from
  // a file or pipe is a script's run, whatever the console.
  DWORD ids[2];
  DWORD mode = 0;
  return GetConsoleProcessList(ids, 2) == 1 &&
         GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

void wait_for_key() {
  _getch();
}

#else

namespace {

// Whether the open file is still the one at `path`: a process that waited
// for the lock may hold a file that its owner removed meanwhile.
bool still_named(int fd, const std::string& path) {
  struct stat open_file, named;
  return fstat(fd, &open_file) == 0 && lstat(path.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

}  // namespace

LockResult try_lock_file(const std::string& path, const std::string& owner, FileLock* lock) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0)
    return LockResult::kFailed;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    close(fd);
    if (e == EWOULDBLOCK)
      return LockResult::kBusy;
    errno = e;
    return LockResult::kFailed;
  }
  if (!still_named(fd, path)) {
    close(fd);
    return LockResult::kBusy;
  }
  if (ftruncate(fd, 0) == 0) {
    ssize_t n = write(fd, owner.data(), owner.size());
    static_cast<void>(n);  // the owner's text is a courtesy to others
  }
  lock->fd = fd;
  return LockResult::kTaken;
}

void release_lock(FileLock* lock, const std::string& path) {
  if (lock->fd < 0)
    return;
  // Removed while still locked: a process that takes the lock on the old
  // file afterwards finds it gone from the folder (still_named) and tries
  // again.
  unlink(path.c_str());
  close(lock->fd);
  lock->fd = -1;
}

long process_id() {
  return static_cast<long>(getpid());
}

void ignore_file_size_signal() {
  std::signal(SIGXFSZ, SIG_IGN);
}

bool started_from_desktop() {
  return false;
}

void wait_for_key() {
  std::getchar();
}

#endif

void catch_interrupt() {
  std::signal(SIGINT, on_interrupt);
}

bool interrupt_requested() {
  return interrupted != 0;
}

#if defined(_WIN32)
bool list_folder(const std::string& dir, const std::function<void(const FolderEntry&)>& each) {
  namespace fs = std::filesystem;
  std::error_code ec;
  FolderEntry entry;
  for (fs::directory_iterator it(utf8_path(dir), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    entry.name = it->path().filename().u8string();
    entry.link = it->is_symlink(e);
    entry.regular = it->is_regular_file(e);
    each(entry);
  }
  return !ec;
}
#else
bool list_folder(const std::string& dir, const std::function<void(const FolderEntry&)>& each) {
  DIR* folder = opendir(dir.c_str());
  if (folder == nullptr)
    return false;
  std::string path = dir + "/";
  FolderEntry entry;
  errno = 0;
  while (struct dirent* d = readdir(folder)) {
    const char* name = d->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
      continue;
    entry.name = name;
    unsigned char type = d->d_type;
    struct stat st;
    if (type == DT_UNKNOWN) {
      path.resize(dir.size() + 1);
      path += name;
      type = lstat(path.c_str(), &st) != 0 ? DT_UNKNOWN
             : S_ISLNK(st.st_mode)          ? DT_LNK
             : S_ISREG(st.st_mode)          ? DT_REG
                                            : DT_DIR;
    }
    entry.link = type == DT_LNK;
    entry.regular = type == DT_REG;
    if (entry.link) {
      path.resize(dir.size() + 1);
      path += name;
      entry.regular = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    each(entry);
    errno = 0;
  }
  bool whole = errno == 0;
  closedir(folder);
  return whole;
}
#endif

#if defined(_WIN32)
void set_listening_socket_options(long long) {
  // The Windows build has no server (serve_unavailable.cc): nothing to set.
}
#else
void set_listening_socket_options(long long socket) {
  // SO_REUSEADDR without SO_REUSEPORT: a port left waiting by an ended run
  // is free again, a port another program listens on is not.
  int yes = 1;
  setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}
#endif

}  // namespace galaxy
