// Fuzzes mapdump on a whole map file: the input is the file's bytes. The
// reader and all three renderers run in memory; then the program itself
// runs on the same bytes, which it opens by name (a memory file on Linux). Besides the
// sanitizers, each run is checked for what a caller relies on: a refused
// file names a byte inside it, the listing has one line per entity, route
// list and warning, the JSON document parses strictly (so it is valid
// UTF-8), the picture holds only UTF-8 and finite numbers, and the program
// ends with 0, or with 1 after an "Error: " line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_support.h"
#include "mapdump/dump_format.h"
#include "mapdump/json_dump.h"
#include "mapdump/mapdump.h"
#include "mapdump/svg_dump.h"
#include "mapdump/text_dump.h"
#include "mapfile/map_reader.h"

using mapfile::MapContents;
using mapfile::kMaxMapFileBytes;
using mapfile::parse_map;

namespace {

const char kHarness[] = "mapdump_fuzzer";

// The picture without the character data of its labels, where names go.
std::string without_labels(const std::string& svg) {
  std::string rest;
  std::size_t at = 0;
  for (;;) {
    std::size_t open = svg.find("<text", at);
    if (open == std::string::npos)
      break;
    std::size_t body = svg.find('>', open);
    std::size_t close = svg.find("</text>", open);
    if (body == std::string::npos || close == std::string::npos)
      break;
    rest.append(svg, at, body + 1 - at);
    at = close;
  }
  rest.append(svg, at, std::string::npos);
  return rest;
}

// The error names a byte of the file (or its end) and what was expected.
void check_refusal(const std::string& err, std::size_t size) {
  fuzz_check(err.compare(0, 8, "at byte ") == 0, kHarness, "error without an offset: " + err);
  std::size_t offset = std::strtoull(err.c_str() + 8, nullptr, 10);
  fuzz_check(offset <= size, kHarness, "error offset past the file: " + err);
  fuzz_check(err.find(": expected ") != std::string::npos, kHarness,
             "error without what was expected: " + err);
}

// The renderings' strings keep their room from one input to the next:
// fresh memory for a large map's text would cost more than rendering it.
void check_renderings(const MapContents& map) {
  static std::string text, json, svg;
  text.clear();
  json.clear();
  svg.clear();
  dump_text(map, &text);
  std::size_t lines = std::count(text.begin(), text.end(), '\n');
  std::size_t expected = 3 + static_cast<std::size_t>(map.entity_count) +
                         static_cast<std::size_t>(map.route_count) + map.warnings.size();
  fuzz_check(lines == expected, kHarness, "listing with a wrong number of lines");

  dump_json(map, &json);
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  fuzz_check(!doc.is_discarded(), kHarness, "JSON document that does not parse");

  dump_svg(map, "fuzz.map", &svg);
  fuzz_check(is_valid_utf8(svg), kHarness, "picture that is not UTF-8");
  std::string drawing = without_labels(svg);
  fuzz_check(drawing.find("nan") == std::string::npos &&
                 drawing.find("inf") == std::string::npos,
             kHarness, "picture with a value that is no number");
}

// The program on the same bytes, through its file.
void check_program(const uint8_t* data, std::size_t size, bool good) {
  std::string path = fuzz_input_path("in.map", data, size);
  const char* argv[] = {"mapdump", path.c_str()};
  std::FILE* out = fuzz_open_output();
  int status = run_mapdump(2, argv, out, out);
  std::string last = fuzz_close_output(out);
  fuzz_check(status == (good ? 0 : 1), kHarness, "status differs from the reader's verdict");
  if (!good) {
    fuzz_check(last.compare(0, 7, "Error: ") == 0, kHarness,
               "status 1 without an error line: " + last);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static MapContents map;  // keeps its room, as the renderings' strings
  map.bytes.assign(reinterpret_cast<const char*>(data), size);
  std::string err;
  bool good = parse_map(&map, &err);
  if (good)
    check_renderings(map);
  else
    check_refusal(err, size);
  // The program reads no more than a map file can hold.
  check_program(data, size, good && size <= kMaxMapFileBytes);
  return 0;
}
