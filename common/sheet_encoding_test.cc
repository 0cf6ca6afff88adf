/*
 * Runs the encoding checks on real files, since they work on a stream and must leave it where it
 * stood. A table of short sheets covers both byte orders, marks and stray NULs; a second test pins
 * the wording of the error.
 */
#include "common/sheet_encoding.h"

#include <string>

#include <gtest/gtest.h>

#include "common/test_util.h"

namespace {

struct EncodingCase {
  const char* what;
  std::string bytes;
  bool utf16;
};

TEST(SheetEncoding, TellsUtf16FromCsvByTheMarkOrTheFirstLine) {
  // Texts holding a NUL pass their length, as a bare literal would end at the first one. Literals
  // are split after \xFE and \xBF because the C that follows is a hex digit and would join the
  // escape.
  const EncodingCase cases[] = {
      {"UTF-16 LE with its mark", std::string("\xFF\xFE" "C\0,\0X\0\n\0", 10), true},
      {"UTF-16 BE with its mark", std::string("\xFE\xFF\0C\0,\0X\0\n", 10), true},
      {"UTF-16 LE without a mark", std::string("C\0,\0X\0\r\0\n\0", 10), true},
      {"UTF-16 BE without a mark", std::string("\0C\0,\0X\0\n", 8), true},
      {"the mark alone", "\xFF\xFE", true},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" "Center,X\n", false},
      {"plain CSV", "Center,X\nStar,S,X\n", false},
      {"a NUL on a later line", std::string("Center,X\nStar,S\0\n", 17), false},
      {"a NUL after an empty first line", std::string("\n\0", 2), false},
      {"FF without FE", "\xFF\xFD,X\n", false},
      {"one byte FF", "\xFF", false},
      {"empty", "", false},
  };
  ScratchDir dir;
  for (const EncodingCase& c : cases) {
    std::string path = dir.file("sheet.csv");
    write_file_bytes(path, c.bytes);
    // Binary mode, so that Windows does not turn CR LF into LF before the bytes are compared.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(sheet_is_utf16(f), c.utf16) << c.what;
    // The reader that follows starts at the first byte.
    std::string again;
    for (int ch; (ch = std::getc(f)) != EOF;)
      again += static_cast<char>(ch);
    EXPECT_EQ(again, c.bytes) << c.what;
    std::fclose(f);
  }
}

TEST(SheetEncoding, TheErrorNamesTheSheetAndTheWayOut) {
  ScratchDir dir;
  std::string path = dir.file("Corvane.csv");
  // Four bytes with no line feed: the whole file counts as the first line, and the mark decides.
  write_file_bytes(path, std::string("\xFF\xFE" "C\0", 4));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string err;
  EXPECT_FALSE(check_sheet_encoding(f, "Corvane.csv", &err));
  EXPECT_EQ(err, "Corvane.csv is UTF-16 text; save it as CSV in UTF-8");
  std::fclose(f);
}

}  // namespace
