/*
 * Creates, copies, reads, replaces, identifies and stamps files, once on the Win32 API and once on
 * POSIX calls, with the half picked at compile time. New files are opened so that a taken name
 * makes creation fail, filled through write_all() and copy_range(), and can then be moved onto a
 * final name by the replace calls. A copy checks the source's size and modification time before
 * the first byte and again after the last, so a source that changed midway ends in ECANCELED.
 * write_pieces() and same_file() stand below both halves and run on the helpers of the chosen one.
 * The writers and replacers leave the cause of a failure in errno, which is why it is saved around
 * closing calls.
 */
#include "common/platform.h"

namespace {

// Writes `count` pieces to `to` in turn, those of the source copied from
// `from`; false (errno ECANCELED) when the source no longer shows
// `source_stamp` once they are written. Each system's half below gives the
// writes, copies and looks it is made of.
bool write_pieces(int to, int from, const FilePiece* pieces, std::size_t count,
                  const FileStamp& source_stamp);

}  // namespace

#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <vector>

namespace {

// A file time of Windows (100-nanosecond ticks since 1601) as nanoseconds
// since 1970, the stamps' unit on every system.
long long unix_ns(const FILETIME& t) {
  // The two 32-bit halves are widened before the shift, or the high one would be shifted out.
  unsigned long long ticks =
      (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  // Signed arithmetic lets times before 1970 come out negative. A tick count of 116444736000000001
  // is one tick past 1970 and gives 100.
  return (static_cast<long long>(ticks) - 116444736000000000LL) * 100;
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // _write takes an unsigned int and returns an int, so a piece is held to 1 GiB to keep the
    // returned count positive. 2.5 GiB go out as 1, 1 and 0.5 GiB.
    unsigned int chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned int>(size);
    int n = _write(fd, data, chunk);
    if (n <= 0) {
      // A write that takes nothing need not set errno; EIO stands in so that the caller never sees
      // a failure with error zero.
      if (errno == 0)
        errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool write_new_file(const char* path, const char* data, std::size_t size, FileStamp*,
                    bool* stamped) {
  // NTFS may set a file's last write time when its handle closes: the
  // caller looks at the file once it stands. _O_EXCL is CREATE_NEW: it
  // fails on any entry that stands, links too.
  *stamped = false;
  int fd = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
  if (fd < 0)
    return false;
  bool ok = write_all(fd, data, size);
  // The close may overwrite errno, so the write's error is kept across it. Only when the write
  // went well does a failing close report its own error.
  int saved = errno;
  if (_close(fd) != 0 && ok)
    return false;
  errno = saved;
  return ok;
}

namespace {

// The stamp as file_stamp() tells it, of a file open as `fd`.
bool shows_stamp(int fd, const FileStamp& want) {
  BY_HANDLE_FILE_INFORMATION info;
  // The handle still belongs to `fd` and must not be closed here. Asking the open file rather than
  // a path means the answer is about the very file being read, even if its name now leads
  // elsewhere.
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &info))
    return false;
  unsigned long long size =
      (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return size == want.size && unix_ns(info.ftLastWriteTime) == want.mtime;
}

// Each call seeks first, so pieces may name parts of the source in any order, or the same part
// twice. The output is written at its own current position.
bool copy_range(int from, unsigned long long at, int to, std::size_t size) {
  if (_lseeki64(from, static_cast<long long>(at), SEEK_SET) < 0)
    return false;
  // At most 64 KiB are held at a time; a smaller range gets a buffer of just its size.
  std::vector<char> buffer(size < (1u << 16) ? size : (1u << 16));
  while (size > 0) {
    unsigned int chunk = static_cast<unsigned int>(size < buffer.size() ? size : buffer.size());
    int n = _read(from, buffer.data(), chunk);
    if (n <= 0) {
      // Zero bytes means the source ended before the range did, so it is shorter than its stamp
      // promised; a real read error keeps its own errno.
      errno = n == 0 ? ECANCELED : errno;
      return false;
    }
    if (!write_all(to, buffer.data(), static_cast<std::size_t>(n)))
      return false;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool write_new_file_from(const char* path, const FilePiece* pieces, std::size_t count,
                         const char* source, const FileStamp& source_stamp, FileStamp*,
                         bool* stamped) {
  *stamped = false;
  int from = _open(source, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (from < 0)
    return false;
  // Checked before the new file is made, so a source already changed leaves nothing at `path`. A
  // failure after that file is opened leaves what was written so far standing there.
  if (!shows_stamp(from, source_stamp)) {
    _close(from);
    errno = ECANCELED;
    return false;
  }
  int fd = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    int saved = errno;
    _close(from);
    errno = saved;
    return false;
  }
  bool ok = write_pieces(fd, from, pieces, count, source_stamp);
  // Both closes below may change errno. The source is only read, so the result of its close is not
  // looked at, while that of the new file decides whether the write counts.
  int saved = errno;
  _close(from);
  if (_close(fd) != 0 && ok)
    return false;
  errno = saved;
  return ok;
}

std::FILE* temporary_file() {
  char folder[MAX_PATH + 1];
  char name[MAX_PATH + 1];
  DWORD length = GetTempPathA(sizeof folder, folder);
  // A length above MAX_PATH is the room the call would have needed, not a path it wrote.
  if (length == 0 || length > MAX_PATH || GetTempFileNameA(folder, "stm", 0, name) == 0)
    return nullptr;
  // GetTempFileName made the file under a name no other program holds; it
  // is opened again to be removed when closed.
  int fd = _open(name, _O_RDWR | _O_BINARY | _O_TEMPORARY | _O_SHORT_LIVED | _O_NOINHERIT);
  // Deletion on close comes from _O_TEMPORARY, so it takes effect only once this open has worked;
  // before that the file must be deleted by name.
  if (fd < 0) {
    DeleteFileA(name);
    return nullptr;
  }
  // On success the stream owns the descriptor, and closing the stream removes the file. On
  // failure, closing the descriptor does the same.
  std::FILE* f = _fdopen(fd, "w+b");
  if (f == nullptr)
    _close(fd);
  return f;
}

bool read_file(const char* path, std::string* bytes) {
  bytes->clear();
  int fd = _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0)
    return false;
  struct _stati64 st;
  std::size_t size = _fstati64(fd, &st) == 0 && st.st_size > 0
                         ? static_cast<std::size_t>(st.st_size) : 0;
  // One byte more than the size leaves room for the read that finds the end. For 100 bytes the
  // string has 101: the first read can bring 100 and the next returns 0, without growing the
  // string.
  bytes->resize(size + 1);
  std::size_t got = 0;
  bool ok = true;
  for (;;) {
    // Reached when the file grew after its size was taken, or no size was known. Starting from one
    // byte, the string then doubles to 2, 4, 8 and so on; reading at zero room would look like the
    // end of the file.
    if (got == bytes->size())
      bytes->resize(bytes->size() * 2);
    std::size_t room = bytes->size() - got;
    int n = _read(fd, &(*bytes)[got], room > (1u << 30) ? (1u << 30)
                                                        : static_cast<unsigned int>(room));
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  // Cuts the spare room off. After a read error the bytes got before it stay in the string, so the
  // return value must be checked.
  bytes->resize(got);
  _close(fd);
  return ok;
}

// Private folders are not offered in this half: making one fails with ENOSYS, as do the calls that
// would write into one or move a file out of it.
bool make_private_folder(const char*, PrivateFolder*) {
  errno = ENOSYS;
  return false;
}

bool write_new_file_in(const PrivateFolder&, const char*, const char*, std::size_t, FileStamp*,
                       bool* stamped) {
  *stamped = false;
  errno = ENOSYS;
  return false;
}

bool replace_file_from(const PrivateFolder&, const char*, const char*) {
  errno = ENOSYS;
  return false;
}

bool write_new_file_from_in(const PrivateFolder&, const char*, const FilePiece*, std::size_t,
                            const char*, const FileStamp&, FileStamp*, bool* stamped) {
  *stamped = false;
  errno = ENOSYS;
  return false;
}

void remove_file_in(const PrivateFolder&, const char*) {}

void remove_private_folder(PrivateFolder* folder, const char*) {
  folder->fd = -1;
}

// Tries again while another program holds either file, up to 21 times with 50 ms between tries, so
// about one second of waiting at most. Other errors return at once.
bool replace_file(const char* from, const char* to) {
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    DWORD e = GetLastError();
    bool held = e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION ||
                e == ERROR_LOCK_VIOLATION;
    if (!held || attempt >= 20) {
      // Win32 errors are turned into errno values for the caller: EBUSY means the file was still
      // held after the last try, EACCES stands for whatever has no closer match.
      errno = e == ERROR_DISK_FULL ? ENOSPC : held ? EBUSY : EACCES;
      if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND)
        errno = ENOENT;
      return false;
    }
    Sleep(50);
  }
}

// While the handle is open, others may open the file for reading but not for writing or deleting.
// The file must exist already; on failure `held` is left as it was.
bool hold_file(const char* path, HeldFile* held) {
  HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return false;
  held->handle = h;
  return true;
}

void let_go(HeldFile* held) {
  if (held->handle != nullptr)
    CloseHandle(static_cast<HANDLE>(held->handle));
  // Clearing the handle makes a second call do nothing instead of closing a handle number that may
  // be in use again.
  held->handle = nullptr;
}

// The volume and the file index tell a file apart on its volume.
bool file_identity(const char* path, FileIdentity* id) {
  // No access rights are asked for: looking needs none, and a file another
  // program holds open stays lookable. Folders need the backup flag.
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (ok) {
    id->volume = info.dwVolumeSerialNumber;
    id->index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id->links = info.nNumberOfLinks;
  }
  return ok;
}

// No folder is opened here; file_stamp_in() joins prefix and name as they are, so a prefix needs
// its trailing separator: "maps/" and "a.ini" give "maps/a.ini".
void hold_folder(const std::string& prefix, HeldFolder* folder) {
  folder->descriptor = -1;
  folder->prefix = prefix;
}

void let_go(HeldFolder* folder) {
  folder->descriptor = -1;
}

bool file_stamp_in(const HeldFolder& folder, const std::string& name, FileStamp* stamp) {
  return file_stamp((folder.prefix + name).c_str(), stamp);
}

// Folders are refused, and `stamp` is written only on success. Size and time must be made just as
// in shows_stamp(), or unchanged sources would be taken for changed ones.
bool file_stamp(const char* path, FileStamp* stamp) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  stamp->size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  stamp->mtime = unix_ns(data.ftLastWriteTime);
  return true;
}

bool folder_time(const char* path, long long* mtime) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
      !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  *mtime = unix_ns(data.ftLastWriteTime);
  return true;
}

#else

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

// Apple's stat structure names the time field differently. Seconds and nanoseconds become one
// number: 2 s and 5 ns give 2000000005.
long long modified_ns(const struct stat& st) {
#if defined(__APPLE__)
  const struct timespec& t = st.st_mtimespec;
#else
  const struct timespec& t = st.st_mtim;
#endif
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace

std::FILE* temporary_file() {
  return std::tmpfile();
}

namespace {

// write() may take fewer bytes than asked, so the loop goes on from where it stopped. An
// interrupted call is repeated; one that takes nothing sets no error and is reported as ENOSPC.
bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      if (n == 0)
        errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Closes a file just written (`ok`: all of it), with its stamp. The last
// write set the file's time and size for good: a rename keeps them, so
// this look stands for one at the final name.
bool close_written(int fd, bool ok, FileStamp* stamp, bool* stamped) {
  struct stat st;
  // The look needs the open descriptor, so it comes before the close. If it fails the file still
  // counts as written, only with *stamped left false.
  if (ok && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    stamp->size = static_cast<unsigned long long>(st.st_size);
    stamp->mtime = modified_ns(st);
    *stamped = true;
  }
  int saved = errno;
  // A failing close turns a full write into a failure even when *stamped is already true, so
  // callers must read the return value first.
  if (close(fd) != 0 && ok)
    return false;
  errno = saved;
  return ok;
}

// `path` is taken relative to the open folder `folder`, or to the current folder for AT_FDCWD; an
// absolute path ignores it. The umask narrows the 0666 mode.
bool write_new_file_at(int folder, const char* path, const char* data, std::size_t size,
                       FileStamp* stamp, bool* stamped) {
  *stamped = false;
  // O_EXCL alone already refuses a link at the name; O_NOFOLLOW says so
  // twice, for systems that would not.
  int fd = openat(folder, path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  bool ok = write_all(fd, data, size);
  return close_written(fd, ok, stamp, stamped);
}

bool shows_stamp(int fd, const FileStamp& want) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
         static_cast<unsigned long long>(st.st_size) == want.size &&
         modified_ns(st) == want.mtime;
}

// Appends the `size` bytes at `at` of `from` to what was written to `to`;
// a source that ends before them has changed (ECANCELED: given up).
bool copy_range(int from, unsigned long long at, int to, std::size_t size) {
  // The place in the source is kept here, not in the descriptor. Both copy loops move it on: if
  // the kernel copies 65536 of 100000 bytes from 500 and then gives up, the second loop goes on at
  // 66036 with 34464 left.
  off_t in = static_cast<off_t>(at);
#if defined(__linux__)
  while (size > 0) {
    // The null offset makes the kernel write at the current position of `to` and advance it, so
    // these copies and write_all() can follow one another.
    ssize_t n = copy_file_range(from, &in, to, nullptr, size, 0);
    if (n < 0 && errno == EINTR)
      continue;
    // Where the kernel cannot copy between these two, the bytes are read
    // and written below, from where it stopped.
    if (n < 0 && (errno == ENOSYS || errno == EXDEV || errno == EINVAL ||
                  errno == EOPNOTSUPP || errno == EPERM))
      break;
    if (n <= 0) {
      if (n == 0)
        errno = ECANCELED;
      return false;
    }
    size -= static_cast<std::size_t>(n);
  }
#endif
  if (size == 0)
    return true;
  std::vector<char> buffer(std::min<std::size_t>(size, 1 << 16));
  while (size > 0) {
    ssize_t n = pread(from, buffer.data(), std::min(size, buffer.size()), in);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      if (n == 0)
        errno = ECANCELED;
      return false;
    }
    if (!write_all(to, buffer.data(), static_cast<std::size_t>(n)))
      return false;
    in += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool write_new_file_from_at(int folder, const char* path, const FilePiece* pieces,
                            std::size_t count, const char* source,
                            const FileStamp& source_stamp, FileStamp* stamp, bool* stamped) {
  *stamped = false;
  int from = open(source, O_RDONLY | O_CLOEXEC);
  if (from < 0)
    return false;
  // Must pass before the new file is created, so that a stale source leaves nothing at `path`.
  // write_pieces() repeats the check on the same descriptor at the end.
  if (!shows_stamp(from, source_stamp)) {
    close(from);
    errno = ECANCELED;
    return false;
  }
  int fd = openat(folder, path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    int saved = errno;
    close(from);
    errno = saved;
    return false;
  }
  bool ok = write_pieces(fd, from, pieces, count, source_stamp);
  // close_written() hands on the errno it finds when `ok` is false, so the error of the pieces
  // must outlast closing the source.
  int saved = errno;
  close(from);
  errno = saved;
  return close_written(fd, ok, stamp, stamped);
}

}  // namespace

bool write_new_file(const char* path, const char* data, std::size_t size, FileStamp* stamp,
                    bool* stamped) {
  return write_new_file_at(AT_FDCWD, path, data, size, stamp, stamped);
}

bool write_new_file_from(const char* path, const FilePiece* pieces, std::size_t count,
                         const char* source, const FileStamp& source_stamp, FileStamp* stamp,
                         bool* stamped) {
  return write_new_file_from_at(AT_FDCWD, path, pieces, count, source, source_stamp, stamp,
                                stamped);
}

bool read_file(const char* path, std::string* bytes) {
  bytes->clear();
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  // Read straight into a string of the file's size and one byte more, so
  // that the read that finds the end is the second and last.
  struct stat st;
  std::size_t size = fstat(fd, &st) == 0 && st.st_size > 0
                         ? static_cast<std::size_t>(st.st_size) : 0;
  bytes->resize(size + 1);
  std::size_t got = 0;
  bool ok = true;
  for (;;) {
    // The file grew past its measured size, or had none to tell. Without more room the next read
    // would ask for zero bytes and be taken for the end.
    if (got == bytes->size())
      bytes->resize(bytes->size() * 2);
    ssize_t n = read(fd, &(*bytes)[got], bytes->size() - got);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  bytes->resize(got);
  close(fd);
  return ok;
}

// mkdir fails on a name that exists, so success means a new folder, open to its owner only. Later
// calls go through the descriptor kept here and not the path, so they stay with this folder
// whatever happens to its name.
bool make_private_folder(const char* path, PrivateFolder* folder) {
  if (mkdir(path, 0700) != 0)
    return false;
  // What stands at the name now may no longer be the folder just made: a
  // link is refused, and a folder of another user's is let go.
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || st.st_uid != geteuid())) {
    close(fd);
    fd = -1;
    errno = EPERM;
  }
  // rmdir removes only an empty folder, and its own error must not hide why the open or the owner
  // check failed.
  if (fd < 0) {
    int saved = errno;
    rmdir(path);
    errno = saved;
    return false;
  }
  folder->fd = fd;
  return true;
}

bool write_new_file_in(const PrivateFolder& folder, const char* name, const char* data,
                       std::size_t size, FileStamp* stamp, bool* stamped) {
  return write_new_file_at(folder.fd, name, data, size, stamp, stamped);
}

bool write_new_file_from_in(const PrivateFolder& folder, const char* name,
                            const FilePiece* pieces, std::size_t count, const char* source,
                            const FileStamp& source_stamp, FileStamp* stamp, bool* stamped) {
  return write_new_file_from_at(folder.fd, name, pieces, count, source, source_stamp, stamp,
                                stamped);
}

// `name` is looked up in the private folder, `to` from the current one. An existing file at `to`
// is replaced in one step; both must be on the same file system, since a rename copies no data.
bool replace_file_from(const PrivateFolder& folder, const char* name, const char* to) {
  return renameat(folder.fd, name, AT_FDCWD, to) == 0;
}

void remove_file_in(const PrivateFolder& folder, const char* name) {
  unlinkat(folder.fd, name, 0);
}

// The folder must be empty by now, its files moved out or removed, or rmdir leaves it standing
// without a report. Setting the descriptor to -1 keeps a second call from closing it twice.
void remove_private_folder(PrivateFolder* folder, const char* path) {
  if (folder->fd >= 0)
    close(folder->fd);
  folder->fd = -1;
  rmdir(path);
}

bool replace_file(const char* from, const char* to) {
  return std::rename(from, to) == 0;
}

// Holding a file against other programs is not offered in this half; false comes back with `held`
// untouched.
bool hold_file(const char*, HeldFile*) {
  return false;
}

void let_go(HeldFile* held) {
  held->handle = nullptr;
}

// stat follows links, so a link to a regular file gives the stamp of its target. Anything but a
// regular file is refused.
bool file_stamp(const char* path, FileStamp* stamp) {
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  stamp->size = static_cast<unsigned long long>(st.st_size);
  stamp->mtime = modified_ns(st);
  return true;
}

void hold_folder(const std::string& prefix, HeldFolder* folder) {
  folder->prefix = prefix;
  // An empty prefix means the current folder, which open() knows only as ".". A failed open leaves
  // -1, and file_stamp_in() then falls back to the joined path.
  folder->descriptor = open(prefix.empty() ? "." : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void let_go(HeldFolder* folder) {
  if (folder->descriptor >= 0)
    close(folder->descriptor);
  folder->descriptor = -1;
}

bool file_stamp_in(const HeldFolder& folder, const std::string& name, FileStamp* stamp) {
  if (folder.descriptor < 0)
    return file_stamp((folder.prefix + name).c_str(), stamp);
  struct stat st;
  // Looks the name up from the open folder, which spares walking the prefix for each file. Flags
  // of 0 follow links, so the answer agrees with file_stamp().
  if (fstatat(folder.descriptor, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode))
    return false;
  stamp->size = static_cast<unsigned long long>(st.st_size);
  stamp->mtime = modified_ns(st);
  return true;
}

bool folder_time(const char* path, long long* mtime) {
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode))
    return false;
  *mtime = modified_ns(st);
  return true;
}

// Device and inode number together name a file. Links are followed, so a link and its target have
// the same identity.
bool file_identity(const char* path, FileIdentity* id) {
  struct stat st;
  if (stat(path, &st) != 0)
    return false;
  id->volume = static_cast<unsigned long long>(st.st_dev);
  id->index = static_cast<unsigned long long>(st.st_ino);
  id->links = static_cast<unsigned long long>(st.st_nlink);
  return true;
}

#endif

// Two hard links to one file compare equal. False also comes back when either path cannot be
// looked at, so it does not prove that there are two different files.
bool same_file(const char* a, const char* b) {
  FileIdentity ia;
  FileIdentity ib;
  return file_identity(a, &ia) && file_identity(b, &ib) && ia.volume == ib.volume &&
         ia.index == ib.index;
}

namespace {

bool write_pieces(int to, int from, const FilePiece* pieces, std::size_t count,
                  const FileStamp& source_stamp) {
  bool ok = true;
  // Stops at the first piece that fails, leaving errno as that piece set it.
  for (std::size_t i = 0; ok && i < count; ++i) {
    const FilePiece& p = pieces[i];
    // A piece with `data` set comes from memory, one with null `data` from offset `at` of the
    // source. "ab" followed by 5 bytes at offset 10 makes an output of 7 bytes.
    ok = p.data != nullptr ? write_all(to, p.data, p.size) : copy_range(from, p.at, to, p.size);
  }
  if (ok && !shows_stamp(from, source_stamp)) {
    ok = false;
    errno = ECANCELED;
  }
  return ok;
}

}  // namespace
