/*
 * Pins the text listing exactly, by parsing maps held in memory and comparing the dump with golden
 * files or with exact lines. Each test hands map bytes to listing_of, which parses and then dumps
 * them. The tests for odd input start from the full sheet map and patch bytes in place, which
 * keeps the file's length and so every later offset.
 */
#include "mapdump/text_dump.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "mapdump/dump_test_util.h"

using mapfile::MapContents;

namespace {

std::string listing_of(const std::string& bytes) {
  MapContents map;
  std::string err;
  EXPECT_TRUE(parse_bytes(bytes, &map, &err)) << err;
  std::string text;
  dump_text(map, &text);
  return text;
}

std::string golden(const std::string& name) {
  bool ok = false;
  std::string bytes = read_file_bytes(mapdump_testdata(name), &ok);
  EXPECT_TRUE(ok) << "missing golden file " << name;
  return bytes;
}

// Every kind with all its fields, the three sorts of route list.
TEST(TextDump, FullSheetListing) {
  EXPECT_EQ(listing_of(full_sheet_map()), golden("full_sheet.txt"));
}

// The larger system: stations baked into the map, moons of moons, lpoints.
TEST(TextDump, TarsisListing) {
  EXPECT_EQ(listing_of(tarsis_map()), golden("tarsis.txt"));
}

// Names are bytes: whatever they hold, each entity keeps to one line and
// its parent's name is shown the same way.
TEST(TextDump, OddNameBytesStayOnTheirLine) {
  std::string bytes = full_sheet_map();
  const char odd[] = "A\"q\\\nB\r\xFF\xC3\x91";
  std::memset(&bytes[record_byte(2, 1)], 0, 262);
  // sizeof odd counts the literal's own zero, so ten name bytes are copied and the memset above
  // supplies the rest.
  std::memcpy(&bytes[record_byte(2, 1)], odd, sizeof odd - 1);
  std::string text = listing_of(bytes);
  // Three header lines, ten entities and three route lists: a raw newline from the name would make
  // it 17.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + 10 + 3);
  // The lone 0xFF is escaped, while C3 91, a valid UTF-8 pair, comes through as it is.
  const char shown[] = "\"A\\\"q\\\\\\x0aB\\x0d\\xff\xC3\x91\"";
  EXPECT_NE(text.find(std::string("entity 2 body ") + shown + " parent 1 \"Sun\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(std::string("entity 3 body \"Ares1\" parent 2 ") + shown),
            std::string::npos);
}

TEST(TextDump, OddValuesAreShownAndWarnedAbout) {
  std::string bytes = full_sheet_map();
  put_u32_le_at(&bytes, record_byte(3, 304), 99);
  put_u32_le_at(&bytes, record_byte(9, 308), 0xFFFFFFFF);
  put_f64_le_at(&bytes, record_byte(4, 264), std::numeric_limits<double>::quiet_NaN());
  // The count and ten records take 3604 bytes, the block header and route count 12 more, so the
  // first route list is at 3616; list 2 starts 31 bytes later with its location.
  put_u32_be_at(&bytes, 3647, 55);
  std::string text = listing_of(bytes);
  EXPECT_NE(text.find("entity 3 body \"Ares1\" parent 99 (outside) position"), std::string::npos);
  EXPECT_NE(text.find("entity 4 station \"Dock1\" parent 3 \"Ares1\" position nan 0 0"),
            std::string::npos);
  EXPECT_NE(text.find("second -1 (outside)\n"), std::string::npos);
  EXPECT_NE(text.find("route 2 location 55 (outside) text \"Deneb;\""), std::string::npos);
  std::string tail = text.substr(text.find("warning: "));
  EXPECT_EQ(tail,
            "warning: entity 3: parent index 99 is outside the table of 10\n"
            "warning: entity 4: position x is not a finite number\n"
            "warning: entity 9: second body index -1 is outside the table of 10\n"
            "warning: route list 2: location 55 is outside the table of 10\n");
}

TEST(TextDump, TheSmallestMap) {
  // The length is given because the string would otherwise end at its first zero byte.
  EXPECT_EQ(listing_of(std::string("\0\0\0\0\0\0\0\x11\0\0\0\x11\0\0\0\0", 16)),
            "file size 16\nentity count 0\nroute count 0\n");
}

}  // namespace
