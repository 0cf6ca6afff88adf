#include "sheetlint/cell_checks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/byte_words.h"
#include "common/field_reader.h"
#include "common/text.h"
#include "sheets/row_tables.h"

namespace {

// Whether `c` ends a row kind as the field reader cuts it.
bool ends_kind(char c) {
  return c == '\0' || c == ' ' || c == '\t' || c == ',';
}

// The row kind that starts at `token` (and ends as the field reader cuts
// it) without surrounding double quotes and line end, in `buf`.
void bare_kind(const char* token, char* buf, std::size_t size) {
  if (*token == '"')
    ++token;
  std::size_t n = 0;
  while (!ends_kind(token[n]) && token[n] != '"' && token[n] != '\n' && token[n] != '\r' &&
         n + 1 < size)
    ++n;
  std::memcpy(buf, token, n);
  buf[n] = '\0';
}

// How many cells after the kind the row of `word` reads; -1 for no row
// kind, and `*routes` set when a route count and its names follow.
int cells_after_kind(SheetKind kind, const char* word, bool* routes) {
  *routes = false;
  if (kind == kSystemSheet) {
    const sheets::SystemRowKind* k = sheets::find_system_row(word);
    if (k == nullptr)
      return -1;
    *routes = k->takes_route;
    return k->column_count;
  }
  const sheets::DesignRowKind* k = sheets::find_design_row(word);
  if (k == nullptr)
    return -1;
  *routes = k->takes_route;
  return k->column_count;
}

// The last cell of the route names that a count in cell `count_cell` asks
// for; empty cells between them are passed over, as the reader does.
int last_route_cell(const SheetLine& l, int count_cell) {
  char text[32];
  cell_text(l.cells, count_cell, text, sizeof text);
  long count = std::strtol(text, nullptr, 10);
  int last = count_cell;
  for (int c = count_cell + 1; c < l.cells.count && count > 0; ++c) {
    if (cell_filled(l.cells, c)) {
      last = c;
      --count;
    }
  }
  return last;
}

// Where the cell's text starts, past leading white space.
const char* cell_start(const SheetLine& l, int cell) {
  const char* p = l.raw + l.cells.start[cell];
  const char* end = l.raw + l.cells.end[cell];
  while (p < end && is_sheet_space(static_cast<unsigned char>(*p)))
    ++p;
  return p;
}

// Whether cell `cell` ends in a double quote (white space aside).
bool ends_in_quote(const SheetLine& l, int cell) {
  const char* begin = l.raw + l.cells.start[cell];
  const char* p = l.raw + l.cells.end[cell];
  while (p > begin && is_sheet_space(static_cast<unsigned char>(p[-1])))
    --p;
  return p > begin && p[-1] == '"';
}

void report_quoted_cell(FindingSink* sink, SheetKind kind, const SheetLine& l, int first,
                        int cell) {
  char text[80];
  cell_text(l.cells, cell, text, sizeof text);
  int column = l.column_base + cell + 1;
  if (cell == first) {
    report(sink, kError, l.line, column,
           "cell '%s' begins with a double quote: these sheets know no quoting, so the quotes "
           "stay part of the row kind: %s skips the row",
           shown(text).text, kind == kSystemSheet ? "mapbake" : "sheetgen");
    return;
  }
  // A quote closed in the same cell only stays in the text; one that is
  // closed further on had a comma inside, which cut the cell.
  const char* start = cell_start(l, cell);
  bool closed_here = std::strchr(start + 1, '"') != nullptr &&
                     std::strchr(start + 1, '"') < l.raw + l.cells.end[cell];
  int closing = -1;
  for (int c = cell; !closed_here && c < l.cells.count && closing < 0; ++c)
    if (c > cell && ends_in_quote(l, c))
      closing = c;
  if (closed_here) {
    report(sink, kError, l.line, column,
           "cell '%s' begins with a double quote: these sheets know no quoting, so the quotes "
           "stay part of the name",
           shown(text).text);
  } else if (closing > 0) {
    char whole[80];
    int begin = l.cells.start[cell];
    int end = l.cells.end[closing];
    while (end > begin && (l.raw[end - 1] == '\n' || l.raw[end - 1] == '\r'))
      --end;
    int n = end - begin;
    if (n > static_cast<int>(sizeof whole) - 1)
      n = sizeof whole - 1;
    std::memcpy(whole, l.raw + begin, static_cast<std::size_t>(n));
    whole[n] = '\0';
    report(sink, kError, l.line, column,
           "cell '%s' begins with a double quote: these sheets know no quoting, so the quotes "
           "stay part of the name and the comma in '%s' splits it into %d cells",
           shown(text).text, shown(whole).text, closing - cell + 1);
  } else {
    report(sink, kError, l.line, column,
           "cell '%s' begins with a double quote: these sheets know no quoting, so the quotes "
           "stay part of the name and a comma inside splits the cell",
           shown(text).text);
  }
}

// Bytes as messages show them: what is not UTF-8 text, and control
// characters, as \xNN.
struct ShownBytes {
  char text[4 * 60 + 4];
};
ShownBytes shown_bytes(const char* text, std::size_t size) {
  ShownBytes s;
  std::size_t n = 0;
  std::size_t i = 0;
  for (; i < size && n + 4 < sizeof s.text - 4; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c >= 0x7F)
      n += static_cast<std::size_t>(std::snprintf(s.text + n, 5, "\\x%02X", c));
    else
      s.text[n++] = static_cast<char>(c);
  }
  if (i < size) {
    std::memcpy(s.text + n, "...", 3);
    n += 3;
  }
  s.text[n] = '\0';
  return s;
}

