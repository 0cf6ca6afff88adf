#include "bench/floor.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::vector<FloorFile> floor_files_of(const std::string& dir) {
  std::vector<FloorFile> files;
  std::error_code ec;
  // Names relative to `dir` by their text: the iterator's paths all start
  // with it (no canonical paths, whose look-ups would swell a trace).
  std::size_t skip = (fs::path(dir) / "").generic_string().size();
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (!it->is_regular_file(e))
      continue;
    files.push_back({it->path().generic_string().substr(skip), it->file_size(e)});
  }
  std::sort(files.begin(), files.end(),
            [](const FloorFile& a, const FloorFile& b) { return a.name < b.name; });
  return files;
}

namespace {

bool read_all(const std::string& path, std::string* bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr)
    return false;
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes->append(buffer, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// `size` bytes of `source`, taken over and over from its start.
bool write_sized(const std::string& path, const std::string& source, std::uint64_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr)
    return false;
  bool ok = true;
  while (ok && size > 0) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, source.size()));
    ok = std::fwrite(source.data(), 1, n, f) == n;
    size -= n;
  }
  return std::fclose(f) == 0 && ok;
}

}  // namespace

bool floor_build(const std::string& design, const std::vector<FloorFile>& files,
                 const std::string& out_dir) {
  std::string bytes;
  if (!read_all(design, &bytes) || bytes.empty())
    return false;
  std::error_code ec;
  fs::create_directories(out_dir, ec);
  std::string made;  // the last subfolder made, so that each is made once
  for (const FloorFile& f : files) {
    std::string folder = fs::path(f.name).parent_path().generic_string();
    if (!folder.empty() && folder != made) {
      fs::create_directories(fs::path(out_dir) / folder, ec);
      made = folder;
    }
    if (!write_sized(out_dir + "/" + f.name, bytes, f.size))
      return false;
  }
  return true;
}
