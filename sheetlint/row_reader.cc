/*
 * Reads a sheet row value by value through the field reader and compares where each value stands
 * with the column it is read for, so that empty cells, doubled values and short rows become
 * findings. start_row comes first and resets the RowReader, set_row_columns then gives it the
 * column table, the read calls follow in column order, and finish_row looks at what was missing.
 * Each read ends in one placing step, which moves the shared cell position and shift flag on. The
 * cell checks take the ReadValue that a read returned and stay silent when it is missing or
 * displaced.
 */
#include "sheetlint/row_reader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/text.h"
#include "mapfile/map_format.h"
#include "sheetlint/kind_spelling.h"

namespace {

// A cell's text as messages show it: the token without its line end.
ShownName cell_shown(const char* token) {
  char buf[80];
  std::size_t n = 0;
  while (token[n] && n < sizeof buf - 1)
    ++n;
  // The last token of a line can still carry its line end, which would break the message in two;
  // trailing blanks go with it.
  while (n > 0 && is_sheet_space(static_cast<unsigned char>(token[n - 1])))
    --n;
  std::memcpy(buf, token, n);
  buf[n] = '\0';
  return shown(buf);
}

// "X" or "X to Y": the labels of columns `from` to the row's last.
struct LabelRange {
  char text[96];
};
// Needs at least one column, since it indexes the last. A `from` at or past the last column gives
// that one label alone, so there is no "X to X".
LabelRange labels_from(const RowReader& r, int from) {
  LabelRange l;
  int last = r.column_count - 1;
  if (from >= last)
    std::snprintf(l.text, sizeof l.text, "%s", r.columns[last].label);
  else
    std::snprintf(l.text, sizeof l.text, "%s to %s", r.columns[from].label,
                  r.columns[last].label);
  return l;
}

// A run of empty cells can be longer than the columns left, so an index counted along it may pass
// the table; it then stands for the last column.
int clamp_index(const RowReader& r, int index) {
  return index < r.column_count ? index : r.column_count - 1;
}

void report_empty_cell(RowReader* r, int cell, int index) {
  int i = clamp_index(*r, index);
  report(r->sink, kError, r->line->line, r->line->column_base + cell + 1,
         "empty cell where %s reads %s: %s will each take the value one column to the right",
         r->kind, r->columns[i].label, labels_from(*r, i).text);
}

// `index` is the column of the second value in the cell, the first one that lands too far left.
void report_two_values(RowReader* r, int cell, int index) {
  int i = clamp_index(*r, index);
  char text[80];
  cell_text(r->line->cells, cell, text, sizeof text);
  // A row kind and a name in one cell read as meant; only the columns no
  // longer line up with the sheet's headings.
  bool kind_cell = r->line->column_base + cell + 1 == r->kind_column;
  // The row kind's own cell gives a warning, any other cell an error.
  report(r->sink, kind_cell ? kWarning : kError, r->line->line,
         r->line->column_base + cell + 1,
         "cell '%s' holds two values: %s will each take the value one column to the left",
         shown(text).text, labels_from(*r, i).text);
}

// Places the value that the field reader just took against the cells.
ReadValue place_value(RowReader* r, bool in_table) {
  // Zeroed, so a missing value goes back as not present, not in place, in column 0 and with null
  // pointers.
  ReadValue v{};
  // `next` moves on for a missing value too, so later reads keep their column index. A route name
  // has no table column and leaves `next` alone.
  int index = in_table ? r->next++ : r->column_count;
  const char* token = r->fields.token;
  if (r->fields.status == kFieldMissing || token == nullptr) {
    // Only the first missing column is kept: finish_row takes everything from there to the last
    // column as missing.
    if (in_table && r->first_missing < 0)
      r->first_missing = index;
    return v;
  }
  // Values come in line order: the search starts at the last one's cell.
  int cell = cell_at_from(r->line->cells, static_cast<int>(token - r->line->work), r->last_cell);
  v.present = true;
  v.column = r->line->column_base + cell + 1;
  v.text = token;
  v.number_end = r->fields.number_end;
  if (in_table) {
    // A value in the same cell as the one before it is a second value there. `double_cell` keeps a
    // third or fourth value in that cell from being reported again.
    if (cell == r->last_cell && cell != r->double_cell) {
      report_two_values(r, cell, index);
      r->double_cell = cell;
    }
    // Each cell passed over is charged to the column that should have stood there. With the last
    // value in cell 2, this one in cell 5 and index 2, cells 3 and 4 are reported for columns 2
    // and 3.
    for (int c = r->last_cell + 1; c < cell; ++c)
      report_empty_cell(r, c, index + (c - r->last_cell - 1));
    // In step means exactly one cell further. The flag stays set for the rest of the row, even if
    // a doubled value and an empty cell later cancel out.
    if (cell != r->last_cell + 1)
      r->shifted = true;
  }
  r->last_cell = cell;
  // Taken after the flag is updated, so the very value that reveals a shift already counts as out
  // of place.
  v.in_place = !r->shifted;
  return v;
}

// Route names are read whole here, to tell one that mapbake cuts.
const int kRouteNameSize = 1024;

// "1 route name follows", "2 route names follow".
struct FollowPhrase {
  char text[48];
};
FollowPhrase names_follow(int names) {
  FollowPhrase f;
  std::snprintf(f.text, sizeof f.text, "%d route name%s follow%s", names, common::plural(names),
                names == 1 ? "s" : "");
  return f;
}

// `names` must be the full number of names on the row, also those past the count. Equal numbers
// give no finding.
void report_count_mismatch(RowReader* r, const ReadValue& v, int32_t count,
                           int names) {
  int line = r->line->line;
  if (count < 0 && names == 0) {
    report(r->sink, kWarning, line, v.column,
           "route count %d is negative: the route text is left empty", count);
  } else if (count < 0) {
    // A negative count with names behind it loses them, hence an error, where the one without
    // names is a warning.
    report(r->sink, kError, line, v.column, "route count is %d, but %s: all are left out",
           count, names_follow(names).text);
  } else if (count > names) {
    // Count 3 with 1 name gives 2 more, read as empty names.
    int missing = count - names;
    report(r->sink, kError, line, v.column,
           "route count is %d, but %s: mapbake reads %d more as %s", count,
           names_follow(names).text, missing, missing == 1 ? "an empty name" : "empty names");
  } else if (count < names) {
    int left_out = names - count;
    report(r->sink, kError, line, v.column,
           "route count is %d, but %s: the last %d %s left out", count,
           names_follow(names).text, left_out, left_out == 1 ? "is" : "are");
  }
}

bool only_space(const char* p) {
  for (; *p; ++p)
    if (!is_sheet_space(static_cast<unsigned char>(*p)))
      return false;
  return true;
}

}  // namespace

