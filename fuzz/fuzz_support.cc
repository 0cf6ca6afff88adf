// The harnesses' platform file: the only place in fuzz/ that uses POSIX.
#include "fuzz/fuzz_support.h"

#include <stdio.h>   // open_memstream
#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string* scratch_path = nullptr;
char* output_text = nullptr;
std::size_t output_size = 0;

void remove_scratch() {
  if (scratch_path == nullptr)
    return;
  std::error_code ec;
  fs::remove_all(*scratch_path, ec);
}

}  // namespace

const std::string& fuzz_scratch_dir() {
  if (scratch_path != nullptr)
    return *scratch_path;
  std::string pattern = (fs::temp_directory_path() / "starmap_fuzz_XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) {
    std::fprintf(stderr, "fuzz: cannot make a scratch folder from %s\n", pattern.c_str());
    std::abort();
  }
  scratch_path = new std::string(buf.data());
  std::atexit(remove_scratch);
  return *scratch_path;
}

std::string fuzz_scratch_subdir(const char* name) {
  std::string dir = fuzz_scratch_dir() + "/" + name;
  std::error_code ec;
  fs::create_directory(dir, ec);
  if (ec) {
    std::fprintf(stderr, "fuzz: cannot make %s\n", dir.c_str());
    std::abort();
  }
  return dir;
}

bool fuzz_write_file(const std::string& path, const uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr)
    return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

std::FILE* fuzz_open_output() {
  std::FILE* f = open_memstream(&output_text, &output_size);
  if (f == nullptr) {
    std::fprintf(stderr, "fuzz: cannot open a memory stream\n");
    std::abort();
  }
  return f;
}

std::string fuzz_close_output(std::FILE* f) {
  std::fclose(f);
  std::string_view text(output_text, output_size);

  // Drop the line feeds at the end, then keep what follows the one before.
  std::string last;
  std::size_t end = text.find_last_not_of('\n');
  if (end != std::string_view::npos) {
    std::size_t cut = text.rfind('\n', end);
    std::size_t start = cut == std::string_view::npos ? 0 : cut + 1;
    last = std::string(text.substr(start, end + 1 - start));
  }
  std::free(output_text);
  output_text = nullptr;
  output_size = 0;
  return last;
}

std::string fuzz_list_dir(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    fs::file_status st = it->symlink_status(ec);
    if (fs::is_directory(st))
      name += "/";
    else if (!fs::is_regular_file(st))
      name = "?" + name;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  std::string list;
  for (const std::string& name : names)
    list += name + " ";
  return list;
}

void fuzz_check(bool ok, const char* harness, const std::string& what) {
  if (ok)
    return;
  std::fprintf(stderr, "%s: %s\n", harness, what.c_str());
  std::abort();
}
