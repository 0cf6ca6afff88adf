// Reads the columns of one row as mapbake and sheetgen do, through the field
// reader, and finds where the row's cells do not line up with its columns:
// an empty cell that makes every later value move one column early, a cell
// that holds two values, a row that ends before its last column. Also the
// checks of single cells that both kinds of sheet share.
#ifndef SHEETLINT_ROW_READER_H_
#define SHEETLINT_ROW_READER_H_

#include <cstdint>

#include "common/field_reader.h"
#include "sheets/row_tables.h"
#include "sheetlint/findings.h"
#include "sheetlint/sheet_line.h"

struct RowReader {
  FieldReader fields;
  SheetLine* line;
  FindingSink* sink;
  const char* kind;            // the row kind word
  int kind_column;             // spreadsheet column of the row kind
  const sheets::Column* columns;  // the columns after the kind
  int column_count;
  int next;                    // index in `columns` of the next read
  int last_cell;               // cell index of the last value read
  bool shifted;                // some value so far stood out of its place
  int double_cell;             // the last cell reported for two values
  int first_missing;           // index of the first column past the line
                               // end, or -1
};

// Starts reading `l` (row kind and all); null when the line holds no token.
// With `cuts`, the field reader notes there every read of the row.
const char* start_row(RowReader* r, SheetLine* l, FindingSink* sink, FieldCuts* cuts = nullptr);

// Sets the columns of the row kind that start_row returned.
void set_row_columns(RowReader* r, const char* kind, const sheets::Column* columns,
                     int count);

// One value: where it stands, and whether it was there at all. `in_place`
// is false once any value of the row so far stood out of its column; such
// values are not checked further, the shift is the finding.
struct ReadValue {
  bool present;
  bool in_place;
  int column;          // spreadsheet column of its cell, 0 when missing
  const char* text;    // the cell text as cut, when present
  const char* number_end;  // where a number read from it ended; null when
                           // the value was read as no number
};

// Reads the next column of the row's table with the reader its type needs.
ReadValue read_name_column(RowReader* r, char* buf, int size);
ReadValue read_int_column(RowReader* r, int32_t* value);
ReadValue read_real_column(RowReader* r, float* value);

// Reads a route name behind the row's columns: route names form a list, so
// an empty cell between them moves nothing that matters.
ReadValue read_route_name(RowReader* r, char* buf, int size);

// Reports the row ending before its last column, if it did.
void finish_row(RowReader* r);

// Checks a number cell as read: not a number, text behind the number, a
// fraction in an integer column, outside the 32-bit range, not finite. The
// label names the column in messages. True when nothing was found.
bool check_int_cell(RowReader* r, const ReadValue& v, const char* label, int32_t value);
bool check_real_cell(RowReader* r, const ReadValue& v, const char* label, float value);

// The route names behind a route count: as many as the count says, none
// blank or longer than mapbake reads, and a route text that fits the map.
void check_route_list(RowReader* r, const ReadValue& count_value, int32_t count);

// A low-8-bit field: warns for a value outside 0 to 255.
void check_byte_range(RowReader* r, const ReadValue& v, const char* label, int32_t value);

// For a first token that is no row kind of `kinds`: reports a near miss
// (letter case, glued to the line end, cells cut by ';') as an error, and a
// row kind of the other sheet kind as a warning. `skipper` names the
// program that skips the row. Headings and notes give no finding.
void check_unknown_kind(FindingSink* sink, const SheetLine& l, const char* token, int column,
                        const char* const* kinds, int kind_count,
                        const char* const* other_kinds, int other_count,
                        const char* other_sheet, const char* skipper);

#endif  // SHEETLINT_ROW_READER_H_
