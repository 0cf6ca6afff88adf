// Map files for the mapdump tests: the baked fixtures, and bytes patched
// in place to damage them.
#ifndef MAPDUMP_DUMP_TEST_UTIL_H_
#define MAPDUMP_DUMP_TEST_UTIL_H_

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "common/test_util.h"
#include "mapbake/bake_test_util.h"
#include "mapbake/byte_order.h"
#include "mapdump/map_reader.h"

inline std::string mapdump_testdata(const std::string& name) {
  return std::string(MAPDUMP_TESTDATA) + "/" + name;
}

// mapbake's golden map of its full fixture sheet: every entity kind, three
// route lists (one of them empty, one of its own).
inline std::string full_sheet_map() {
  bool ok = false;
  std::string bytes = read_file_bytes(std::string(MAPBAKE_TESTDATA) + "/full_sheet.map", &ok);
  EXPECT_TRUE(ok) << "missing full_sheet.map";
  return bytes;
}

// The larger system of mapdump's own fixture sheet, baked with its stations.
inline std::string tarsis_map() {
  Baked b = bake(read_file_bytes(mapdump_testdata("tarsis.csv")));
  EXPECT_EQ(b.status, 0) << b.output;
  return b.map;
}

// Offset of byte `offset` of entity record `index`.
inline std::size_t record_byte(int index, int offset) {
  return 4 + static_cast<std::size_t>(index) * kEntityRecordSize + offset;
}

inline void put_u32_be_at(std::string* bytes, std::size_t at, uint32_t value) {
  put_u32_be(reinterpret_cast<unsigned char*>(&(*bytes)[at]), value);
}

inline void put_u32_le_at(std::string* bytes, std::size_t at, uint32_t value) {
  put_u32_le(reinterpret_cast<unsigned char*>(&(*bytes)[at]), value);
}

inline void put_f64_le_at(std::string* bytes, std::size_t at, double value) {
  put_f64_le(reinterpret_cast<unsigned char*>(&(*bytes)[at]), value);
}

inline bool parse_bytes(const std::string& bytes, MapContents* map, std::string* err) {
  map->bytes = bytes;
  return parse_map(map, err);
}

#endif  // MAPDUMP_DUMP_TEST_UTIL_H_
