// Fuzzes sheetgen on a whole design sheet. The input is the design sheet,
// written into the harness's scratch folder; sheetgen writes its system
// sheets and name lists two folders further down (up/out/), so that a
// system name that climbed out of its folder would leave a file where the
// harness looks. Besides the sanitizers, each run is checked for status 0
// or 1, an "Error: " line with status 1, output files only of the expected
// names in the output folder, and nothing new in the two folders above it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "fuzz/fuzz_support.h"
#include "sheetgen/sheetgen.h"

namespace {

namespace fs = std::filesystem;

const char kHarness[] = "sheetgen_fuzzer";

struct Folders {
  std::string top;     // holds design.csv and up/
  std::string up;      // holds out/ only
  std::string out;     // sheetgen's output folder, with its separator
  std::string design;
  fs::file_time_type top_stamp, up_stamp;  // any entry made or removed moves them
};

// Made once per process; the design sheet exists from the start, so that
// writing it later changes no folder.
const Folders& folders() {
  static Folders f;
  if (!f.top.empty())
    return f;
  f.top = fuzz_scratch_subdir(kHarness);
  f.up = f.top + "/up";
  f.out = f.up + "/out/";
  f.design = f.top + "/design.csv";
  fs::create_directories(f.out);
  fuzz_check(fuzz_write_file(f.design, nullptr, 0), kHarness, "cannot write the design sheet");
  f.top_stamp = fs::last_write_time(f.top);
  f.up_stamp = fs::last_write_time(f.up);
  return f;
}

bool ends_with(const std::string& s, const char* tail) {
  std::size_t n = std::char_traits<char>::length(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Only NAME.csv and NAME.txt, as regular files; every system sheet has its
// name list, except the last one of a run that failed opening that list.
// Each file is removed once looked at, so disk use stays bounded.
void check_and_clear_outputs(const std::string& out_dir, int status) {
  std::set<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(out_dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    fuzz_check(it->is_regular_file(ec), kHarness, "not a regular file: " + name);
    fuzz_check(ends_with(name, ".csv") || ends_with(name, ".txt"), kHarness,
               "unexpected file: " + name);
    names.insert(name);
  }
  int lone_sheets = 0;
  for (const std::string& name : names) {
    if (ends_with(name, ".csv") && names.count(name.substr(0, name.size() - 4) + ".txt") == 0)
      ++lone_sheets;
    fs::remove(out_dir + name, ec);
  }
  fuzz_check(lone_sheets <= (status == 1 ? 1 : 0), kHarness,
             "a system sheet without its name list");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const Folders& f = folders();
  fuzz_check(fuzz_write_file(f.design, data, size), kHarness, "cannot write the design sheet");

  const char* argv[] = {"sheetgen", f.design.c_str()};
  std::FILE* out = fuzz_open_output();
  int status = run_sheetgen(2, argv, out, f.out.c_str());
  std::string last = fuzz_close_output(out);
  fuzz_check(status == 0 || status == 1, kHarness, "status neither 0 nor 1");
  if (status == 1)
    fuzz_check(last.compare(0, 7, "Error: ") == 0, kHarness,
               "status 1 without an error line: " + last);

  // Nothing outside the output folder.
  if (fs::last_write_time(f.top) != f.top_stamp)
    fuzz_check(false, kHarness, "files beside the design sheet: " + fuzz_list_dir(f.top));
  if (fs::last_write_time(f.up) != f.up_stamp)
    fuzz_check(false, kHarness, "files beside the output folder: " + fuzz_list_dir(f.up));
  check_and_clear_outputs(f.out, status);
  return 0;
}
