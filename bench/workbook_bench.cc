// Reading a sheet kept as a workbook against reading the same sheet as
// CSV, side by side in each iteration (the ratio is what counts on a shared
// machine): a 100,000-row system sheet and a 2,000-system design sheet,
// each as CSV, .xlsx and .ods. A read is what every tool does first: open
// the sheet and take every line through the line reader.
//   workbook_per_csv: the workbook's CPU time over the CSV's (target: 3 or
//   less)
// The libraries' own floor is measured beside them: only unpacking the
// worksheet's part (inflate_cpu_ms), and unpacking it into expat with
// handlers that do nothing (expat_cpu_ms), the least any reader built on
// them can spend.
//   floor_per_csv: that floor over the CSV's time
//   workbook_per_floor: the workbook's time over the floor
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include <benchmark/benchmark.h>
#include <expat.h>
#include <zip.h>

#include "bench/cpu_time.h"
#include "bench/galaxy_gen.h"
#include "common/line_reader.h"
#include "common/test_files.h"
#include "sheetgen/sheetgen.h"
#include "workbook/workbook.h"

namespace {

namespace fs = std::filesystem;

const int kSystemRows = 100000;
const int kDesignSystems = 2000;

bool is_number(const std::string& cell) {
  std::size_t i = cell[0] == '-' ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (; i < cell.size(); ++i) {
    if (cell[i] >= '0' && cell[i] <= '9')
      digits = true;
    else if (cell[i] == '.' && !point)
      point = true;
    else
      return false;
  }
  return digits;
}

std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s)
    out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
  return out;
}

// Calls `cell(column, text)` for each filled cell and `row()` after each line.
template <typename Cell, typename Row>
void each_cell(const std::string& csv, Cell cell, Row row) {
  std::size_t start = 0;
  while (start < csv.size()) {
    std::size_t end = csv.find('\n', start);
    if (end == std::string::npos)
      end = csv.size();
    std::string line = csv.substr(start, end - start);
    int column = 1;
    std::size_t from = 0;
    for (;;) {
      std::size_t comma = line.find(',', from);
      std::string text = line.substr(from, comma == std::string::npos ? comma : comma - from);
      if (!text.empty() && text != "\r")
        cell(column, text);
      if (comma == std::string::npos)
        break;
      from = comma + 1;
      ++column;
    }
    row();
    start = end + 1;
  }
}

void add_part(zip_t* z, const char* name, const std::string& bytes) {
  zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
  zip_file_add(z, name, s, ZIP_FL_OVERWRITE);
}

// The sheet as the spreadsheet program keeps it: texts shared, numbers as
// numbers.
void write_xlsx(const std::string& path, const std::string& csv) {
  std::map<std::string, int> shared;
  std::string sst;
  std::string rows;
  int row = 1;
  rows = "<row r=\"1\">";
  each_cell(
      csv,
      [&](int column, const std::string& text) {
        std::string ref = column_letters(column) + std::to_string(row);
        if (is_number(text)) {
          rows += "<c r=\"" + ref + "\"><v>" + text + "</v></c>";
          return;
        }
        auto it = shared.emplace(text, static_cast<int>(shared.size())).first;
        if (it->second + 1 == static_cast<int>(shared.size()))
          sst += "<si><t>" + escaped(text) + "</t></si>";
        rows += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(it->second) + "</v></c>";
      },
      [&]() {
        ++row;
        rows += "</row><row r=\"" + std::to_string(row) + "\">";
      });
  rows += "</row>";
  const std::string ns = "http://schemas.openxmlformats.org/";
  std::string sheet = "<worksheet xmlns=\"" + ns + "spreadsheetml/2006/main\"><sheetData>" +
                      rows + "</sheetData></worksheet>";
  std::string sst_xml = "<sst xmlns=\"" + ns + "spreadsheetml/2006/main\">" + sst + "</sst>";
  std::string book = "<workbook xmlns=\"" + ns + "spreadsheetml/2006/main\" xmlns:r=\"" + ns +
                     "officeDocument/2006/relationships\"><sheets><sheet name=\"Sheet1\" "
                     "sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  std::string rel = "<Relationship Id=\"rId%d\" Type=\"" + ns +
                    "officeDocument/2006/relationships/%s\" Target=\"%s\"/>";
  auto relationship = [&](int id, const char* type, const char* target) {
    char buf[512];
    std::snprintf(buf, sizeof buf, rel.c_str(), id, type, target);
    return std::string(buf);
  };
  std::string rels_open = "<Relationships xmlns=\"" + ns + "package/2006/relationships\">";
  std::string root_rels = rels_open + relationship(1, "officeDocument", "xl/workbook.xml") +
                          "</Relationships>";
  std::string book_rels = rels_open + relationship(1, "worksheet", "worksheets/sheet1.xml") +
                          relationship(2, "sharedStrings", "sharedStrings.xml") +
                          "</Relationships>";
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  add_part(z, "[Content_Types].xml", "<Types/>");
  add_part(z, "_rels/.rels", root_rels);
  add_part(z, "xl/workbook.xml", book);
  add_part(z, "xl/_rels/workbook.xml.rels", book_rels);
  add_part(z, "xl/sharedStrings.xml", sst_xml);
  add_part(z, "xl/worksheets/sheet1.xml", sheet);
  zip_close(z);
}

