// Fuzzes sheetgen on a whole design sheet. The input is the design sheet,
// which sheetgen opens by name (a memory file on Linux); its system sheets
// and name lists go to memory streams, and every name it asks for is
// checked where a file would have been made: each must be NAME.csv or
// NAME.txt right inside its output folder, so that a system name that
// would climb out of the folder, or name a folder, is a finding. Besides
// the sanitizers, each run is checked for status 0 or 1, an "Error: "
// line with status 1, and a name list beside every system sheet.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fuzz/fuzz_support.h"
#include "sheetgen/sheetgen.h"

namespace {

const char kHarness[] = "sheetgen_fuzzer";

// Where the outputs would go; no such folder is made.
const char kOutputDir[] = "up/out/";

bool ends_with(const std::string& s, const char* tail) {
  std::size_t n = std::char_traits<char>::length(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The file name an output path asks for inside the output folder.
void check_output_path(const std::string& path) {
  std::string prefix = kOutputDir;
  fuzz_check(path.compare(0, prefix.size(), prefix) == 0, kHarness,
             "output outside its folder: " + path);
  std::string name = path.substr(prefix.size());
  fuzz_check(name.find_first_of("/\\") == std::string::npos, kHarness,
             "output in a folder of its own: " + path);
  fuzz_check(ends_with(name, ".csv") || ends_with(name, ".txt"), kHarness,
             "unexpected file: " + path);
}

// The outputs of one run: each path opened, with its stream while open.
struct Outputs {
  std::map<std::string, std::FILE*> open;
  std::map<std::string, int> made;  // path: how often it was opened
};

SheetgenOutputs memory_outputs(Outputs* o) {
  SheetgenOutputs outputs;
  outputs.open = [o](const std::string& path) {
    check_output_path(path);
    fuzz_check(o->open.count(path) == 0, kHarness, "output opened twice at once: " + path);
    std::FILE* f = fuzz_memory_stream();
    o->open[path] = f;
    ++o->made[path];
    return f;
  };
  outputs.close = [o](const std::string& path, std::FILE* f) {
    auto it = o->open.find(path);
    fuzz_check(it != o->open.end() && it->second == f, kHarness,
               "output closed that was not open: " + path);
    o->open.erase(it);
    fuzz_close_memory_stream(f);
    return true;
  };
  return outputs;
}

// Every output closed, and every system sheet with its name list: opening
// an output in memory never fails, so no run stops between the two.
void check_outputs(const Outputs& o) {
  if (!o.open.empty())
    fuzz_check(false, kHarness, "output left open: " + o.open.begin()->first);
  for (const auto& [path, count] : o.made) {
    if (ends_with(path, ".csv"))
      fuzz_check(o.made.count(path.substr(0, path.size() - 4) + ".txt") == 1, kHarness,
                 "a system sheet without its name list: " + path);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string design = fuzz_input_path("design.csv", data, size);
  const char* argv[] = {"sheetgen", design.c_str()};
  Outputs o;
  std::FILE* out = fuzz_open_output();
  int status = run_sheetgen_to(2, argv, out, kOutputDir, memory_outputs(&o));
  std::string last = fuzz_close_output(out);
  fuzz_check(status == 0 || status == 1, kHarness, "status neither 0 nor 1");
  if (status == 1)
    fuzz_check(last.compare(0, 7, "Error: ") == 0, kHarness,
               "status 1 without an error line: " + last);
  check_outputs(o);
  return 0;
}
