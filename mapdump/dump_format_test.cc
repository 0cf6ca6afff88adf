#include "mapdump/dump_format.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using mapfile::EntityRecord;
using mapfile::clear_record;
using mapfile::kKindNebula;
using mapfile::kRecordMarker;
using mapfile::store_name;

namespace {

struct Shown {
  std::string bytes;
  std::string quoted;
};

// Printable UTF-8 stays; what could break a line, hide or turn text, or is
// no UTF-8 at all, becomes \xNN per byte.
const Shown kQuoted[] = {
    {"Sol", "\"Sol\""},
    {"", "\"\""},
    {"New Haven", "\"New Haven\""},
    {"a\"b\\c", "\"a\\\"b\\\\c\""},
    {"tab\there", "\"tab\\x09here\""},
    {"two\nlines\r", "\"two\\x0alines\\x0d\""},
    {"del\x7f", "\"del\\x7f\""},
    {"\xC3\x91ora", "\"\xC3\x91ora\""},                       // Ñ
    {"\xF0\x9F\x9A\x80", "\"\xF0\x9F\x9A\x80\""},             // a four-byte character
    {"\xFF", "\"\\xff\""},                                   // never UTF-8
    {"a\xC3", "\"a\\xc3\""},                                 // cut short
    {"\xC3(", "\"\\xc3(\""},                                 // bad second byte
    {"\xC0\xAF", "\"\\xc0\\xaf\""},                          // overlong
    {"\xED\xA0\x80", "\"\\xed\\xa0\\x80\""},                 // a surrogate
    {"\xF4\x90\x80\x80", "\"\\xf4\\x90\\x80\\x80\""},        // past U+10FFFF
    {"\xC2\x85", "\"\\xc2\\x85\""},                          // C1 next line
    {"a\xE2\x80\xA8z", "\"a\\xe2\\x80\\xa8z\""},             // line separator
    {"\xE2\x80\xAE" "evil", "\"\\xe2\\x80\\xaeevil\""},         // right-to-left override
    {"\xEF\xBF\xBF", "\"\\xef\\xbf\\xbf\""},                 // noncharacter U+FFFF
};

TEST(Quoted, ShowsEveryNameOnOneSafeLine) {
  for (const Shown& s : kQuoted) {
    std::string out;
    append_quoted(&out, s.bytes);
    EXPECT_EQ(out, s.quoted);
  }
}

TEST(Utf8Lossy, ReplacesEachByteThatIsNoUtf8) {
  struct Case {
    std::string bytes, text;
  };
  const Case cases[] = {
      {"Sol", "Sol"},
      {"\xC3\x91ora", "\xC3\x91ora"},
      {"a\xFF", "a\xEF\xBF\xBD"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_utf8_lossy(&out, c.bytes);
    EXPECT_EQ(out, c.text);
  }
  std::string hex;
  append_hex(&hex, std::string("\x00\xFFz", 3));
  EXPECT_EQ(hex, "00ff7a");
}

// The shortest text that reads back as the same value, so equal values
// print alike and different ones differently.
TEST(Numbers, PrintTheShortestExactText) {
  struct Case {
    double value;
    const char* text;
  };
  const Case doubles[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {40000000000.0, "4e+10"},
      {99999997952.0, "99999997952"},
      {0.1, "0.1"},
      {-43466531077.60943, "-43466531077.60943"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const Case& c : doubles) {
    std::string out;
    append_double(&out, c.value);
    EXPECT_EQ(out, c.text);
  }
  std::string f;
  append_float(&f, 0.70710725f);
  f += ' ';
  append_float(&f, 384060.44f);
  f += ' ';
  append_float(&f, 5e6f);
  EXPECT_EQ(f, "0.70710725 384060.44 5e+06");
}

std::vector<std::string> names_of(const std::string& text) {
  std::vector<std::string> names;
  std::size_t pos = 0;
  std::string_view name;
  while (next_route_name(text, &pos, &name))
    names.emplace_back(name);
  return names;
}

TEST(RouteNames, SplitAtEachSemicolon) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(names_of("Vega;Altair;"), (Names{"Vega", "Altair"}));
  EXPECT_EQ(names_of(" "), Names{});  // mapbake's text for an empty list
  EXPECT_EQ(names_of(""), Names{});   // a negative count's text
  EXPECT_EQ(names_of(";"), Names{""});
  EXPECT_EQ(names_of("A;;"), (Names{"A", ""}));
  EXPECT_EQ(names_of("A;B"), (Names{"A", "B"}));  // no closing ";": still a name
  EXPECT_EQ(names_of(" ;"), Names{" "});
}

// A Center and a Body share kind 0; only a record holding exactly what a
// Center row writes is called a center.
TEST(Kinds, ACenterIsWhatACenterRowWrites) {
  EntityRecord rec;
  clear_record(&rec);
  store_name(&rec, "Sol_center");
  rec.marker = kRecordMarker;
  rec.orientation[0] = 1.0f;
  EXPECT_STREQ(entity_kind_name(rec), "center");
  EntityRecord body = rec;
  body.type = 2;
  EXPECT_STREQ(entity_kind_name(body), "body");
  body = rec;
  body.position[2] = -0.0;
  EXPECT_STREQ(entity_kind_name(body), "body");
  body = rec;
  body.parent_index = 3;
  EXPECT_STREQ(entity_kind_name(body), "body");
  rec.kind = kKindNebula;
  EXPECT_STREQ(entity_kind_name(rec), "nebula");
}

}  // namespace