// On a null return `last_cell` and `kind_column` are not set, so no column may be read then. The
// table is empty until set_row_columns is called.
const char* start_row(RowReader* r, SheetLine* l, FindingSink* sink, FieldCuts* cuts) {
  r->fields = FieldReader();
  r->fields.record = cuts;
  r->line = l;
  r->sink = sink;
  r->kind = "";
  r->columns = nullptr;
  r->column_count = 0;
  r->next = 0;
  r->shifted = false;
  r->double_cell = -1;
  r->first_missing = -1;
  const char* token = read_row_kind(&r->fields, l->work);
  if (token == nullptr)
    return nullptr;
  // Placing starts from the row kind's own cell, so the first column is expected in the cell right
  // behind it, wherever the kind stands.
  r->last_cell = cell_at(l->cells, static_cast<int>(token - l->work));
  r->kind_column = l->column_base + r->last_cell + 1;
  return token;
}

// Keeps the pointers, so `kind` and `columns` must last as long as the row is read. `count` must
// be at least 1 for the messages, which index the last column.
void set_row_columns(RowReader* r, const char* kind, const sheets::Column* columns,
                     int count) {
  r->kind = kind;
  r->columns = columns;
  r->column_count = count;
}

// The field read must come first: place_value works from the token and status it leaves in
// `fields`.
ReadValue read_name_column(RowReader* r, char* buf, int size) {
  read_name_field(&r->fields, buf, size);
  return place_value(r, true);
}

ReadValue read_int_column(RowReader* r, int32_t* value) {
  *value = read_int_field(&r->fields);
  return place_value(r, true);
}

ReadValue read_real_column(RowReader* r, float* value) {
  *value = read_real_field(&r->fields);
  return place_value(r, true);
}

// Reports no empty or doubled cells and leaves the shift flag as the table columns set it, but
// still moves `last_cell` on.
ReadValue read_route_name(RowReader* r, char* buf, int size) {
  read_name_field(&r->fields, buf, size);
  return place_value(r, false);
}

