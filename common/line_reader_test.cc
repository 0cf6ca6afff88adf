/*
 * Checks the line reader by turning bytes into numbered pieces and comparing them with the
 * expected list. Each input goes through one helper, which reads it from a file and again from
 * memory and requires both to agree. The cases cover byte order marks, overlong lines and block
 * boundaries.
 */
#include "common/line_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_util.h"

namespace {

struct Piece {
  int line_number;
  std::string text;
  bool operator==(const Piece& o) const {
    return line_number == o.line_number && text == o.text;
  }
};

std::vector<Piece> read_all(const std::string& bytes) {
  CapturedOutput sheet;
  std::FILE* f = sheet.file;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  // A stream just written must be repositioned before it is read; this also returns to the first
  // byte.
  std::rewind(f);
  LineReader lr;
  lr.file = f;
  std::vector<Piece> got;
  char buf[kLineBufferSize];
  while (read_sheet_line(&lr, buf))
    got.push_back({lr.line_number, buf});
  // The same bytes held in memory give the same pieces.
  LineReader text;
  read_lines_from_text(&text, bytes.data(), bytes.size());
  std::vector<Piece> from_text;
  while (read_sheet_line(&text, buf))
    from_text.push_back({text.line_number, buf});
  EXPECT_EQ(from_text, got);
  return got;
}

TEST(LineReader, SkipsAByteOrderMarkOnlyAtTheStart) {
  std::vector<Piece> want = {{1, "Center,A\n"}, {2, "\xEF\xBB\xBFStar\n"}};
  // The literal is split because C is a hex digit and would extend the \xBF escape.
  EXPECT_EQ(read_all("\xEF\xBB\xBF" "Center,A\n\xEF\xBB\xBFStar\n"), want);
  // A partial mark is ordinary text.
  std::vector<Piece> partial = {{1, "\xEF\xBBX\n"}};
  EXPECT_EQ(read_all("\xEF\xBBX\n"), partial);
  std::vector<Piece> short_file = {{1, "\xEF"}};
  // The look-ahead holds EF and an end-of-file marker; only EF may come out.
  EXPECT_EQ(read_all("\xEF"), short_file);
  EXPECT_TRUE(read_all("").empty());
  EXPECT_TRUE(read_all("\xEF\xBB\xBF").empty());
}

TEST(LineReader, SplitsLongLinesIntoPiecesOfOneSheetLine) {
  std::string a(2047, 'a');
  std::string b(2048, 'b');
  auto got = read_all(a + "\n" + b + "\nlast");
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], (Piece{1, a}));
  EXPECT_EQ(got[1], (Piece{1, "\n"}));
  EXPECT_EQ(got[2], (Piece{2, std::string(2047, 'b')}));
  EXPECT_EQ(got[3], (Piece{2, "b\n"}));
  EXPECT_EQ(got[4], (Piece{3, "last"}));
}

TEST(LineReader, LinesAcrossBlocksOfTheFileComeWhole) {
  std::string bytes;
  std::vector<Piece> want;
  for (int i = 1; i <= 3000; ++i) {
    // Varying lengths make 8192-byte block edges fall inside lines.
    std::string line = "Body,B" + std::to_string(i) + "," + std::string(i % 37, 'x') + "\n";
    bytes += line;
    want.push_back({i, line});
  }
  bytes += "end";
  want.push_back({3001, "end"});
  EXPECT_EQ(read_all(bytes), want);
}

}  // namespace
