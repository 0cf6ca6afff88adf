#include "common/field_reader.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/line_reader.h"
#include "common/test_util.h"

namespace {

// Reads a line the way a row reader does: the row kind, then one read per
// letter of `plan` ('n' name, 'i' integer, 'r' real), as text.
std::vector<std::string> read_line(const std::string& text, const char* plan,
                                   FieldReader* r) {
  static char line[4096];
  std::snprintf(line, sizeof line, "%s", text.c_str());
  std::vector<std::string> got;
  char* kind = read_row_kind(r, line);
  got.push_back(kind ? kind : "<none>");
  for (const char* p = plan; *p; ++p) {
    char buf[512];
    if (*p == 'n') {
      read_name_field(r, buf, sizeof buf);
      got.push_back(buf);
    } else if (*p == 'i') {
      got.push_back(std::to_string(read_int_field(r)));
    } else {
      std::snprintf(buf, sizeof buf, "%.1f", read_real_field(r));
      got.push_back(buf);
    }
  }
  return got;
}

struct Case {
  const char* line;
  const char* plan;
  std::vector<std::string> want;
};

TEST(FieldReader, CutsFieldsAsSheetsAreLaidOut) {
  const Case cases[] = {
      {"Body,Earth,,Sun\n", "nn", {"Body", "Earth", "Sun"}},
      {"Body Earth,Sun\n", "nn", {"Body", "Earth", "Sun"}},
      {"Star,X\n", "n", {"Star", "X"}},
      {"Star,X\r\n", "n", {"Star", "X"}},
      {"Star,  New Haven ,b\n", "nn", {"Star", "New Haven", "b"}},
      {"Star,   ,b\n", "nn", {"Star", "", "b"}},
      {"Star,a,\n", "nn", {"Star", "a", ""}},
      {"  ,\t,Center,x\n", "n", {"Center", "x"}},
      {"Center\n", "", {"Center\n"}},
      {" , ,\t", "", {"<none>"}},
      {"X,12abc,3.7,-4\n", "iii", {"X", "12", "3", "-4"}},
      {"X,7,1.5e3,0.5\n", "rrr", {"X", "7.0", "1500.0", "0.5"}},
      {"X,1 000,5\n", "iii", {"X", "1", "0", "5"}},
      {"X,4.0,9\n", "ii", {"X", "4", "9"}},
      {"X,300\n", "i", {"X", "300"}},
      {"X,100000000000\n", "i", {"X", "1215752192"}},
  };
  for (const Case& c : cases) {
    FieldReader r;
    EXPECT_EQ(read_line(c.line, c.plan, &r), c.want) << c.line;
  }
}

TEST(FieldReader, RealsKeepSinglePrecision) {
  char line[] = "X,100000000000,0.1\n";
  FieldReader r;
  read_row_kind(&r, line);
  EXPECT_EQ(static_cast<double>(read_real_field(&r)), 99999997952.0);
  EXPECT_EQ(static_cast<double>(read_real_field(&r)), static_cast<double>(0.1f));
}

TEST(FieldReader, EchoesNamesWithTheirLastOffset) {
  CapturedOutput out;
  FieldReader r;
  r.out = out.file;
  r.echo_names = true;
  char line[] = "Star,Earth, ,A\n";
  char buf[512];
  read_row_kind(&r, line);
  read_name_field(&r, buf, sizeof buf);
  read_name_field(&r, buf, sizeof buf);
  read_name_field(&r, buf, sizeof buf);
  EXPECT_EQ(out.text(), "Name :Earth: 4\nName :A: 0\n");
}

TEST(FieldReader, WarnsForMissingColumnsAndNonNumbers) {
  CapturedOutput out;
  FieldReader r;
  r.out = out.file;
  r.line_number = 7;
  char line[] = "Star,S,P,abc,\n";
  char buf[512];
  r.row_kind = read_row_kind(&r, line);
  read_name_field(&r, buf, sizeof buf);
  read_name_field(&r, buf, sizeof buf);
  EXPECT_EQ(read_int_field(&r), 0);
  EXPECT_EQ(r.status, kFieldNotNumber);
  EXPECT_EQ(read_real_field(&r), 0.0f);
  EXPECT_EQ(r.status, kFieldMissing);
  read_name_field(&r, buf, sizeof buf);
  EXPECT_EQ(r.status, kFieldMissing);
  EXPECT_EQ(r.warnings, 3);
  EXPECT_EQ(out.text(),
            "Warning: line 7: Star row column 4 is not a number, read as 0\n"
            "Warning: line 7: Star row ends before column 5, read as 0\n"
            "Warning: line 7: Star row ends before column 6, read as an empty name\n");
}

// Only a line that ends right after a separator lacks its last cell; a last
// cell of blanks is there and reads as the empty name, with no warning.
TEST(FieldReader, TellsAMissingLastCellFromABlankOne) {
  struct LastCell {
    const char* line;
    bool missing;
  };
  const LastCell cases[] = {
      {"Star,S,\n", true},        {"Star,S,\r\n", true},
      {"Star,S,   \n", false},    {"Star,S, \t \r\n", false},
      {"Star,S,\t\r\r\n", false}, {"Star,S,  ", false},
  };
  for (const LastCell& c : cases) {
    CapturedOutput out;
    FieldReader r;
    r.out = out.file;
    r.line_number = 3;
    char line[64];
    std::snprintf(line, sizeof line, "%s", c.line);
    char buf[512];
    r.row_kind = read_row_kind(&r, line);
    read_name_field(&r, buf, sizeof buf);
    read_name_field(&r, buf, sizeof buf);
    EXPECT_STREQ(buf, "") << c.line;
    EXPECT_EQ(r.status, c.missing ? kFieldMissing : kFieldOk) << c.line;
    EXPECT_EQ(out.text(), c.missing ? "Warning: line 3: Star row ends before column 3, read as an "
                                      "empty name\n"
                                    : "")
        << c.line;
  }
}

// Callers that point at a cell find where each read's text starts.
TEST(FieldReader, TellsWhereEachReadsCellTextStarts) {
  char line[] = " Body,Earth,,Sun ,1 000,\n";
  FieldReader r;
  char buf[512];
  read_row_kind(&r, line);
  EXPECT_EQ(r.token - line, 1);
  read_name_field(&r, buf, sizeof buf);
  EXPECT_EQ(r.token - line, 6);
  read_name_field(&r, buf, sizeof buf);
  EXPECT_EQ(r.token - line, 13);  // the empty cell is passed over
  read_int_field(&r);
  EXPECT_EQ(r.token - line, 18);
  read_int_field(&r);
  EXPECT_EQ(r.token - line, 20);  // a second number in the same cell
  read_name_field(&r, buf, sizeof buf);
  EXPECT_EQ(r.status, kFieldMissing);
  EXPECT_EQ(r.token, nullptr);    // only the line end was left
  read_int_field(&r);
  EXPECT_EQ(r.token, nullptr);

  char blank[] = " ,\t,";
  EXPECT_EQ(read_row_kind(&r, blank), nullptr);
  EXPECT_EQ(r.token, nullptr);
}

TEST(FieldReader, CutsLongNamesAtTheBuffers) {
  // A token keeps 1023 characters; the result keeps what the buffer holds.
  std::string name(1500, 'a');
  std::string text = "X," + name + ",next\n";
  std::vector<char> line(text.begin(), text.end());
  line.push_back('\0');
  FieldReader r;
  read_row_kind(&r, line.data());
  char small[512];
  read_name_field(&r, small, sizeof small);
  EXPECT_EQ(std::strlen(small), 511u);
  read_name_field(&r, small, sizeof small);
  EXPECT_STREQ(small, "next");

  std::string padded = "X," + std::string(1020, ' ') + "abcdef\n";
  std::vector<char> line2(padded.begin(), padded.end());
  line2.push_back('\0');
  read_row_kind(&r, line2.data());
  char big[1024];
  read_name_field(&r, big, sizeof big);
  EXPECT_STREQ(big, "abc");  // the working copy ends after 1023 characters
}

}  // namespace

