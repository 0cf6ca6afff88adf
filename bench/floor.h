// The floor of a galaxy build: the bare file work that no build can do
// without. It reads the design sheet whole and writes files of the same
// names and sizes as a real build left in a folder, computing nothing: a
// build's cost is measured as a multiple of it.
#ifndef BENCH_FLOOR_H_
#define BENCH_FLOOR_H_

#include <cstdint>
#include <string>
#include <vector>

struct FloorFile {
  std::string name;  // relative to the folder, '/' between folders
  std::uint64_t size = 0;
};

// Every regular file under `dir` (its subfolders too), in name order.
std::vector<FloorFile> floor_files_of(const std::string& dir);

// Reads `design` and writes each of `files` into `out_dir` (made, with
// the subfolders the names need), of its size, from the design's bytes.
// False when a file cannot be read or written.
bool floor_build(const std::string& design, const std::vector<FloorFile>& files,
                 const std::string& out_dir);

#endif  // BENCH_FLOOR_H_
