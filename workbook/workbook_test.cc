// The workbook reader on small workbooks made here part by part, so that
// each cell rule and each hostile package is one row of markup.
#include "workbook/workbook.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "workbook/test_workbooks.h"

namespace {

using namespace test_workbooks;

struct Read {
  bool ok;
  std::string lines;
  std::string err;
  WorkbookText text;
};

Read read_bytes(const std::string& bytes, const WorkbookOptions& options = WorkbookOptions()) {
  Read r;
  std::FILE* out = std::tmpfile();
  // The fixed name starts the error texts that the tables expect. It serves for .ods bytes too,
  // since the reader goes by the parts and not by the name.
  r.ok = workbook_bytes_to_csv(bytes.data(), bytes.size(), "book.xlsx", options, out, &r.text,
                               &r.err);
  std::rewind(out);
  int c;
  while ((c = std::fgetc(out)) != EOF)
    r.lines.push_back(static_cast<char>(c));
  std::fclose(out);
  return r;
}

Read read_xlsx(const std::string& rows, const std::string& shared = "",
               const std::string& styles = "") {
  return read_bytes(zip_bytes(xlsx_parts({{"Sheet1", rows}}, shared, styles)));
}

Read read_ods(const std::string& rows) {
  return read_bytes(zip_bytes(ods_parts({{"Sheet1", rows}})));
}

// A cell's s attribute counts the entries of cellXfs from 0 and is no format id. So s 1 is format
// 14, expected to be a date, and s 2 the custom date 164. s 3 is format 165, whose quoted "days"
// holds date letters that must not count, and s 4 is format 2, a plain number.
const char kStyles[] =
    "<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot;days&quot;\"/></numFmts>"
    "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
    "<xf numFmtId=\"165\"/><xf numFmtId=\"2\"/></cellXfs>";

// The loops below choose their checks by `line` alone, so a row without `line` must have `error`,
// which is then searched for in the message.
struct CellCase {
  const char* what;
  const char* cell;  // one <c> in row 1 (xlsx) or one <table:table-cell> (ods)
  const char* line;  // the line made, or null for an error
  const char* error; // part of the error, with the cell
};

TEST(WorkbookCells, XlsxCellsAreTheirCsvText) {
  // `cell` is pasted between <row r="1"> and </row>, so a case may hold more than a cell. The
  // padding case closes row 1, opens row 2 and leaves that one for the wrapper to close; its
  // widest cell is C2, so the "1" above gains two commas.
  const CellCase cases[] = {
      {"shared text", "<c r=\"A1\" t=\"s\"><v>1</v></c>", "Body\n", nullptr},
      {"rich shared text without its reading aid", "<c r=\"A1\" t=\"s\"><v>2</v></c>",
       "Sol b\n", nullptr},
      {"inline text", "<c r=\"A1\" t=\"inlineStr\"><is><t>Vega</t></is></c>", "Vega\n", nullptr},
      {"integer", "<c r=\"A1\"><v>42</v></c>", "42\n", nullptr},
      {"negative real", "<c r=\"A1\"><v>-123.456</v></c>", "-123.456\n", nullptr},
      {"real rounded to 15 digits", "<c r=\"A1\"><v>0.30000000000000004</v></c>", "0.3\n",
       nullptr},
      {"large number", "<c r=\"A1\"><v>1E+20</v></c>", "1E+20\n", nullptr},
      {"small number", "<c r=\"A1\"><v>0.000001234</v></c>", "0.000001234\n", nullptr},
      {"fixed format written as General", "<c r=\"A1\" s=\"4\"><v>1.5</v></c>", "1.5\n",
       nullptr},
      {"custom number format with quoted letters", "<c r=\"A1\" s=\"3\"><v>2</v></c>", "2\n",
       nullptr},
      {"boolean", "<c r=\"A1\" t=\"b\"><v>1</v></c>", "TRUE\n", nullptr},
      {"formula's cached number", "<c r=\"A1\"><f>1+1</f><v>2</v></c>", "2\n", nullptr},
      {"formula's cached text", "<c r=\"A1\" t=\"str\"><f>A2</f><v>Sol</v></c>", "Sol\n",
       nullptr},
      {"quote", "<c r=\"A1\" t=\"inlineStr\"><is><t>a\"b</t></is></c>", "\"a\"\"b\"\n", nullptr},
      {"trailing empty cells padded", "<c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"C2\"><v>3</v></c>",
       "1,,\n,,3\n", nullptr},
      {"date style", "<c r=\"A1\" s=\"1\"><v>45000</v></c>", nullptr, "book.xlsx:Sheet1!A1: a date"},
      {"custom date style", "<c r=\"A1\" s=\"2\"><v>45000</v></c>", nullptr,
       "book.xlsx:Sheet1!A1: a date"},
      {"date cell", "<c r=\"A1\" t=\"d\"><v>2024-01-01</v></c>", nullptr, "a date"},
      {"error value", "<c r=\"B1\" t=\"e\"><f>#REF!</f><v>#REF!</v></c>", nullptr,
       "book.xlsx:Sheet1!B1: the error value #REF!"},
      {"formula without value", "<c r=\"C1\"><f>1+1</f></c>", nullptr,
       "book.xlsx:Sheet1!C1: a formula without a saved value"},
      {"formula with an empty value", "<c r=\"C1\"><f>1+1</f><v></v></c>", nullptr,
       "book.xlsx:Sheet1!C1: a formula without a saved value"},
      {"comma", "<c r=\"A1\" t=\"s\"><v>0</v></c>", nullptr,
       "book.xlsx:Sheet1!A1: the cell holds a comma"},
      {"line break", "<c r=\"D1\" t=\"inlineStr\"><is><t>a\nb</t></is></c>", nullptr,
       "book.xlsx:Sheet1!D1: the cell holds a line break"},
  };
  // Cells refer to these by index from 0: 0 is "a,b", refused for its comma, and 1 is "Body". 2
  // joins its two runs to "Sol b", the blank kept by xml:space, while the <rPh> text "so" must not
  // show.
  const char shared[] = "<si><t>a,b</t></si><si><t>Body</t></si>"
                        "<si><r><t>Sol</t></r><r><t xml:space=\"preserve\"> b</t></r>"
                        "<rPh><t>so</t></rPh></si>";
  for (const CellCase& c : cases) {
    Read r = read_xlsx(std::string("<row r=\"1\">") + c.cell + "</row>", shared, kStyles);
    if (c.line) {
      EXPECT_TRUE(r.ok) << c.what << ": " << r.err;
      EXPECT_EQ(r.lines, c.line) << c.what;
    } else {
      EXPECT_FALSE(r.ok) << c.what;
      EXPECT_NE(r.err.find(c.error), std::string::npos) << c.what << ": " << r.err;
    }
  }
}

TEST(WorkbookCells, OdsCellsAreTheirCsvText) {
  // These cells carry no reference, so the columns in the errors come from counting: an empty cell
  // repeated twice puts the date at C1. The error value row stores the value 0, and must still be
  // refused rather than read as 0.
  const CellCase cases[] = {
      {"text", "<table:table-cell office:value-type=\"string\"><text:p>Vega</text:p></table:table-cell>",
       "Vega\n", nullptr},
      {"spaces and spans",
       "<table:table-cell office:value-type=\"string\"><text:p>a<text:s text:c=\"2\"/><text:span>b</text:span></text:p></table:table-cell>",
       "a  b\n", nullptr},
      {"number from its value, not its shown text",
       "<table:table-cell office:value-type=\"float\" office:value=\"1.5\"><text:p>1.50</text:p></table:table-cell>",
       "1.5\n", nullptr},
      {"percentage", "<table:table-cell office:value-type=\"percentage\" office:value=\"0.25\"><text:p>25%</text:p></table:table-cell>",
       "0.25\n", nullptr},
      {"boolean", "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"false\"><text:p>FALSE</text:p></table:table-cell>",
       "FALSE\n", nullptr},
      {"repeated cells", "<table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"float\" office:value=\"7\"/>",
       "7,7\n", nullptr},
      {"comment is not the text",
       "<table:table-cell office:value-type=\"string\"><office:annotation><text:p>note</text:p></office:annotation><text:p>Sol</text:p></table:table-cell>",
       "Sol\n", nullptr},
      {"date", "<table:table-cell table:number-columns-repeated=\"2\"/><table:table-cell office:value-type=\"date\" office:date-value=\"2024-01-01\"/>",
       nullptr, "book.xlsx:Sheet1!C1: a date"},
      {"time", "<table:table-cell office:value-type=\"time\" office:time-value=\"PT1H\"/>", nullptr,
       "Sheet1!A1: a date or time"},
      {"error value",
       "<table:table-cell table:formula=\"of:=1/0\" office:value-type=\"float\" office:value=\"0\" calcext:value-type=\"error\"><text:p>#DIV/0!</text:p></table:table-cell>",
       nullptr, "Sheet1!A1: the error value #DIV/0!"},
      {"formula without value", "<table:table-cell table:formula=\"of:=1+1\"/>", nullptr,
       "Sheet1!A1: a formula without a saved value"},
      {"two paragraphs", "<table:table-cell office:value-type=\"string\"><text:p>a</text:p><text:p>b</text:p></table:table-cell>",
       nullptr, "Sheet1!A1: the cell holds a line break"},
      {"comma", "<table:table-cell office:value-type=\"string\"><text:p>a,b</text:p></table:table-cell>",
       nullptr, "Sheet1!A1: the cell holds a comma"},
  };
  for (const CellCase& c : cases) {
    Read r = read_ods(std::string("<table:table-row>") + c.cell + "</table:table-row>");
    if (c.line) {
      EXPECT_TRUE(r.ok) << c.what << ": " << r.err;
      EXPECT_EQ(r.lines, c.line) << c.what;
    } else {
      EXPECT_FALSE(r.ok) << c.what;
      EXPECT_NE(r.err.find(c.error), std::string::npos) << c.what << ": " << r.err;
    }
  }
}

TEST(WorkbookCells, GeneralNumbers) {
  // Fifteen digits are kept: 1234567890123456 becomes 123456789012346 and a 0. 100000000000000.5
  // lies exactly half way and goes up, away from zero. The sixteen digits of 1.5e15 are still
  // written out, while 1e16 takes the scientific form.
  const struct {
    double value;
    const char* text;
  } cases[] = {{0, "0"},
               {-0.0, "0"},
               {1, "1"},
               {-7, "-7"},
               {100, "100"},
               {0.1, "0.1"},
               {0.1 + 0.2, "0.3"},
               {1.0000000000000002, "1"},
               {2.0 / 3, "0.666666666666667"},
               {1234567.125, "1234567.125"},
               {123456789012345.0, "123456789012345"},
               {1.5e15, "1500000000000000"},
               {100000000000000.5, "100000000000001"},
               {-1.5e-7, "-0.00000015"},
               {1e-10, "0.0000000001"},
               // Where LibreOffice writes three exponent digits ("1E+016"),
               // the spreadsheet's General format writes two.
               {1e16, "1E+16"},
               {1.23456789012345678e17, "1.23456789012346E+17"},
               {1e-15, "1E-15"},
               {-2.5e-20, "-2.5E-20"},
               {1e100, "1E+100"},
               // LibreOffice keeps all 16 digits here; the General format
               // keeps 15.
               {1234567890123456.0, "1234567890123460"}};
  for (const auto& c : cases)
    EXPECT_EQ(general_number(c.value), c.text) << c.text;
  // A plain decimal as stored gives the same text as its value does.
  for (const char* stored : {"0", "-0.0", "007", "1.50", "-123.456", "0.0000000001",
                             "0.00000000001", "123456789012345", "1234567890123456",
                             "1500000000000000", "10000000000000000", "0.30000000000000004",
                             "2.5E-3", "12000000", "-0.00000015", ".5", "5.", "-00.0100",
                             "000", "-", "0.000000000100", "99999999999999.9", "abc"}) {
    // Both sides start from the same strtod value, so this checks that working from the stored
    // text changes nothing: "007" must give "7", "0.00000000001" gives "1E-11" and
    // "10000000000000000" gives "1E+16". For "-" and "abc" strtod returns 0, so "0" is wanted
    // here.
    EXPECT_EQ(workbook::number_text(stored, std::strtod(stored, nullptr)),
              general_number(std::strtod(stored, nullptr)))
        << stored;
    // The same text when the value is only worked out where needed; no
    // text for what holds no number at all.
    char* end = nullptr;
    double value = std::strtod(stored, &end);
    std::string text;
    // strtod leaves `end` at the start when it finds no number, which tells "-" and "abc" from a
    // real 0.
    bool number = end != stored;
    EXPECT_EQ(workbook::number_cell_text(stored, &text), number) << stored;
    if (number) {
      EXPECT_EQ(text, general_number(value)) << stored;
    }
  }
}

TEST(WorkbookRows, EmptyRowsColumnsAndLineNumbers) {
  // Row 3 is empty, row 5 follows a gap, rows past the last are dropped,
  // and every line is as wide as the widest row.
  Read x = read_xlsx(
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
      "<row r=\"2\"><c r=\"B2\"><v>2</v></c></row>"
      "<row r=\"3\"><c r=\"A3\" s=\"0\"/></row>"
      "<row r=\"5\"><c r=\"A5\"><v>5</v></c><c r=\"D5\"><v>4</v></c></row>"
      "<row r=\"9\"><c r=\"A9\" s=\"0\"/></row>");
  ASSERT_TRUE(x.ok) << x.err;
  // D5 makes the sheet four columns wide, so each line has three commas. Row 4 is absent from the
  // markup and still gets its line.
  EXPECT_EQ(x.lines, "1,,,\n,2,,\n,,,\n,,,\n5,,,4\n");
  EXPECT_EQ(workbook_cell(x.text, 5, 4), "Sheet1!D5");
  EXPECT_EQ(workbook_cell(x.text, 6, 1), "");

  // Repeat counts fill the whole grid here: 1 + 2 + 1 + 1048572 rows make 1048576, and 1 + 1 +
  // 16382 cells make 16384. The empty repeats at the end must add neither lines nor commas, while
  // the two empty rows in between must stay.
  Read o = read_ods(
      "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>a</text:p></table:table-cell></table:table-row>"
      "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell table:number-columns-repeated=\"5\"/></table:table-row>"
      "<table:table-row><table:table-cell/><table:table-cell office:value-type=\"string\"><text:p>b</text:p></table:table-cell>"
      "<table:table-cell table:number-columns-repeated=\"16382\"/></table:table-row>"
      "<table:table-row table:number-rows-repeated=\"1048572\"><table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>");
  ASSERT_TRUE(o.ok) << o.err;
  EXPECT_EQ(o.lines, "a,\n,\n,\n,b\n");
}

TEST(WorkbookRows, WorksheetsByNameAndInTabOrder) {
  std::string x = zip_bytes(xlsx_parts({{"North", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"},
                                        {"South", "<row r=\"2\"><c r=\"B2\"><v>2</v></c></row>"}}));
  WorkbookOptions first;
  EXPECT_EQ(read_bytes(x, first).lines, "1\n");
  WorkbookOptions named;
  named.worksheet = "South";
  EXPECT_EQ(read_bytes(x, named).lines, ",\n,2\n");
  WorkbookOptions all;
  all.all_worksheets = true;
  Read r = read_bytes(x, all);
  // Each worksheet is padded to its own width: North's line has no comma, South's two lines have
  // one each.
  EXPECT_EQ(r.lines, "1\n,\n,2\n");
  EXPECT_EQ(workbook_cell(r.text, 1, 1), "North!A1");
  EXPECT_EQ(workbook_cell(r.text, 3, 2), "South!B2");
  WorkbookOptions missing;
  missing.worksheet = "East";
  Read m = read_bytes(x, missing);
  EXPECT_FALSE(m.ok);
  EXPECT_EQ(m.err, "book.xlsx: the workbook has no worksheet East");

  // North has no rows and adds no line, so reading all worksheets gives the same text as reading
  // South alone.
  std::string o = zip_bytes(ods_parts({{"North", ""}, {"South", "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"3\"/></table:table-row>"}}));
  EXPECT_EQ(read_bytes(o, named).lines, "3\n");
  EXPECT_EQ(read_bytes(o, all).lines, "3\n");
}

TEST(WorkbookHostile, RefusedWithAClearError) {
  // A good package with one part replaced, so that the error points at that part. The entity would
  // grow to just 60 letters, 6 times 10: the declaration itself is refused, not its size.
  Parts doctype = xlsx_parts({{"Sheet1", ""}});
  doctype["xl/workbook.xml"] =
      "<!DOCTYPE lol [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
      "<workbook>&b;</workbook>";
  // The target is relative to xl/, so the first ".." reaches the package root and the next two
  // would leave it.
  Parts outside = xlsx_parts({{"Sheet1", ""}});
  outside["xl/_rels/workbook.xml.rels"] =
      std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                  "relationships\"><Relationship Id=\"rId1\" Type=\"") +
      kRel + "/worksheet\" Target=\"../../../etc/passwd\"/></Relationships>";
  // Blanks deflate far tighter than 200 to 1. The 3 MiB of them also pass the 1 MiB set below as
  // free of the ratio rule; under the default of 16 MiB the ratio would not be asked.
  Parts bomb = xlsx_parts({{"Sheet1", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" +
                                          std::string(3 << 20, ' ')}});
  Parts beyond = xlsx_parts({{"Sheet1", "<row r=\"2000000\"><c r=\"A1\"><v>1</v></c></row>"}});
  // The last two cases fail at other stages: "Body,Sol" does not open as a zip, and a package of
  // content.xml alone is taken for an .ods, where </a> comes while <b> is still open.
  const struct {
    const char* what;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"entity declarations", zip_bytes(doctype), "declares a document type: refused"},
      {"a part outside the package", zip_bytes(outside), "leading outside the workbook"},
      {"zip bomb", zip_bytes(bomb), "unpacks to more than 200 times its packed size: refused as a zip bomb"},
      {"row past the last", zip_bytes(beyond), "a row past row 1048576"},
      {"no zip at all", "Body,Sol\n", "not a workbook that can be read"},
      {"not XML", zip_bytes({{"content.xml", "<a><b></a>"}}), "is not well-formed XML"},
  };
  // Limits as low as a test can reach; their defaults are far higher.
  WorkbookOptions low;
  low.ratio_free_bytes = 1 << 20;
  for (const auto& c : cases) {
    Read r = read_bytes(c.bytes, low);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.what << ": " << r.err;
  }
}

