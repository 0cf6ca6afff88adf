// What the fuzz harnesses share: a scratch folder per process that every
// run writes into, a stream for progress lines, and a check that
// stops the process so that libFuzzer keeps the input.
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

// The stream for the progress lines of one run: one file in the scratch
// folder, rewound for each run (binary, so line ends stay line feeds).
std::FILE* fuzz_open_output();

// Ends that run's output and returns the last non-empty line written to
// it, without its line feed. The stream stays open for the next run.
std::string fuzz_close_output(std::FILE* f);

// Names of the entries directly inside `dir`, sorted and each followed by
// one blank; a folder's name ends in "/" and anything that is neither a
// regular file nor a folder is shown with "?" in front.
std::string fuzz_list_dir(const std::string& dir);

// Stops the process with `what` when `ok` is false: a harness finding.
void fuzz_check(bool ok, const char* harness, const std::string& what);

#endif  // FUZZ_FUZZ_SUPPORT_H_
