#include "galaxy/generate.h"

#include <map>

#include "galaxy/manifest.h"
#include "galaxy/platform.h"
#include "sheetgen/sheetgen.h"

namespace galaxy {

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
        systems->emplace_back();
        systems->back().name = name;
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

namespace {

// Each output of the run goes to a capture of its own, kept by path.
struct Outputs {
  std::map<std::string, Capture> open;
  std::map<std::string, std::string> done;
};

SheetgenOutputs to_memory(Outputs* o) {
  SheetgenOutputs s;
  s.open = [o](const std::string& path) -> std::FILE* {
    Capture& c = o->open[path];
    return open_capture(&c) ? c.file : nullptr;
  };
  s.close = [o](const std::string& path, std::FILE* f) {
    auto it = o->open.find(path);
    if (it == o->open.end() || it->second.file != f)
      return false;
    o->done[path] = close_capture(&it->second);
    o->open.erase(it);
    return true;
  };
  return s;
}

}  // namespace

bool generate_systems(const std::string& design_sheet, bool seed_each_system,
                      std::vector<GeneratedSystem>* systems, std::string* err) {
  systems->clear();
  Capture progress;
  if (!open_capture(&progress)) {
    *err = "cannot open a stream for sheetgen's lines";
    return false;
  }
  Outputs outputs;
  const char* argv[] = {"sheetgen", design_sheet.c_str()};
  int status =
      run_sheetgen_to(2, argv, progress.file, "", to_memory(&outputs), seed_each_system);
  std::string error_lines;
  split_progress(close_capture(&progress), systems, &error_lines);

  bool ok = status == 0;
  for (GeneratedSystem& s : *systems) {
    auto sheet = outputs.done.find(s.name + ".csv");
    auto list = outputs.done.find(s.name + ".txt");
    if (!ok)
      break;
    ok = sheet != outputs.done.end() && list != outputs.done.end();
    if (!ok) {
      error_lines = "sheetgen made no files for system " + s.name;
      break;
    }
    s.sheet = std::move(sheet->second);
    s.list = std::move(list->second);
    s.sheet_hash = content_hash(s.sheet);
    s.list_hash = content_hash(s.list);
  }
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
