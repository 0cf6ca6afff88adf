#include "common/platform.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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

// A look through a held folder is the look by path: the same stamp for a
// file, none for a folder or a missing name, also for a folder that could
// not be held (where the look goes by path).
TEST(FileStamp, InAHeldFolderIsTheStampByPath) {
  ScratchDir dir;
  write_file_bytes(dir.file("a.csv"), "12345");
  std::filesystem::create_directory(dir.path / "sub");
  std::string prefix = (dir.path / "").string();
  HeldFolder held, unheld;
  hold_folder(prefix, &held);
  unheld.prefix = prefix;  // as where nothing can be held
  for (const HeldFolder* folder : {&held, &unheld}) {
    for (const char* name : {"a.csv", "sub", "missing"}) {
      FileStamp by_path, in_folder;
      bool stamped = file_stamp((prefix + name).c_str(), &by_path);
      EXPECT_EQ(file_stamp_in(*folder, name, &in_folder), stamped) << name;
      EXPECT_EQ(in_folder.size, by_path.size) << name;
      EXPECT_EQ(in_folder.mtime, by_path.mtime) << name;
    }
  }
  FileStamp s;
  EXPECT_TRUE(file_stamp_in(held, "a.csv", &s));
  EXPECT_EQ(s.size, 5u);
  let_go(&held);
  EXPECT_EQ(held.descriptor, -1);
}

// A new file is written whole; anything standing at its name, a file or a
// link (dangling or not), is refused with EEXIST and left as it was, so a
// planted link never turns the write into one elsewhere. Where the write
// gives the file's stamp, it is the stamp a look at the file gives, also
// after the file is renamed into place.
TEST(WriteNewFile, WritesOnlyWhereNothingStandsAndStampsWhatItWrote) {
  ScratchDir dir;
  std::string fresh = dir.file("fresh.map");
  FileStamp stamp;
  bool stamped = false;
  const std::string bytes(100000, 'x');
  ASSERT_TRUE(write_new_file(fresh.c_str(), bytes.data(), bytes.size(), &stamp, &stamped));
  EXPECT_EQ(read_file_bytes(fresh), bytes);
  if (stamped) {
    std::string placed = dir.file("placed.map");
    ASSERT_TRUE(replace_file(fresh.c_str(), placed.c_str()));
    FileStamp looked;
    ASSERT_TRUE(file_stamp(placed.c_str(), &looked));
    EXPECT_EQ(stamp.size, bytes.size());
    EXPECT_EQ(stamp.size, looked.size);
    EXPECT_EQ(stamp.mtime, looked.mtime);
  }

  std::string standing = dir.file("standing.csv");
  write_file_bytes(standing, "kept");
  errno = 0;
  EXPECT_FALSE(write_new_file(standing.c_str(), "new", 3, &stamp, &stamped));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(read_file_bytes(standing), "kept");

  std::string outside = dir.file("outside.txt");
  std::string link = dir.file("link.csv");
  std::error_code ec;
  std::filesystem::create_symlink(outside, link, ec);
  if (ec)
    return;  // no symbolic links here (Windows without the right to make them)
  errno = 0;
  EXPECT_FALSE(write_new_file(link.c_str(), "new", 3, &stamp, &stamped));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_FALSE(std::filesystem::exists(outside));
}

