#include "sheetlint/file_checks.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/byte_words.h"
#include "common/field_reader.h"
#include "common/line_reader.h"
#include "common/sheet_encoding.h"
#include "mapfile/byte_order.h"
#include "mapfile/map_format.h"
#include "common/text.h"
#include "sheets/row_tables.h"

namespace {

// The start of the file that is looked at to tell what it is.
const std::size_t kHeadSize = 64 * 1024;

// Rows of the other kind that tell a sheet of that kind; one alone is a
// slip in a sheet of the right kind, reported at its row.
const int kOtherRowsTelling = 2;

// A byte found while reading, with its place as findings give it.
struct BytePlace {
  bool found = false;
  unsigned char byte = 0;
  int line = 0;
  int column = 0;
};

struct FileScan {
  const unsigned char* head = nullptr;  // the sheet's first bytes, where they stand
  std::size_t head_size = 0;
  long long size = 0;
  BytePlace first_nul;
  BytePlace first_eof_mark;  // 0x1A, the end of a text file on Windows
  BytePlace first_control;   // any other control byte that no text holds
  int head_controls = 0;
};

constexpr bool is_odd_control(unsigned char c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' &&
          c != 0 && c != 0x1A) ||
         c == 0x7F;
}

void note(BytePlace* p, unsigned char c, int line, int column) {
  if (p->found)
    return;
  p->found = true;
  p->byte = c;
  p->line = line;
  p->column = column;
}

// The place of byte `at` of `text`, as findings give it: its line, and
// its spreadsheet column (commas before it on its line, plus one).
void note_at(BytePlace* p, const char* text, std::size_t at) {
  int line = 1;
  int column = 1;
  for (std::size_t i = 0; i < at; ++i) {
    if (text[i] == ',')
      ++column;
    if (text[i] == '\n') {
      ++line;
      column = 1;
    }
  }
  note(p, static_cast<unsigned char>(text[at]), line, column);
}

void note_first(BytePlace* p, const char* text, std::size_t size, char byte) {
  const void* at = std::memchr(text, byte, size);
  if (at != nullptr)
    note_at(p, text, static_cast<std::size_t>(static_cast<const char*>(at) - text));
}

// Whether any of the eight bytes in `word` is below 0x20 or is 0x7F: most
// words of a sheet hold neither, and are passed over whole.
bool may_hold_control(uint64_t word) {
  return common::word_has_below(word, 0x20) || common::word_has_byte(word, 0x7F);
}

// Scans the sheet's bytes. The first control byte is sought in the head
// alone: it is reported only when the head holds many.
void scan_file(const SheetText& t, FileScan* s) {
  const char* text = t.bytes.get();
  std::size_t head = t.size < kHeadSize ? t.size : kHeadSize;
  s->head = reinterpret_cast<const unsigned char*>(text);
  s->head_size = head;
  std::size_t i = 0;
  while (i < head) {
    uint64_t word;
    std::size_t stop = head - i >= sizeof word ? i + sizeof word : head;
    if (stop - i == sizeof word) {
      word = common::load_word(reinterpret_cast<const char*>(s->head + i));
      if (!may_hold_control(word)) {
        i = stop;
        continue;
      }
    }
    for (; i < stop; ++i) {
      if (!is_odd_control(s->head[i]))
        continue;
      ++s->head_controls;
      if (!s->first_control.found)
        note_at(&s->first_control, text, i);
    }
  }
  note_first(&s->first_nul, text, t.size, '\0');
  note_first(&s->first_eof_mark, text, t.size, '\x1A');
  s->size = static_cast<long long>(t.size);
}

// A map file: a big-endian entity count, then records of 360 bytes whose
// marker byte is 215.
bool is_map_file(const FileScan& s) {
  const std::size_t marker = 4 + 263;
  if (s.head_size <= marker)
    return false;
  uint32_t count = mapfile::get_u32_be(s.head);
  return count >= 1 && count <= static_cast<uint32_t>(mapfile::kMaxEntities) &&
         s.size >= 4 + static_cast<long long>(count) * mapfile::kEntityRecordSize &&
         s.head[marker] == mapfile::kRecordMarker;
}