void finish_row(RowReader* r) {
  if (r->first_missing < 0)
    return;
  // Missing values behind empty cells are those cells' doing; only a row
  // that stops short of its last column is reported here.
  int last_column = r->kind_column + r->column_count;
  // With the kind in column 1 and four columns, the row should reach column 5. If its last filled
  // cell is column 3, the finding points at column 4; if an empty cell lies inside but column 5 is
  // filled, nothing is reported here.
  int ends_at = r->line->column_base + r->line->cells.last_filled + 1;
  if (ends_at >= last_column)
    return;
  // Both start true and each missing column rules one out. A mix of numbers and names leaves both
  // false, and the message then says nothing of what is read instead.
  bool numbers = true;
  bool names = true;
  for (int i = r->first_missing; i < r->column_count; ++i) {
    bool is_name = sheets::is_text_column(r->columns[i].type);
    numbers = numbers && !is_name;
    names = names && is_name;
  }
  bool one = r->first_missing == r->column_count - 1;
  const char* read_as = numbers ? " and read as 0"
                        : names ? (one ? " and read as an empty name" : " and read as empty names")
                                : "";
  report(r->sink, kError, r->line->line, ends_at + 1,
         "%s row ends at column %d, but it reads up to column %d (%s): %s %s missing%s", r->kind,
         ends_at, last_column, r->columns[r->column_count - 1].label,
         labels_from(*r, r->first_missing).text, one ? "is" : "are", read_as);
}

bool check_int_cell(RowReader* r, const ReadValue& v, const char* label, int32_t value) {
  // True here means only that this check has nothing to add, not that the cell holds a good
  // number.
  if (!v.present || !v.in_place)
    return true;
  const char* t = v.text;
  // The field reader's last read was most often of this very cell: what it
  // found is taken, and any other cell is read again.
  const FieldReader& f = r->fields;
  char* end = const_cast<char*>(f.number_end);
  bool out_of_range = f.whole_out_of_range;
  long long whole = f.whole;
  // The kept result counts only if that last read was of a whole number and of this same token,
  // compared by address.
  if (!f.read_whole || f.token != t || end == nullptr)
    whole = read_int_text(t, &end, &out_of_range);
  // A number such as 3000000000 fits `long long` but not 32 bits, so the bounds are tested besides
  // the reader's own flag.
  out_of_range = out_of_range || whole < INT32_MIN || whole > INT32_MAX;
  int line = r->line->line;
  if (end == t) {
    report(r->sink, kError, line, v.column, "%s '%s' is not a number; it is read as 0", label,
           cell_shown(t).text);
    return false;
  }

  // "4.0" reads as 4 and is fine; "3.7" loses its fraction.
  const char* rest = end;
  // Any digit but 0 behind the point counts: "4.50" has a fraction, while "4." and "4.00" have
  // none.
  bool fraction = false;
  if (*rest == '.') {
    for (++rest; *rest >= '0' && *rest <= '9'; ++rest)
      fraction = fraction || *rest != '0';
  }
  // Tested before the fraction and the range, so "3.7x" is an error for its text and gets no
  // second finding.
  if (!only_space(rest)) {
    report(r->sink, kError, line, v.column, "%s '%s' is not a number; it is read as %d", label,
           cell_shown(t).text, value);
    return false;
  }
  if (fraction) {
    report(r->sink, kWarning, line, v.column, "%s '%s' is not a whole number; it is read as %d",
           label, cell_shown(t).text, value);
    return false;
  }
  if (out_of_range) {
    report(r->sink, kWarning, line, v.column,
           "%s '%s' is outside the 32-bit range; it is read as %d", label, cell_shown(t).text,
           value);
    return false;
  }
  return true;
}

bool check_real_cell(RowReader* r, const ReadValue& v, const char* label, float value) {
  if (!v.present || !v.in_place)
    return true;
  const char* t = v.text;
  // The field reader noted where the number ended; a value made elsewhere
  // is read again.
  char* end = const_cast<char*>(v.number_end);
  if (end == nullptr)
    read_real_text(t, &end);
  int line = r->line->line;
  if (end == t) {
    report(r->sink, kError, line, v.column, "%s '%s' is not a number; it is read as 0", label,
           cell_shown(t).text);
    return false;
  }
  if (!only_space(end)) {
    report(r->sink, kError, line, v.column, "%s '%s' is not a number; it is read as %g", label,
           cell_shown(t).text, static_cast<double>(value));
    return false;
  }
  // Looks at the 32-bit value, not the text: a well-formed number can still be too large for a
  // float.
  if (!std::isfinite(value)) {
    report(r->sink, kError, line, v.column, "%s '%s' is not a finite 32-bit real", label,
           cell_shown(t).text);
    return false;
  }
  return true;
}

void check_byte_range(RowReader* r, const ReadValue& v, const char* label, int32_t value) {
  if (!v.present || !v.in_place || (value >= 0 && value <= 255))
    return;
  // The cast to unsigned makes the mask well defined for negative values: 300 is shown as 44, and
  // -1 as 255.
  report(r->sink, kWarning, r->line->line, v.column,
         "%s %d does not fit its 8-bit field; it is stored as %d", label, value,
         static_cast<int>(static_cast<uint32_t>(value) & 0xFF));
}

namespace {

bool same_ignoring_case(const char* a, const char* b) {
  return text_distance(a, b, 0) == 0;
}

}  // namespace