namespace {

// Whether read_real_text gives strtof's value, bit for bit, and its end.
::testing::AssertionResult reads_as_strtof(const std::string& text) {
  char* want_end = nullptr;
  char* got_end = nullptr;
  float want = std::strtof(text.c_str(), &want_end);
  float got = read_real_text(text.c_str(), &got_end);
  uint32_t want_bits, got_bits;
  std::memcpy(&want_bits, &want, sizeof want);
  std::memcpy(&got_bits, &got, sizeof got);
  if (want_bits == got_bits && want_end - text.c_str() == got_end - text.c_str())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "'" << text << "': strtof " << want << " ending at " << (want_end - text.c_str())
         << ", read " << got << " ending at " << (got_end - text.c_str());
}

}  // namespace

TEST(FieldReader, ReadsRealsAsStrtofDoes) {
  const char* const kTexts[] = {
      "0", "-0", "+0", "-0.0", "1", "1.", ".5", "-.5", "+.25", ".", "-", "+", "", " 1", "1 ",
      "3.14159", "0.1", "0.7", "16777216", "16777217", "16777215.5", "1677721.6", "9999999",
      "99999999", "0.0000000001", "0.00000000001", "1.0000000000", "1.00000000000",
      "123456.789", "1e5", "1.5E-3", "1.5e", "0x1p3", "0X10", "inf", "-nan", "1,2", "1;2",
      "2.5abc", "00000000000000000000012.5", "-3.40282e38", "7.0000001", "0.30000001",
      "25000000.000000", "40000000000.000000", "4478102.969451", "5.00E+06", "0.00E+00",
      "1e", "1e+", "1e-", "1e22", "1e23", "1e-22", "1e-23", "9007199254740993", "1e0005",
      "1..5", "1.5e+5x", "-0e5", "3.4028236e38", "3.4028234e38", "1e38", "1.17549435e-38",
      "16777217.0", "16777219", "0.1e1", "33554433", "8388609.5", "8388610.5", "1.00000017881393432617187499", "1.000000178813934326171875",
  };
  for (const char* t : kTexts)
    EXPECT_TRUE(reads_as_strtof(t));
  // Decimals of every length and scale, the digits a fixed pseudo-random run.
  uint32_t seed = 12345;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    int digits = 1 + static_cast<int>(seed >> 28) % 9;
    int point = static_cast<int>((seed >> 20) & 15) % (digits + 2);
    std::string text = (seed & 1) ? "-" : "";
    uint32_t d = seed;
    for (int k = 0; k < digits; ++k) {
      if (k == point)
        text += '.';
      d = d * 1103515245u + 12345u;
      text += static_cast<char>('0' + (d >> 16) % 10);
    }
    ASSERT_TRUE(reads_as_strtof(text));
  }
  // Numbers as programs write them: fixed with six places, and exponents.
  const char* const kFormats[] = {"%.6f", "%.2E", "%.9g", "%.17g", "%.3e", "%.0f", "%.12f"};
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    uint32_t bits = seed;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    double value = static_cast<double>(f);
    if (!(value == value) || value > 1e30 || value < -1e30)
      value = static_cast<double>(seed % 100000000u) / 1000.0;
    char text[400];
    std::snprintf(text, sizeof text, kFormats[i % 7], value);
    ASSERT_TRUE(reads_as_strtof(text));
  }
}

