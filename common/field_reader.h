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

struct FieldCuts;

struct FieldReader {
  char* cursor = nullptr;       // position in the current line
  char* line = nullptr;         // where the current line starts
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

  // A second reader of a row that another reader has read already: each
  // read is taken from `replay` while it asks for what the first reader's
  // read at that place was; from the first that differs on, the rest of
  // the line as read (`replay_raw`) is copied to `spare` and cut there.
  FieldCuts* record = nullptr;        // notes every read of the line here
  const FieldCuts* replay = nullptr;
  int replayed = 0;                   // reads taken from `replay` so far
  const char* replay_raw = nullptr;
  char* spare = nullptr;              // a line buffer
};

// What one read of a line found: what it left in the reader, its value,
// and where it left the line.
enum FieldRead : unsigned char { kReadKind, kReadName, kReadInt, kReadReal };
struct FieldCut {
  FieldRead read;
  FieldStatus status;
  bool read_whole;
  bool whole_out_of_range;
  int after;                // the cursor's offset in the line behind the read
  const char* token;
  const char* number_end;
  long long whole;
  union {
    int32_t integer;
    float real;
    struct {
      const char* text;     // where the trimmed name starts
      int length;           // and its length, before any buffer cut it
    } name;
  } value;
};

// The reads of one line in the order made, pointing into the line that the
// first reader cut: valid as long as that line stands. A line read in more
// reads than are kept is replayed up to the last kept, and read afresh on.
const int kMostFieldCuts = 96;
struct FieldCuts {
  int count = 0;
  FieldCut cut[kMostFieldCuts];
};

// Starts reading `line` and returns its first token, cut at blank, tab or
// comma, or null when the line holds none.
char* read_row_kind(FieldReader* r, char* line);

// As read_row_kind, for a row that an earlier reader read with `cuts`
// noted: `raw` is the row as read, and `spare` a line buffer in case the
// reads here go otherwise. Null `cuts`: the row is copied and read afresh.
const char* replay_row_kind(FieldReader* r, const FieldCuts* cuts, const char* raw, char* spare);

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
