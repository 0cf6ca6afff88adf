// What the harnesses share, in standard C++ alone so that the replay runs
// on every platform the tools do.
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "common/test_files.h"

namespace fs = std::filesystem;

namespace {

std::string* scratch_path = nullptr;
// One stream for every run's progress lines, rewound for each run; the
// bytes a run wrote end where the stream stands after it.
std::FILE* output_file = nullptr;

void remove_scratch() {
  if (scratch_path == nullptr)
    return;
  if (output_file != nullptr)
    std::fclose(output_file);  // Windows removes no open file
  output_file = nullptr;
  std::error_code ec;
  fs::remove_all(*scratch_path, ec);
}

}  // namespace

const std::string& fuzz_scratch_dir() {
  if (scratch_path != nullptr)
    return *scratch_path;
  std::string dir = make_scratch_dir("starmap_fuzz_");
  if (dir.empty()) {
    std::fprintf(stderr, "fuzz: cannot make a scratch folder\n");
    std::abort();
  }
  scratch_path = new std::string(dir);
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
  if (output_file == nullptr) {
    std::string path = fuzz_scratch_dir() + "/output";
    output_file = std::fopen(path.c_str(), "w+b");
    if (output_file == nullptr) {
      std::fprintf(stderr, "fuzz: cannot open %s\n", path.c_str());
      std::abort();
    }
  }
  std::rewind(output_file);
  return output_file;
}

std::string fuzz_close_output(std::FILE* f) {
  long written = std::ftell(f);
  std::string all = read_back_stream(f);
  if (written >= 0 && static_cast<std::size_t>(written) < all.size())
    all.resize(static_cast<std::size_t>(written));  // an earlier, longer run's bytes
  std::string_view text(all);

  // Drop the line feeds at the end, then keep what follows the one before.
  std::string last;
  std::size_t end = text.find_last_not_of('\n');
  if (end != std::string_view::npos) {
    std::size_t cut = text.rfind('\n', end);
    std::size_t start = cut == std::string_view::npos ? 0 : cut + 1;
    last = std::string(text.substr(start, end + 1 - start));
  }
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
