// Workbooks made part by part for tests: a zip of the parts given, and the
// parts of an .xlsx or .ods whose worksheets hold the rows given.
#ifndef WORKBOOK_TEST_WORKBOOKS_H_
#define WORKBOOK_TEST_WORKBOOKS_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <zip.h>

namespace test_workbooks {

// Path within the package to that part's bytes. Assigning to a path again replaces the part, which
// is how a test spoils one part of an otherwise good workbook.
typedef std::map<std::string, std::string> Parts;

// The bytes of a zip holding `parts`, each deflated.
inline std::string zip_bytes(const Parts& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  EXPECT_NE(z, nullptr);
  // The archive takes over one reference to the buffer and drops it on closing. This extra one
  // keeps the finished zip readable afterwards, until the zip_source_free below gives it back.
  zip_source_keep(buffer);
  for (const auto& p : parts) {
    // The last argument, 0, leaves the bytes owned by `parts`. libzip reads them while zip_close
    // packs, so they must stay in place until then.
    zip_source_t* s = zip_source_buffer(z, p.second.data(), p.second.size(), 0);
    EXPECT_GE(zip_file_add(z, p.first.c_str(), s, ZIP_FL_ENC_UTF_8), 0);
  }
  // Closing is what writes the archive into the buffer, so its size can only be asked afterwards.
  EXPECT_EQ(zip_close(z), 0);
  zip_stat_t st;
  zip_source_stat(buffer, &st);
  std::string bytes(st.size, '\0');
  zip_source_open(buffer);
  zip_source_read(buffer, &bytes[0], st.size);
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

inline const char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const char kRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// An .xlsx whose worksheets hold the <sheetData> rows given, in tab order.
inline Parts xlsx_parts(const std::vector<std::pair<std::string, std::string>>& sheets,
                 const std::string& shared = "", const std::string& styles = "") {
  // Names, rows, shared strings and styles go into the markup as they are, so the caller escapes
  // "&" and "<".
  Parts p;
  p["[Content_Types].xml"] = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
  p["_rels/.rels"] =
      std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                  "relationships\"><Relationship Id=\"rId1\" Type=\"") +
      kRel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  std::string book = std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel +
                     "\"><sheets>";
  std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                     "relationships\">";
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // One number ties the pieces together: the second sheet gets r:id "rId2", the relationship of
    // that Id, and the part xl/worksheets/sheet2.xml that it targets.
    std::string n = std::to_string(i + 1);
    book += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n +
            "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRel +
            "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    p["xl/worksheets/sheet" + n + ".xml"] = std::string("<worksheet xmlns=\"") + kMain +
                                            "\"><sheetData>" + sheets[i].second +
                                            "</sheetData></worksheet>";
  }
  // An empty `shared` leaves out both the part and its relationship, so that no relationship
  // points at nothing; `styles` below works the same way. The Ids rS and rT cannot clash with rId1
  // and on.
  if (!shared.empty()) {
    rels += std::string("<Relationship Id=\"rS\" Type=\"") + kRel +
            "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    p["xl/sharedStrings.xml"] = std::string("<sst xmlns=\"") + kMain + "\">" + shared + "</sst>";
  }
  if (!styles.empty()) {
    rels += std::string("<Relationship Id=\"rT\" Type=\"") + kRel +
            "/styles\" Target=\"styles.xml\"/>";
    p["xl/styles.xml"] = std::string("<styleSheet xmlns=\"") + kMain + "\">" + styles +
                         "</styleSheet>";
  }
  p["xl/workbook.xml"] = book + "</sheets></workbook>";
  p["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
  return p;
}

// An .ods whose worksheets hold the <table:table-row> rows given.
inline Parts ods_parts(const std::vector<std::pair<std::string, std::string>>& sheets) {
  std::string content =
      "<office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">"
      "<office:body><office:spreadsheet>";
  for (const auto& s : sheets)
    content += "<table:table table:name=\"" + s.first + "\">" + s.second + "</table:table>";
  content += "</office:spreadsheet></office:body></office:document-content>";
  // No [Content_Types].xml is put in: with content.xml present, its absence is what makes
  // read_package choose the OpenDocument reader.
  Parts p;
  p["mimetype"] = "application/vnd.oasis.opendocument.spreadsheet";
  p["content.xml"] = content;
  return p;
}

// Calls `row(n)` as line n (from 1) of a CSV text starts, and
// `cell(column, text)` for each of its cells cut at commas (from 1).
template <typename Row, typename Cell>
void each_csv_cell(const std::string& csv, Row row, Cell cell) {
  int line_number = 0;
  std::size_t start = 0;
  while (start < csv.size()) {
    std::size_t end = csv.find('\n', start);
    if (end == std::string::npos)
      end = csv.size();
    std::string line = csv.substr(start, end - start);
    row(++line_number);
    int column = 0;
    // A line gives at least one cell: "" gives one empty cell, and "a,,b" gives "a", "" and "b".
    // The last cell runs to the line's end, where find meets no further comma.
    for (std::size_t from = 0;;) {
      std::size_t comma = line.find(',', from);
      cell(++column, line.substr(from, comma == std::string::npos ? comma : comma - from));
      if (comma == std::string::npos)
        break;
      from = comma + 1;
    }
    // This steps past the line break, or past the end when the last line has none, so a final
    // break starts no further line.
    start = end + 1;
  }
}

// The <sheetData> rows of a CSV text: every cell cut at commas, plain
// numbers as numbers, other cells as inline text.
inline std::string xlsx_rows(const std::string& csv) {
  std::string rows;
  int row = 0;
  each_csv_cell(
      csv,
      [&](int n) {
        // Each row is closed by the start of the next, and the last one by the return below.
        rows += (n > 1 ? "</row><row r=\"" : "<row r=\"") + std::to_string(n) + "\">";
        row = n;
      },
      [&](int column, const std::string& cell) {
        // Judged by characters alone: "-1.5" goes in as a number, "1E5" as text because of its E.
        bool number = !cell.empty() && cell.find_first_not_of("-.0123456789") == std::string::npos;
        // One letter only, so columns 1 to 26 make A to Z; column 3 of row 2 is "C2". `row` was
        // set by the other callback, which runs before the line's cells.
        std::string ref = std::string(1, static_cast<char>('A' + column - 1)) + std::to_string(row);
        if (number)
          rows += "<c r=\"" + ref + "\"><v>" + cell + "</v></c>";
        else if (!cell.empty())
          rows += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + cell + "</t></is></c>";
      });
  return row > 0 ? rows + "</row>" : rows;
}

// The rows of a CSV text as .ods table rows, every cell a text cell.
inline std::string ods_rows(const std::string& csv) {
  std::string rows;
  each_csv_cell(
      csv, [&](int n) { rows += n > 1 ? "</table:table-row><table:table-row>" : "<table:table-row>"; },
      [&](int, const std::string& cell) {
        // A cell written here has no reference and counts by its position, so empty ones must be
        // written, where xlsx_rows can leave them out.
        rows += cell.empty() ? "<table:table-cell/>"
                             : "<table:table-cell office:value-type=\"string\"><text:p>" + cell +
                                   "</text:p></table:table-cell>";
      });
  return rows.empty() ? rows : rows + "</table:table-row>";
}

}  // namespace test_workbooks

#endif  // WORKBOOK_TEST_WORKBOOKS_H_
