#include "galaxy/manifest.h"

#include <unistd.h>  // getpid: a folder of its own per test process

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/platform.h"
#include "common/test_files.h"
#include "galaxy/output_files.h"

namespace {

namespace fs = std::filesystem;
using galaxy::FileRecord;
using galaxy::Manifest;
using galaxy::ManifestState;

const std::string kHashA = galaxy::content_hash("a");
const std::string kHashB = galaxy::content_hash("b");

struct LockFile {
  fs::path dir = fs::temp_directory_path() / ("manifest_test_" + std::to_string(::getpid()));
  std::string path = (dir / "galaxy.lock").string();
  LockFile() { fs::create_directories(dir); }
  ~LockFile() { fs::remove_all(dir); }
  ManifestState load(const std::string& text, Manifest* m, std::string* why) const {
    write_file_bytes(path, text);
    return galaxy::load_manifest(path, m, why);
  }
};

Manifest full_manifest() {
  Manifest m;
  m.version = galaxy::kGalaxyVersion;
  m.design_sheet = kHashA;
  m.design_size = 4218931;
  m.design_mtime = 1797395030171096139;
  galaxy::SystemRecord sol;
  sol.name = "Sol";
  sol.sheet = kHashA;
  sol.list = kHashB;
  sol.baked_from = kHashA;
  sol.map_known = true;
  sol.map = {3, 2, 9, 1, {"Vega", "Nowhere"}};
  sol.checked = kHashA;
  sol.findings = {"out/Sol.csv:4:2: warning: \"quoted\" \\ text"};
  sol.routes = {{12, 7, "Vega"}, {12, 8, "Nowhere"}};
  sol.page = kHashB;
  galaxy::SystemRecord vega;  // never baked nor checked
  vega.name = "Vega";
  vega.sheet = kHashB;
  vega.list = kHashB;
  m.systems = {sol, vega};
  m.files["Sol.csv"] = {kHashA, 1234, 1797395030171096140};
  m.files["Sol.map"] = {kHashB, 0, 0};
  m.route_key = kHashB;
  m.map_part_key = kHashA;
  m.search_part_key = kHashB;
  m.route_findings = {{0, 12, 8, "route 'Nowhere' names no system of the galaxy"},
                      {1, 1, 1, "no route from another system reaches 'Vega'"}};
  return m;
}

void expect_same(const Manifest& a, const Manifest& b) {
  EXPECT_TRUE(galaxy::same_systems_recorded(a, b));
  EXPECT_EQ(a.design_size, b.design_size);
  EXPECT_EQ(a.design_mtime, b.design_mtime);
  ASSERT_EQ(a.files.size(), b.files.size());
  for (const auto& x : a.files) {
    auto y = b.files.find(x.first);
    ASSERT_NE(y, b.files.end()) << x.first;
    EXPECT_EQ(x.second.hash, y->second.hash);
    EXPECT_EQ(x.second.size, y->second.size);
    EXPECT_EQ(x.second.mtime, y->second.mtime);
  }
  ASSERT_EQ(a.route_findings.size(), b.route_findings.size());
  for (std::size_t i = 0; i < a.route_findings.size(); ++i) {
    EXPECT_EQ(a.route_findings[i].system, b.route_findings[i].system);
    EXPECT_EQ(a.route_findings[i].message, b.route_findings[i].message);
  }
}

// A hash's text is read back to the number it was made from, every digit
// in every place; any other text is no hash: a byte next to a digit's or a
// letter's range, an upper-case letter, a byte above ASCII, a length or a
// lead unlike content_hash's.
TEST(Manifest, ReadsAHashOnlyAsContentHashWritesIt) {
  struct Good {
    const char* text;
    std::uint64_t value;
  } good[] = {
      {"fnv1a64:0000000000000000", 0},
      {"fnv1a64:ffffffffffffffff", ~std::uint64_t{0}},
      {"fnv1a64:0123456789abcdef", 0x0123456789abcdefull},
      {"fnv1a64:fedcba9876543210", 0xfedcba9876543210ull},
      {"fnv1a64:a0000000000000b1", 0xa0000000000000b1ull},
  };
  for (const Good& g : good) {
    galaxy::Hash h;
    ASSERT_TRUE(galaxy::parse_hash(g.text, std::strlen(g.text), &h)) << g.text;
    EXPECT_EQ(h.value, g.value) << g.text;
    EXPECT_EQ(h.text(), g.text);
  }
  const std::string digits = "0123456789abcdef";
  const int not_digits[] = {'/', ':', '`', 'g', 'A', 'F', '@', ' ', 0, 0x80, 0xb0, 0xff};
  for (std::size_t at = 0; at < 16; ++at) {
    for (int byte : not_digits) {
      std::string text = "fnv1a64:" + digits;
      text[8 + at] = static_cast<char>(byte);
      galaxy::Hash h;
      EXPECT_FALSE(galaxy::parse_hash(text.data(), text.size(), &h)) << at << " " << byte;
    }
  }
  for (const char* text : {"", "fnv1a64:", "fnv1a64:0123456789abcde", "fnv1a64:0123456789abcdef0",
                           "fnv1a65:0123456789abcdef", "FNV1A64:0123456789abcdef"}) {
    galaxy::Hash h;
    EXPECT_FALSE(galaxy::parse_hash(text, std::strlen(text), &h)) << text;
  }
}

// galaxy.lock keeps these hashes from one version to the next: FNV-1a 64
// of every byte, whatever the length and whatever the bytes.
TEST(Manifest, ContentHashIsFnv1a64OfEveryByte) {
  std::string every_byte;
  for (int i = 0; i < 3 * 256; ++i)
    every_byte.push_back(static_cast<char>(i & 255));
  struct Case {
    std::string bytes;
    const char* hash;
  } cases[] = {
      {"", "fnv1a64:cbf29ce484222325"},
      {"a", "fnv1a64:af63dc4c8601ec8c"},
      {"foobar", "fnv1a64:85944171f73967e8"},
      {"galaxy.lock holds", "fnv1a64:23b3a2741a873454"},
      {std::string("\xff\0\xff\0\xff\0\xff\0\xff\0\xff\0\xff\0\xff\0\xff\0", 18),
       "fnv1a64:8cd0505817b9af0a"},
      {every_byte, "fnv1a64:4f33c513c2e95c25"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(galaxy::content_hash(c.bytes), c.hash) << c.bytes.size() << " bytes";
    // Hashed on from any point where the text parts, the same.
    for (std::size_t at : {std::size_t{0}, c.bytes.size() / 3, c.bytes.size()}) {
      galaxy::Hash h = galaxy::hash_more(galaxy::hash_of(c.bytes.substr(0, at)),
                                         c.bytes.data() + at, c.bytes.size() - at);
      EXPECT_EQ(h.text(), c.hash) << c.bytes.size() << " bytes parted at " << at;
    }
  }
}

TEST(Manifest, ReadsBackEverythingItWrites) {
  LockFile lock;
  Manifest written = full_manifest(), read;
  std::string why;
  ASSERT_EQ(lock.load(galaxy::manifest_text(written), &read, &why), ManifestState::kLoaded)
      << why;
  expect_same(written, read);
  EXPECT_NE(read.written, 0);
  // The same records give the same text.
  EXPECT_EQ(galaxy::manifest_text(read), galaxy::manifest_text(written));
}

// The layout of the text, byte for byte: sorted keys, one line per system
// and per file, a list's entries on lines of their own.
TEST(Manifest, WritesItsTextInOneLayout) {
  Manifest m = full_manifest();
  m.systems[0].findings = {"Sol.csv:4:2: warning: \"x\""};
  m.systems[0].map.routes = {"Vega"};
  m.systems[0].routes = {{12, 7, "Vega"}};
  m.route_findings.resize(1);
  const std::string a = "\"" + kHashA + "\"", b = "\"" + kHashB + "\"";
  EXPECT_EQ(galaxy::manifest_text(m),
            "{\n \"design_sheet\": " + a +
                ",\n \"design_stamp\": {\n  \"mtime\": 1797395030171096139,\n  \"size\": 4218931"
                "\n },\n \"files\": {\n  \"Sol.csv\": [" + a + ",1234,1797395030171096140],\n"
                "  \"Sol.map\": [" + b + ",0,0]\n },\n \"galaxy_version\": \"" +
                galaxy::kGalaxyVersion + "\",\n \"page_map\": " + a + ",\n \"page_search\": " + b +
                ",\n \"route_check\": {\n  \"findings\": "
                "[[0,12,8,\"route 'Nowhere' names no system of the galaxy\"]],\n  \"key\": " + b +
                "\n },\n \"systems\": [\n  {\"baked_from\":" + a + ",\"checked\":" + a +
                ",\"findings\":[\"Sol.csv:4:2: warning: \\\"x\\\"\"],\"list\":" + b +
                ",\"map\":{\"bodies\":3,\"entities\":9,\"route_lists\":1,\"routes\":[\"Vega\"],"
                "\"stations\":2},\"name\":\"Sol\",\"page\":" + b +
                ",\"routes\":[[12,7,\"Vega\"]],\"sheet\":" + a +
                "},\n  {\"baked_from\":\"\",\"list\":" + b + ",\"name\":\"Vega\",\"sheet\":" + b +
                "}\n ]\n}\n");
  Manifest empty;
  empty.version = galaxy::kGalaxyVersion;
  EXPECT_EQ(galaxy::manifest_text(empty), std::string("{\n \"design_sheet\": \"\",\n \"files\": "
                                                      "{},\n \"galaxy_version\": \"") +
                                              galaxy::kGalaxyVersion + "\",\n \"systems\": []\n}\n");
}

// Text in every entry is written as the JSON library writes it, so that
// galaxy.lock reads the same whichever version wrote it: quotes, escapes,
// control bytes, DEL, multi-byte UTF-8, and bytes that are not UTF-8.
TEST(Manifest, WritesTextAsTheJsonLibraryDoes) {
  std::string texts[] = {"plain", "\"quoted\" \\ back", std::string("nul\0byte", 8),
                         "\b\f\n\r\t\x01\x1f", "del\x7f", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x80",
                         "Be\xD1ta", "\xFF\xFE", ""};
  for (const std::string& t : texts) {
    Manifest m;
    galaxy::SystemRecord s;
    s.name = "Sol";
    s.map_known = true;
    s.map.routes = {t};
    s.checked = kHashA;
    s.findings = {t, t};
    s.routes = {{1, 2, t}};
    m.systems = {s};
    m.files["Sol.csv"] = {kHashA, 1, -5};
    m.files[t + ".map"] = {kHashB, 2, 3};
    const std::string quoted =
        nlohmann::json(t).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const std::string text = galaxy::manifest_text(m);
    EXPECT_NE(text.find("\"findings\":[" + quoted + "," + quoted + "]"), std::string::npos)
        << quoted;
    EXPECT_NE(text.find("\"routes\":[" + quoted + "]"), std::string::npos) << quoted;
    EXPECT_NE(text.find("\"routes\":[[1,2," + quoted + "]]"), std::string::npos) << quoted;
    EXPECT_NE(text.find("\"Sol.csv\": [\"" + kHashA + "\",1,-5]"), std::string::npos);
    const std::string map_name =
        nlohmann::json(t + ".map").dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    EXPECT_NE(text.find(map_name + ": [\"" + kHashB + "\",2,3]"), std::string::npos) << quoted;
  }
}

// What galaxy 1.0.0 wrote: no stamps, files as objects, nothing checked.
TEST(Manifest, ReadsWhatTheFirstVersionWrote) {
  LockFile lock;
  std::string text = "{\"design_sheet\": \"" + kHashA +
                     "\", \"files\": {\"Sol.csv\": {\"hash\": \"" + kHashB +
                     "\", \"size\": 12}}, \"galaxy_version\": \"1.0.0\", \"systems\": "
                     "[{\"baked_from\": \"\", \"list\": \"" + kHashA + "\", \"name\": \"Sol\", "
                     "\"sheet\": \"" + kHashB + "\", \"unknown\": {\"x\": [1, {}]}}]}";
  Manifest m;
  std::string why;
  ASSERT_EQ(lock.load(text, &m, &why), ManifestState::kLoaded) << why;
  EXPECT_EQ(m.version, "1.0.0");
  ASSERT_EQ(m.systems.size(), 1u);
  EXPECT_EQ(m.systems[0].sheet, kHashB);
  EXPECT_TRUE(m.systems[0].checked.empty());
  EXPECT_EQ(m.files["Sol.csv"].size, 12u);
  EXPECT_EQ(m.files["Sol.csv"].mtime, 0);
  EXPECT_EQ(m.design_mtime, 0);
  EXPECT_TRUE(m.route_key.empty());
}

// Anything out of place makes the whole manifest damaged: a file whose
// origin it cannot prove is then kept as an edit.
TEST(Manifest, DamageOfAnyPartIsDamage) {
  const std::string good = galaxy::manifest_text(full_manifest());
  struct Case {
    const char* what;
    std::string from, to;
    const char* why;
  } cases[] = {
      {"not JSON", "{", "{{", "it is not valid JSON"},
      {"an array", "{", "[", "it lacks the fields of a manifest"},
      {"cut short", good, good.substr(0, good.size() / 2), "it is not valid JSON"},
      {"no version", "\"galaxy_version\"", "\"version\"", "it lacks the fields of a manifest"},
      {"a number for the design hash", "\"design_sheet\": \"" + kHashA + "\"",
       "\"design_sheet\": 7", "it lacks the fields of a manifest"},
      {"a short hash", kHashB + "\",0,0]", "fnv1a64:12\",0,0]", "the entry of file 'Sol.map' is malformed"},
      {"a file hash in capitals", kHashB + "\",0,0]", "FNV1A64:0123456789ABCDEF\",0,0]",
       "the entry of file 'Sol.map' is malformed"},
      {"a file hash with a letter past f", kHashB + "\",0,0]", "fnv1a64:0123456789abcdeg\",0,0]",
       "the entry of file 'Sol.map' is malformed"},
      {"a system's key of another kind", "\"page\":\"" + kHashB, "\"page\":\"sha1x64:0123456789abcdef",
       "a system entry is malformed"},
      {"a path as file name", "\"Sol.map\"", "\"../Sol.map\"", "the entry of file '../Sol.map' is malformed"},
      {"a file array of two", ",0,0]", ",0]", "the entry of file 'Sol.map' is malformed"},
      {"a negative size", "1234,", "-1234,", "the entry of file 'Sol.csv' is malformed"},
      {"a system without name", "\"name\":\"Vega\"", "\"title\":\"Vega\"", "a system entry is malformed"},
      {"a path as system name", "\"name\":\"Vega\"", "\"name\":\"a/b\"", "a system entry is malformed"},
      {"checked without routes", ",\"routes\":[[12,7,\"Vega\"],[12,8,\"Nowhere\"]]", "",
       "a system entry is malformed"},
      {"a route of two", "[12,7,\"Vega\"]", "[12,\"Vega\"]", "a system entry is malformed"},
      {"a map without a count", "\"bodies\":3,", "", "a system entry is malformed"},
      {"a finding of another system", "[1,1,1,", "[2,1,1,", "the route check is malformed"},
      {"a route check without key", "\"key\":", "\"clef\":", "the route check is malformed"},
  };
  LockFile lock;
  for (const Case& c : cases) {
    std::string text = good;
    std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.what;
    text.replace(at, c.from.size(), c.to);
    Manifest m;
    std::string why;
    EXPECT_EQ(lock.load(text, &m, &why), ManifestState::kDamaged) << c.what;
    EXPECT_EQ(why, c.why) << c.what;
    EXPECT_TRUE(m.systems.empty()) << c.what;
  }
}

// galaxy.lock is read by a reader of its own: whatever the JSON library
// refuses as JSON, it refuses, and what the library takes, it takes.
TEST(Manifest, RefusesWhatTheJsonLibraryRefuses) {
  const std::string good = galaxy::manifest_text(full_manifest());
  struct Case {
    std::string from, to;
  } cases[] = {
      {"", ""},
      {"{", "\xEF\xBB\xBF{"},
      {"1234,", "01234,"},
      {"1234,", "1234.5,"},
      {"1234,", "1e3,"},
      {"1234,", "1234e,"},
      {"1234,", "99999999999999999999999,"},
      {"1234,", "99999999999999999999,"},
      {"1234,", "18446744073709551616,"},
      {"1234,", "184467440737095516150,"},
      {"1234,", "-,"},
      {"1797395030171096140]", "-9223372036854775808]"},
      {"1797395030171096140]", "-9223372036854775809]"},
      {"\"Sol\"", "\"S\\u006fl\""},
      {"\"Sol\"", "\"S\\uD83D\\uDE80l\""},
      {"\"Sol\"", "\"S\\uD83Dl\""},
      {"\"Sol\"", "\"S\\uDE80l\""},
      {"\"Sol\"", "\"S\\x6fl\""},
      {"\"Sol\"", "\"S\tl\""},
      {"\"Sol\"", "\"S\xC3\xA9l\""},
      {"\"Sol\"", "\"S\xC3l\""},
      {"\"Sol\"", "\"S\xED\xA0\x80l\""},
      {"\"Sol\"", "\"S\\/l\""},
      // Long strings are looked at a word at a time: what stops the word
      // stands in the first word or after it.
      {"\"Sol\"", "\"Sol with a longer\tname\""},
      {"\"Sol\"", "\"Sol with a longer \\u00e9 name\""},
      {"\"Sol\"", "\"Sol with a longer \xC3 name\""},
      {"\"Sol\"", "\"Sol with a longer \xC3\xA9 name\""},
      {"\"Sol.csv\"", "\"Sol.csv.with.a\nlonger.name\""},
      {"\"Sol.csv\"", "\"Sol.csv.with.a\xC3longer.name\""},
      {"\"Sol.csv\"", "\"Sol.csv.with.a\\\"longer.name\""},
      {"1234,", "12345678,"},
      {"1234,", "1234567890123456,"},
      {"1234,", "12345678.5,"},
      {"1234,", "1234567812345678e1,"},
      {"1234,", "01234567,"},
      {"\"name\":", "\"name\" :"},
      {"\"name\":", "\"name\""},
      {",\"sheet\"", ",,\"sheet\""},
      {"\n}\n", "\n}\n}"},
      {"\n}\n", "\n} \r\n\t"},
      {"\n}\n", "\n}x"},
      {"[[12,7,", "[,[12,7,"},
      {"\"files\": {", "\"files\": {\"x\": [null, true, false], "},
      {"\"files\": {", "\"files\": {\"x\": [nul], "},
      {"\"files\": {", "\"files\": {\"x\": [[[[[[[[]]]]]]]], "},
  };
  LockFile lock;
  for (const Case& c : cases) {
    std::string text = good;
    std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    Manifest m;
    std::string why;
    bool refused = lock.load(text, &m, &why) == ManifestState::kDamaged &&
                   why == "it is not valid JSON";
    EXPECT_EQ(refused, !nlohmann::json::accept(text)) << c.to;
  }
}

// Files are listed in byte order of their names, however long the part
// two names share.
// A name is looked at a word at a time: a separator is found wherever it
// stands, in a short name, in a whole word or in the last bytes, which the
// last word reads over bytes already looked at.
TEST(Manifest, APlainFileNameHasNoSeparatorAnywhere) {
  struct Case {
    std::string name;
    bool plain;
  } cases[] = {
      {"", false},
      {".", false},
      {"..", false},
      {"...", true},
      {".a", true},
      {"a.", true},
      {"Sol.csv", true},
      {"Sol.map", true},
      {"Raollunox.data.js", true},
      {"\xC3\xA9toile.csv", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(galaxy::is_plain_file_name(c.name), c.plain) << c.name;
  // Every length from 1 to 24, each separator at every place.
  for (std::size_t size = 1; size <= 24; ++size) {
    const std::string plain(size, 'x');
    EXPECT_TRUE(galaxy::is_plain_file_name(plain)) << size;
    for (char bad : {'/', '\\', ':', '\0'}) {
      for (std::size_t at = 0; at < size; ++at) {
        std::string name = plain;
        name[at] = bad;
        EXPECT_FALSE(galaxy::is_plain_file_name(name)) << size << " " << at << " " << int(bad);
      }
    }
  }
}

TEST(Manifest, ListsFilesInNameOrder) {
  Manifest m = full_manifest();
  std::vector<std::string> names = {"b", "a", "Z.csv", "abcdefghijklmnopq2", "abcdefghijklmnopq1",
                                    "abcdefghijklmnop", "abcdefghijklmno", "abcdefgh", "abcdefgh.",
                                    "\xC3\xA9.csv", "\x7F", "abcdefghijklmnopq10"};
  for (const std::string& n : names)
    m.files[n] = {kHashA, 1, 2};
  const std::string text = galaxy::manifest_text(m);
  std::vector<std::string> all;
  for (const auto& entry : m.files)
    all.push_back(entry.first);
  std::sort(all.begin(), all.end());
  std::size_t at = 0;
  for (const std::string& n : all) {
    std::size_t found = text.find("\n  \"" + n + "\": [", at);
    ASSERT_NE(found, std::string::npos) << n << "\n" << text;
    at = found + 1;
  }
}

// A file's entry in galaxy's own layout is read by a shortcut, anything
// else as JSON: both read the same record, and the first of two entries
// of one name counts.
TEST(Manifest, ReadsAFilesEntryAlikeInAnyLayout) {
  const std::string good = galaxy::manifest_text(full_manifest());
  const std::string own = "\"Sol.csv\": [\"" + kHashA + "\",1234,1797395030171096140]";
  ASSERT_NE(good.find(own), std::string::npos) << good;
  struct Case {
    std::string entry;
    std::string name;
    std::uint64_t size;
    std::int64_t mtime;
  } cases[] = {
      {"\"A.csv\": [\"" + kHashB + "\",0,0]", "A.csv", 0, 0},
      {"\"A.csv\": [\"" + kHashB + "\",7,-5]", "A.csv", 7, -5},
      {"\"A.csv\": [\"" + kHashB + "\",7,-0]", "A.csv", 7, 0},
      {"\"A.csv\": [\"" + kHashB + "\",18446744073709551615,9223372036854775807]", "A.csv",
       UINT64_MAX, INT64_MAX},
      {"\"A.csv\": [\"" + kHashB + "\",1,-9223372036854775808]", "A.csv", 1, INT64_MIN},
      {"\"A.csv\" : [ \"" + kHashB + "\" , 3 , 4 ]", "A.csv", 3, 4},
      {"\"A.csv\":[\"" + kHashB + "\",3,4]", "A.csv", 3, 4},
      {"\"A\\u002ecsv\": [\"" + kHashB + "\",3,4]", "A.csv", 3, 4},
      {"\"A.longer.name.of.words.csv\": [\"" + kHashB + "\",12345678,1234567890123456789]",
       "A.longer.name.of.words.csv", 12345678, 1234567890123456789},
      {"\"A.longer.name\\u002ecsv\": [\"" + kHashB + "\",9876543210987654,-12345678901234567]",
       "A.longer.name.csv", 9876543210987654, -12345678901234567},
      {"\"A.longer.Caf\xC3\xA9.csv\": [\"" + kHashB + "\",123456789,10000000000000000]",
       "A.longer.Caf\xC3\xA9.csv", 123456789, 10000000000000000},
      {"\"Caf\xC3\xA9.csv\": [\"" + kHashB + "\",3,4]", "Caf\xC3\xA9.csv", 3, 4},
      {"\"A.csv\": {\"hash\": \"" + kHashB + "\", \"size\": 3, \"mtime\": 4}", "A.csv", 3, 4},
  };
  LockFile lock;
  for (const Case& c : cases) {
    for (const std::string& second : {std::string(), "\"" + c.name + "\": [\"" + kHashA + "\",9,9]"}) {
      std::string text = good;
      std::string entries = c.entry + ",\n  " + (second.empty() ? "" : second + ",\n  ") + own;
      text.replace(text.find(own), own.size(), entries);
      Manifest m;
      std::string why;
      ASSERT_EQ(lock.load(text, &m, &why), ManifestState::kLoaded) << c.entry << ": " << why;
      auto it = m.files.find(c.name);
      ASSERT_NE(it, m.files.end()) << c.entry;
      EXPECT_EQ(it->second.hash, kHashB) << c.entry;
      EXPECT_EQ(it->second.size, c.size) << c.entry;
      EXPECT_EQ(it->second.mtime, c.mtime) << c.entry;
      EXPECT_EQ(m.files["Sol.csv"].mtime, 1797395030171096140) << c.entry;
    }
  }
}

// A system's entry in galaxy's own layout is read by a shortcut too: the
// same text laid out otherwise, which the JSON walk reads, gives the same
// systems, whatever each entry holds.
TEST(Manifest, ReadsASystemAlikeInAnyLayout) {
  Manifest m = full_manifest();
  galaxy::SystemRecord s = m.systems[0];
  s.findings = {"out/Caf\xC3\xA9.csv:1:1: warning: plain"};
  s.routes = {{1, 2, "Caf\xC3\xA9"}, {2147483647, 0, ""}};
  s.map.routes = {};
  s.name = "Caf\xC3\xA9";
  m.systems.push_back(s);
  s.page.clear();
  s.map_known = false;
  s.map = galaxy::MapSummary();
  s.name = "NoPage";
  m.systems.push_back(s);
  s.checked.clear();
  s.findings.clear();
  s.routes.clear();
  s.name = "Bare";
  m.systems.push_back(s);
  const std::string own = galaxy::manifest_text(m);
  const std::string other = nlohmann::json::parse(own).dump(1);
  LockFile lock;
  for (const std::string& text : {own, other}) {
    Manifest read;
    std::string why;
    ASSERT_EQ(lock.load(text, &read, &why), ManifestState::kLoaded) << why;
    EXPECT_TRUE(galaxy::same_systems_recorded(m, read)) << text;
  }
}

// A build copies the entries of the systems and files it left alone from
// the galaxy.lock that stands, and makes the others: the text is the same
// as made from the records alone, whatever changed, in whatever layout the
// old text stood, and whether or not that file still stands as read.
TEST(Manifest, CopiesUnchangedEntriesFromTheOldText) {
  Manifest m = full_manifest();
  galaxy::SystemRecord s = m.systems[0];
  s.name = "Caf\xC3\xA9";
  s.routes = {{1, 2, "Caf\xC3\xA9"}};
  m.systems.push_back(s);
  s.name = "Bare";
  s.checked.clear();
  s.findings.clear();
  s.routes.clear();
  s.map_known = false;
  m.systems.push_back(s);
  for (const char* name : {"Bare.csv", "Caf\xC3\xA9.csv", "Vega.csv", "Vega.map", "Zed.txt"})
    m.files[name] = {kHashB, 10, 20};
  const std::size_t npos = std::string::npos;
  struct Case {
    const char* what;
    std::vector<std::size_t> before;  // of each new system, its old position
    void (*change)(Manifest*);
    bool old_layout_own;
    bool old_rewritten;
    const char* old_stamp = nullptr;  // in place of the first file's ",20]"
  } cases[] = {
      {"nothing changed", {0, 1, 2, 3}, [](Manifest*) {}, true, false},
      {"one system's sheet", {0, 1, 2, 3}, [](Manifest* n) { n->systems[1].sheet = kHashA; }, true, false},
      {"first and last changed",
       {0, 1, 2, 3},
       [](Manifest* n) {
         n->systems[0].findings.push_back("x");
         n->systems[3].page = kHashA;
       },
       true, false},
      {"a system gone, two swapped",
       {0, 3, 1},
       [](Manifest* n) {
         n->systems = {n->systems[0], n->systems[3], n->systems[1]};
       },
       true, false},
      {"a system new", {0, npos, 1, 2, 3},
       [](Manifest* n) {
         galaxy::SystemRecord added = n->systems[3];
         added.name = "Added";
         n->systems.insert(n->systems.begin() + 1, added);
       },
       true, false},
      {"positions that are not the same records", {3, 2, 1, 0}, [](Manifest*) {}, true, false},
      {"files changed, added and gone",
       {0, 1, 2, 3},
       [](Manifest* n) {
         galaxy::update_file_record(&n->files["Sol.csv"], {kHashB, 1234, 1797395030171096140});
         galaxy::update_file_record(&n->files["Vega.map"], {kHashA, 7, 8});
         n->files.emplace("Aaa.csv", {kHashA, 1, 2});
         n->files.erase(n->files.find("Sol.map"));
       },
       true, false},
      {"a file's record set again as it was",
       {0, 1, 2, 3},
       [](Manifest* n) {
         FileRecord same = n->files["Sol.map"];
         same.text_size = 0;
         galaxy::update_file_record(&n->files["Sol.map"], same);
       },
       true, false},
      {"old text in another layout", {0, 1, 2, 3}, [](Manifest*) {}, false, false},
      {"a stamp written otherwise", {0, 1, 2, 3}, [](Manifest*) {}, true, false, ",-0]"},
      {"old file rewritten since", {0, 1, 2, 3}, [](Manifest*) {}, true, true},
  };
  LockFile lock;
  for (const Case& c : cases) {
    std::string own = galaxy::manifest_text(m);
    if (c.old_stamp != nullptr)
      own.replace(own.find(",20]"), 4, c.old_stamp);
    Manifest old;
    std::string why;
    ASSERT_EQ(lock.load(c.old_layout_own ? own : nlohmann::json::parse(own).dump(1), &old, &why),
              ManifestState::kLoaded)
        << why;
    if (c.old_rewritten) {
      std::string other = own;
      other.replace(other.find("\"name\":\"Vega\""), 13, "\"name\":\"Vegb\"");
      write_file_bytes(lock.path, other + " ");
    }
    Manifest next = m;
    next.files = old.files;
    c.change(&next);
    EXPECT_EQ(galaxy::manifest_text(next, old, c.before, lock.path), galaxy::manifest_text(next))
        << c.what;
    // The same text when the runs go file to file: only the old text in
    // this layout, standing as loaded, has runs to copy.
    galaxy::ManifestDraft draft;
    galaxy::draft_manifest(next, old, c.before, lock.path, &draft);
    EXPECT_EQ(!draft.runs.empty(), c.old_layout_own && !c.old_rewritten) << c.what;
    std::string written = (lock.dir / "written.lock").string(), err;
    bool changed = true;
    FileStamp now;
    ASSERT_TRUE(file_stamp(lock.path.c_str(), &now));
    ASSERT_TRUE(galaxy::write_file_from_pieces(written, galaxy::draft_pieces(draft), lock.path,
                                               draft.runs.empty() ? now : draft.old_stamp,
                                               galaxy::WriteFault(), &err, &changed))
        << c.what << ": " << err;
    EXPECT_FALSE(changed);
    EXPECT_EQ(read_file_bytes(written), galaxy::manifest_text(next)) << c.what;
  }
}

// An old galaxy.lock that changes after the runs were named, by its size or
// only its time, is not copied from: the write is given up, and neither
// the file it was to make nor a temporary one is left.
TEST(Manifest, GivesUpCopyingFromAnOldTextChangedSinceTheDraft) {
  Manifest m = full_manifest();
  LockFile lock;
  std::string own = galaxy::manifest_text(m);
  const std::vector<std::size_t> before = {0, 1};
  struct Case {
    const char* what;
    void (*change)(const std::string& path, const std::string& own);
  } cases[] = {
      {"another size", [](const std::string& path, const std::string& text) {
         write_file_bytes(path, text + " ");
       }},
      {"the same bytes written later", [](const std::string& path, const std::string&) {
         fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
       }},
  };
  for (const Case& c : cases) {
    Manifest old;
    std::string why;
    ASSERT_EQ(lock.load(own, &old, &why), ManifestState::kLoaded) << why;
    Manifest next = m;
    next.files = old.files;
    next.systems[1].sheet = kHashA;
    galaxy::ManifestDraft draft;
    galaxy::draft_manifest(next, old, before, lock.path, &draft);
    ASSERT_FALSE(draft.runs.empty()) << c.what;
    c.change(lock.path, own);
    std::string written = (lock.dir / "written.lock").string(), err;
    write_file_bytes(written, "as it was");
    bool changed = false;
    EXPECT_FALSE(galaxy::write_file_from_pieces(written, galaxy::draft_pieces(draft), lock.path,
                                                draft.old_stamp, galaxy::WriteFault(), &err,
                                                &changed))
        << c.what;
    EXPECT_TRUE(changed) << c.what;
    EXPECT_EQ(read_file_bytes(written), "as it was") << c.what;
    for (const auto& entry : fs::directory_iterator(lock.dir))
      EXPECT_FALSE(galaxy::is_temp_name(entry.path().filename().string())) << c.what;
  }
}

// Text from sheets and maps may be any bytes; what is not UTF-8 cannot be
// JSON text, and is left for the next build to work out again.
TEST(Manifest, DropsWhatIsNotUtf8Text) {
  const std::string bad = "Be\xD1ta";
  struct Case {
    const char* what;
    void (*spoil)(Manifest*, const std::string&);
    bool map, checked, route_check;  // what stays
  } cases[] = {
      {"a route name of the map", [](Manifest* m, const std::string& b) {
         m->systems[0].map.routes[1] = b; }, false, true, true},
      {"a finding", [](Manifest* m, const std::string& b) {
         m->systems[0].findings[0] = b; }, true, false, true},
      {"a route of the sheet", [](Manifest* m, const std::string& b) {
         m->systems[0].routes[0].to = b; }, true, false, true},
      {"a route check finding", [](Manifest* m, const std::string& b) {
         m->route_findings[1].message = b; }, true, true, false},
  };
  LockFile lock;
  for (const Case& c : cases) {
    Manifest m = full_manifest();
    c.spoil(&m, bad);
    galaxy::drop_unrecordable(&m);
    EXPECT_EQ(m.systems[0].map_known, c.map) << c.what;
    EXPECT_EQ(!m.systems[0].checked.empty(), c.checked) << c.what;
    EXPECT_EQ(!m.route_key.empty(), c.route_check) << c.what;
    Manifest read;
    std::string why;
    EXPECT_EQ(lock.load(galaxy::manifest_text(m), &read, &why), ManifestState::kLoaded) << c.what;
    EXPECT_TRUE(galaxy::same_systems_recorded(m, read)) << c.what;
  }
}

TEST(Manifest, AbsentIsNotDamaged) {
  LockFile lock;
  Manifest m;
  std::string why;
  EXPECT_EQ(galaxy::load_manifest(lock.path, &m, &why), ManifestState::kAbsent);
}

// A stamp vouches for a file only as recorded, and only when the file was
// written before galaxy.lock: within the same tick it could change unseen.
TEST(Manifest, AStampVouchesOnlyForAFileOlderThanTheManifest) {
  const FileRecord r{kHashA, 100, 5000};
  struct Case {
    unsigned long long size;
    long long mtime, written;
    bool vouches;
  } cases[] = {
      {100, 5000, 6000, true},   {100, 5000, 5000, false}, {101, 5000, 6000, false},
      {100, 5001, 6000, false},  {100, 4999, 6000, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(galaxy::stamp_vouches(r, c.size, c.mtime, c.written), c.vouches)
        << c.size << " " << c.mtime << " " << c.written;
  EXPECT_FALSE(galaxy::stamp_vouches({kHashA, 100, 0}, 100, 0, 6000)) << "no stamp recorded";
}

// The file table against an ordered map, through growth, erasures and
// names added again: the same records, found one by one and all together,
// and iterated, at every step. Names one to a stem, several to a stem as
// a system's files are, and thousands crowding one stem.
TEST(Manifest, FileTableKeepsWhatAMapKeeps) {
  struct Case {
    const char* what;
    std::string (*name)(int n);
  } cases[] = {
      {"one file a stem", [](int n) { return "S" + std::to_string(n) + ".csv"; }},
      {"a system's files",
       [](int n) {
         static const char* kinds[] = {".csv", ".ini", ".map", ".objects.js", ".svg", ".txt"};
         return "S" + std::to_string(n / 6) + kinds[n % 6];
       }},
      {"one stem", [](int n) { return "crowd." + std::to_string(n); }},
      {"no stem", [](int n) { return "." + std::to_string(n); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    galaxy::FileTable table;
    std::map<std::string, std::uint64_t> expected;
    auto check = [&](const char* step) {
      ASSERT_EQ(table.size(), expected.size()) << step;
      std::map<std::string, std::uint64_t> seen;
      for (const auto& entry : table)
        EXPECT_TRUE(seen.emplace(entry.first, entry.second.size).second) << step << entry.first;
      EXPECT_EQ(seen, expected) << step;
      std::vector<std::string> names;
      for (int n = 0; n < 3000; n += 7)
        names.push_back(c.name(n));
      std::vector<galaxy::FileTable::Entry*> all;
      table.find_all(names, &all);
      ASSERT_EQ(all.size(), names.size()) << step;
      for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        auto it = table.find(name);
        auto want = expected.find(name);
        ASSERT_EQ(it != table.end(), want != expected.end()) << step << name;
        ASSERT_EQ(all[i] != nullptr, want != expected.end()) << step << name;
        if (it != table.end()) {
          EXPECT_EQ(it->second.size, want->second) << step << name;
          EXPECT_EQ(all[i], &*it) << step << name;
        }
      }
    };
    for (std::uint64_t n = 0; n < 2000; ++n) {
      std::string name = c.name(static_cast<int>(n));
      EXPECT_TRUE(table.emplace(name, {kHashA, n, 0}).second);
      EXPECT_FALSE(table.emplace(name, {kHashB, n + 1, 0}).second) << "the first record counts";
      expected[name] = n;
    }
    check("added");
    for (int n = 0; n < 2000; n += 3) {
      std::string name = c.name(n);
      table.erase(table.find(name));
      expected.erase(name);
    }
    check("erased");
    for (std::uint64_t n = 0; n < 3000; n += 6) {
      std::string name = c.name(static_cast<int>(n));
      table[name].size = 7 * n;
      expected[name] = 7 * n;
    }
    check("added again");
  }
}

// galaxy.lock lists the files by name whatever the order they were
// recorded in: read back in order, added since, or erased and added again.
TEST(Manifest, ListsFilesByNameWhateverTheOrderRecorded) {
  struct Case {
    const char* what;
    std::vector<std::string> added;
    std::vector<std::string> erased;
  } cases[] = {
      {"in order", {"A.csv", "B.csv", "C.csv", "Sol.map"}, {}},
      {"in reverse", {"Sol.map", "C.csv", "B.csv", "A.csv"}, {}},
      {"a few added after", {"B.csv", "Sol.map", "A.csv", "C.csv"}, {}},
      {"erased and added again", {"A.csv", "C.csv", "Sol.map", "B.csv", "A.csv"}, {"A.csv"}},
      {"names sharing their first sixteen bytes",
       {"Sixteen-byte-nam.csv", "Sixteen-byte-nam.c", "Sixteen-byte-nam", "A.csv"}, {}},
  };
  for (const Case& c : cases) {
    Manifest m = full_manifest();
    m.files = galaxy::FileTable();
    std::size_t erased = 0;
    for (const std::string& name : c.added) {
      m.files[name] = {kHashA, 1, 2};
      if (erased < c.erased.size() && name == c.erased[erased] && m.files.size() < c.added.size() - 1) {
        m.files.erase(m.files.find(name));
        ++erased;
      }
    }
    std::vector<std::string> names;
    for (const auto& entry : m.files)
      names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    const std::string text = galaxy::manifest_text(m);
    std::size_t last = 0;
    for (const std::string& name : names) {
      std::size_t at = text.find("\n  \"" + name + "\": [");
      ASSERT_NE(at, std::string::npos) << c.what << ": " << name;
      EXPECT_GT(at, last) << c.what << ": " << name;
      last = at;
    }
  }
}

}  // namespace
