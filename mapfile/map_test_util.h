// Map files for tests: mapbake's golden map, and bytes patched in place to
// damage it. Test binaries that include this define MAPBAKE_TESTDATA.
#ifndef MAPFILE_MAP_TEST_UTIL_H_
#define MAPFILE_MAP_TEST_UTIL_H_

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "common/test_files.h"
#include "mapfile/byte_order.h"
#include "mapfile/map_format.h"
#include "mapfile/map_reader.h"

// mapbake's golden map of its full fixture sheet: every entity kind, three
// route lists (one of them empty, one of its own).
inline std::string full_sheet_map() {
  bool ok = false;
  std::string bytes = read_file_bytes(std::string(MAPBAKE_TESTDATA) + "/full_sheet.map", &ok);
  EXPECT_TRUE(ok) << "missing full_sheet.map";
  return bytes;
}

// Offset of byte `offset` of entity record `index`.
inline std::size_t record_byte(int index, int offset) {
  return mapfile::kEntityCountSize + static_cast<std::size_t>(index) * mapfile::kEntityRecordSize +
         offset;
}

inline void put_u32_be_at(std::string* bytes, std::size_t at, uint32_t value) {
  mapfile::put_u32_be(reinterpret_cast<unsigned char*>(&(*bytes)[at]), value);
}

inline void put_u32_le_at(std::string* bytes, std::size_t at, uint32_t value) {
  mapfile::put_u32_le(reinterpret_cast<unsigned char*>(&(*bytes)[at]), value);
}

inline void put_f64_le_at(std::string* bytes, std::size_t at, double value) {
  mapfile::put_f64_le(reinterpret_cast<unsigned char*>(&(*bytes)[at]), value);
}

inline bool parse_bytes(const std::string& bytes, mapfile::MapContents* map, std::string* err) {
  map->bytes = bytes;
  return parse_map(map, err);
}

// Calls `take(bytes)` with 3,000 copies of `good`, the same ones every run:
// each with one to four bytes set at random, and every tenth cut short.
template <typename Take>
void for_each_damaged_copy(const std::string& good, Take take) {
  std::mt19937 random(20240501);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = good;
    int changes = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < changes; ++k)
      bytes[random() % bytes.size()] = static_cast<char>(random());
    if (round % 10 == 0)
      bytes.resize(random() % (bytes.size() + 1));
    take(bytes);
  }
}

#endif  // MAPFILE_MAP_TEST_UTIL_H_
