// Helpers shared by the test binaries: in-memory files for progress output
// and scratch folders for the files a run writes.
#ifndef COMMON_TEST_UTIL_H_
#define COMMON_TEST_UTIL_H_

#include <stdlib.h>  // mkdtemp: tests only

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_files.h"

// A temporary stream that a run prints to; text() reads back all of it.
struct CapturedOutput {
  std::FILE* file = std::tmpfile();
  ~CapturedOutput() {
    if (file)
      std::fclose(file);
  }
  std::string text() const {
    std::fflush(file);
    std::string s;
    std::rewind(file);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file)) > 0)
      s.append(buf, n);
    return s;
  }
};

// A fresh folder under the system's temporary folder, removed afterwards.
struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "starmap_test_XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr)
      ADD_FAILURE() << "cannot make a scratch folder";
    path = buf.data();
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return (path / name).string(); }
};

#endif  // COMMON_TEST_UTIL_H_
