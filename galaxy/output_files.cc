#include "galaxy/output_files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "common/platform.h"
#include "galaxy/utf8_path.h"

namespace galaxy {

namespace fs = std::filesystem;

const char kTempSuffix[] = ".galaxy-tmp";

bool is_temp_name(const std::string& name) {
  const std::size_t n = sizeof kTempSuffix - 1;
  return name.size() > n + 1 && name[0] == '.' &&
         name.compare(name.size() - n, n, kTempSuffix) == 0;
}

namespace {

// 64 bits no other program can guess: a name it cannot plant a link at in
// advance. Each thread draws from its own generator.
std::string random_token() {
  thread_local std::mt19937_64 engine([] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }());
  static const char hex[] = "0123456789abcdef";
  std::uint64_t v = engine();
  std::string token(16, '0');
  for (char& c : token) {
    c = hex[v & 15];
    v >>= 4;
  }
  return token;
}

// The temporary name beside `final_path`: `.NAME.TOKEN.galaxy-tmp`.
std::string temp_name_for(const std::string& final_path) {
  fs::path p = utf8_path(final_path);
  return (p.parent_path() /
          utf8_path("." + p.filename().u8string() + "." + random_token() + kTempSuffix))
      .u8string();
}

// Writes all of `bytes` (half when `cut_short`, as a full disk would) into
// a new temporary file beside `final_path`; false with errno set when any
// of it failed, `temp` then naming what must go.
bool write_temp_file(const std::string& final_path, const std::string& bytes, bool cut_short,
                     std::string* temp, FileStamp* stamp, bool* stamped) {
  std::size_t n = cut_short ? bytes.size() / 2 : bytes.size();
  for (int attempt = 0; attempt < 8; ++attempt) {
    *temp = temp_name_for(final_path);
    errno = 0;
    if (write_new_file(temp->c_str(), bytes.data(), n, stamp, stamped)) {
      if (cut_short) {
        errno = ENOSPC;
        return false;
      }
      return true;
    }
    if (errno != EEXIST)
      return false;
  }
  temp->clear();  // eight names taken: none of them is ours to remove
  return false;
}

}  // namespace

std::string write_failure_reason(int error_number) {
  if (error_number == EBUSY)
    return "it is open in another program (a spreadsheet?); close it there, then build again";
  return std::strerror(error_number);
}

bool write_file_atomically(const std::string& final_path, const std::string& bytes,
                           const WriteFault& fault, std::string* err) {
  FileStamp unused;
  return write_file_atomically(final_path, bytes, fault, err, &unused);
}

bool write_file_atomically(const std::string& final_path, const std::string& bytes,
                           const WriteFault& fault, std::string* err, FileStamp* stamp) {
  std::string temp;
  bool cut_short = fault && fault(final_path);
  bool stamped = false;
  bool ok = write_temp_file(final_path, bytes, cut_short, &temp, stamp, &stamped);
  int saved = errno;
  if (ok && !replace_file(temp.c_str(), final_path.c_str())) {
    saved = errno;
    ok = false;
  }
  if (!ok) {
    std::error_code ec;
    if (!temp.empty())
      fs::remove(utf8_path(temp), ec);
    *err = "cannot write " + final_path + ": " + write_failure_reason(saved != 0 ? saved : EIO);
    return false;
  }
  if (!stamped && !file_stamp(final_path.c_str(), stamp))
    *stamp = FileStamp();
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
  std::uintmax_t expected = fs::file_size(utf8_path(path), ec);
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