TEST(WorkbookHostile, PartsTooBigAreRefused) {
  WorkbookOptions small;
  small.max_part_bytes = 1 << 20;
  // 2 MiB is over the part limit of 1 MiB but under the 16 MiB free of the ratio rule, so it is
  // the size limit that refuses it.
  Read r = read_bytes(zip_bytes(xlsx_parts({{"Sheet1", std::string(2 << 20, ' ')}})), small);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.err, "book.xlsx: part xl/worksheets/sheet1.xml unpacks to more than 1 MiB: "
                   "refused as a zip bomb");
  WorkbookOptions short_text;
  short_text.max_text_bytes = 10;
  r = read_bytes(zip_bytes(xlsx_parts({{"Sheet1", "<row r=\"3\"><c r=\"J3\"><v>1</v></c></row>"}})),
                 short_text);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.err.find("text is longer than"), std::string::npos) << r.err;
}

TEST(WorkbookHostile, ExternalLinksAndMacrosAreNeverOpened) {
  Parts p = xlsx_parts({{"Sheet1", "<row r=\"1\"><c r=\"A1\"><f>[1]Other!A1</f><v>5</v></c></row>"}});
  std::string& rels = p["xl/_rels/workbook.xml.rels"];
  // Inserted before the closing tag, so that the part stays well-formed. `rels` refers to the
  // string inside `p`, so the change reaches the zip made below.
  rels.insert(rels.rfind("</Relationships>"),
              std::string("<Relationship Id=\"rX\" Type=\"") + kRel +
                  "/externalLinkPath\" Target=\"file:///../../secret.xlsx\" TargetMode=\"External\"/>"
                  "<Relationship Id=\"rV\" Type=\"http://schemas.microsoft.com/office/2006/"
                  "relationships/vbaProject\" Target=\"vbaProject.bin\"/>");
  // These bytes are no macro project, so a successful read shows that nothing needed them to be
  // one.
  p["xl/vbaProject.bin"] = "not even a project";
  Read r = read_bytes(zip_bytes(p));
  ASSERT_TRUE(r.ok) << r.err;
  EXPECT_EQ(r.lines, "5\n");
}

