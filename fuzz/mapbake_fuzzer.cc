// Fuzzes mapbake on a whole system sheet: the input is the sheet, written
// into the process's scratch folder, and the map file (and, built with
// WITH_STATION_FILE, the station file) go there too. Besides the
// sanitizers, each run is checked for what a caller relies on: status 0
// or 1, an "Error: " line with status 1, no map file after a failure, and
// a well-formed map file after success.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/test_files.h"
#include "fuzz/fuzz_support.h"
#include "mapbake/byte_order.h"
#include "mapbake/map_tables.h"
#include "mapbake/mapbake.h"
#include "mapbake/stations.h"

#ifndef WITH_STATION_FILE
#define WITH_STATION_FILE 0
#endif

namespace {

const char* const kHarness =
    WITH_STATION_FILE ? "mapbake_stations_fuzzer" : "mapbake_fuzzer";

// Every record a reader filled carries the marker and its always-zero bytes.
void check_records(const unsigned char* p, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const unsigned char* rec = p + 4 + i * kEntityRecordSize;
    fuzz_check(rec[263] == kRecordMarker, kHarness, "record without its marker");
    fuzz_check(rec[262] == 0 && rec[319] == 0 && rec[359] == 0, kHarness,
               "record with a stray byte where zero belongs");
  }
}

// The map file's layout, from the entity count to the last route entry.
void check_map(const std::string& map) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(map.data());
  std::size_t size = map.size();
  fuzz_check(size >= 16, kHarness, "map file shorter than 16 bytes");
  uint32_t entities = get_u32_be(p);
  fuzz_check(entities <= static_cast<uint32_t>(kMaxEntities), kHarness, "entity count too big");
  std::size_t at = 4 + std::size_t{entities} * kEntityRecordSize;
  fuzz_check(at + 12 <= size, kHarness, "map file cut short in the records");
  check_records(p, entities);
  fuzz_check(get_u32_be(p + at) == 17 && get_u32_be(p + at + 4) == 17, kHarness,
             "route block header wrong");
  uint32_t routes = get_u32_be(p + at + 8);
  fuzz_check(routes <= static_cast<uint32_t>(kMaxRoutes), kHarness, "route count too big");
  at += 12;

  // Each entry: location, 80 00, length L, then L bytes ending in the zero.
  for (uint32_t i = 0; i < routes; ++i) {
    fuzz_check(at + 8 <= size, kHarness, "map file cut short in a route entry");
    fuzz_check(p[at + 4] == 0x80 && p[at + 5] == 0x00, kHarness, "route entry marker wrong");
    std::size_t length = get_u16_be(p + at + 6);
    fuzz_check(length >= 1 && length <= kRouteTextSize, kHarness, "route length out of range");
    fuzz_check(at + 8 + length <= size, kHarness, "route text runs past the file");
    fuzz_check(strnlen(map.data() + at + 8, length) == length - 1, kHarness,
               "route text not ended by its zero");
    at += 8 + length;
  }
  fuzz_check(at == size, kHarness, "bytes after the last route entry");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string dir = fuzz_scratch_subdir(kHarness);
  static const std::string sheet = dir + "/sheet.csv";
  static const std::string map = dir + "/out.map";
  static const std::string stations = dir + "/out.ini";
  std::remove(map.c_str());  // so that a failed run cannot pass for one that wrote it
  fuzz_check(fuzz_write_file(sheet, data, size), kHarness, "cannot write the sheet");

  const char* argv[] = {"mapbake", sheet.c_str(), map.c_str(), stations.c_str()};
  std::FILE* out = fuzz_open_output();
  int status = run_mapbake(WITH_STATION_FILE ? 4 : 3, argv, out);
  std::string last = fuzz_close_output(out);
  fuzz_check(status == 0 || status == 1, kHarness, "status neither 0 nor 1");

  bool has_map = false;
  std::string map_bytes = read_file_bytes(map, &has_map);
  if (status == 1) {
    fuzz_check(!has_map, kHarness, "a failed run left a map file");
    fuzz_check(last.compare(0, 7, "Error: ") == 0, kHarness,
               "status 1 without an error line: " + last);
    return 0;
  }
  fuzz_check(has_map, kHarness, "status 0 without a map file");
  check_map(map_bytes);
  if (WITH_STATION_FILE) {
    bool has_stations = false;
    std::string text = read_text_file(stations, &has_stations);
    fuzz_check(text.compare(0, std::strlen(kStationFileHeader), kStationFileHeader) == 0,
               kHarness, "station file without its header");
  }
  return 0;
}
