#include "galaxy/generate.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "galaxy/output_files.h"
#include "galaxy/platform.h"
#include "sheetgen/sheetgen.h"

namespace galaxy {

namespace fs = std::filesystem;

const char kStagingName[] = ".galaxy-staging";

namespace {

// sheetgen's output: "New System :NAME:" starts each system (names hold no
// colon); every other line belongs to the system before it.
void split_progress(const std::string& text, std::vector<GeneratedSystem>* systems,
                    std::string* error_lines) {
  std::map<std::string, std::size_t> index;
  GeneratedSystem* current = nullptr;
  std::size_t at = 0;
  const std::string start = "New System :";
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(at, end - at);
    at = end;
    if (line.compare(0, start.size(), start) == 0 && line.size() >= start.size() + 2) {
      std::size_t close = line.find(':', start.size());
      std::string name = line.substr(start.size(), close - start.size());
      auto found = index.find(name);
      if (found == index.end()) {
        found = index.emplace(name, systems->size()).first;
        systems->push_back({name, "", "", ""});
      }
      current = &(*systems)[found->second];
    }
    if (line.compare(0, 7, "Error: ") == 0)
      *error_lines += line;
    if (current)
      current->progress += line;
  }
}

}  // namespace

bool generate_systems(const std::string& design_sheet, const std::string& dir,
                      std::vector<GeneratedSystem>* systems, std::string* err) {
  systems->clear();
  fs::path staging = fs::path(dir) / kStagingName;
  std::error_code ec;
  fs::remove_all(staging, ec);
  if (!fs::create_directory(staging, ec)) {
    *err = "cannot make the staging folder " + staging.string() + ": " + ec.message();
    return false;
  }
  std::string output_dir = staging.string() + "/";
  std::FILE* capture = open_capture();
  if (capture == nullptr) {
    *err = "cannot open a stream for sheetgen's lines";
    fs::remove_all(staging, ec);
    return false;
  }
  const char* argv[] = {"sheetgen", design_sheet.c_str()};
  int status = run_sheetgen(2, argv, capture, output_dir.c_str());
  std::string error_lines;
  split_progress(close_capture(capture), systems, &error_lines);

  bool ok = status == 0;
  for (GeneratedSystem& s : *systems) {
    if (!ok)
      break;
    ok = read_whole_file(output_dir + s.name + ".csv", &s.sheet) &&
         read_whole_file(output_dir + s.name + ".txt", &s.list);
    if (!ok)
      error_lines = "cannot read back what sheetgen wrote for system " + s.name;
  }
  fs::remove_all(staging, ec);
  if (!ok) {
    // sheetgen's own lines begin with "Error: ", which the caller adds.
    if (error_lines.compare(0, 7, "Error: ") == 0)
      error_lines.erase(0, 7);
    while (!error_lines.empty() && error_lines.back() == '\n')
      error_lines.pop_back();
    *err = error_lines.empty() ? "sheetgen failed" : error_lines;
    systems->clear();
  }
  return ok;
}

}  // namespace galaxy
