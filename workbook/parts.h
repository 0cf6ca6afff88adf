// The pieces the two workbook readers share: the package's parts streamed
// through the XML parser, and the rows of a worksheet written as lines.
#ifndef WORKBOOK_PARTS_H_
#define WORKBOOK_PARTS_H_

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <expat.h>

#include "workbook/workbook.h"

typedef struct zip zip_t;

namespace workbook {

// What stops a read: a message, and the cell it concerns when there is one.
struct Failure {
  std::string cell;
  std::string message;
};

// The open package and the limits its parts are read under.
struct Package {
  zip_t* zip = nullptr;
  const WorkbookOptions* options = nullptr;
};

// Element handlers of one part, with the state they keep in `user`. A
// handler that finds the part unreadable sets `failure`, which stops the
// parse.
struct XmlHandlers {
  void* user = nullptr;
  void (*start)(XmlHandlers* h, const char* name, const char** atts) = nullptr;
  void (*end)(XmlHandlers* h, const char* name) = nullptr;
  void (*text)(XmlHandlers* h, const char* s, int len) = nullptr;
  Failure failure;
};

bool has_part(const Package& pkg, const std::string& name);

// Streams the part `name` through the XML parser in blocks. Element and
// attribute names reach the handlers as "NAMESPACE|local" (local alone
// without a namespace). False with `failure` when the part is missing,
// too big, not well-formed, declares a document type, or a handler set
// its failure.
bool parse_part(const Package& pkg, const std::string& name, XmlHandlers* handlers,
                Failure* failure);

// The local part of a "NAMESPACE|local" name.
const char* local_name(const char* name);

// The value of the attribute with local name `local` (and, when `ns_part`
// is not null, a namespace holding that text), or null.
const char* attribute(const char** atts, const char* local, const char* ns_part = nullptr);

// Writes the rows of worksheets as CSV lines: each row up to its last
// cell, empty rows only where a later row holds something, every line
// padded with commas to the widest row of its worksheet.
struct RowWriter {
  std::FILE* out = nullptr;        // where the padded lines go
  std::FILE* unpadded = nullptr;   // the worksheet so far, before padding
  const WorkbookOptions* options = nullptr;
  WorkbookText* text = nullptr;
  std::string line;                // the row being built
  int line_cells = 0;              // cells in `line` so far
  long pending_empty = 0;          // empty rows not yet written
  int rows = 0;                    // rows of the worksheet written
  int width = 0;                   // widest row of the worksheet
  std::uint64_t bytes = 0;         // of all lines made
  int next_line = 1;
};

const int kMaxRows = 1048576;
const int kMaxColumns = 16384;

void start_worksheet(RowWriter* w, const std::string& name);
// Adds `text` as the cell at `column` (from 1, after the cells so far) of
// the current row; false with `failure` when it cannot be written.
bool add_cell(RowWriter* w, int column, const std::string& text, Failure* failure);
// Ends the current row, repeated `times`; an empty row is only counted.
bool end_row(RowWriter* w, long times, Failure* failure);
// Pads the worksheet's lines into `out`.
bool end_worksheet(RowWriter* w, Failure* failure);

// The row (from 1) of a worksheet where the next row goes.
inline long next_row_number(const RowWriter& w) { return w.rows + w.pending_empty + 1; }

// Checks that a cell's text can go into a line unchanged; false with the
// failure's message (the caller names the cell). A text holding a double
// quote is quoted as the CSV export quotes it.
bool cell_text_fits(std::string* text, Failure* failure);


bool read_xlsx(const Package& pkg, RowWriter* w, Failure* failure);
bool read_ods(const Package& pkg, RowWriter* w, Failure* failure);

// Messages for cells whose value no text carries faithfully.
extern const char kDateMessage[];
extern const char kNoValueMessage[];
std::string error_value_message(const std::string& value);

}  // namespace workbook

#endif  // WORKBOOK_PARTS_H_