void write_ods(const std::string& path, const std::string& csv) {
  std::string rows = "<table:table-row>";
  int next = 1;
  each_cell(
      csv,
      [&](int column, const std::string& text) {
        if (column > next)
          rows += "<table:table-cell table:number-columns-repeated=\"" +
                  std::to_string(column - next) + "\"/>";
        next = column + 1;
        if (is_number(text))
          rows += "<table:table-cell office:value-type=\"float\" office:value=\"" + text +
                  "\" calcext:value-type=\"float\"><text:p>" + text + "</text:p></table:table-cell>";
        else
          rows += "<table:table-cell office:value-type=\"string\" calcext:value-type=\"string\">"
                  "<text:p>" + escaped(text) + "</text:p></table:table-cell>";
      },
      [&]() {
        next = 1;
        rows += "</table:table-row><table:table-row>";
      });
  rows += "</table:table-row>";
  std::string content =
      "<office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">"
      "<office:body><office:spreadsheet><table:table table:name=\"Sheet1\">" + rows +
      "</table:table></office:spreadsheet></office:body></office:document-content>";
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
  add_part(z, "mimetype", "application/vnd.oasis.opendocument.spreadsheet");
  add_part(z, "content.xml", content);
  zip_close(z);
}

struct Sheets {
  fs::path dir;
  std::map<std::string, std::string> paths;  // "system.csv", "design.ods", ...

