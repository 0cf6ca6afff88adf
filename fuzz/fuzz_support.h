// What the fuzz harnesses share: streams and input names that cost no file
// where the fuzzers run, a scratch folder per process for what must be a
// folder, and a check that stops the process so that libFuzzer keeps the
// input.
#ifndef FUZZ_FUZZ_SUPPORT_H_
#define FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The process's scratch folder, made on first use under the system's
// temporary folder and removed when the process exits normally.
const std::string& fuzz_scratch_dir();

// A folder of that name inside the scratch folder, made when missing; each
// harness works in its own, so that several can share one process.
std::string fuzz_scratch_subdir(const char* name);

// Writes `size` bytes to `path`; false when that fails.
bool fuzz_write_file(const std::string& path, const uint8_t* data, std::size_t size);

// A stream that reads the `size` bytes at `data`, which outlive it; closed
// with std::fclose. In memory on Linux; elsewhere a file in the scratch
// folder, rewritten for each stream.
std::FILE* fuzz_read_stream(const uint8_t* data, std::size_t size);

// A stream that reads a copy of `bytes` from its start, binary, for as
// long as it is open; closed with std::fclose. In memory on Linux;
// elsewhere an unnamed temporary file.
std::FILE* fuzz_stream_of_copy(const std::string& bytes);

// A name under which a program that opens its input by name reads those
// bytes, good until the next call with the same `slot` (a short word). On
// Linux a memory file named through /proc/self/fd; elsewhere the file
// `slot` in the scratch folder.
std::string fuzz_input_path(const char* slot, const uint8_t* data, std::size_t size);

// A stream that keeps what is written to it (binary: line ends stay line
// feeds), in memory on Linux; fuzz_close_memory_stream closes it and
// returns its bytes.
std::FILE* fuzz_memory_stream();
std::string fuzz_close_memory_stream(std::FILE* f);

// Which version of a file stands at a path: the file itself (device and
// inode) and its size and change times, as one look at it tells. A file
// put in place by a rename is a new inode; one rewritten in place changes
// its times, within the clock's tick. Equal versions of a path mean its
// bytes were not replaced, save by a rewrite in place within one tick to
// the same size, which the caller must know of by other means.
struct FuzzFileVersion {
  unsigned long long device = 0, inode = 0, size = 0;
  long long mtime = 0, ctime = 0;  // ns
  bool operator==(const FuzzFileVersion& o) const {
    return device == o.device && inode == o.inode && size == o.size && mtime == o.mtime &&
           ctime == o.ctime;
  }
};

// The version of the regular file at `path`; false when there is none, or
// where the platform tells no inode (then every look must read the file).
bool fuzz_file_version(const std::string& path, FuzzFileVersion* v);

// The stream for the progress lines of one run, a memory stream.
std::FILE* fuzz_open_output();

// Closes that run's output and returns the last non-empty line written to
// it, without its line feed.
std::string fuzz_close_output(std::FILE* f);

// Stops the process with `what` when `ok` is false: a harness finding.
void fuzz_check(bool ok, const char* harness, const std::string& what);

#endif  // FUZZ_FUZZ_SUPPORT_H_
