/*
 * Checks parse_station_file from text to stations, both in what it accepts and in the exact
 * message for what it refuses. One case reads a file from the test data; the others build their
 * text in memory, nearly all of it behind kHeader. Numbers are held against strtod itself, the
 * reference for the parser's shorter way with plain decimals.
 */
#include "mapdump/station_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_util.h"

namespace {

const char kHeader[] = ";\n;\n; Auto generated station ini file\n;\n;\n\n\n[starting_stations]\n";

TEST(StationFile, ReadsWhatMapbakeWrites) {
  bool ok = false;
  std::string text = read_file_bytes(std::string(MAPBAKE_TESTDATA) + "/full_sheet.ini", &ok);
  ASSERT_TRUE(ok);
  std::vector<FileStation> stations;
  std::string err;
  ASSERT_TRUE(parse_station_file(text, &stations, &err)) << err;
  // An ASSERT, as the lines below index into the vector.
  ASSERT_EQ(stations.size(), 2u);
  EXPECT_EQ(stations[0].name, "Dock1");
  EXPECT_EQ(stations[0].parent_body, "Ares1");
  EXPECT_EQ(stations[0].distance, 15000000.0f);
  EXPECT_EQ(stations[1].name, "Fort");
  EXPECT_EQ(stations[1].around, 30.0f);
  EXPECT_EQ(stations[1].type, 71);
  EXPECT_EQ(stations[1].template_code, 15);
  EXPECT_EQ(stations[1].faction, 17);
}

// The header alone (no Station row went there) holds no station; names
// keep quotes, brackets and equals signs of their own.
TEST(StationFile, EmptyFilesAndOddNames) {
  std::vector<FileStation> stations;
  std::string err;
  ASSERT_TRUE(parse_station_file(kHeader, &stations, &err)) << err;
  EXPECT_TRUE(stations.empty());
  // The first line ends in \r\n: the carriage return must go before the closing quote is looked
  // for.
  std::string odd = std::string(kHeader) + "name[3]=\"a\"b[1]=c\"\r\nparent_body[3]=\"Sun\"\n";
  ASSERT_TRUE(parse_station_file(odd, &stations, &err)) << err;
  ASSERT_EQ(stations.size(), 1u);
  EXPECT_EQ(stations[0].name, "a\"b[1]=c");
  EXPECT_EQ(stations[0].number, 3);
}

// Every decimal reads as the C library reads it, whether it takes the
// short way (the plain decimals mapbake writes) or not: edge lengths, the
// shapes strtod takes that mapbake never writes, and random values written
// as mapbake writes them.
TEST(StationFile, ReadsNumbersAsTheCLibraryDoes) {
  std::vector<std::string> values = {
      "15000000.000000", "-0.000000", "0", "-0", "0.1", "7", "123456789012345.6",
      "900719925474099.1", "9007199254740991", "9007199254740993", "0.0000000000000000000001",
      "0.00000000000000000000001", "1506199923079229229623190487040.000000", "1e3", "+5.0",
      " 5.0", "5.", ".5", "0x10", "inf", "-1.5e-3", "00012.50"};
  std::mt19937_64 random(20261219);
  for (int i = 0; i < 3000; ++i) {
    // Magnitudes run from 2^-30 to 2^89, and the 53 bits kept of random() put v between -0.5 and
    // 0.5 times that. Odd turns write six decimals, even ones 17 significant digits, which may
    // bring an exponent.
    double magnitude = std::ldexp(1.0, static_cast<int>(random() % 120) - 30);
    double v = (static_cast<double>(random() >> 11) / 9007199254740992.0 - 0.5) * magnitude;
    char text[400];
    std::snprintf(text, sizeof text, i % 2 ? "%.6f" : "%.17g", v);
    values.push_back(text);
  }
  for (const std::string& v : values) {
    std::string text = std::string(kHeader) + "name[0]=\"a\"\nparent_body[0]=\"b\"\n" +
                       "orbital_distance[0]=" + v + "\n";
    std::vector<FileStation> stations;
    std::string err;
    char* end = nullptr;
    errno = 0;
    double expected = std::strtod(v.c_str(), &end);
    // Readable means that strtod used up the whole text without a range error, the same two
    // conditions the parser sets when it calls strtod.
    bool readable = *end == '\0' && errno == 0;
    ASSERT_EQ(parse_station_file(text, &stations, &err), readable) << v << ": " << err;
    if (!readable)
      continue;
    float want = static_cast<float>(expected);
    // Bytes are compared because == takes -0.0 for 0.0 and would miss a lost sign.
    EXPECT_EQ(std::memcmp(&stations[0].distance, &want, sizeof want), 0)
        << v << ": " << stations[0].distance << " against " << want;
  }
}

TEST(StationFile, RefusesWhatMapbakeDoesNotWrite) {
  const std::string h = kHeader;
  const struct {
    std::string text;
    const char* err;
  } cases[] = {
      {"", "no [starting_stations] section: not a station file"},
      {"Kind,Name,Parent\n", "line 1: expected [starting_stations] before the first station"},
      {h + "[other]\n", "line 9: expected key[N]=value"},
      {h + "colour[0]=1\n", "line 9: unknown key 'colour'"},
      {h + "name[x]=\"a\"\n", "line 9: expected key[N]=value"},
      {h + "name[12345678]=\"a\"\n", "line 9: expected key[N]=value"},
      {h + "name[]=\"a\"\n", "line 9: expected key[N]=value"},
      {h + "[0]=\"a\"\n", "line 9: expected key[N]=value"},
      {h + "na=me[0]=\"a\"\n", "line 9: expected key[N]=value"},
      {h + "na]me[0]=\"a\"\n", "line 9: expected key[N]=value"},
      {h + "name[0]]=\"a\"\n", "line 9: expected key[N]=value"},
      {h + "name[0] =\"a\"\n", "line 9: expected key[N]=value"},
      {h + "name[0]\n", "line 9: expected key[N]=value"},
      {h + "name[1234567]=\"a\"\n", "station 1234567 has no parent_body"},
      {h + "name[0]=a\n", "line 9: name takes a value in double quotes"},
      {h + "type[0]=2.5\n", "line 9: type takes a number, found '2.5'"},
      {h + "orbital_angle_above[0]=\n", "line 9: orbital_angle_above takes a number, found ''"},
      {h + "name[0]=\"a\"\n", "station 0 has no parent_body"},
      {h + "parent_body[0]=\"a\"\n", "station 0 has no name"},
  };
  for (const auto& c : cases) {
    std::vector<FileStation> stations;
    std::string err;
    // EXPECT rather than ASSERT lets the remaining cases run after one fails.
    EXPECT_FALSE(parse_station_file(c.text, &stations, &err)) << c.text;
    EXPECT_EQ(err, c.err) << c.text;
  }
}

}  // namespace