// A file made of bytes in memory and ranges of another file holds them in
// turn, as if each range had been read and written; a source that does not
// show the stamp it was looked at with, or that ends before a range, gives
// the write up (ECANCELED) rather than copy what the caller never saw.
TEST(WriteNewFileFrom, PutsPiecesInTurnAndGivesUpOnAChangedSource) {
  ScratchDir dir;
  std::string source = dir.file("old.lock");
  std::string old_bytes;
  for (int i = 0; i < 300000; ++i)
    old_bytes.push_back(static_cast<char>('a' + (i * 7 + i / 26) % 26));
  write_file_bytes(source, old_bytes);
  FileStamp looked;
  ASSERT_TRUE(file_stamp(source.c_str(), &looked));

  const std::string head = "{\n", middle = ",\n  made", tail = "\n}\n";
  auto copied = [](unsigned long long at, std::size_t size) {
    FilePiece p;
    p.at = at;
    p.size = size;
    return p;
  };
  auto made = [](const std::string& text) {
    FilePiece p;
    p.data = text.data();
    p.size = text.size();
    return p;
  };
  const std::vector<FilePiece> pieces = {made(head),          copied(5, 100000),
                                         made(middle),        copied(0, 1),
                                         copied(150000, 0),   copied(200000, 100000),
                                         made(tail)};
  const std::string want = head + old_bytes.substr(5, 100000) + middle + old_bytes.substr(0, 1) +
                           old_bytes.substr(200000) + tail;
  std::string out = dir.file("new.lock");
  FileStamp stamp;
  bool stamped = false;
  ASSERT_TRUE(write_new_file_from(out.c_str(), pieces.data(), pieces.size(), source.c_str(),
                                  looked, &stamp, &stamped));
  EXPECT_EQ(read_file_bytes(out), want);
  if (stamped) {
    EXPECT_EQ(stamp.size, want.size());
  }

  struct Case {
    const char* what;
    FileStamp stamp;
    std::vector<FilePiece> pieces;
  };
  FileStamp other_size = looked, other_time = looked;
  other_size.size += 1;
  other_time.mtime -= 1000;
  const Case cases[] = {
      {"another size", other_size, pieces},
      {"another time", other_time, pieces},
      {"a range past the end", looked, {made(head), copied(old_bytes.size() - 10, 11)}},
  };
  for (const Case& c : cases) {
    std::string name = dir.file(std::string("given_up_") + std::to_string(&c - cases));
    errno = 0;
    EXPECT_FALSE(write_new_file_from(name.c_str(), c.pieces.data(), c.pieces.size(),
                                     source.c_str(), c.stamp, &stamp, &stamped))
        << c.what;
    EXPECT_EQ(errno, ECANCELED) << c.what;
  }
  EXPECT_EQ(read_file_bytes(source), old_bytes);

  errno = 0;
  EXPECT_FALSE(write_new_file_from(out.c_str(), pieces.data(), pieces.size(), source.c_str(),
                                   looked, &stamp, &stamped));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(read_file_bytes(out), want);
}

TEST(ReadFile, ReadsEveryByteOfAFileOfAnySize) {
  ScratchDir dir;
  std::string every_byte;
  for (int i = 0; i < 70000; ++i)
    every_byte.push_back(static_cast<char>(i * 7 & 255));
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"empty.txt", ""}, {"one.txt", "x"}, {"zeros.map", std::string(9, '\0')},
               {"big.svg", every_byte}};
  for (const Case& c : cases) {
    write_file_bytes(dir.file(c.name), c.bytes);
    std::string read = "left from before";
    EXPECT_TRUE(read_file(dir.file(c.name).c_str(), &read)) << c.name;
    EXPECT_EQ(read, c.bytes) << c.name;
  }
  std::string read;
  EXPECT_FALSE(read_file(dir.file("missing.txt").c_str(), &read));
  EXPECT_FALSE(read_file(dir.path.u8string().c_str(), &read));  // a folder
}

// Renaming a new file over an old one replaces it in one step, also on
// Windows, where the C library's rename refuses to.
TEST(ReplaceFile, PutsTheNewFileWhereTheOldOneStood) {
  ScratchDir dir;
  std::string old_file = dir.file("a.csv");
  std::string new_file = dir.file(".a.csv.tmp");
  write_file_bytes(old_file, "old");
  write_file_bytes(new_file, "new");
  ASSERT_TRUE(replace_file(new_file.c_str(), old_file.c_str()));
  EXPECT_EQ(read_file_bytes(old_file), "new");
  EXPECT_FALSE(std::filesystem::exists(new_file));
}

// A file another program holds open (a spreadsheet showing it, a virus
// scanner looking at it) cannot be replaced on Windows: tried again until
// it is let go; one held on for good is an error (EBUSY) that changes
// neither file.
TEST(ReplaceFile, WaitsForAHeldFileAndGivesUpLeavingBothAsTheyWere) {
  ScratchDir dir;
  std::string old_file = dir.file("a.csv");
  std::string new_file = dir.file(".a.csv.tmp");
  write_file_bytes(old_file, "old");
  write_file_bytes(new_file, "new");
  HeldFile held;
  if (!hold_file(old_file.c_str(), &held))
    GTEST_SKIP() << "only Windows keeps a file another program holds open from being replaced";
  errno = 0;
  EXPECT_FALSE(replace_file(new_file.c_str(), old_file.c_str()));
  EXPECT_EQ(errno, EBUSY);
  EXPECT_EQ(read_file_bytes(old_file), "old");
  EXPECT_EQ(read_file_bytes(new_file), "new");

  // Let go while the replace is trying again.
  bool replaced = false;
  std::thread replacing([&] { replaced = replace_file(new_file.c_str(), old_file.c_str()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  let_go(&held);
  replacing.join();
  EXPECT_TRUE(replaced);
  EXPECT_EQ(read_file_bytes(old_file), "new");
}

}  // namespace
