#include "galaxy/bake.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "galaxy/manifest.h"
#include "galaxy/map_summary.h"
#include "galaxy/platform.h"
#include "mapbake/mapbake.h"
#include "mapdump/svg_dump.h"
#include "sheetlint/sheetlint.h"

namespace galaxy {

namespace fs = std::filesystem;

namespace {

std::string path_in(const std::string& dir, const std::string& name) {
  return (fs::path(dir) / name).string();
}

// Puts a finished temporary file in place unless the final file already
// holds the same bytes, which then keeps its time stamp. `bytes` gets what
// the temporary file held.
bool settle_output(const std::string& dir, const std::string& name, const std::string& temp,
                   const WriteFault& fault, BakeResult* r, std::string* bytes) {
  if (!read_whole_file(temp, bytes)) {
    r->errors.push_back("cannot read back " + temp);
    std::error_code ec;
    fs::remove(temp, ec);
    return false;
  }
  std::string final_path = path_in(dir, name);
  BakedFile f{name, {}, false};
  if (file_holds(final_path, *bytes)) {
    std::error_code ec;
    fs::remove(temp, ec);
  } else {
    std::string err;
    if (!commit_temp_file(temp, final_path, fault, &err)) {
      r->errors.push_back(err);
      return false;
    }
    f.written = true;
  }
  f.record = file_record(final_path, *bytes);
  r->files.push_back(f);
  return true;
}

// Writes `name` with `text` unless it holds that already.
bool put_output(const std::string& dir, const std::string& name, const std::string& text,
                const WriteFault& fault, BakeResult* r) {
  std::string final_path = path_in(dir, name);
  BakedFile f{name, {}, false};
  if (!file_holds(final_path, text)) {
    std::string err;
    if (!write_file_atomically(final_path, text, fault, &err)) {
      r->errors.push_back(err);
      return false;
    }
    f.written = true;
  }
  f.record = file_record(final_path, text);
  r->files.push_back(f);
  return true;
}

// mapbake's lines are not even made unless they are kept for the log or
// needed for an error: a failed run is run again into a capture, which
// gives the same lines, since mapbake reads nothing but the sheet.
int run_mapbake_quietly(const char* const* argv, bool keep, std::string* lines) {
  if (!keep) {
    int status = run_mapbake(4, argv, nullptr);
    if (status == 0)
      return 0;
  }
  Capture capture;
  if (!open_capture(&capture))
    return run_mapbake(4, argv, nullptr);
  int status = run_mapbake(4, argv, capture.file);
  *lines = close_capture(&capture);
  return status;
}

// The last "Error: " line of mapbake's output, without its prefix.
std::string last_error_line(const std::string& lines) {
  std::size_t at = lines.rfind("Error: ");
  if (at == std::string::npos)
    return "mapbake failed";
  std::size_t end = lines.find('\n', at);
  return lines.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
}

// Lints the sheet as it stands and notes the routes it lists. `written`
// is the sheet when this job just wrote it: then it needs no reading.
bool check_sheet(const std::string& sheet, const FileToWrite* written, BakeResult* r) {
  std::string text;
  if (written) {
    r->sheet_hash = written->hash;
    r->routes = system_sheet_routes(*written->bytes);
  } else if (read_whole_file(sheet, &text)) {
    r->sheet_hash = content_hash(text);
    r->routes = system_sheet_routes(text);
  }
  SheetLintResult lint;
  bool readable = lint_sheet_file(sheet, SheetChoice::kSystem, &lint);
  for (const SheetFinding& f : lint.findings)
    r->findings.push_back(finding_text(f));
  r->lint_errors = lint.errors;
  r->lint_warnings = lint.warnings;
  if (!readable)
    r->errors.push_back(lint.error);
  r->checked = readable && !r->sheet_hash.empty();
  return readable && lint.errors == 0;
}

// The picture beside the map, and what the pages say of it: the map and
// its station file read once for both.
bool draw_system(const BakeJob& job, const std::string& map_bytes, const std::string& ini,
                 const WriteFault& fault, BakeResult* r) {
  mapfile::MapContents map;
  map.bytes = map_bytes;
  std::vector<FileStation> stations;
  std::string why, svg;
  if (!mapfile::parse_map(&map, &why) || !parse_station_file(ini, &stations, &why)) {
    r->errors.push_back("cannot draw " + job.name + ".map: " + why);
    return false;
  }
  r->map = summarise_map(map, stations);
  dump_svg(map, job.name + ".map", stations, &svg);
  return put_output(job.dir, job.name + ".svg", svg, fault, r);
}

// A file that cannot be written leaves the old one standing, which is
// then what the system is checked and baked from. Returns the system sheet
// when it was written, else null.
const FileToWrite* write_first(const BakeJob& job, const WriteFault& fault, BakeResult* r) {
  const FileToWrite* sheet = nullptr;
  for (const FileToWrite& w : job.writes) {
    std::string path = path_in(job.dir, w.name), err;
    if (!write_file_atomically(path, *w.bytes, fault, &err)) {
      r->errors.push_back(err);
      r->failed_writes.push_back(w.name);
      continue;
    }
    r->files.push_back({w.name, file_record(path, *w.bytes, w.hash), true});
    if (w.name == job.name + ".csv")
      sheet = &w;
  }
  return sheet;
}

void bake_one(const BakeJob& job, const BakeOptions& opt, BakeResult* r) {
  const FileToWrite* written = write_first(job, opt.write_fault, r);
  if (!job.bake)
    return;
  std::string sheet = path_in(job.dir, job.name + ".csv");
  if (!check_sheet(sheet, written, r))
    return;
  std::string map_temp = temp_path_for(path_in(job.dir, job.name + ".map"));
  std::string ini_temp = temp_path_for(path_in(job.dir, job.name + ".ini"));
  const char* argv[] = {"mapbake", sheet.c_str(), map_temp.c_str(), ini_temp.c_str()};
  std::string lines;
  if (run_mapbake_quietly(argv, opt.log, &lines) != 0) {
    r->errors.push_back(last_error_line(lines));
    std::error_code ec;
    fs::remove(map_temp, ec);
    fs::remove(ini_temp, ec);
    return;
  }
  std::string map, ini;
  bool ok = settle_output(job.dir, job.name + ".map", map_temp, opt.write_fault, r, &map);
  ok = settle_output(job.dir, job.name + ".ini", ini_temp, opt.write_fault, r, &ini) && ok;
  if (ok && opt.log)
    ok = put_output(job.dir, job.name + ".log", job.log_prefix + lines, opt.write_fault, r);
  r->baked = ok;
  if (ok)
    draw_system(job, map, ini, opt.write_fault, r);
}

}  // namespace

std::vector<BakeResult> bake_systems(const std::vector<BakeJob>& jobs, const BakeOptions& opt) {
  std::vector<BakeResult> results(jobs.size());
  int threads = opt.jobs > 0 ? opt.jobs : static_cast<int>(std::thread::hardware_concurrency());
  if (threads < 1)
    threads = 1;
  if (threads > static_cast<int>(jobs.size()))
    threads = static_cast<int>(jobs.size());

  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable all_done;
  std::size_t done = 0;
  auto worker = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      bake_one(jobs[i], opt, &results[i]);
      std::lock_guard<std::mutex> lock(mutex);
      ++done;
      all_done.notify_one();
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back(worker);
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (done < jobs.size()) {
      all_done.wait_for(lock, std::chrono::milliseconds(100));
      if (opt.tick)
        opt.tick(static_cast<int>(done), static_cast<int>(jobs.size()));
    }
  }
  for (std::thread& t : pool)
    t.join();
  return results;
}

}  // namespace galaxy