  Sheets() {
    dir = fs::temp_directory_path() /
          ("starmap_workbook_bench_" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir / "gen");
    std::string design = make_design_sheet(kDesignSystems);
    // One system of 100,000 rows, as sheetgen writes it.
    std::string big = (dir / "big.csv").string();
    write_file_bytes(big, make_design_sheet(1, kSystemRows));
    const char* argv[] = {"sheetgen", big.c_str()};
    std::FILE* null_out = std::fopen("/dev/null", "w");
    std::string gen = (dir / "gen").string() + "/";
    run_sheetgen(2, argv, null_out, gen.c_str());
    std::fclose(null_out);
    std::string system = read_file_bytes(gen + galaxy_system_name(0) + ".csv");
    for (const auto& sheet : {std::make_pair("system", system), std::make_pair("design", design)}) {
      std::string stem = (dir / sheet.first).string();
      write_file_bytes(stem + ".csv", sheet.second);
      write_xlsx(stem + ".xlsx", sheet.second);
      write_ods(stem + ".ods", sheet.second);
      for (const char* ext : {".csv", ".xlsx", ".ods"})
        paths[sheet.first + std::string(ext)] = stem + ext;
    }
  }
  ~Sheets() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Sheets& sheets() {
  static Sheets s;
  return s;
}

// Opens the sheet and reads every line; the CPU seconds it took (steadier
// than wall time on a shared machine).
double read_seconds(const std::string& path, int* lines) {
  double start = cpu_seconds();
  WorkbookText text;
  std::string err;
  std::FILE* f = open_sheet(path.c_str(), WorkbookOptions(), &text, &err);
  if (f == nullptr) {
    std::fprintf(stderr, "%s\n", err.c_str());
    std::exit(1);
  }
  LineReader lr;
  lr.file = f;
  char line[kLineBufferSize];
  while (read_sheet_line(&lr, line))
    ;
  *lines = lr.line_number;
  std::fclose(f);
  return cpu_seconds() - start;
}

void on_element(void*, const XML_Char*, const XML_Char**) {}
void on_element_end(void*, const XML_Char*) {}
void on_characters(void*, const XML_Char*, int) {}

// Unpacks the part of the workbook at `path` that holds its cells, in the
// blocks the reader uses, into expat when `parse` (with namespaces and
// handlers set, as the reader sets them, but doing nothing); the CPU
// seconds it took.
double floor_seconds(const std::string& path, bool parse) {
  double start = cpu_seconds();
  bool ods = path.size() > 4 && path.compare(path.size() - 4, 4, ".ods") == 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, nullptr);
  zip_file_t* f = z ? zip_fopen(z, ods ? "content.xml" : "xl/worksheets/sheet1.xml", 0) : nullptr;
  if (f == nullptr) {
    std::fprintf(stderr, "cannot unpack %s\n", path.c_str());
    std::exit(1);
  }
  XML_Parser parser = parse ? XML_ParserCreateNS(nullptr, '|') : nullptr;
  if (parser) {
    XML_SetElementHandler(parser, on_element, on_element_end);
    XML_SetCharacterDataHandler(parser, on_characters);
  }
  static char block[65536];
  for (;;) {
    void* buf = parser ? XML_GetBuffer(parser, sizeof block) : block;
    zip_int64_t n = zip_fread(f, buf, sizeof block);
    bool parsed = !parser || XML_ParseBuffer(parser, static_cast<int>(n), n == 0) == XML_STATUS_OK;
    if (n < 0 || !parsed) {
      std::fprintf(stderr, "cannot parse %s\n", path.c_str());
      std::exit(1);
    }
    if (n == 0)
      break;
  }
  if (parser)
    XML_ParserFree(parser);
  zip_fclose(f);
  zip_discard(z);
  return cpu_seconds() - start;
}

// Arguments: sheet (0 system, 1 design), workbook (0 .xlsx, 1 .ods).
void WorkbookVsCsv(benchmark::State& state) {
  std::string sheet = state.range(0) == 0 ? "system" : "design";
  std::string book = sheet + (state.range(1) == 0 ? ".xlsx" : ".ods");
  const Sheets& s = sheets();
  double csv = 0.0;
  double workbook = 0.0;
  double inflate = 0.0;
  double expat = 0.0;
  int csv_lines = 0;
  int book_lines = 0;
  for (auto _ : state) {
    csv += read_seconds(s.paths.at(sheet + ".csv"), &csv_lines);
    workbook += read_seconds(s.paths.at(book), &book_lines);
    inflate += floor_seconds(s.paths.at(book), false);
    expat += floor_seconds(s.paths.at(book), true);
  }
  if (csv_lines != book_lines)
    state.SkipWithError("the workbook's lines are not the CSV's");
  double n = static_cast<double>(state.iterations());
  state.SetLabel(book + ", " + std::to_string(csv_lines) + " rows");
  state.counters["csv_cpu_ms"] = 1000.0 * csv / n;
  state.counters["workbook_cpu_ms"] = 1000.0 * workbook / n;
  state.counters["workbook_per_csv"] = workbook / csv;
  state.counters["inflate_cpu_ms"] = 1000.0 * inflate / n;
  state.counters["expat_cpu_ms"] = 1000.0 * expat / n;
  state.counters["floor_per_csv"] = expat / csv;
  state.counters["workbook_per_floor"] = workbook / expat;
}
BENCHMARK(WorkbookVsCsv)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
