// What the fuzz harnesses share: streams and input names that cost no file
// where the fuzzers run, a scratch folder per process for the files they
// stand for elsewhere, and a check that stops the process so that
// libFuzzer keeps the input.
#ifndef FUZZ_FUZZ_SUPPORT_H_
#define FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The process's scratch folder, made on first use under the system's
// temporary folder and removed when the process exits normally.
const std::string& fuzz_scratch_dir();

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

// The stream for the progress lines of one run, a memory stream.
std::FILE* fuzz_open_output();

// Closes that run's output and returns the last non-empty line written to
// it, without its line feed.
std::string fuzz_close_output(std::FILE* f);

// Stops the process with `what` when `ok` is false: a harness finding.
void fuzz_check(bool ok, const char* harness, const std::string& what);

#endif  // FUZZ_FUZZ_SUPPORT_H_
