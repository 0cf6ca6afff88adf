#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

int map_entity_count(const std::string& map) {
  if (map.size() < 4)
    return -1;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(map.data());
  return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Runs sheetgen on the bundled design sheet, then mapbake on every system
// sheet it wrote, once with and once without a station file.
PipelineRun run_pipeline() {
  ScratchDir dir;
  std::string out_dir = dir.path.string() + "/";
  PipelineRun run;

  const char* sheetgen_argv[] = {"sheetgen", kDesignSheet.c_str()};
  CapturedOutput sheetgen_out;
  EXPECT_EQ(run_sheetgen(2, sheetgen_argv, sheetgen_out.file, out_dir.c_str()), 0);
  run.sheetgen_output = sheetgen_out.text();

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

  for (const auto& entry : fs::directory_iterator(dir.path))
    run.files[entry.path().filename().string()] = read_file_bytes(entry.path().string());
  return run;
}

TEST(Pipeline, EverySystemSheetOfTheExampleBakesCleanlyAndAlike) {
  PipelineRun run = run_pipeline();

  // The one station type the tables lack is the only complaint.
  EXPECT_EQ(run.sheetgen_output,
            "New System :Halcyon:\nNew System :Meridian:\nNew System :Tessaly:\n"
            "New System :Corvane:\n"
            "Error: invalid station name n->t: ListeningPost\n"
            "Error: invalid station type n->s: ListeningPost\n");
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
    int entities = count_lines_starting(sheet, "Center,") + count_lines_starting(sheet, "Star,") +
                   count_lines_starting(sheet, "Body,") + count_lines_starting(sheet, "Belt,") +
                   count_lines_starting(sheet, "Lpoint,");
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
  ASSERT_EQ(again.files.size(), run.files.size());
  for (const auto& [name, bytes] : run.files)
    EXPECT_TRUE(again.files[name] == bytes) << name << " differs between runs";
}

// Every map the example bakes reads back cleanly in all three views.
TEST(Pipeline, EveryBakedMapOfTheExampleDumpsWithoutWarnings) {
  PipelineRun run = run_pipeline();
  ScratchDir dir;
  int maps = 0;
  for (const auto& [name, bytes] : run.files) {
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
    EXPECT_EQ(run_mapdump(2, text_argv, text.file, text.file), 0) << name;
    EXPECT_EQ(run_mapdump(3, json_argv, json.file, json.file), 0) << name;
    EXPECT_EQ(run_mapdump(4, svg_argv, picture.file, picture.file), 0) << name;
    EXPECT_EQ(text.text().find("warning:"), std::string::npos) << name << "\n" << text.text();
    EXPECT_EQ(json.text().find("\"warnings\": [\n"), std::string::npos) << name;
    EXPECT_EQ(picture.text().find("warning:"), std::string::npos) << name;
    EXPECT_NE(read_file_bytes(svg).find("</svg>"), std::string::npos) << name;
  }
  EXPECT_EQ(maps, 8);
}

}  // namespace