// The complete lines of the head, without line ends.
std::vector<std::string_view> head_lines(const FileScan& s) {
  std::vector<std::string_view> lines;
  const char* p = reinterpret_cast<const char*>(s.head);
  const char* end = p + s.head_size;
  while (p < end) {
    const char* feed = static_cast<const char*>(std::memchr(p, '\n', end - p));
    if (feed == nullptr)
      break;
    const char* line_end = feed > p && feed[-1] == '\r' ? feed - 1 : feed;
    lines.emplace_back(p, static_cast<std::size_t>(line_end - p));
    p = feed + 1;
  }
  if (static_cast<long long>(s.head_size) == s.size && p < end)
    lines.emplace_back(p, static_cast<std::size_t>(end - p));
  return lines;
}

std::string_view trimmed(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && is_sheet_space(static_cast<unsigned char>(s[b])))
    ++b;
  while (e > b && is_sheet_space(static_cast<unsigned char>(s[e - 1])))
    --e;
  return s.substr(b, e - b);
}

// Ini text: its first line that is neither blank nor a ';' comment is a
// [section]. `station` is set when one section is the station file's.
bool is_ini_text(const std::vector<std::string_view>& lines, bool* station) {
  *station = false;
  bool ini = false;
  bool decided = false;
  for (std::string_view raw : lines) {
    std::string_view t = trimmed(raw);
    if (!decided && !t.empty() && t[0] != ';') {
      ini = t.size() >= 2 && t.front() == '[' && t.back() == ']';
      decided = true;
      // Whether it is a station file matters only for ini text.
      if (!ini)
        return false;
    }
    if (t == "[starting_stations]")
      *station = true;
  }
  return ini;
}

bool is_row_kind(const char* word) {
  return sheets::find_system_row(word) != nullptr || sheets::find_design_row(word) != nullptr;
}

// A name list as sheetgen writes it: every line NAME,"NAME". Sheets whose
// every row kind has a quoted name are left to the quoted cell check.
bool is_name_list(const std::vector<std::string_view>& lines) {
  bool any = false;
  bool some_no_kind = false;
  for (std::string_view line : lines) {
    if (trimmed(line).empty())
      continue;
    std::size_t comma = line.find(',');
    if (comma == 0 || comma == std::string::npos || line.find('"') < comma)
      return false;
    std::string_view rest = line.substr(comma + 1);
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"' ||
        rest.find('"', 1) != rest.size() - 1)
      return false;
    any = true;
    some_no_kind = some_no_kind || !is_row_kind(std::string(line.substr(0, comma)).c_str());
  }
  return any && some_no_kind;
}

// How a row as read begins: with a row kind as the readers cut it (at a
// blank, tab or comma), with a row kind followed by ';', or otherwise.
// Only a ';' right behind the kind counts: a ';' inside a name is text.
enum class RowStart { kOther, kKind, kKindThenSemicolon };

bool is_start_separator(char c) {
  return c == ' ' || c == '\t' || c == ',';
}

// How the row whose first piece is the `size` bytes at `p` begins. A NUL
// byte ends the text, as for the readers. With `look_up_all` false, a word
// not followed by ';' is not looked up and counts as kOther.
RowStart row_start(const char* p, std::size_t size, bool look_up_all, int* column) {
  const char* piece_end = p + size;
  *column = 1;
  for (; p < piece_end && is_start_separator(*p); ++p)
    *column += *p == ',' ? 1 : 0;
  const char* end = p;
  while (end < piece_end && *end != '\0' && *end != ';' && !is_start_separator(*end))
    ++end;
  bool semicolon = end < piece_end && *end == ';';
  char word[32];
  std::size_t n = static_cast<std::size_t>(end - p);
  if (n == 0 || n >= sizeof word || (!semicolon && !look_up_all))
    return RowStart::kOther;  // no row kind is that long
  std::memcpy(word, p, n);
  word[n] = '\0';
  if (!is_row_kind(word))
    return RowStart::kOther;
  return semicolon ? RowStart::kKindThenSemicolon : RowStart::kKind;
}

struct RowStarts {
  int kind_rows = 0;
  int semicolon_rows = 0;
  int first_line = 0;
  int first_column = 0;
};