TEST(WorkbookFiles, OpenSheetReadsCsvAndWorkbooksAlike) {
  EXPECT_TRUE(is_workbook_path("a/Design.XLSX"));
  EXPECT_TRUE(is_workbook_path("d.ods"));
  EXPECT_TRUE(is_workbook_path("d.xlsm"));
  EXPECT_FALSE(is_workbook_path("d.csv"));
  // "xlsx" has four characters, fewer than the five of ".xlsx": the dot is needed.
  EXPECT_FALSE(is_workbook_path("xlsx"));

  std::string path = testing::TempDir() + "open_sheet.xlsx";
  std::string bytes = zip_bytes(xlsx_parts({{"Sheet1", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Body</t></is></c></row>"}}));
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  WorkbookText text;
  std::string err;
  std::FILE* sheet = open_sheet(path.c_str(), WorkbookOptions(), &text, &err);
  ASSERT_NE(sheet, nullptr) << err;
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, sheet), nullptr);
  EXPECT_STREQ(line, "Body\n");
  std::fclose(sheet);
  // A tab tells a workbook from a CSV sheet, which would leave `tabs` empty.
  ASSERT_EQ(text.tabs.size(), 1u);
  // Removing the file sets up the next check: the path still names a workbook, but opening it
  // fails.
  std::remove(path.c_str());

  EXPECT_EQ(open_sheet(path.c_str(), WorkbookOptions(), &text, &err), nullptr);
  // The same words as for a missing CSV file, without the file name in front that the other
  // workbook errors have.
  EXPECT_EQ(err, "trying to open input file " + path);
}

}  // namespace
