/*
 * Checks the script text that picture_data_js writes and the names that picture_data_names reads
 * back from it. Maps, stations and layouts are filled in by hand, so the expected text can be
 * spelled out byte by byte. Two tests go from records to script; the last gives a written script
 * and hand-made ones to the reader, which tries a quick walk first and then the JSON library's
 * parser. Each test builds its own inputs and shares no state.
 */
#include "galaxy/picture_data.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Clearing the record leaves its type at 0, hence the "0" written for star and body, and keeps a
// zero byte after the name, as strncpy stops one byte short. Only x is set, so a distance is a
// difference of x.
mapfile::EntityRecord record(uint8_t kind, const char* name, double x) {
  mapfile::EntityRecord r;
  std::memset(&r, 0, sizeof r);
  r.kind = kind;
  std::strncpy(r.name, name, sizeof r.name - 1);
  r.position[0] = x;
  return r;
}

// A system whose names hold quotes, backslashes, UTF-8 and bytes that are
// not, and whose picture has coordinates of every sort a layout can give.
struct AwkwardSystem {
  mapfile::MapContents map;
  std::vector<FileStation> stations;
  PictureLayout layout;
  AwkwardSystem() {
    map.entities.push_back(record(mapfile::kKindStar, "Sol \"Prime\"", 0));
    map.entities.push_back(record(mapfile::kKindBody, "Back\\slash \xC3\x86r\xC3\xB8", 1.5e6));
    mapfile::EntityRecord dock = record(mapfile::kKindStation, "Dock\x01\xFF", 1.5e6 + 2500.4);
    dock.station_type = 21;
    dock.station_faction = 1;
    map.entities.push_back(dock);
    // Spots 0 to 2 are thus the map's records and spot 3 is stations[0]; spot 4 has no station and
    // is skipped.
    map.entity_count = 3;
    FileStation st;
    st.name = "Far\tPost";
    st.parent_body = "Sol \"Prime\"";
    st.distance = 7.5e6f;
    st.type = 200;  // no keyword gives it
    st.faction = 1;
    stations.push_back(st);
    layout.width = 812.54;
    layout.height = 640;
    // Coordinates are rounded to tenths: 0.25 becomes 2.5, then 3, so 0.3, and -0.04 becomes -0.0,
    // its sign kept. 1e300 is too large for the digit-by-digit text and takes the library's; NAN
    // is written as 0.0.
    layout.spots = {{12.04, -0.04, 3, -1},    {1e300, NAN, 0.25, 0}, {99.95, 1e-7, 2, 1},
                    {-123456.78, 5, 1, -1},   {1, 2, 3, -1}};  // the last: nothing drawn there
  }
};

// The wrapper is spelled out again here, so a change to kOpen or kClose must be made in both
// places.
std::string value_of(const std::string& js) {
  const std::string open = "galaxyObjects(", close = ");\n";
  EXPECT_EQ(js.compare(0, open.size(), open), 0) << js;
  EXPECT_EQ(js.compare(js.size() - close.size(), close.size(), close), 0) << js;
  return js.substr(open.size(), js.size() - open.size() - close.size());
}

TEST(PictureData, TheScriptHoldsWhatTheJsonLibraryWouldDumpOfIt) {
  AwkwardSystem s;
  std::string js = galaxy::picture_data_js("Sol \"1\"\\", s.map, s.stations, s.layout);
  std::string value = value_of(js);
  // Its own dump of what it reads is the same text: keys in its order, its
  // escapes, its number texts.
  EXPECT_EQ(nlohmann::json::parse(value).dump(), value);
  // The round trip alone would pass with a wrong parent or rounding, so the whole text is fixed
  // too. The dock's orbit is 1502500.4 - 1500000 = 2500.4, written as 2500.
  EXPECT_EQ(js,
            "galaxyObjects({\"height\":640.0,\"objects\":["
            "[\"Sol \\\"Prime\\\"\",\"star\",\"0\",\"\",\"\",\"\",12.0,-0.0,3.0],"
            "[\"Back\\\\slash \xC3\x86r\xC3\xB8\",\"body\",\"0\",\"\",\"Sol \\\"Prime\\\"\","
            "\"1500000\",1e+300,0.0,0.3],"
            "[\"Dock\\\\x01\\\\xff\",\"station\",\"21 (Shipyard)\",\"1 (Solvane)\","
            "\"Back\\\\slash \xC3\x86r\xC3\xB8\",\"2500\",100.0,0.0,2.0],"
            "[\"Far\\\\x09Post\",\"station\",\"200\",\"1 (Solvane)\",\"Sol \\\"Prime\\\"\","
            "\"7500000\",-123456.8,5.0,1.0]],"
            "\"system\":\"Sol \\\"1\\\"\\\\\",\"width\":812.5});\n");
}