// Counts how the rows of `text` begin, each line as the line reader gives
// its first piece: after a UTF-8 byte order mark at the very start, up to
// its line feed or kLineBufferSize - 1 bytes.
RowStarts count_row_starts(const SheetText& t, bool look_up_all) {
  RowStarts r;
  const char* text = t.bytes.get();
  std::size_t at = t.size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  int line = 0;
  while (at < t.size) {
    ++line;
    const char* p = text + at;
    std::size_t rest = t.size - at;
    const void* feed = std::memchr(p, '\n', rest);
    std::size_t length =
        feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - p) + 1 : rest;
    std::size_t piece = length < kLineBufferSize - 1 ? length : kLineBufferSize - 1;
    int column = 0;
    RowStart start = row_start(p, piece, look_up_all, &column);
    r.kind_rows += start == RowStart::kKind ? 1 : 0;
    if (start == RowStart::kKindThenSemicolon && r.semicolon_rows++ == 0) {
      r.first_line = line;
      r.first_column = column;
    }
    at += length;
  }
  return r;
}

void report_byte(FindingSink* sink, const BytePlace& p, const char* what) {
  report(sink, kError, p.line, p.column, "%s", what);
}

}  // namespace

bool read_sheet_text(std::FILE* f, SheetText* t) {
  // Read straight into one buffer, made once when the size is known (with
  // a byte to spare, for the read that finds the end).
  std::size_t capacity = 64 * 1024;
  long at = std::ftell(f);
  if (at >= 0 && std::fseek(f, 0, SEEK_END) == 0) {
    long end = std::ftell(f);
    if (std::fseek(f, at, SEEK_SET) != 0)
      return false;
    // A folder or a device may tell any size: only a plausible one is taken.
    if (end > at && end - at < (1L << 28))
      capacity = static_cast<std::size_t>(end - at) + 1;
  }
  t->bytes.reset(new char[capacity + kTextPadding]);
  t->size = 0;
  for (;;) {
    if (t->size == capacity) {
      std::unique_ptr<char[]> more(new char[capacity * 2 + kTextPadding]);
      std::memcpy(more.get(), t->bytes.get(), t->size);
      t->bytes = std::move(more);
      capacity *= 2;
    }
    std::size_t n = std::fread(t->bytes.get() + t->size, 1, capacity - t->size, f);
    if (n == 0)
      break;
    t->size += n;
  }
  std::memset(t->bytes.get() + t->size, 0, kTextPadding);
  return !std::ferror(f);
}

bool check_sheet_file(const SheetText& text, FindingSink* sink) {
  FileScan s;
  scan_file(text, &s);
  bool station = false;
  std::vector<std::string_view> lines = head_lines(s);
  if (is_map_file(s)) {
    report(sink, kError, 1, 1,
           "this is a map file, not a sheet: sheetlint checks the sheets that mapbake and "
           "sheetgen read");
  } else if (head_is_utf16(s.head, s.head_size)) {
    report(sink, kError, 1, 1,
           "the sheet is UTF-16 text, which mapbake and sheetgen cannot read; save it as CSV "
           "in UTF-8");
  } else if (s.first_nul.found) {
    report_byte(sink, s.first_nul,
                "a NUL byte: the file holds binary data and is no sheet; the readers end the "
                "line here");
  } else if (s.head_controls >= 4 &&
             static_cast<std::size_t>(s.head_controls) * 64 >= s.head_size) {
    report(sink, kError, s.first_control.line, s.first_control.column,
           "control byte 0x%02X, one of many: the file holds binary data and is no sheet",
           s.first_control.byte);
  } else if (s.first_eof_mark.found) {
    report_byte(sink, s.first_eof_mark,
                "byte 0x1A, an end-of-file mark: on Windows the readers stop reading the sheet "
                "here; remove it");
  } else if (is_ini_text(lines, &station)) {
    report(sink, kError, 1, 1,
           station ? "this is a station file (ini text with [starting_stations]), not a sheet"
                   : "this is ini text with [sections], not a sheet");
  } else if (is_name_list(lines)) {
    report(sink, kError, 1, 1,
           "this is a name list (NAME,\"NAME\" lines, as sheetgen writes next to each system "
           "sheet), not a sheet");
  } else {
    return true;
  }
  return false;
}

