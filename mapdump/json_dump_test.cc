/*
 * Runs map bytes through the parser and dump_json, then compares the text with a golden file or
 * parses it again to look at single values. The damaged cases patch a copy of the full sheet map
 * at fixed offsets, so they depend on the record layout and on the order of the fixture's
 * entities.
 */
#include "mapdump/json_dump.h"

#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "mapdump/dump_test_util.h"

using mapfile::MapContents;

namespace {

std::string json_of(const std::string& bytes) {
  MapContents map;
  std::string err;
  // EXPECT is used because the fatal ASSERT form can't stand in a function that returns a value.
  EXPECT_TRUE(parse_bytes(bytes, &map, &err)) << err;
  std::string text;
  dump_json(map, &text);
  return text;
}

TEST(JsonDump, FullSheetDocument) {
  bool ok = false;
  std::string golden = read_file_bytes(mapdump_testdata("full_sheet.json"), &ok);
  ASSERT_TRUE(ok);
  // The match is byte for byte, so key order, indentation and the final line end count too.
  EXPECT_EQ(json_of(full_sheet_map()), golden);
}

// The strict parser refuses invalid UTF-8: names that are not UTF-8 still
// give a valid document, with U+FFFD in the text and the bytes in hex.
TEST(JsonDump, AnyNameBytesGiveValidJson) {
  std::string bytes = full_sheet_map();
  const char odd[] = "\xFF\"\n\xC3\x91";
  // The old name is cleared first so that none of it trails the shorter new one.
  std::memset(&bytes[record_byte(2, 1)], 0, 262);
  std::memcpy(&bytes[record_byte(2, 1)], odd, sizeof odd - 1);
  // 0x80 can't start a sequence, so it alone is replaced and "ega" stays.
  bytes[3624] = '\x80';  // first byte of "Vega;Altair;"

  nlohmann::json doc = nlohmann::json::parse(json_of(bytes));
  const nlohmann::json& ares = doc["entities"][2];
  EXPECT_EQ(ares["name"], "\xEF\xBF\xBD\"\n\xC3\x91");
  EXPECT_EQ(ares["name_hex"], "ff220ac391");
  // Entity 3 has entity 2 as its parent, so the damaged name must come out alike in both places.
  EXPECT_EQ(doc["entities"][3]["parent_name"], ares["name"]);
  EXPECT_EQ(doc["routes"][0]["text_hex"], "806567613b416c746169723b");
  EXPECT_EQ(doc["routes"][0]["names"][0], "\xEF\xBF\xBD" "ega");
}

TEST(JsonDump, ValuesThatAreNoNumbersBecomeStrings) {
  std::string bytes = full_sheet_map();
  put_f64_le_at(&bytes, record_byte(2, 264), std::numeric_limits<double>::quiet_NaN());
  // Bytes 264 and 280 hold the first and third coordinates; the second, at 272, stays 0.
  put_f64_le_at(&bytes, record_byte(2, 280), -std::numeric_limits<double>::infinity());
  put_u32_le_at(&bytes, record_byte(2, 312), 0x7F800000);  // radius +inf
  put_u32_le_at(&bytes, record_byte(3, 304), 40);
  nlohmann::json doc = nlohmann::json::parse(json_of(bytes));
  const nlohmann::json& ares = doc["entities"][2];
  EXPECT_EQ(ares["position"], nlohmann::json::parse(R"(["NaN", 0.0, "-Infinity"])"));
  EXPECT_EQ(ares["radius"], "Infinity");
  EXPECT_TRUE(doc["entities"][3]["parent_name"].is_null());
  EXPECT_EQ(doc["warnings"].size(), 4u);
  // The warning about the parent comes last, after three others.
  EXPECT_EQ(doc["warnings"][3], "entity 3: parent index 40 is outside the table of 10");
}

}  // namespace
