// Fuzzes mapbake on a whole system sheet: the input is the sheet, baked in
// memory as the map compiler bakes an open sheet, with the map file's bytes
// (and, built with WITH_STATION_FILE, the station file's text) kept in
// memory too. Besides the sanitizers, each run is checked for what a
// caller relies on: an error's text after a failure and then no map bytes,
// a map file that the map reader takes after success, and a station file
// that starts with its header.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "mapbake/map_tables.h"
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
void check_map(mapfile::MapContents* map) {
  std::string err;
  fuzz_check(mapfile::parse_map(map, &err), kHarness, "map file refused: " + err);
  for (const mapfile::MapWarning& w : map->warnings) {
    fuzz_check(w.kind == mapfile::kWarnNotFinite, kHarness,
               "map file with " + mapfile::describe_warning(*map, w));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Kept for the whole process: fresh memory of this size for every input
  // would cost more than the bake (the sanitizer maps it anew each time).
  static std::unique_ptr<MapTables> tables(new MapTables());
  static mapfile::MapContents map;
  map.bytes.clear();  // keeps its room for the next map

  std::FILE* sheet = fuzz_read_stream(data, size);
  std::FILE* stations = WITH_STATION_FILE ? fuzz_memory_stream() : nullptr;
  std::FILE* out = fuzz_open_output();
  std::string err;
  bool ok = bake_sheet_stream(sheet, "sheet.csv", stations, out, tables.get(), &map.bytes, &err);
  std::fclose(sheet);
  fuzz_close_output(out);
  std::string station_text = stations ? fuzz_close_memory_stream(stations) : "";

  if (!ok) {
    fuzz_check(!err.empty(), kHarness, "a failed run without an error");
    fuzz_check(map.bytes.empty(), kHarness, "a failed run with map bytes");
    return 0;
  }
  check_map(&map);
  if (WITH_STATION_FILE) {
    fuzz_check(station_text.compare(0, std::strlen(kStationFileHeader), kStationFileHeader) == 0,
               kHarness, "station file without its header");
  }
  return 0;
}
