// Helpers shared by the test binaries: read-back streams for progress output
// and scratch folders for the files a run writes, on every platform.
#ifndef COMMON_TEST_UTIL_H_
#define COMMON_TEST_UTIL_H_

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/test_files.h"

// A temporary stream that a run prints to; text() reads back all of it.
struct CapturedOutput {
  std::string path;
  std::FILE* file = open_scratch_stream(&path);
  CapturedOutput() {
    if (file == nullptr)
      ADD_FAILURE() << "cannot open a stream at " << path;
  }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;
  ~CapturedOutput() {
    if (file)
      std::fclose(file);
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  std::string text() const { return read_back_stream(file); }
};

// A fresh folder under the system's temporary folder, removed afterwards.
struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    path = make_scratch_dir("starmap_test_");
    if (path.empty())
      ADD_FAILURE() << "cannot make a scratch folder";
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return (path / name).string(); }
};

#endif  // COMMON_TEST_UTIL_H_
