/*
 * Exercises atomic writes in a scratch folder while its temporary rooms are open, and checks that
 * closing them leaves only the finished files. Both tests open the rooms, write, count the
 * temporary names and then close, since closing requires that every write has ended. One follows a
 * single writer through a replacement, a forced failure and a write after closing; the other has
 * four threads share one folder.
 */
#include "galaxy/output_files.h"

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_util.h"

namespace fs = std::filesystem;

namespace {

// Looks at the folder's own entries only, not inside subfolders; the set makes comparisons
// independent of listing order.
std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    names.insert(e.path().filename().u8string());
  return names;
}

int temp_entries(const fs::path& dir) {
  int n = 0;
  for (const std::string& name : entries(dir))
    n += galaxy::is_temp_name(name);
  return n;
}

TEST(OutputFiles, WritesThroughARoomLeaveOnlyTheFilesOnceClosed) {
  ScratchDir scratch;
  const std::string dir = scratch.path.u8string(), sub = dir + "/systems";
  fs::create_directory(sub);
  galaxy::open_temp_rooms(dir);
  std::string err;
  FileStamp stamp;
  ASSERT_TRUE(galaxy::write_file_atomically(dir + "/a.csv", "old", nullptr, &err)) << err;
  ASSERT_TRUE(galaxy::write_file_atomically(dir + "/a.csv", "new bytes", nullptr, &err, &stamp))
      << err;
  EXPECT_EQ(stamp.size, 9u);
  ASSERT_TRUE(galaxy::write_file_atomically(sub + "/b.html", "page", nullptr, &err)) << err;
  // A write that fails halfway leaves the old file and no part of the new.
  auto full_disk = [](const std::string&) { return true; };
  EXPECT_FALSE(galaxy::write_file_atomically(dir + "/a.csv", "lost", full_disk, &err));
  // rfind from position 0 can match only a prefix, so the system's reason after it may vary.
  EXPECT_EQ(err.rfind("cannot write " + dir + "/a.csv: ", 0), 0u) << err;
  EXPECT_EQ(read_file_bytes(dir + "/a.csv"), "new bytes");
  EXPECT_EQ(read_file_bytes(sub + "/b.html"), "page");
  // One writer at a time: one room, and nothing left in it. (Windows
  // writes beside the files: it has no rooms.)
#ifndef _WIN32
  EXPECT_EQ(temp_entries(dir), 1);
#endif
  // Files for the subfolder also go through the room in `dir`, so none appears here.
  EXPECT_EQ(temp_entries(sub), 0);
  galaxy::close_temp_rooms(dir);
  EXPECT_EQ(entries(dir), (std::set<std::string>{"a.csv", "systems"}));
  EXPECT_EQ(entries(sub), (std::set<std::string>{"b.html"}));
  // Closed, the folder's files are written beside themselves as before.
  ASSERT_TRUE(galaxy::write_file_atomically(dir + "/c.csv", "c", nullptr, &err)) << err;
  EXPECT_EQ(entries(dir), (std::set<std::string>{"a.csv", "c.csv", "systems"}));
}

TEST(OutputFiles, ThreadsWritingAtOnceEachHaveARoom) {
  ScratchDir scratch;
  const std::string dir = scratch.path.u8string();
  galaxy::open_temp_rooms(dir);
  std::vector<std::thread> threads;
  // Each thread touches only its own int; the packed bits of a vector<bool> would be a data race.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        std::string err, name = dir + "/" + std::to_string(t) + "_" + std::to_string(i);
        failures[t] += !galaxy::write_file_atomically(name, name, nullptr, &err);
      }
    });
  for (std::thread& t : threads)
    t.join();
  // Fewer than four when the threads' writes happen not to overlap, as a room is lent again.
  EXPECT_LE(temp_entries(dir), 4);
  galaxy::close_temp_rooms(dir);
  EXPECT_EQ(failures, std::vector<int>(4, 0));
  EXPECT_EQ(temp_entries(dir), 0);
  // 4 threads times 50 files, each name unique by its thread and index.
  EXPECT_EQ(entries(dir).size(), 200u);
  std::string name = dir + "/3_49";
  EXPECT_EQ(read_file_bytes(name), name);
}

}  // namespace
