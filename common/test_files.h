// Whole-file reads and writes for tests and fuzz harnesses; no test
// framework needed.
#ifndef COMMON_TEST_FILES_H_
#define COMMON_TEST_FILES_H_

#include <cstdio>
#include <string>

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

#endif  // COMMON_TEST_FILES_H_
