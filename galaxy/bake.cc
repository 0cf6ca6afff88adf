#include "galaxy/bake.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "galaxy/file_layer.h"
#include "galaxy/kept_workbook.h"
#include "galaxy/manifest.h"
#include "galaxy/map_summary.h"
#include "galaxy/picture_data.h"
#include "galaxy/platform.h"
#include "mapbake/map_tables.h"
#include "mapbake/mapbake.h"
#include "mapdump/svg_dump.h"
#include "sheetlint/sheetlint.h"
#include "workbook/workbook.h"
#include "galaxy/utf8_path.h"

namespace galaxy {

namespace {

std::string path_in(const std::string& dir, const std::string& name) {
  return (utf8_path(dir) / utf8_path(name)).u8string();
}

// Writes `name` with `text` unless it holds that already (`absent`: it
// did not stand when the build began).
bool put_output(const std::string& dir, const std::string& name, const std::string& text,
                bool absent, const WriteFault& fault, BakeResult* r) {
  std::string final_path = path_in(dir, name);
  BakedFile f{name, {}, false};
  if (absent || !layer_file_holds(final_path, text)) {
    std::string err;
    FileStamp stamp;
    if (!file_layer().write(final_path, text, fault, &err, &stamp)) {
      r->errors.push_back(err);
      return false;
    }
    f.written = true;
    f.record = file_record(stamp, text, hash_of(text));
  } else {
    f.record = file_record(final_path, text);
  }
  r->files.push_back(f);
  return true;
}

// The rooms a bake works in (400 KB each), lent to one thread at a time and
// kept for the process's life, from one system to the next and from one
// build to the next: fresh tables cost a page fault a page, and under the
// sanitizers a mapping of their own, more than a small sheet's whole bake.
// Not thread-local objects: with MinGW's thread-local storage a thread's
// objects were destroyed after their storage had gone, so galaxy.exe
// crashed now and then as its bake threads ended.
struct TablePool {
  std::mutex mutex;
  std::vector<std::unique_ptr<MapTables>> spare;
};

TablePool& table_pool() {
  static TablePool pool;
  return pool;
}

std::unique_ptr<MapTables> borrow_tables() {
  TablePool& pool = table_pool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  if (pool.spare.empty())
    return std::unique_ptr<MapTables>(new MapTables());
  std::unique_ptr<MapTables> tables = std::move(pool.spare.back());
  pool.spare.pop_back();
  return tables;
}

void give_back(std::unique_ptr<MapTables> tables) {
  TablePool& pool = table_pool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  pool.spare.push_back(std::move(tables));
}

// What a bake leaves in memory: the map file's bytes, the station file's
// text and mapbake's lines (made only when they are kept for the log).
struct BakedBytes {
  std::string map, ini, lines;
};

// Opens the streams a bake writes its station file and lines to; false
// with the error noted.
bool open_bake_captures(const std::string& sheet, bool keep, Capture* station, Capture* out,
                        BakeResult* r) {
  if (open_capture(station) && (!keep || open_capture(out)))
    return true;
  close_capture(station);
  r->errors.push_back("cannot open a stream in memory for " + sheet);
  return false;
}

// Bakes the sheet as it stands on disk into memory; false with the error
// noted.
bool bake_in_memory(const std::string& sheet, bool keep, MapTables* tables, BakedBytes* baked,
                    BakeResult* r) {
  Capture station, out;
  if (!open_bake_captures(sheet, keep, &station, &out, r))
    return false;
  WorkbookText book;
  std::string err;
  std::FILE* f = file_layer().open_sheet(sheet, WorkbookOptions(), &book, &err);
  bool ok = f != nullptr;
  if (ok)
    ok = bake_sheet_stream(f, sheet.c_str(), station.file, out.file, tables, &baked->map, &err);
  if (f)
    std::fclose(f);
  baked->ini = close_capture(&station);
  baked->lines = close_capture(&out);
  if (!ok)
    r->errors.push_back(err);
  return ok;
}

void keep_findings(SheetLintResult* lint, BakeResult* r) {
  r->findings = std::move(lint->findings);
  r->lint_errors = lint->errors;
  r->lint_warnings = lint->warnings;
}

// Lints the sheet as it stands on disk and notes the routes it lists.
bool check_sheet(const std::string& sheet, BakeResult* r) {
  std::string text, lines, err;
  if (file_layer().read(sheet, &text)) {
    // A workbook is known by its own bytes; its routes are in its lines.
    bool book = is_workbook_path(sheet.c_str());
    r->sheet_hash = hash_of(text);
    if (!book || sheet_text(sheet, &lines, &err))
      r->routes = system_sheet_routes(book ? lines : text);
  }
  SheetLintResult lint;
  bool readable = file_layer().lint_sheet(sheet, SheetChoice::kSystem, DesignRoutes::kAll, &lint,
                                           WorkbookOptions());
  keep_findings(&lint, r);
  if (!readable)
    r->errors.push_back(lint.error);
  r->checked = readable && !r->sheet_hash.empty();
  return readable && lint.errors == 0;
}

// The bake takes the values the check read rather than cutting the row
// again.
void bake_walked_row(void* bake, const char* raw, const FieldCuts* cuts, int line) {
  bake_cut_row(static_cast<RowBake*>(bake), raw, cuts, line);
}

// A sheet this job just wrote, from its bytes: one walk of its rows lints
// it, notes its routes and bakes it, and the bake is kept when the check
// finds no error (a sheet with errors is not baked).
bool check_and_bake_written(const std::string& sheet, const FileToWrite& written, bool keep,
                            MapTables* tables, BakedBytes* baked, BakeResult* r) {
  const std::string& bytes = written.bytes;
  Capture station, out;
  std::string err;
  RowBake bake;
  SystemSheetWalk walk;
  bool captured = open_capture(&station) && (!keep || open_capture(&out));
  if (captured) {
    start_row_bake(&bake, bytes.data(), bytes.size(), sheet.c_str(), station.file, out.file,
                   tables);
    walk.row = bake_walked_row;
    walk.context = &bake;
  }
  SheetLintResult lint;
  lint_system_text(bytes, sheet, &lint, &walk);
  r->sheet_hash = written.hash;
  r->routes = walk.walked ? std::move(walk.routes) : system_sheet_routes(bytes);
  keep_findings(&lint, r);
  r->checked = !r->sheet_hash.empty();
  bool ok = lint.errors == 0 && captured;
  if (lint.errors == 0 && !captured)
    r->errors.push_back("cannot open a stream in memory for " + sheet);
  if (ok && !finish_row_bake(&bake, &baked->map, &err)) {
    r->errors.push_back(err);
    ok = false;
  }
  baked->ini = close_capture(&station);
  baked->lines = close_capture(&out);
  return ok;
}

// The picture beside the map, what the pages say of it and of each of its
// objects: the map and its station file read once for all three.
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
  PictureLayout layout;
  dump_svg(map, job.name + ".map", stations, &svg, &layout);
  bool ok = put_output(job.dir, job.name + ".svg", svg, job.outputs_absent, fault, r);
  return put_output(job.dir, picture_data_name(job.name),
                    picture_data_js(job.name, map, stations, layout), job.outputs_absent, fault,
                    r) &&
         ok;
}

// A file that cannot be written leaves the old one standing, which is
// then what the system is checked and baked from. Returns the system sheet
// when it was written, else null.
const FileToWrite* write_first(const BakeJob& job, const WriteFault& fault, BakeResult* r) {
  const FileToWrite* sheet = nullptr;
  for (const FileToWrite& w : job.writes) {
    std::string path = path_in(job.dir, w.name), err;
    FileStamp stamp;
    if (w.pending) {
      r->errors.push_back("cannot write " + path +
                          ": the design sheet no longer makes it as it did when the build began");
      r->failed_writes.push_back(w.name);
      continue;
    }
    if (!file_layer().write(path, w.bytes, fault, &err, &stamp)) {
      r->errors.push_back(err);
      r->failed_writes.push_back(w.name);
      continue;
    }
    r->files.push_back({w.name, file_record(stamp, w.bytes, w.hash), true});
    if (w.name == job.name + ".csv")
      sheet = &w;
  }
  return sheet;
}

void bake_one(const BakeJob& job, const BakeOptions& opt, MapTables* tables, BakeResult* r) {
  const FileToWrite* written = write_first(job, opt.write_fault, r);
  if (!job.bake)
    return;
  std::string sheet = path_in(job.dir, job.sheet.empty() ? job.name + ".csv" : job.sheet);
  if (!job.sheet.empty())
    written = nullptr;
  // A sheet that could not be written and had no earlier version has
  // nothing to bake: its write error says all there is to say.
  std::error_code ec;
  if (written == nullptr && !r->failed_writes.empty() && !path_exists(sheet, &ec))
    return;
  BakedBytes baked;
  bool made = written ? check_and_bake_written(sheet, *written, opt.log, tables, &baked, r)
                      : check_sheet(sheet, r) && bake_in_memory(sheet, opt.log, tables, &baked, r);
  if (!made)
    return;
  const std::string& map = baked.map;
  const std::string& ini = baked.ini;
  const std::string& lines = baked.lines;
  bool ok = put_output(job.dir, job.name + ".map", map, job.outputs_absent, opt.write_fault, r);
  ok = put_output(job.dir, job.name + ".ini", ini, job.outputs_absent, opt.write_fault, r) && ok;
  if (ok && opt.log)
    ok = put_output(job.dir, job.name + ".log", job.log_prefix + lines, job.outputs_absent,
                    opt.write_fault, r);
  r->baked = ok;
  if (ok)
    draw_system(job, map, ini, opt.write_fault, r);
}

bool waits_for_bytes(const BakeJob& job) {
  for (const FileToWrite& w : job.writes)
    if (w.pending)
      return true;
  return false;
}

void drop_bytes(BakeJob* job) {
  for (FileToWrite& w : job->writes)
    std::string().swap(w.bytes);
}

// Where each job stands while a feed hands over the bytes.
enum class JobBytes : char { kWaiting, kReady, kFed };

// One job after the other on the calling thread: no thread to start. The
// feed runs here too, and each job is baked as soon as it and those before
// it are ready.
void bake_here(std::vector<BakeJob>* jobs, const BakeOptions& opt, const BytesFeed& feed,
               std::vector<BakeResult>* results) {
  std::unique_ptr<MapTables> tables = borrow_tables();
  std::vector<JobBytes> state(jobs->size(), JobBytes::kReady);
  for (std::size_t i = 0; i < jobs->size(); ++i)
    if (feed && waits_for_bytes((*jobs)[i]))
      state[i] = JobBytes::kWaiting;
  std::size_t next = 0;
  auto bake_ready = [&] {
    for (; next < jobs->size() && state[next] != JobBytes::kWaiting; ++next) {
      bake_one((*jobs)[next], opt, tables.get(), &(*results)[next]);
      drop_bytes(&(*jobs)[next]);
      if (opt.tick)
        opt.tick(static_cast<int>(next + 1), static_cast<int>(jobs->size()));
    }
  };
  if (feed)
    feed([&](std::size_t index) {
      if (index < state.size())
        state[index] = JobBytes::kFed;
      bake_ready();
    });
  std::fill(state.begin(), state.end(), JobBytes::kReady);
  bake_ready();
  give_back(std::move(tables));
}

// What the bake threads and the feed share.
struct Pool {
  std::mutex mutex;
  std::condition_variable all_done;  // the calling thread waits here
  std::condition_variable bytes;     // workers wait for bytes, the feed for room
  std::vector<JobBytes> state;
  std::size_t done = 0;
  std::size_t fed_unbaked = 0;  // jobs fed and not yet done
  int waiting_workers = 0;
  bool feed_waits = false;
};

// The feed's side: a job's bytes are in place. It then waits while enough
// fed jobs are still to bake, unless some worker has nothing to do.
void job_fed(Pool* pool, std::size_t index) {
  std::unique_lock<std::mutex> lock(pool->mutex);
  if (index >= pool->state.size() || pool->state[index] != JobBytes::kWaiting)
    return;
  pool->state[index] = JobBytes::kFed;
  ++pool->fed_unbaked;
  if (pool->waiting_workers > 0)
    pool->bytes.notify_all();
  pool->feed_waits = true;
  while (pool->fed_unbaked >= kJobsFedAhead && pool->waiting_workers == 0)
    pool->bytes.wait(lock);
  pool->feed_waits = false;
}

void feed_ended(Pool* pool) {
  std::lock_guard<std::mutex> lock(pool->mutex);
  for (JobBytes& s : pool->state)
    if (s == JobBytes::kWaiting)
      s = JobBytes::kReady;
  pool->bytes.notify_all();
}

// The jobs shared out among `threads` new threads, and the feed on one
// more.
void bake_in_pool(std::vector<BakeJob>* jobs, const BakeOptions& opt, const BytesFeed& feed,
                  int threads, std::vector<BakeResult>* results) {
  std::atomic<std::size_t> next{0};
  Pool pool;
  pool.state.assign(jobs->size(), JobBytes::kReady);
  for (std::size_t i = 0; i < jobs->size(); ++i)
    if (feed && waits_for_bytes((*jobs)[i]))
      pool.state[i] = JobBytes::kWaiting;
  const std::size_t total = jobs->size();
  auto worker = [&] {
    std::unique_ptr<MapTables> tables = borrow_tables();
    for (std::size_t i = next++; i < total; i = next++) {
      {
        std::unique_lock<std::mutex> lock(pool.mutex);
        if (pool.state[i] == JobBytes::kWaiting) {
          ++pool.waiting_workers;
          if (pool.feed_waits)
            pool.bytes.notify_all();
          while (pool.state[i] == JobBytes::kWaiting)
            pool.bytes.wait(lock);
          --pool.waiting_workers;
        }
      }
      bake_one((*jobs)[i], opt, tables.get(), &(*results)[i]);
      drop_bytes(&(*jobs)[i]);
      std::lock_guard<std::mutex> lock(pool.mutex);
      if (pool.state[i] == JobBytes::kFed) {
        --pool.fed_unbaked;
        if (pool.feed_waits)
          pool.bytes.notify_all();
      }
      // The waiter looks every 100 ms for its progress line anyway: woken
      // for the last job alone, not with a system call for each.
      if (++pool.done == total)
        pool.all_done.notify_one();
    }
    give_back(std::move(tables));
  };
  std::vector<std::thread> threads_running;
  for (int t = 0; t < threads; ++t)
    threads_running.emplace_back(worker);
  std::thread feeder;
  if (feed)
    feeder = std::thread([&] {
      feed([&](std::size_t index) { job_fed(&pool, index); });
      feed_ended(&pool);
    });
  {
    std::unique_lock<std::mutex> lock(pool.mutex);
    while (pool.done < total) {
      pool.all_done.wait_for(lock, std::chrono::milliseconds(100));
      if (opt.tick)
        opt.tick(static_cast<int>(pool.done), static_cast<int>(total));
    }
  }
  if (feeder.joinable())
    feeder.join();
  for (std::thread& t : threads_running)
    t.join();
}

}  // namespace

int default_bake_threads() {
  // Every bake thread creates and renames its files in the one output
  // folder, and the kernel lets one thread at a time change a folder's
  // entries; past a few threads the others spin waiting for it. A full
  // build of 2,000 systems on 15 cores took the same wall time on 4 threads
  // as on 15, for 2.9 s of CPU instead of 6.8 s.
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::max(1, std::min(cores, kMaxDefaultBakeThreads));
}

std::vector<BakeResult> bake_systems(std::vector<BakeJob>* jobs, const BakeOptions& opt,
                                     const BytesFeed& feed) {
  std::vector<BakeResult> results(jobs->size());
  int threads = opt.jobs > 0 ? opt.jobs : default_bake_threads();
  if (threads < 1)
    threads = 1;
  if (threads > static_cast<int>(jobs->size()))
    threads = static_cast<int>(jobs->size());
  if (threads <= 1)
    bake_here(jobs, opt, feed, &results);
  else
    bake_in_pool(jobs, opt, feed, threads, &results);
  return results;
}

}  // namespace galaxy
