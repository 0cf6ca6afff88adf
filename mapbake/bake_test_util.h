// Runs the map compiler in-process on sheet text, in a scratch folder.
#ifndef MAPBAKE_BAKE_TEST_UTIL_H_
#define MAPBAKE_BAKE_TEST_UTIL_H_

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/field_reader.h"
#include "common/test_util.h"
#include "mapbake/map_tables.h"
#include "mapbake/mapbake.h"
#include "mapbake/row_context.h"
#include "mapfile/byte_order.h"
#include "mapfile/entity_fields.h"

struct Baked {
  int status = -1;
  std::string output;    // everything printed
  std::string map;       // map file bytes
  bool has_map = false;
  std::string stations;  // station file bytes
  bool has_stations = false;
};

// Bakes `sheet` (file contents); with `station_file`, also a station file;
// `quiet` gives mapbake no stream for its lines.
inline Baked bake(const std::string& sheet, bool station_file = false, bool quiet = false) {
  ScratchDir dir;
  std::string sheet_path = dir.file("sheet.csv");
  std::string map_path = dir.file("out.map");
  std::string station_path = dir.file("out.ini");
  write_file_bytes(sheet_path, sheet);
  const char* argv[] = {"mapbake", sheet_path.c_str(), map_path.c_str(), station_path.c_str()};
  CapturedOutput out;
  Baked b;
  b.status = run_mapbake(station_file ? 4 : 3, argv, quiet ? nullptr : out.file);
  b.output = out.text();
  b.map = read_file_bytes(map_path, &b.has_map);
  b.stations = read_text_file(station_path, &b.has_stations);
  return b;
}

// Entity record `i` of a baked map file.
inline mapfile::EntityRecord baked_entity(const Baked& b, int i) {
  mapfile::EntityRecord rec;
  decode_entity(reinterpret_cast<const unsigned char*>(b.map.data()) + mapfile::kEntityCountSize +
                    i * mapfile::kEntityRecordSize,
                &rec);
  return rec;
}

inline int baked_entity_count(const Baked& b) {
  if (b.map.size() < static_cast<std::size_t>(mapfile::kEntityCountSize))
    return -1;
  return static_cast<int32_t>(
      mapfile::get_u32_be(reinterpret_cast<const unsigned char*>(b.map.data())));
}

// One row reader at work on one line, over tables the test sets up.
struct RowHarness {
  std::unique_ptr<MapTables> tables{new MapTables()};
  CapturedOutput out;
  FieldReader reader;
  std::vector<char> line;
  RowContext ctx{};

  // Starts `text` (row kind first) and leaves the cursor behind the kind.
  RowContext* start(const std::string& text) {
    line.assign(text.begin(), text.end());
    line.push_back('\0');
    reader.out = out.file;
    reader.echo_names = true;
    reader.line_number = 1;
    reader.row_kind = read_row_kind(&reader, line.data());
    ctx = RowContext{&reader, tables.get(), out.file, nullptr, 0};
    return &ctx;
  }

  // Adds a counted record named `name` at `position`.
  void add_entity(const char* name, double x, double y, double z) {
    mapfile::EntityRecord& rec = tables->entities[tables->entity_count++];
    mapfile::store_name(&rec, name);
    rec.marker = mapfile::kRecordMarker;
    rec.position[0] = x;
    rec.position[1] = y;
    rec.position[2] = z;
  }

  mapfile::EntityRecord* next_record() { return &tables->entities[tables->entity_count]; }
};

#endif  // MAPBAKE_BAKE_TEST_UTIL_H_