namespace {

// Whether read_int_text gives strtoll's value, end and range error.
::testing::AssertionResult reads_as_strtoll(const std::string& text) {
  char* want_end = nullptr;
  char* got_end = nullptr;
  errno = 0;
  long long want = std::strtoll(text.c_str(), &want_end, 10);
  bool want_range = errno == ERANGE;
  bool got_range = false;
  long long got = read_int_text(text.c_str(), &got_end, &got_range);
  if (want == got && want_range == got_range && want_end == got_end)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "'" << text << "': strtoll " << want << (want_range ? " (range)" : "")
         << " ending at " << (want_end - text.c_str()) << ", read " << got
         << (got_range ? " (range)" : "") << " ending at " << (got_end - text.c_str());
}

}  // namespace

TEST(FieldReader, ReadsIntegersAsStrtollDoes) {
  const char* const kTexts[] = {
      "0", "-0", "+0", "7", "-7", "+7", "", "-", "+", "+-1", "-+1", " 12", "\t12", "\n12",
      "\v3", "12 ", "12abc", "3.7", "1e5", "0x1F", "0X1f", "255,1", "007", "-007",
      "999999999999999999", "-999999999999999999", "1000000000000000000",
      "9223372036854775807", "9223372036854775808", "-9223372036854775808",
      "-9223372036854775809", "99999999999999999999999", "-99999999999999999999999",
      "00000000000000000000000000012", "2147483647", "2147483648", "-2147483649",
      "4294967296", "100000000000",
  };
  for (const char* t : kTexts)
    EXPECT_TRUE(reads_as_strtoll(t));
  // Digit runs of every length around the 18 read without strtoll.
  uint32_t seed = 777;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    int digits = 1 + static_cast<int>(seed >> 27) % 24;
    std::string text = (seed & 1) ? "-" : (seed & 2) ? "+" : "";
    uint32_t d = seed;
    for (int k = 0; k < digits; ++k) {
      d = d * 1103515245u + 12345u;
      text += static_cast<char>('0' + (d >> 16) % 10);
    }
    text += (seed & 4) ? "," : (seed & 8) ? ".5" : "";
    ASSERT_TRUE(reads_as_strtoll(text));
  }
}

