// Whole-file reads and writes, scratch folders and read-back streams for
// tests and fuzz harnesses; no test framework needed. Standard C++ only, so
// the tests run on every platform the tools do.
#ifndef COMMON_TEST_FILES_H_
#define COMMON_TEST_FILES_H_

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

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

// A file that a tool wrote in text mode, with its line ends given as line
// feeds: on Windows each CR LF becomes LF, and a lone LF shows as the two
// characters "\n" before its line feed, so that a comparison with the text
// expected fails there. Elsewhere the bytes as they are.
inline std::string read_text_file(const std::string& path, bool* ok = nullptr) {
  std::string bytes = read_file_bytes(path, ok);
#ifdef _WIN32
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
      continue;
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
      text += "\\n";
    text += bytes[i];
  }
  return text;
#else
  return bytes;
#endif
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

// A name under the system's temporary folder that nothing uses yet, made of
// `prefix` and a random number.
inline std::filesystem::path unused_temp_path(const char* prefix) {
  static std::mt19937_64 draw(std::random_device{}() ^ static_cast<std::uint64_t>(
      std::filesystem::file_time_type::clock::now().time_since_epoch().count()));
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  for (;;) {
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(draw()));
    std::filesystem::path p = dir / (std::string(prefix) + name);
    if (!std::filesystem::exists(p, ec))
      return p;
  }
}

// A fresh, empty folder under the system's temporary folder; "" when none
// can be made. Made by whoever asks first, so two processes never share one.
inline std::string make_scratch_dir(const char* prefix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path p = unused_temp_path(prefix);
    std::error_code ec;
    if (std::filesystem::create_directory(p, ec))
      return p.string();
  }
  return std::string();
}

// A stream for output that a test reads back: a fresh file opened "w+b", so
// that no platform turns line feeds into CR LF. Not tmpfile(): the Windows C
// runtime makes that file in the root of the drive, often not writable.
// The caller fcloses it and removes `path`.
inline std::FILE* open_scratch_stream(std::string* path) {
  *path = unused_temp_path("starmap_out_").string();
  return std::fopen(path->c_str(), "w+b");
}

// Everything written to such a stream, read back from its start.
inline std::string read_back_stream(std::FILE* f) {
  std::string s;
  if (f == nullptr)
    return s;
  std::fflush(f);
  std::rewind(f);
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    s.append(buf, n);
  return s;
}

#endif  // COMMON_TEST_FILES_H_
