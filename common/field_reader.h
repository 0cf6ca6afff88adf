// Cuts one line of a comma-separated sheet into fields, in place.
//
// The reader knows no quoting: runs of separators count as one, so an empty
// cell is no field at all. Row kinds and numbers end at blank, tab or comma;
// names end at commas only and are trimmed of white space. All reads of one
// line share one cursor, so a field can be read only once.
#ifndef COMMON_FIELD_READER_H_
#define COMMON_FIELD_READER_H_

#include <cstdint>
#include <cstdio>

// What the last read found.
enum FieldStatus {
  kFieldOk = 0,
  kFieldMissing,    // the line ended before this column
  kFieldNotNumber,  // a number cell that does not begin with a number
};

struct FieldReader {
  char* cursor = nullptr;       // position in the current line
  int line_number = 0;          // sheet line of the current row, from 1
  int column = 0;               // columns consumed so far; the row kind is 1
  const char* row_kind = "";    // for warnings
  std::FILE* out = nullptr;     // warnings and name echoes; null: silent
  bool echo_names = false;      // print "Name :%s: %d" for each name
  FieldStatus status = kFieldOk;
  int warnings = 0;             // warnings printed (or that would have been)
  const char* token = nullptr;  // where the last read's cell text starts in
                                // the line; null when the line had ended
  const char* number_end = nullptr;  // where the last number read ended (at
                                     // `token` when none began there); null
                                     // after any other read
  bool read_whole = false;           // the last read was of an integer:
  long long whole = 0;               // its value before it was cut to 32 bits
  bool whole_out_of_range = false;   // and whether strtoll found it too big
};

// Starts reading `line` and returns its first token, cut at blank, tab or
// comma, or null when the line holds none.
char* read_row_kind(FieldReader* r, char* line);

// Reads the next name, cut at commas and trimmed, into `buf` of `size` bytes
// (cut short to fit). Missing at the end of the line: the empty text.
void read_name_field(FieldReader* r, char* buf, int size);

// Reads the next integer as "%d" would: the longest decimal start of the
// cell, kept to its low 32 bits. Missing or not a number: 0.
int32_t read_int_field(FieldReader* r);

// The integer at `text` as strtoll reads it in base 10, with the same value
// and end; `out_of_range` is set where strtoll reports ERANGE.
long long read_int_text(const char* text, char** end, bool* out_of_range);

// Reads the next real as "%f" into a 32-bit float would. Missing or not a
// number: 0.
float read_real_field(FieldReader* r);

// The real at `text` as strtof reads it, with the same value and end
// (`*end` is `text` when no number begins there). Plain decimals, most of
// a sheet's numbers, are read without strtof wherever one double
// operation gives their float exactly.
float read_real_text(const char* text, char** end);

// White space as names are trimmed of: 0x20 and 0x09 to 0x0D only.
// (Inline: the checks ask it of nearly every byte of a sheet.)
inline bool is_sheet_space(unsigned char c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

#endif  // COMMON_FIELD_READER_H_
