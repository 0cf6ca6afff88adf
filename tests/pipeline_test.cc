/*
 * Runs the sheet tools end to end: the system sheets that sheetgen writes go into mapbake, and the
 * maps that mapbake writes go into mapdump. run_pipeline keeps every file and printed line in
 * memory, so the tests can count rows and records against each other and compare whole runs. The
 * last test bakes mapdump's fixture sheets instead and compares the results with the stored files.
 */
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/test_util.h"
#include "mapbake/mapbake.h"
#include "mapdump/mapdump.h"
#include "sheetgen/sheetgen.h"

namespace {

namespace fs = std::filesystem;

const std::string kDesignSheet = std::string(EXAMPLES_DIR) + "/design_sheet.csv";

// Every file of the pipeline's output folder, by name, and every line the
// tools printed.
struct PipelineRun {
  std::map<std::string, std::string> files;
  std::string sheetgen_output;
  std::map<std::string, std::string> mapbake_output;  // by system sheet and mode
};

// Walks line by line and compares only at line starts, so a match in the middle of a line does not
// count. A last line without a newline is still looked at, and empty text gives 0. Callers end a
// row kind with its comma, so that a longer word with the same beginning is not counted.
int count_lines_starting(const std::string& text, const std::string& start) {
  int n = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text.compare(pos, start.size(), start) == 0)
      ++n;
    std::size_t end = text.find('\n', pos);
    pos = end == std::string::npos ? text.size() : end + 1;
  }
  return n;
}

