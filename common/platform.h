// What the tools need from the operating system beyond the C and C++
// standard libraries; each platform's way lives in platform.cc alone.
#ifndef COMMON_PLATFORM_H_
#define COMMON_PLATFORM_H_

#include <cstddef>
#include <cstdio>
#include <string>

// Which file a path names, links followed: two paths with equal identities
// name one file on disk. False where there is no such file.
struct FileIdentity {
  unsigned long long volume = 0;  // the device or volume
  unsigned long long index = 0;   // the file on it (inode or file index)
  unsigned long long links = 0;   // how many names it has (hard links)
};
bool file_identity(const char* path, FileIdentity* id);

// Whether both paths name one file on disk: the same file however spelled,
// also through a hard or symbolic link. A path that names no existing file
// is the same as none.
bool same_file(const char* a, const char* b);

// What a look at a regular file tells without reading it: its size and
// when it was last written (nanoseconds since the epoch, as the file
// system keeps them). False for anything but a regular file.
struct FileStamp {
  unsigned long long size = 0;
  long long mtime = 0;
};
bool file_stamp(const char* path, FileStamp* stamp);

// A folder held open where the system allows, so that a look at a file in
// it names the file alone, not the whole path again: a build of a big
// galaxy looks at two files a system. `prefix` is the folder's path with
// the separator that a file name follows; where nothing can be held, the
// look goes by prefix and name.
struct HeldFolder {
  int descriptor = -1;
  std::string prefix;
};
void hold_folder(const std::string& prefix, HeldFolder* folder);
void let_go(HeldFolder* folder);
// file_stamp of the file `name` inside the folder.
bool file_stamp_in(const HeldFolder& folder, const std::string& name, FileStamp* stamp);

// When an entry of the folder at `path` was last added, removed or
// renamed (nanoseconds since the epoch). False for anything but a folder.
bool folder_time(const char* path, long long* mtime);

// Creates `path` as a new file, writes the `size` bytes at `data` and
// closes it, without a stream between: one system call a step. Fails
// (false, errno set; the file may then stand, in part) when anything at all
// stood at that name, a symbolic link included, so that a link planted
// there can never turn the write into one elsewhere. Where a file's stamp
// is final once its last byte is written (POSIX), `stamp` gets it and
// `*stamped` is true, so the caller need not look at the file again;
// elsewhere `*stamped` is false.
bool write_new_file(const char* path, const char* data, std::size_t size, FileStamp* stamp,
                    bool* stamped);

// A piece of a file that write_new_file_from makes: the `size` bytes at
// `data`, or where `data` is null, the `size` bytes at `at` of its source.
struct FilePiece {
  const char* data = nullptr;
  unsigned long long at = 0;
  std::size_t size = 0;
};

// write_new_file() for a file made of `count` pieces in turn, those of the
// source taken from the file at `source`. That file must show the stamp
// `source_stamp` when opened and once the last piece is copied, so that
// what is copied is what the caller looked at: else the write is given up
// (false, errno ECANCELED).
// On Linux the source's bytes go from file to file in the kernel
// (copy_file_range), never through this process's memory; elsewhere, or
// where the kernel cannot, they are read and written.
bool write_new_file_from(const char* path, const FilePiece* pieces, std::size_t count,
                         const char* source, const FileStamp& source_stamp, FileStamp* stamp,
                         bool* stamped);

// A folder made new for one writer's temporary files, and held open: files
// are made in it and renamed out of it through the open folder, never
// through whatever stands at its name since, so that a link put there
// cannot turn the writes into ones elsewhere. Where folders cannot be held
// so (Windows), make_private_folder is false and the caller writes as
// before. The others take a folder that make_private_folder made.
struct PrivateFolder {
  int fd = -1;
};
// Makes `path` as a new folder that only this user may enter; false with
// errno set when anything stood there or it cannot be made and held.
bool make_private_folder(const char* path, PrivateFolder* folder);
// write_new_file() for the file `name` inside `folder`.
bool write_new_file_in(const PrivateFolder& folder, const char* name, const char* data,
                       std::size_t size, FileStamp* stamp, bool* stamped);
// write_new_file_from() for the file `name` inside `folder`.
bool write_new_file_from_in(const PrivateFolder& folder, const char* name,
                            const FilePiece* pieces, std::size_t count, const char* source,
                            const FileStamp& source_stamp, FileStamp* stamp, bool* stamped);
// replace_file() from the file `name` inside `folder` to `to`.
bool replace_file_from(const PrivateFolder& folder, const char* name, const char* to);
// Removes the file `name` inside `folder`.
void remove_file_in(const PrivateFolder& folder, const char* name);
// Lets go of the folder; `path` (where it was made) goes when empty.
void remove_private_folder(PrivateFolder* folder, const char* path);

// Reads the whole file at `path` into `bytes`: one open, one look at its
// size and reads to its end (a file that grows meanwhile is read on to
// its end all the same). False when it cannot be opened or read.
bool read_file(const char* path, std::string* bytes);

// An unnamed temporary file open for reading and writing in binary mode,
// gone when closed (std::tmpfile where that is sound). On Windows the C
// library's tmpfile makes its names in the drive's root from a counter of
// its own, so two programs at once take each other's names and fail; there
// the system's temporary folder and unique names are used instead.
std::FILE* temporary_file();

// Renames `from` over `to`, replacing the file that stands there, as one
// step. Where another program (a virus scanner, an indexer) holds `to` open
// for a moment, it is tried again for up to about a second. False with
// errno set otherwise.
bool replace_file(const char* from, const char* to);

// A file held open the way a spreadsheet program holds the sheet it shows:
// other programs may read it, but neither write, rename, replace nor delete
// it until it is let go. Only Windows locks files so; elsewhere hold_file
// is false and nothing is held. (For tests: galaxy never holds a file.)
struct HeldFile {
  void* handle = nullptr;
};
bool hold_file(const char* path, HeldFile* held);
void let_go(HeldFile* held);

// Marks a printf-like function for the compiler's format checks. MinGW
// builds use MinGW's own C99 printf (__USE_MINGW_ANSI_STDIO, set by the
// build), which the compiler checks as gnu_printf; its plain "printf" would
// mean Microsoft's, which knows no %zu.
#if defined(__MINGW32__)
#define PLATFORM_PRINTF(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#elif defined(__GNUC__)
#define PLATFORM_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define PLATFORM_PRINTF(fmt, args)
#endif

#endif  // COMMON_PLATFORM_H_
