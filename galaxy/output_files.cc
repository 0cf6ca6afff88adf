#include "galaxy/output_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace galaxy {

namespace fs = std::filesystem;

const char kTempSuffix[] = ".galaxy-tmp";

std::string temp_path_for(const std::string& final_path) {
  fs::path p(final_path);
  return (p.parent_path() / ("." + p.filename().string() + kTempSuffix)).string();
}

namespace {

bool fail(const std::string& what, const std::string& path, std::string* err) {
  *err = what + " " + path + ": " + std::strerror(errno);
  return false;
}

// Errors name `shown`, the final name, which is what the user knows.
bool write_bytes(const std::string& path, const std::string& shown, const std::string& bytes,
                 bool cut_short, std::string* err) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr)
    return fail("cannot create", shown, err);
  std::size_t n = cut_short ? bytes.size() / 2 : bytes.size();
  bool ok = std::fwrite(bytes.data(), 1, n, f) == n;
  ok = std::fclose(f) == 0 && ok;
  if (cut_short) {
    errno = ENOSPC;
    ok = false;
  }
  if (!ok)
    return fail("cannot write", shown, err);
  return true;
}

}  // namespace

bool write_file_atomically(const std::string& final_path, const std::string& bytes,
                           const WriteFault& fault, std::string* err) {
  std::string temp = temp_path_for(final_path);
  bool cut_short = fault && fault(final_path);
  std::error_code ec;
  if (!write_bytes(temp, final_path, bytes, cut_short, err)) {
    fs::remove(temp, ec);
    return false;
  }
  return commit_temp_file(temp, final_path, nullptr, err);
}

bool commit_temp_file(const std::string& temp, const std::string& final_path,
                      const WriteFault& fault, std::string* err) {
  std::error_code ec;
  if (fault && fault(final_path)) {
    fs::remove(temp, ec);
    *err = "cannot write " + final_path + ": " + std::strerror(ENOSPC);
    return false;
  }
  fs::rename(temp, final_path, ec);
  if (ec) {
    *err = "cannot put " + final_path + " in place: " + ec.message();
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

bool read_whole_file(const std::string& path, std::string* bytes) {
  bytes->clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr)
    return false;
  char buf[16384];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    bytes->append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace galaxy