// A map begins with its entity count as four bytes, highest first: 00 00 01 02 gives 258. A
// shorter map gives -1, which no count of sheet rows can equal.
int map_entity_count(const std::string& map) {
  if (map.size() < 4)
    return -1;
  // Read as unsigned, because a plain char may be signed, and a byte from 0x80 up would then
  // spread ones over the higher bytes.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(map.data());
  return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Runs sheetgen on the bundled design sheet, then mapbake on every system
// sheet it wrote, once with and once without a station file.
PipelineRun run_pipeline() {
  ScratchDir dir;
  // The slash is needed here because the paths below are made by plain concatenation.
  std::string out_dir = dir.path.string() + "/";
  PipelineRun run;

  const char* sheetgen_argv[] = {"sheetgen", kDesignSheet.c_str()};
  CapturedOutput sheetgen_out;
  // EXPECT rather than ASSERT, as gtest's ASSERT macros return without a value and cannot stand in
  // a function that returns one.
  EXPECT_EQ(run_sheetgen(2, sheetgen_argv, sheetgen_out.file, out_dir.c_str()), 0);
  run.sheetgen_output = sheetgen_out.text();

  // The names are gathered before mapbake adds files to the same folder, since an iterator need
  // not show entries made while it runs. Sorting then fixes the bake order, which the folder
  // itself does not.
  std::vector<std::string> sheets;
  for (const auto& entry : fs::directory_iterator(dir.path))
    if (entry.path().extension() == ".csv")
      sheets.push_back(entry.path().stem().string());
  std::sort(sheets.begin(), sheets.end());
  for (const std::string& base : sheets) {
    std::string sheet = out_dir + base + ".csv";
    std::string with_map = out_dir + base + ".map";
    std::string ini = out_dir + base + ".ini";
    std::string alone_map = out_dir + base + ".alone.map";
    const char* with_argv[] = {"mapbake", sheet.c_str(), with_map.c_str(), ini.c_str()};
    const char* alone_argv[] = {"mapbake", sheet.c_str(), alone_map.c_str()};
    CapturedOutput with_out;
    CapturedOutput alone_out;
    EXPECT_EQ(run_mapbake(4, with_argv, with_out.file), 0) << base;
    EXPECT_EQ(run_mapbake(3, alone_argv, alone_out.file), 0) << base;
    run.mapbake_output[base + " with stations"] = with_out.text();
    run.mapbake_output[base + " alone"] = alone_out.text();
  }

  // Read last, so that the outputs of both tools are in: .csv, .txt, .map, .ini and .alone.map for
  // each system.
  for (const auto& entry : fs::directory_iterator(dir.path))
    run.files[entry.path().filename().string()] = read_file_bytes(entry.path().string());
  return run;
}

TEST(Pipeline, EverySystemSheetOfTheExampleBakesCleanlyAndAlike) {
  PipelineRun run = run_pipeline();

  // Every keyword is in the tables: no complaint.
  EXPECT_EQ(run.sheetgen_output,
            "New System :Halcyon:\nNew System :Meridian:\nNew System :Tessaly:\n"
            "New System :Corvane:\n");
  for (const char* base : {"Halcyon", "Meridian", "Tessaly", "Corvane"})
    for (const char* ext : {".csv", ".txt", ".map", ".ini", ".alone.map"})
      EXPECT_EQ(run.files.count(std::string(base) + ext), 1u) << base << ext;

  // Every parent and body is found, and nothing is cut or skipped.
  for (const auto& [what, output] : run.mapbake_output) {
    EXPECT_EQ(output.find("Error"), std::string::npos) << what << "\n" << output;
    EXPECT_EQ(output.find("Warning"), std::string::npos) << what << "\n" << output;
  }

  // Every station reaches the station file, or the map when there is none.
  for (const char* base : {"Halcyon", "Meridian", "Tessaly", "Corvane"}) {
    const std::string& sheet = run.files[std::string(base) + ".csv"];
    int stations = count_lines_starting(sheet, "Station,");
    // Station rows are kept apart because where they land depends on the mode. With 10 rows of
    // these five kinds and 3 stations, the .map must count 10 entities, the .ini must hold 3
    // "name[" lines, and the .alone.map must count 13.
    int entities = count_lines_starting(sheet, "Center,") + count_lines_starting(sheet, "Star,") +
                   count_lines_starting(sheet, "Body,") + count_lines_starting(sheet, "Belt,") +
                   count_lines_starting(sheet, "Lpoint,");
    // With no stations the two modes would give equal counts, and the checks below would show
    // nothing about where stations go.
    EXPECT_GT(stations, 0) << base;
    EXPECT_EQ(count_lines_starting(run.files[std::string(base) + ".ini"], "name["), stations)
        << base;
    EXPECT_EQ(map_entity_count(run.files[std::string(base) + ".map"]), entities) << base;
    EXPECT_EQ(map_entity_count(run.files[std::string(base) + ".alone.map"]), entities + stations)
        << base;
  }

  // A second run gives the same bytes everywhere.
  PipelineRun again = run_pipeline();
  EXPECT_EQ(again.sheetgen_output, run.sheetgen_output);
  EXPECT_EQ(again.mapbake_output, run.mapbake_output);
  // Sizes are compared first, because operator[] in the loop adds an empty entry for any name the
  // second run lacks.
  ASSERT_EQ(again.files.size(), run.files.size());
  for (const auto& [name, bytes] : run.files)
    EXPECT_TRUE(again.files[name] == bytes) << name << " differs between runs";
}

// The JSON view of a good map: it parses, agrees with the map's bytes and
// counts, names every parent and route owner, and warns of nothing.
void check_json_dump(const std::string& text, const std::string& map, const std::string& name) {
  // With exceptions off, bad JSON comes back as a discarded value, so the test can fail with the
  // text in its message.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << name << "\n" << text;
  ASSERT_TRUE(doc.is_object()) << name;
  // The default of -1 makes a missing key fail the comparison, as no size or count here is
  // negative.
  EXPECT_EQ(doc.value("file_size", -1L), static_cast<long>(map.size())) << name;
  EXPECT_EQ(doc.value("entity_count", -1), map_entity_count(map)) << name;
  ASSERT_TRUE(doc["entities"].is_array()) << name;
  EXPECT_EQ(static_cast<int>(doc["entities"].size()), map_entity_count(map)) << name;
  ASSERT_TRUE(doc["routes"].is_array()) << name;
  EXPECT_EQ(doc.value("route_count", -1), static_cast<int>(doc["routes"].size())) << name;
  for (const nlohmann::json& e : doc["entities"])
    EXPECT_TRUE(e["parent_name"].is_string()) << name << " " << e.dump();
  for (const nlohmann::json& r : doc["routes"])
    EXPECT_TRUE(r["location_name"].is_string()) << name << " " << r.dump();
  ASSERT_TRUE(doc["warnings"].is_array()) << name;
  EXPECT_TRUE(doc["warnings"].empty()) << name << "\n" << doc["warnings"].dump();
}

// Every map the example bakes reads back cleanly in all three views.
TEST(Pipeline, EveryBakedMapOfTheExampleDumpsWithoutWarnings) {
  PipelineRun run = run_pipeline();
  ScratchDir dir;
  int maps = 0;
  for (const auto& [name, bytes] : run.files) {
    // extension() takes only the last suffix, so "Halcyon.map" and "Halcyon.alone.map" both pass.
    if (fs::path(name).extension() != ".map")
      continue;
    ++maps;
    std::string map = dir.file(name);
    std::string svg = dir.file(name + ".svg");
    write_file_bytes(map, bytes);
    const char* text_argv[] = {"mapdump", map.c_str()};
    const char* json_argv[] = {"mapdump", "--json", map.c_str()};
    const char* svg_argv[] = {"mapdump", "--svg", svg.c_str(), map.c_str()};
    CapturedOutput text, json, picture;
    // Both output arguments are the same file, so a warning is caught whichever one it is written
    // to. For the JSON view, any stray line would also break the parse.
    EXPECT_EQ(run_mapdump(2, text_argv, text.file, text.file), 0) << name;
    EXPECT_EQ(run_mapdump(3, json_argv, json.file, json.file), 0) << name;
    EXPECT_EQ(run_mapdump(4, svg_argv, picture.file, picture.file), 0) << name;
    EXPECT_EQ(text.text().find("warning:"), std::string::npos) << name << "\n" << text.text();
    check_json_dump(json.text(), bytes, name);
    EXPECT_EQ(picture.text().find("warning:"), std::string::npos) << name;
    EXPECT_NE(read_file_bytes(svg).find("</svg>"), std::string::npos) << name;
  }
  // Four systems with two maps each. This also keeps the test from passing when the loop found no
  // map at all.
  EXPECT_EQ(maps, 8);
}

// mapdump's tests read the maps (and station file) of its fixture sheets;
// they must stay what mapbake writes for those sheets.
TEST(Pipeline, MapdumpFixtureMapsAreWhatMapbakeWritesForTheirSheets) {
  for (const char* base : {"tarsis", "crowded"}) {
    ScratchDir dir;
    std::string fixtures = std::string(MAPDUMP_TESTDATA) + "/" + base;
    std::string sheet = fixtures + ".csv";
    std::string map = dir.file("out.map");
    std::string ini = dir.file("out.ini");
    // Only "crowded" is baked with a station file. For "tarsis" the argument count of 3 leaves the
    // last argv entry out, so its stations, if it has any, belong in the map.
    bool with_stations = std::string(base) == "crowded";
    const char* argv[] = {"mapbake", sheet.c_str(), map.c_str(), ini.c_str()};
    CapturedOutput out;
    ASSERT_EQ(run_mapbake(with_stations ? 4 : 3, argv, out.file), 0) << base << out.text();
    bool ok = false;
    std::string fixture = read_file_bytes(fixtures + ".map", &ok);
    ASSERT_TRUE(ok) << base;
    EXPECT_TRUE(read_file_bytes(map) == fixture) << fixtures << ".map is out of date";
    if (with_stations) {
      EXPECT_TRUE(read_text_file(ini) == read_file_bytes(fixtures + ".ini"))
          << fixtures << ".ini is out of date";
    }
  }
}

}  // namespace