// The first cell from `first` to `last` whose text is not UTF-8, or -1.
int cell_not_utf8(const SheetLine& l, int first, int last) {
  for (int c = first + 1; c <= last; ++c) {
    const char* begin = cell_start(l, c);
    const char* end = l.raw + l.cells.end[c];
    while (end > begin && is_sheet_space(static_cast<unsigned char>(end[-1])))
      --end;
    if (!is_utf8(begin, static_cast<std::size_t>(end - begin)))
      return c;
  }
  return -1;
}

void not_utf8_message(const char* bytes, int lines, char* message) {
  const std::size_t size = kFindingMessageSize;
  if (lines <= 1)
    std::snprintf(message, size,
                  "'%s' is not UTF-8 text: names become file names and text in the game; save "
                  "the sheet as CSV in UTF-8",
                  bytes);
  else
    std::snprintf(message, size,
                  "'%s' is not UTF-8 text, nor are names on %d later line%s: the sheet was "
                  "saved in another encoding, such as Latin-1; names become file names and "
                  "text in the game; save the sheet as CSV in UTF-8",
                  bytes, lines - 1, common::plural(lines - 1));
}

void report_not_utf8(FindingSink* sink, const SheetLine& l, int cell, NameEncoding* names) {
  const char* begin = cell_start(l, cell);
  const char* end = l.raw + l.cells.end[cell];
  while (end > begin && is_sheet_space(static_cast<unsigned char>(end[-1])))
    --end;
  ShownBytes bytes = shown_bytes(begin, static_cast<std::size_t>(end - begin));
  int column = l.column_base + cell + 1;
  char message[kFindingMessageSize];
  not_utf8_message(bytes.text, names->lines_not_utf8, message);
  names->finding = sink->found->size();
  names->bytes = bytes.text;
  report(sink, kWarning, l.line, column, "%s", message);
}

int quoted_cell_between(const SheetLine& l, int first, int last) {
  // Most lines hold no double quote at all.
  if (std::strchr(l.raw, '"') == nullptr)
    return -1;
  for (int c = first; c <= last; ++c)
    if (*cell_start(l, c) == '"')
      return c;
  return -1;
}

}  // namespace

bool cells_read(SheetKind kind, const SheetLine& l, int* first, int* last) {
  // The row kind where the line stands, found as the field reader finds it.
  const char* token = l.raw;
  while (*token == ' ' || *token == '\t' || *token == ',')
    ++token;
  if (*token == '\0')
    return false;
  char word[64];
  bare_kind(token, word, sizeof word);
  bool routes = false;
  int count = cells_after_kind(kind, word, &routes);
  if (count < 0)
    return false;
  *first = cell_at(l.cells, static_cast<int>(token - l.raw));
  *last = *first + count;
  if (routes && *last < l.cells.count)
    *last = last_route_cell(l, *last);
  if (*last >= l.cells.count)
    *last = l.cells.count - 1;
  return true;
}

int quoted_cell(SheetKind kind, const SheetLine& l) {
  int first = 0;
  int last = 0;
  if (!cells_read(kind, l, &first, &last))
    return -1;
  return quoted_cell_between(l, first, last);
}

namespace {

// Whether every byte of the line as read is ASCII, which is UTF-8 whatever
// the cells: most lines are. Eight bytes are looked at a turn.
bool line_is_ascii(const SheetLine& l) {
  std::size_t size = std::strlen(l.raw);
  std::size_t i = 0;
  uint64_t high = 0;
  for (; i + sizeof high <= size; i += sizeof high)
    high |= common::load_word(l.raw + i);
  for (; i < size; ++i)
    high |= static_cast<unsigned char>(l.raw[i]);
  return !common::word_has_high(high);
}

}  // namespace

bool line_has_name_not_utf8(SheetKind kind, const SheetLine& l) {
  if (line_is_ascii(l))
    return false;
  int first = 0;
  int last = 0;
  return cells_read(kind, l, &first, &last) && quoted_cell_between(l, first, last) < 0 &&
         cell_not_utf8(l, first, last) >= 0;
}

bool is_utf8(const char* text, std::size_t size) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  while (i < size) {
    unsigned char c = p[i];
    std::size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                                 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > size)
      return false;
    // The second byte's range rules out overlong forms, surrogates and
    // code points past U+10FFFF.
    unsigned char lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    unsigned char hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    for (std::size_t k = 1; k < n; ++k) {
      unsigned char b = p[i + k];
      if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF))
        return false;
    }
    i += n;
  }
  return true;
}

bool check_line_cells(FindingSink* sink, SheetKind kind, const SheetLine& l,
                      NameEncoding* names) {
  int first = 0;
  int last = 0;
  if (!cells_read(kind, l, &first, &last))
    return false;
  int quoted = quoted_cell_between(l, first, last);
  if (quoted >= 0) {
    report_quoted_cell(sink, kind, l, first, quoted);
    return true;
  }
  int cell = names->reported || line_is_ascii(l) ? -1 : cell_not_utf8(l, first, last);
  if (cell >= 0) {
    report_not_utf8(sink, l, cell, names);
    names->reported = true;
  }
  return false;
}

void finish_name_encoding(FindingSink* sink, const NameEncoding& names) {
  if (!names.reported)
    return;
  char message[kFindingMessageSize];
  not_utf8_message(names.bytes.c_str(), names.lines_not_utf8, message);
  (*sink->found)[names.finding].message = message;
}