namespace {

// What a reader gives for `plan` ('n' a name into 8 bytes, 'N' into 512,
// 'i' an integer, 'r' a real), and what it left after each read, all as
// text: a second reader must give it whether it cuts the line itself or
// replays an earlier reader's reads.
std::string transcript(FieldReader* r, const char* kind, const char* plan) {
  std::string t = kind ? kind : "<none>";
  for (const char* p = plan; *p; ++p) {
    char buf[512];
    if (*p == 'n' || *p == 'N') {
      read_name_field(r, buf, *p == 'n' ? 8 : static_cast<int>(sizeof buf));
      t += std::string("|") + buf;
    } else if (*p == 'i') {
      t += "|" + std::to_string(read_int_field(r));
    } else {
      std::snprintf(buf, sizeof buf, "|%a", static_cast<double>(read_real_field(r)));
      t += buf;
    }
    t += " s" + std::to_string(r->status) + " c" + std::to_string(r->column) + " t" +
         (r->token ? r->token : "<null>");
    if (r->number_end)
      t += " e" + std::to_string(r->number_end - r->token);
    if (r->read_whole)
      t += " w" + std::to_string(r->whole) + (r->whole_out_of_range ? "!" : "");
  }
  return t + " warnings " + std::to_string(r->warnings);
}

// The same line read afresh, and replayed from the reads of a first reader
// that read it by `first_plan`: same values, same state, same warnings and
// echoes, in the same order, and the first reader's line left as it cut it.
void expect_replay_as_fresh(const std::string& line, const char* first_plan, const char* plan) {
  SCOPED_TRACE(line + " first " + first_plan + " then " + plan);
  std::vector<char> first_line(line.begin(), line.end()), fresh_line = first_line;
  first_line.push_back('\0');
  fresh_line.push_back('\0');
  FieldCuts cuts;
  FieldReader first;
  first.record = &cuts;
  transcript(&first, read_row_kind(&first, first_line.data()), first_plan);
  std::vector<char> first_after = first_line;

  CapturedOutput fresh_out, replay_out;
  FieldReader fresh, replay;
  for (FieldReader* r : {&fresh, &replay}) {
    r->echo_names = true;
    r->line_number = 3;
    r->row_kind = "Row";
  }
  fresh.out = fresh_out.file;
  replay.out = replay_out.file;
  std::string want = transcript(&fresh, read_row_kind(&fresh, fresh_line.data()), plan);
  char spare[kLineBufferSize];
  std::memset(spare, 'x', sizeof spare);
  std::string got = transcript(
      &replay, replay_row_kind(&replay, &cuts, line.c_str(), spare), plan);
  EXPECT_EQ(got, want);
  EXPECT_EQ(replay_out.text(), fresh_out.text());
  EXPECT_EQ(first_line, first_after);
}

}  // namespace

