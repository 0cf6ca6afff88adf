// The generated design sheets are what the benchmarks claim: the same
// bytes every time, and a sheet that sheetgen and sheetlint take cleanly.
#include "bench/galaxy_gen.h"

#include <string>

#include <gtest/gtest.h>

#include "common/test_util.h"
#include "sheetgen/sheetgen.h"
#include "sheetlint/sheetlint.h"

namespace {

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

TEST(GalaxyGen, SameArgumentsSameSheet) {
  EXPECT_EQ(make_design_sheet(7), make_design_sheet(7));
  EXPECT_NE(galaxy_system_name(0), galaxy_system_name(1));
  std::string sheet = make_design_sheet(3, 40);
  EXPECT_EQ(count_of(sheet, "\nCenter,"), 3);
  // A heading line and 40 rows a system.
  EXPECT_EQ(count_of(sheet, "\n"), 1 + 3 * 40);
}

TEST(GalaxyGen, SheetgenAndSheetlintTakeItCleanly) {
  ScratchDir dir;
  std::string design = dir.file("galaxy.csv");
  write_file_bytes(design, make_design_sheet(12));
  const char* argv[] = {"tool", design.c_str()};

  CapturedOutput gen_out;
  std::string out_dir = dir.path.string() + "/";
  EXPECT_EQ(run_sheetgen(2, argv, gen_out.file, out_dir.c_str()), 0);
  EXPECT_EQ(count_of(gen_out.text(), "New System :"), 12);
  EXPECT_EQ(gen_out.text().find("Error"), std::string::npos) << gen_out.text();
  std::string first = read_text_file(dir.file(galaxy_system_name(0) + ".csv"));
  // One row a design row; sheetgen puts a blank line before some.
  EXPECT_EQ(count_of(first, "\n") - count_of(first, "\n\n"), kGalaxyObjectsPerSystem);

  std::string system_sheet = dir.file(galaxy_system_name(11) + ".csv");
  const char* lint_argv[] = {"sheetlint", design.c_str(), system_sheet.c_str()};
  CapturedOutput lint_out;
  EXPECT_EQ(run_sheetlint(3, lint_argv, lint_out.file), 0);
  EXPECT_EQ(lint_out.text(), "0 errors, 0 warnings in 2 files\n");
}

}  // namespace
