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

inline std::string read_file_bytes(const std::string& path, bool* ok = nullptr) {
  std::string s;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (ok)
    *ok = f != nullptr;
  if (!f)
    return s;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    s.append(buf, n);
  std::fclose(f);
  return s;
}

inline bool file_exists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f)
    std::fclose(f);
  return f != nullptr;
}

inline void write_file_bytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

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
