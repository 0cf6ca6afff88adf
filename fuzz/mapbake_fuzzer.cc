// Fuzzes mapbake on a whole system sheet: the input is the sheet, written
// into the process's scratch folder, and the map file (and, built with
// WITH_STATION_FILE, the station file) go there too. Besides the
// sanitizers, each run is checked for what a caller relies on: status 0
// or 1, an "Error: " line with status 1, no map file after a failure, and
// a map file that the map reader takes after success.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/test_files.h"
#include "fuzz/fuzz_support.h"
#include "mapbake/mapbake.h"
#include "mapbake/stations.h"
#include "mapfile/map_reader.h"

#ifndef WITH_STATION_FILE
#define WITH_STATION_FILE 0
#endif

namespace {

const char* const kHarness =
    WITH_STATION_FILE ? "mapbake_stations_fuzzer" : "mapbake_fuzzer";

// The map file read back through the one map reader: every byte in its
// place, and nothing that mapbake never writes. Reals that are not finite
// can come from the sheet's own numbers, so that warning alone is allowed.
void check_map(const std::string& bytes) {
  mapfile::MapContents map;
  map.bytes = bytes;
  std::string err;
  fuzz_check(mapfile::parse_map(&map, &err), kHarness, "map file refused: " + err);
  for (const mapfile::MapWarning& w : map.warnings) {
    fuzz_check(w.kind == mapfile::kWarnNotFinite, kHarness,
               "map file with " + mapfile::describe_warning(map, w));
  }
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
