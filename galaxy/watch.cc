#include "galaxy/watch.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "galaxy/platform.h"
#include "workbook/workbook.h"
#include "galaxy/utf8_path.h"

namespace galaxy {

namespace fs = std::filesystem;

namespace {

// A file's time stamp and size; a save that writes a new file and renames
// it over the old one changes the stamp as much as one in place.
struct Stamp {
  fs::file_time_type time;
  std::uintmax_t size = 0;
  bool operator==(const Stamp& o) const { return time == o.time && size == o.size; }
};

using Stamps = std::map<std::string, Stamp>;

bool starts_with(const std::string& s, const char* start) {
  return s.compare(0, std::string(start).size(), start) == 0;
}

bool ends_with(const std::string& s, const char* end) {
  std::string e = end;
  return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

}  // namespace

bool is_editor_side_file(const std::string& name) {
  return name.empty() || starts_with(name, "~$") || name[0] == '.' || name.back() == '~' ||
         name.back() == '#' || ends_with(name, ".tmp");
}

namespace {

// The design sheet and every system sheet in the output folder: the CSV
// files, and the workbooks kept in their place.
Stamps take_stamps(const BuildOptions& opt) {
  Stamps s;
  std::error_code ec;
  auto add = [&](const fs::path& p) {
    std::error_code e;
    Stamp st{fs::last_write_time(p, e), fs::file_size(p, e)};
    if (!e)
      s[p.u8string()] = st;
  };
  add(utf8_path(opt.design_sheet));
  for (fs::directory_iterator it(utf8_path(opt.out_dir), ec), end; !ec && it != end; it.increment(ec))
    if (!is_editor_side_file(it->path().filename().u8string()) &&
        (it->path().extension() == ".csv" || is_workbook_path(it->path().u8string().c_str())))
      add(it->path());
  return s;
}

// The stamps to compare the next ones against: what stood before the
// build, except for the files the build wrote itself, which count as they
// stand after it. A save during the build thus still starts another.
Stamps after_build(const Stamps& before, const Stamps& now, const BuildReport& report) {
  std::set<std::string> written(report.written.begin(), report.written.end());
  Stamps s = before;
  for (const auto& entry : now)
    if (written.count(entry.first) || before.count(entry.first) == 0)
      s[entry.first] = entry.second;
  for (const std::string& w : written)
    if (now.count(w) == 0)
      s.erase(w);
  return s;
}

// One build; with an `after_build` to tell, its messages are gathered
// for it on the way.
int build_once(const BuildOptions& opt, const WatchOptions& w, std::FILE* out, std::FILE* err,
               BuildReport* report) {
  if (!w.after_build)
    return build_galaxy(opt, out, err, report);
  Capture messages;
  bool captured = open_capture(&messages);
  int status = build_galaxy(opt, out, captured ? messages.file : err, report);
  std::string text = captured ? close_capture(&messages) : std::string();
  std::fwrite(text.data(), 1, text.size(), err);
  w.after_build(status, *report, text);
  return status;
}

bool should_stop(const WatchOptions& w) {
  return interrupt_requested() || (w.stop && w.stop->load());
}

// A spreadsheet program writes a big sheet in several steps: the build
// starts once two looks a poll apart agree.
void wait_for_saves_to_settle(const BuildOptions& opt, const WatchOptions& w) {
  Stamps last = take_stamps(opt);
  while (!should_stop(w)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(w.poll_ms));
    Stamps now = take_stamps(opt);
    if (now == last)
      return;
    last = now;
  }
}

}  // namespace

int watch_galaxy(const BuildOptions& opt, const WatchOptions& w, std::FILE* out,
                 std::FILE* err, int* last_status) {
  int builds = 0;
  while (!should_stop(w)) {
    Stamps before = take_stamps(opt);
    BuildReport report;
    int status = build_once(opt, w, out, err, &report);
    if (last_status)
      *last_status = status;
    std::fflush(out);
    std::fflush(err);
    if (w.max_builds > 0 && ++builds >= w.max_builds)
      break;
    Stamps seen = after_build(before, take_stamps(opt), report);
    std::fprintf(out, "galaxy: watching %zu %s; Ctrl-C to stop\n", seen.size(),
                 seen.size() == 1 ? "file" : "files");
    std::fflush(out);
    while (!should_stop(w) && take_stamps(opt) == seen)
      std::this_thread::sleep_for(std::chrono::milliseconds(w.poll_ms));
    wait_for_saves_to_settle(opt, w);
  }
  // Said only once the loop has let go of the folder, so a designer who
  // sees it knows the key was taken and nothing was cut short.
  if (interrupt_requested()) {
    std::fprintf(out, "galaxy: Ctrl-C: stopped watching\n");
    std::fflush(out);
  }
  return 0;
}

}  // namespace galaxy