// A name of a few words, with the byte that must be shown or escaped in
// its second word, is written as a short one would be.
TEST(PictureData, ANamesOddBytesAreShownWhereverTheyStand) {
  // The odd byte stands at index 10: the first eight bytes pass as a plain word and the second
  // word must end the fast loop. 0x7F needs its own test there, since JSON does not escape it.
  const struct {
    const char* name;
    const char* text;  // the name as the script writes it
  } cases[] = {
      {"Abcdefghijklmnopq", "\"Abcdefghijklmnopq\""},
      {"Abcdefghij\x7Fklmnopq", "\"Abcdefghij\\\\x7fklmnopq\""},
      {"Abcdefghij\"klmnopq", "\"Abcdefghij\\\"klmnopq\""},
      {"Abcdefghij\\klmnopq", "\"Abcdefghij\\\\klmnopq\""},
      {"Abcdefghij\x01klmnopq", "\"Abcdefghij\\\\x01klmnopq\""},
      {"Abcdefghij\xFFklmnopq", "\"Abcdefghij\\\\xffklmnopq\""},
      {"Abcdefghij\xC3\x86klmnopq", "\"Abcdefghij\xC3\x86klmnopq\""},
  };
  for (const auto& c : cases) {
    mapfile::MapContents map;
    map.entities.push_back(record(mapfile::kKindStar, c.name, 0));
    map.entity_count = 1;
    PictureLayout layout;
    layout.spots = {{1, 2, 3, -1}};
    std::string js = galaxy::picture_data_js("S", map, {}, layout);
    // The comma proves that the name's string ended there; the rest is not compared.
    std::string start = std::string("galaxyObjects({\"height\":0.0,\"objects\":[[") + c.text + ",";
    EXPECT_EQ(js.compare(0, start.size(), start), 0) << c.name << ": " << js;
  }
}

TEST(PictureData, NamesAreReadBackFromWrittenAndHandEditedScripts) {
  AwkwardSystem s;
  std::string written = galaxy::picture_data_js("Sol", s.map, s.stations, s.layout);
  // Reading undoes only the JSON escapes: the dock's control byte comes back as the four
  // characters \x01.
  const std::vector<std::string> shown = {"Sol \"Prime\"", "Back\\slash \xC3\x86r\xC3\xB8",
                                          "Dock\\x01\\xff", "Far\\x09Post"};
  // The written script holds backslashes, so the parser reads it, while "no objects" stays on the
  // quick walk. Sixteen whole digits are one too many for the walk but not for the parser; 1e999
  // fails in both.
  struct Case {
    const char* what;
    std::string js;
    bool readable;
    std::vector<std::string> names;
  } cases[] = {
      {"as written", written, true, shown},
      {"no objects", "galaxyObjects({\"height\":1.0,\"objects\":[],\"system\":\"S\","
                     "\"width\":2.0});\n", true, {}},
      {"blanks, escapes, exponents, other key order",
       "galaxyObjects({ \"objects\" : [ [\"A\\u0042\", \"body\", 1e2], [7], [\"C\"] ],"
       " \"width\": 2 });\n", true, {"AB", "C"}},
      {"a number past the plain ones", "galaxyObjects({\"height\":1234567890123456.0,"
       "\"objects\":[[\"A\"]],\"system\":\"S\",\"width\":2.0});\n", true, {"A"}},
      {"a number too large for a double", "galaxyObjects({\"height\":1e999,"
       "\"objects\":[[\"A\"]],\"system\":\"S\",\"width\":2.0});\n", false, {}},
      {"cut short", written.substr(0, written.size() / 2) + ");\n", false, {}},
      {"a leading zero", "galaxyObjects({\"height\":01.0,\"objects\":[[\"A\"]],"
       "\"system\":\"S\",\"width\":2.0});\n", false, {}},
      {"a byte that is not UTF-8", "galaxyObjects({\"height\":1.0,\"objects\":[[\"A\xFF\"]],"
       "\"system\":\"S\",\"width\":2.0});\n", false, {}},
      {"long names, a byte to look at in the second word of each",
       "galaxyObjects({\"height\":1.0,\"objects\":[[\"Abcdefgh\\\"ijk\"],"
       "[\"Abcdefghij\xC3\x86k\"],[\"Abcdefghijklmnop\"]],\"system\":\"S\",\"width\":2.0});\n",
       true, {"Abcdefgh\"ijk", "Abcdefghij\xC3\x86k", "Abcdefghijklmnop"}},
      {"a control byte in the second word of a name",
       "galaxyObjects({\"height\":1.0,\"objects\":[[\"Abcdefghi\x1Fjk\"]],"
       "\"system\":\"S\",\"width\":2.0});\n", false, {}},
      {"a byte that is not UTF-8 in the second word of a name",
       "galaxyObjects({\"height\":1.0,\"objects\":[[\"Abcdefghij\xC3k\"]],"
       "\"system\":\"S\",\"width\":2.0});\n", false, {}},
      {"something after the value", "galaxyObjects({\"height\":1.0,\"objects\":[[\"A\"]],"
       "\"system\":\"S\",\"width\":2.0}1);\n", false, {}},
      {"objects that are no list", "galaxyObjects({\"objects\":{}});\n", false, {}},
      {"not a script of objects", "var x = 1;\n", false, {}},
  };
  for (const Case& c : cases) {
    // A successful read must replace this entry, not append to it, even when the script has no
    // objects.
    std::vector<std::string> names = {"left from before"};
    bool readable = galaxy::picture_data_names(c.js, &names);
    EXPECT_EQ(readable, c.readable) << c.what;
    if (c.readable) {
      EXPECT_EQ(names, c.names) << c.what;
    }
  }
}

}  // namespace
