// A folder tree in memory for galaxy's build to work in, so that the galaxy
// harness builds with no file at all: a map from path to bytes, folders,
// and a clock that ticks once for every change. Paths under kMemoryRoot
// live here; every other path goes to the system's files (the design sheet
// a harness hands over through fuzz_input_path, for one). One process, one
// build at a time: the folder's lock is always taken.
//
// What the memory folder does not mimic: links (there are none), a
// workbook's cell names in a check's findings (a workbook in memory is
// checked as its CSV lines), and a design sheet's route findings (a design
// sheet in memory has all of them, as sheetlint gives them).
#ifndef FUZZ_MEMORY_FILES_H_
#define FUZZ_MEMORY_FILES_H_

#include <string>

#include "galaxy/file_layer.h"

// The folder that stands for the memory tree's top; it always exists.
extern const char kMemoryRoot[];

// The file layer that serves paths under kMemoryRoot from memory.
const galaxy::FileLayer& memory_file_layer();

// Puts the memory layer in place for as long as it lives, then the one
// before it again.
struct UseMemoryFiles {
  UseMemoryFiles() : before(galaxy::use_file_layer(&memory_file_layer())) {}
  ~UseMemoryFiles() { galaxy::use_file_layer(before); }
  UseMemoryFiles(const UseMemoryFiles&) = delete;
  UseMemoryFiles& operator=(const UseMemoryFiles&) = delete;
  const galaxy::FileLayer* before;
};

#endif  // FUZZ_MEMORY_FILES_H_