// The tests run from the most certain cause to the vaguest, and the first that matches ends the
// check, so a row gets one explanation.
void check_unknown_kind(FindingSink* sink, const SheetLine& l, const char* token, int column,
                        const char* const* kinds, int kind_count,
                        const char* const* other_kinds, int other_count,
                        const char* other_sheet, const char* skipper) {
  // Spreadsheets set to other regions save cells separated by ';'.
  for (int i = 0; i < kind_count; ++i) {
    std::size_t k = std::strlen(kinds[i]);
    // The ';' must follow the whole kind word, so a longer word that merely begins like a kind
    // does not match.
    if (std::strncmp(token, kinds[i], k) == 0 && token[k] == ';') {
      report(sink, kError, l.line, column,
             "cells are separated by ';', but %s reads only commas and skips the row", skipper);
      return;
    }
  }

  // The token without the line end that may have stuck to it.
  char word[64];
  std::size_t n = std::strlen(token);
  // Noted before the line end is stripped, since afterwards the word looks just like a proper row
  // kind.
  bool glued = n > 0 && (token[n - 1] == '\n' || token[n - 1] == '\r');
  while (n > 0 && (token[n - 1] == '\n' || token[n - 1] == '\r'))
    --n;
  if (n == 0 || n >= sizeof word)
    return;  // a blank line, or longer than any row kind: a note
  std::memcpy(word, token, n);
  word[n] = '\0';

  for (int i = 0; i < kind_count; ++i) {
    if (glued && std::strcmp(word, kinds[i]) == 0) {
      report(sink, kError, l.line, column,
             "'%s' alone on its line is no row kind: the line end belongs to it, and %s "
             "skips the row",
             word, skipper);
      return;
    }
  }
  // Must come after the glued test: a correctly spelled kind with its line end stuck on would
  // match here too and be blamed on letter case.
  for (int i = 0; i < kind_count; ++i) {
    if (same_ignoring_case(word, kinds[i])) {
      report(sink, kError, l.line, column,
             "'%s' is no row kind, letter case counts: %s skips the row; did you mean '%s'?",
             word, skipper, kinds[i]);
      return;
    }
  }
  for (int i = 0; i < other_count; ++i) {
    if (std::strcmp(word, other_kinds[i]) == 0) {
      report(sink, kWarning, l.line, column, "%s rows belong in %s sheets; %s skips the row",
             word, other_sheet, skipper);
      return;
    }
  }
  check_kind_spelling(sink, l.line, column, word, kinds, kind_count, skipper);
}

// `v` is the count's own cell, where findings about the count are placed; findings about a name go
// to that name's cell.
void check_route_list(RowReader* r, const ReadValue& v, int32_t count) {
  int line = r->line->line;
  int names = 0;
  // 64 bits, because a count near the 32-bit limit is added to it below.
  int64_t text_length = 0;  // with one ';' behind each name
  bool too_long = false;
  // Larger than what mapbake keeps of a name, so that the length below can show a name is too
  // long.
  char name[kRouteNameSize];
  for (;;) {
    ReadValue n = read_route_name(r, name, sizeof name);
    if (!n.present)
      break;
    // Names past the count are still read, to get the total, but not checked or measured. With a
    // negative count that is every name.
    if (++names > count)
      continue;
    std::size_t length = std::strlen(name);
    if (name[0] == '\0')
      report(r->sink, kWarning, line, n.column,
             "blank route name: it adds an empty entry to the route list");
    if (length > static_cast<std::size_t>(mapfile::kMapNameSize - 1)) {
      report(r->sink, kWarning, line, n.column,
             "route name '%s' is longer than the %d characters mapbake reads; it is cut",
             shown(name).text, mapfile::kMapNameSize - 1);
      // The total takes the cut length, as the rest of the name does not reach the map.
      length = mapfile::kMapNameSize - 1;
    }
    text_length += static_cast<int64_t>(length) + 1;
    // Reported once, at the name that crosses the limit; later names are still counted.
    if (text_length > mapfile::kRouteTextSize - 1 && !too_long) {
      report(r->sink, kError, line, n.column,
             "the route list passes the %d characters a map file keeps; mapbake stops here",
             mapfile::kRouteTextSize - 1);
      too_long = true;
    }
  }
  // Names missing behind the count each add a lone ';'.
  if (count > names)
    text_length += count - names;
  // Here the count is at fault, not a name, so its cell is named. Count 5 with "Halcyon" and
  // "Meridian" makes 8 + 9 characters, and 3 more for the missing names: 20.
  if (text_length > mapfile::kRouteTextSize - 1 && !too_long)
    report(r->sink, kError, line, v.column,
           "route count %d makes the route list pass the %d characters a map file keeps; "
           "mapbake stops here",
           count, mapfile::kRouteTextSize - 1);
  report_count_mismatch(r, v, count, names);
}

