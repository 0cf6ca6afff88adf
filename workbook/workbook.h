// Reads a worksheet of an .xlsx (.xlsm) or .ods workbook as the lines that
// a spreadsheet program's "save as CSV (UTF-8, comma separated)" writes for
// it, so that the sheet readers take it exactly as they take a CSV sheet.
//
// The workbook is data only: its parts are read in memory, entry by entry,
// never extracted to disk; macros are never looked at; links to other
// files are ignored; an XML part that declares a document type (and with
// it entities) is refused.
#ifndef WORKBOOK_WORKBOOK_H_
#define WORKBOOK_WORKBOOK_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct WorkbookOptions {
  std::string worksheet;        // the worksheet to read; empty: the first
  bool all_worksheets = false;  // every worksheet in tab order, one after another
  // A part that unpacks to more than max_part_bytes, or (past
  // ratio_free_bytes: small parts of repeated markup pack very tightly)
  // to more than max_ratio times its packed size, is taken for a zip bomb.
  std::uint64_t max_part_bytes = std::uint64_t(1) << 30;
  std::uint64_t max_ratio = 200;
  std::uint64_t ratio_free_bytes = std::uint64_t(16) << 20;
  std::uint64_t max_text_bytes = std::uint64_t(1) << 30;  // of the CSV lines made
};

// One worksheet among the lines made: its lines are first_line to
// first_line + lines - 1, the first being its row 1.
struct WorkbookTab {
  std::string name;
  int first_line = 1;
  int lines = 0;
};

struct WorkbookText {
  std::vector<WorkbookTab> tabs;
  // When reading failed: the cell that stopped it ("Sheet1!C7"), if one
  // did, and what is wrong, without the file name.
  std::string failed_cell;
  std::string failed_message;
};

// Whether `path` names a workbook: it ends in .xlsx, .xlsm or .ods, in any
// letter case.
bool is_workbook_path(const char* path);

// Writes the CSV lines of the workbook at `path` to `out`. False with
// `err` ("FILE:Sheet1!C7: what is wrong", or "FILE: what is wrong") and
// the parts of it in `text` when the workbook cannot be read faithfully.
bool workbook_to_csv(const char* path, const WorkbookOptions& options, std::FILE* out,
                     WorkbookText* text, std::string* err);

// The same for a workbook held in memory (`what` names it in messages).
bool workbook_bytes_to_csv(const void* data, std::size_t size, const char* what,
                           const WorkbookOptions& options, std::FILE* out, WorkbookText* text,
                           std::string* err);

// "Sheet1!C7" for a sheet line and spreadsheet column (from 1) of the
// lines made; "" when the line is not one of them.
std::string workbook_cell(const WorkbookText& text, int line, int column);

// The tab holding sheet line `line`, or null.
const WorkbookTab* workbook_tab_of(const WorkbookText& text, int line);

// Spreadsheet column letters: 1 is "A", 27 is "AA".
std::string column_letters(int column);

namespace workbook {
// "Sheet1!C7" for row 7, column 3 of worksheet Sheet1.
std::string cell_name(const std::string& sheet, long row, int column);
// general_number of a number cell's value, `stored` being its text in the
// workbook; the same text, found faster for a plain decimal.
std::string number_text(const std::string& stored, double value);
// The text of a number cell whose workbook text is `stored`, as
// number_text gives it; false when `stored` is no number. The value is
// only worked out when the text is not a plain decimal already.
bool number_cell_text(const std::string& stored, std::string* text);
}  // namespace workbook

// A number as the General format writes it: the shortest text that reads
// back as the same value, at most 15 significant digits, '.' as decimal
// point, no thousands separators; scientific ("1E+16", "1.5E-11") below
// 1E-10 and from 1E+16 on, where the spreadsheet programs switch.
std::string general_number(double value);

// "--worksheet NAME" or "--worksheet=NAME" at argv[i]: sets `name` and
// returns the words it takes (2 or 1); 0 when argv[i] is another word, -1
// when the name is missing.
int worksheet_option(int argc, const char* const* argv, int i, std::string* name);

// Takes every --worksheet option out of the words of a command line.
// False when one lacks its name.
bool take_worksheet_options(int argc, const char* const* argv, std::vector<const char*>* rest,
                            WorkbookOptions* options);

// Opens a sheet for reading: a CSV file as it is, a workbook as its CSV
// lines in an unnamed temporary file that goes when closed (the readers
// go over a sheet more than once). `text` describes the workbook (no tabs
// for a CSV file). Null with `err` when it cannot be opened or read; a
// missing or unreadable file gives "trying to open input file PATH".
std::FILE* open_sheet(const char* path, const WorkbookOptions& options, WorkbookText* text,
                      std::string* err);

#endif  // WORKBOOK_WORKBOOK_H_