TEST(FieldReader, ReplaysAnEarlierReadersReadsAsAFreshReadWould) {
  const char* const lines[] = {
      "Body,Earth,Sun,1.5,2,abc,7x,,9\n",
      "Body, Earth ,,Sun,\t1e3 ,-4,\n",
      "Station,A very long station name,P,3.7,100000000000,0x10\r\n",
      "Star,S\n",
      "Star,   ,b,",
      "Lpoint,L,A,B,2,r1,r2,r3\n",
      "  ,\t,Center,x\n",
      " , ,\t",
      "Center\n",
      "",
  };
  // The first reader's plan and the second's: the same, the second's
  // shorter or longer, reading otherwise from the start or on the way.
  const char* const plans[][2] = {
      {"nnrrii", "nnrrii"}, {"nnrrii", "nnr"},      {"nnr", "nnrriiNNi"},
      {"", "nnrri"},        {"nnrrii", "NNrrii"},   {"nnrrii", "nnirri"},
      {"nnrrii", "innrr"},  {"NNNNNNNN", "nNnNnN"}, {"iiiiii", "rrrrrr"},
  };
  for (const char* line : lines)
    for (const auto& plan : plans)
      expect_replay_as_fresh(line, plan[0], plan[1]);
}

TEST(FieldReader, ReplaysRandomLinesAndPlans) {
  const char* const cells[] = {"",    " ",    "Sun", " a b ", "12",  "-3.5", "1e3",
                               "7x",  "\t9",  "0.1", "x y",   "1 2", "\r",   "99999999999"};
  const char plan_letters[] = "nNir";
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 400; ++round) {
    std::string line = "Row";
    for (uint32_t i = 0, n = next(12); i < n; ++i)
      line += std::string(",") + cells[next(sizeof cells / sizeof cells[0])];
    if (next(4) != 0)
      line += "\n";
    std::string plans[2];
    for (std::string& plan : plans)
      for (uint32_t i = 0, n = next(14); i < n; ++i)
        plan += plan_letters[next(4)];
    // Mostly a second plan that starts as the first, as the bake's reads
    // follow the check's.
    if (next(3) != 0)
      plans[1] = plans[0].substr(0, next(static_cast<uint32_t>(plans[0].size()) + 1)) + plans[1];
    expect_replay_as_fresh(line, plans[0].c_str(), plans[1].c_str());
  }
}

TEST(FieldReader, ReplaysTheReadsItKeptAndCutsThosePast) {
  // More fields than the reads kept: the second reader goes on by itself.
  std::string line = "Row";
  std::string plan;
  for (int i = 0; i < kMostFieldCuts + 10; ++i) {
    line += "," + std::to_string(i);
    plan += 'i';
  }
  expect_replay_as_fresh(line + "\n", plan.c_str(), (plan + "iii").c_str());
  // No reads at all: the row is copied and read afresh.
  char spare[kLineBufferSize];
  FieldReader r;
  EXPECT_STREQ(replay_row_kind(&r, nullptr, "Star,S\n", spare), "Star");
  char name[16];
  read_name_field(&r, name, sizeof name);
  EXPECT_STREQ(name, "S");
}