bool check_separators(const SheetText& text, const char* readers, FindingSink* sink) {
  // A sheet without a ';' has no row of them, which most sheets are; rows
  // of semicolons are rare: only then are the other rows counted.
  if (std::memchr(text.bytes.get(), ';', text.size) == nullptr)
    return true;
  RowStarts r = count_row_starts(text, false);
  if (r.semicolon_rows == 0)
    return true;
  r = count_row_starts(text, true);
  int kind_rows = r.kind_rows;
  int semicolon_rows = r.semicolon_rows;
  int first_line = r.first_line;
  int first_column = r.first_column;
  if (semicolon_rows <= kind_rows)
    return true;
  bool one_reader = std::strchr(readers, ' ') == nullptr;
  const char* verbs = one_reader ? "reads only commas and skips" : "read only commas and skip";
  if (semicolon_rows == 1)
    report(sink, kError, first_line, first_column,
           "cells are separated by semicolons: %s %s the row; save the sheet as CSV with "
           "commas",
           readers, verbs);
  else
    report(sink, kError, first_line, first_column,
           "cells are separated by semicolons on this row and %d more: %s %s them all; save "
           "the sheet as CSV with commas",
           semicolon_rows - 1, readers, verbs);
  return false;
}

void start_kind_tally(KindTally* t, SheetKind forced) {
  *t = KindTally();
  t->forced = forced;
  // Row kinds that only one kind of sheet has, in table order.
  for (int i = 0; i < sheets::kSystemRowCount; ++i)
    if (sheets::find_design_row(sheets::kSystemRows[i].word) == nullptr)
      t->only[kSystemSheet].push_back(sheets::kSystemRows[i].word);
  for (int i = 0; i < sheets::kDesignRowCount; ++i)
    if (sheets::find_system_row(sheets::kDesignRows[i].word) == nullptr)
      t->only[kDesignSheet].push_back(sheets::kDesignRows[i].word);
  for (int k = 0; k < 2; ++k)
    t->seen[k].assign(t->only[k].size(), 0);
}

void tally_row_kind(KindTally* t, const char* token) {
  for (int k = 0; token && k < 2; ++k) {
    for (std::size_t i = 0; i < t->only[k].size(); ++i) {
      const char* kind = t->only[k][i];
      bool same = token[0] == kind[0] && std::strcmp(token, kind) == 0;
      t->seen[k][i] += same ? 1 : 0;
      t->other_row_count += same && k != t->forced ? 1 : 0;
    }
  }
}

bool check_tallied_kind(const KindTally& t, FindingSink* sink) {
  SheetKind forced = t.forced;
  SheetKind other = forced == kSystemSheet ? kDesignSheet : kSystemSheet;
  bool own_rows = false;
  int others = 0;
  for (int seen : t.seen[forced])
    own_rows = own_rows || seen > 0;
  for (int seen : t.seen[other])
    others += seen > 0 ? 1 : 0;
  if (own_rows || t.other_row_count < kOtherRowsTelling)
    return true;

  // "Planet", "Planet and Moon", "Giant, Planet and Moon".
  std::string other_rows;
  int listed = 0;
  for (std::size_t i = 0; i < t.only[other].size(); ++i) {
    if (!t.seen[other][i])
      continue;
    ++listed;
    other_rows += listed == 1 ? "" : listed == others ? " and " : ", ";
    other_rows += t.only[other][i];
  }
  const char* forced_name = forced == kSystemSheet ? "system" : "design";
  const char* other_name = forced == kSystemSheet ? "design" : "system";
  report(sink, kError, 1, 1,
         "checked as a %s sheet, but it looks like a %s sheet (%s rows); drop --%s or give "
         "--%s",
         forced_name, other_name, other_rows.c_str(), forced_name, other_name);
  return false;
}

bool check_forced_kind(std::FILE* sheet, SheetKind forced, SheetLine* l, FindingSink* sink) {
  KindTally tally;
  start_kind_tally(&tally, forced);
  LineWalk walk;
  start_walk(&walk, sheet);
  while (next_row(&walk, l)) {
    FieldReader f;
    tally_row_kind(&tally, read_row_kind(&f, l->work));
  }
  return check_tallied_kind(tally, sink);
}
