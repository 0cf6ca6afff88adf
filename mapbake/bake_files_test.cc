// Sheets that are not CSV text and outputs that would land on the sheet or
// on each other stop the bake before anything is written.
#include "mapbake/bake_files.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "mapbake/bake_test_util.h"
#include "mapbake/stations.h"

namespace {

const char kStartLine[] = "Entity Size 360 Jump Size 360 All 360\n";
const char kSheet[] = "Center,C\nStation,S,C,1,0,0,1,0,0,0,0,1,2,3,4\n";

struct BakeRun {
  int status;
  std::string output;
};

BakeRun run(const std::string& sheet, const std::string& map, const std::string& ini) {
  const char* argv[] = {"mapbake", sheet.c_str(), map.c_str(), ini.c_str()};
  CapturedOutput out;
  BakeRun r;
  r.status = run_mapbake(ini.empty() ? 3 : 4, argv, out.file);
  r.output = out.text();
  return r;
}

// An output named like the sheet, however spelled, or as a hard link of
// it, is refused; the sheet keeps its bytes and no other output appears.
TEST(BakeFiles, AnOutputOverTheSheetIsRefused) {
  ScratchDir dir;
  std::string sheet = dir.file("Corvane.csv");
  std::string other_spelling = (dir.path / "." / "Corvane.csv").string();
  std::string linked = dir.file("linked.csv");
  std::string map = dir.file("Corvane.map");
  std::string ini = dir.file("Corvane.ini");
  write_file_bytes(sheet, kSheet);
  std::filesystem::create_hard_link(sheet, linked);
  struct Case {
    std::string map, ini, error;
  };
  const Case cases[] = {
      {sheet, "", "Error: output file " + sheet + " is the sheet being read, not overwritten\n"},
      {other_spelling, ini,
       "Error: output file " + other_spelling + " is the sheet being read, not overwritten\n"},
      {map, sheet,
       "Error: output station file " + sheet + " is the sheet being read, not overwritten\n"},
      {map, linked,
       "Error: output station file " + linked + " is the sheet being read, not overwritten\n"},
  };
  for (const Case& c : cases) {
    BakeRun r = run(sheet, c.map, c.ini);
    EXPECT_EQ(r.status, 1) << c.error;
    EXPECT_EQ(r.output, kStartLine + c.error);
    EXPECT_EQ(read_file_bytes(sheet), kSheet) << c.error;
    EXPECT_FALSE(file_exists(map)) << c.error;
    EXPECT_FALSE(file_exists(ini)) << c.error;
  }
}

// Both outputs on one file, be it there already or not: neither is kept,
// since one would hold the other's bytes.
TEST(BakeFiles, MapAndStationFileOnOneFileAreRefused) {
  ScratchDir dir;
  std::string sheet = dir.file("s.csv");
  write_file_bytes(sheet, kSheet);
  std::string out = dir.file("out");
  std::string other_spelling = (dir.path / "." / "out").string();
  for (bool exists : {false, true}) {
    if (exists)
      write_file_bytes(out, "an earlier map");
    BakeRun r = run(sheet, out, other_spelling);
    EXPECT_EQ(r.status, 1) << exists;
    EXPECT_EQ(r.output, kStartLine + ("Error: output station file " + other_spelling +
                                      " is the map file " + out +
                                      " too; each needs a file of its own\n"));
    EXPECT_EQ(file_exists(out), exists) << "an existing file is left alone";
  }
  EXPECT_EQ(read_file_bytes(out), "an earlier map");
}

// Different files of the same text, or outputs that do not exist yet, bake.
TEST(BakeFiles, DifferentFilesBake) {
  ScratchDir dir;
  std::string sheet = dir.file("s.csv");
  std::string copy = dir.file("copy.csv");
  write_file_bytes(sheet, kSheet);
  write_file_bytes(copy, kSheet);
  BakeRun r = run(sheet, copy, dir.file("s.ini"));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(read_text_file(dir.file("s.ini")).compare(0, std::string(kStationFileHeader).size(),
                                                       kStationFileHeader),
            0);
  EXPECT_EQ(read_file_bytes(sheet), kSheet);
  EXPECT_EQ(read_file_bytes(copy).size(), 4u + mapfile::kEntityRecordSize + 12u);  // the Center alone
}

// A sheet saved as UTF-16 text would bake to an empty map without a word.
TEST(BakeFiles, AUtf16SheetIsRefusedBeforeAnyOutput) {
  ScratchDir dir;
  std::string sheet = dir.file("Corvane.csv");
  std::string map = dir.file("Corvane.map");
  std::string ini = dir.file("Corvane.ini");
  const std::string sheets[] = {
      std::string("\xFF\xFE" "C\0e\0n\0t\0e\0r\0,\0C\0\r\0\n\0", 22),
      std::string("\0C\0e\0n\0t\0e\0r\0,\0C\0\n", 18),
  };
  for (const std::string& bytes : sheets) {
    write_file_bytes(sheet, bytes);
    BakeRun r = run(sheet, map, ini);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output,
              kStartLine + ("Error: " + sheet + " is UTF-16 text; save it as CSV in UTF-8\n"));
    EXPECT_FALSE(file_exists(map));
    EXPECT_FALSE(file_exists(ini));
  }
}

}  // namespace
