#include "common/platform.h"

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

}  // namespace
