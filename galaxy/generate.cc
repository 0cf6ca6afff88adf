#include "galaxy/generate.h"

#include <map>
#include <string>
#include <utility>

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

bool ends_with(const std::string& s, const char* tail) {
  std::size_t n = std::char_traits<char>::length(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Each output of the run goes to a capture of its own while it is open.
// sheetgen closes a system's sheet, then its name list (paths NAME.csv and
// NAME.txt, with no folder before them): the pair goes on as one system
// once its list is closed, and nothing of it stays here.
struct Outputs {
  std::map<std::string, Capture> open;
  std::string sheet_path;  // the sheet closed last, waiting for its list
  std::string sheet;
  SystemSink take;
};

bool take_output(Outputs* o, const std::string& path, std::string bytes) {
  if (ends_with(path, ".csv")) {
    o->sheet_path = path;
    o->sheet = std::move(bytes);
    return true;
  }
  std::string name = path.substr(0, path.size() < 4 ? 0 : path.size() - 4);
  if (!ends_with(path, ".txt") || o->sheet_path != name + ".csv")
    return false;
  GeneratedSystem s;
  s.name = name;
  s.sheet = std::move(o->sheet);
  s.list = std::move(bytes);
  s.sheet_hash = hash_of(s.sheet);
  s.list_hash = hash_of(s.list);
  o->sheet_path.clear();
  o->sheet.clear();
  o->take(std::move(s));
  return true;
}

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
    std::string bytes = close_capture(&it->second);
    o->open.erase(it);
    return take_output(o, path, std::move(bytes));
  };
  return s;
}

// sheetgen's error lines as the caller shows them, after its "Error: ".
std::string error_text(std::string lines) {
  if (lines.compare(0, 7, "Error: ") == 0)
    lines.erase(0, 7);
  while (!lines.empty() && lines.back() == '\n')
    lines.pop_back();
  return lines.empty() ? "sheetgen failed" : lines;
}

// The one run of sheetgen behind both ways of generating. What `collect`
// kept of each system, by name (a later system of the same name replaces
// the earlier), joins the systems in design order.
bool generate(const std::string& design_sheet, bool seed_each_system, bool keep_bytes,
              const SystemSink& take, std::vector<GeneratedSystem>* systems, std::string* err) {
  systems->clear();
  std::map<std::string, GeneratedSystem> made;
  Outputs outputs;
  outputs.take = [&](GeneratedSystem&& s) {
    GeneratedSystem& m = made[s.name];
    m.sheet_hash = s.sheet_hash;
    m.list_hash = s.list_hash;
    if (keep_bytes) {
      m.sheet = std::move(s.sheet);
      m.list = std::move(s.list);
    } else if (take) {
      take(std::move(s));
    }
  };
  Capture progress;
  if (!open_capture(&progress)) {
    *err = "cannot open a stream for sheetgen's lines";
    return false;
  }
  const char* argv[] = {"sheetgen", design_sheet.c_str()};
  int status = run_sheetgen_to(2, argv, progress.file, "", to_memory(&outputs),
                               seed_each_system, design_workbook());
  std::string error_lines;
  split_progress(close_capture(&progress), systems, &error_lines);

  bool ok = status == 0;
  for (GeneratedSystem& s : *systems) {
    auto found = made.find(s.name);
    if (!ok)
      break;
    ok = found != made.end();
    if (!ok) {
      error_lines = "sheetgen made no files for system " + s.name;
      break;
    }
    s.sheet = std::move(found->second.sheet);
    s.list = std::move(found->second.list);
    s.sheet_hash = std::move(found->second.sheet_hash);
    s.list_hash = std::move(found->second.list_hash);
  }
  if (!ok) {
    *err = error_text(error_lines);
    systems->clear();
  }
  return ok;
}

}  // namespace

bool generate_systems(const std::string& design_sheet, bool seed_each_system,
                      std::vector<GeneratedSystem>* systems, std::string* err) {
  return generate(design_sheet, seed_each_system, true, nullptr, systems, err);
}

bool generate_streamed(const std::string& design_sheet, bool seed_each_system,
                       const SystemSink& take, std::vector<GeneratedSystem>* systems,
                       std::string* err) {
  return generate(design_sheet, seed_each_system, false, take, systems, err);
}

}  // namespace galaxy
