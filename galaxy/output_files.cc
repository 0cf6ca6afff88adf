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
  // Read straight into a string of the file's size: growing it block by
  // block copied a big file many times over. A file that grows meanwhile
  // is read on to its end all the same.
  std::error_code ec;
  std::uintmax_t expected = fs::file_size(path, ec);
  std::size_t size = ec ? 0 : static_cast<std::size_t>(expected);
  bytes->resize(size + 1);
  std::size_t got = 0;
  std::size_t n;
  while ((n = std::fread(&(*bytes)[got], 1, bytes->size() - got, f)) > 0) {
    got += n;
    if (got == bytes->size())
      bytes->resize(bytes->size() * 2);
  }
  bytes->resize(got);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool file_holds(const std::string& path, const std::string& bytes) {
  std::string old;
  return read_whole_file(path, &old) && old == bytes;
}

}  // namespace galaxy
