// What the harnesses share, in standard C++ alone so that the replay runs
// on every platform the tools do.
#include "fuzz/fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "common/test_files.h"

namespace fs = std::filesystem;

namespace {

std::string* scratch_path = nullptr;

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
  std::string dir = make_scratch_dir("starmap_fuzz_");
  if (dir.empty()) {
    std::fprintf(stderr, "fuzz: cannot make a scratch folder\n");
    std::abort();
  }
  scratch_path = new std::string(dir);
  std::atexit(remove_scratch);
  return *scratch_path;
}

bool fuzz_write_file(const std::string& path, const uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr)
    return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

std::FILE* fuzz_open_output() {
  return fuzz_memory_stream();
}

std::string fuzz_close_output(std::FILE* f) {
  std::string all = fuzz_close_memory_stream(f);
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

void fuzz_check(bool ok, const char* harness, const std::string& what) {
  if (ok)
    return;
  std::fprintf(stderr, "%s: %s\n", harness, what.c_str());
  std::abort();
}
