#include "common/platform.h"

#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/test_util.h"

namespace {

// One file however it is named; two files, or a file that is not there,
// never.
TEST(SameFile, IsTheFileOnDiskNotTheSpelling) {
  ScratchDir dir;
  std::string a = dir.file("a.csv");
  std::string b = dir.file("b.csv");
  write_file_bytes(a, "same text");
  write_file_bytes(b, "same text");
  std::filesystem::create_directory(dir.path / "sub");
  std::string linked = dir.file("linked.csv");
  std::filesystem::create_hard_link(a, linked);
  std::string missing = dir.file("missing.csv");

  EXPECT_TRUE(same_file(a.c_str(), a.c_str()));
  EXPECT_TRUE(same_file(a.c_str(), (dir.path / "." / "a.csv").string().c_str()));
  EXPECT_TRUE(same_file(a.c_str(), (dir.path / "sub" / ".." / "a.csv").string().c_str()));
  EXPECT_TRUE(same_file(a.c_str(), linked.c_str()));
  EXPECT_FALSE(same_file(a.c_str(), b.c_str()));
  EXPECT_FALSE(same_file(a.c_str(), missing.c_str()));
  EXPECT_FALSE(same_file(missing.c_str(), missing.c_str()));
}

// The link count tells whether a file has names elsewhere.
TEST(FileIdentity, CountsTheNamesOfAFile) {
  ScratchDir dir;
  std::string a = dir.file("a.csv");
  write_file_bytes(a, "text");
  FileIdentity id;
  ASSERT_TRUE(file_identity(a.c_str(), &id));
  EXPECT_EQ(id.links, 1u);
  std::filesystem::create_hard_link(a, dir.file("b.csv"));
  ASSERT_TRUE(file_identity(a.c_str(), &id));
  EXPECT_EQ(id.links, 2u);
}

// A stamp is a regular file's size and time of writing: a rewrite of the
// same size shows in the time, and only regular files have one.
TEST(FileStamp, ChangesWithTheFileAndOnlyFilesHaveOne) {
  ScratchDir dir;
  std::string a = dir.file("a.csv");
  write_file_bytes(a, "12345");
  FileStamp first, again, later;
  ASSERT_TRUE(file_stamp(a.c_str(), &first));
  EXPECT_EQ(first.size, 5u);
  ASSERT_TRUE(file_stamp(a.c_str(), &again));
  EXPECT_EQ(again.mtime, first.mtime);
  // Set the time as an editor's save would, a second on, whatever the
  // clock's tick.
  write_file_bytes(a, "54321");
  std::filesystem::last_write_time(
      a, std::filesystem::last_write_time(a) + std::chrono::seconds(1));
  ASSERT_TRUE(file_stamp(a.c_str(), &later));
  EXPECT_EQ(later.size, 5u);
  EXPECT_GT(later.mtime, first.mtime);
  EXPECT_FALSE(file_stamp(dir.path.string().c_str(), &later));
  EXPECT_FALSE(file_stamp(dir.file("missing").c_str(), &later));
}

}  // namespace
