// The .xlsx (and .xlsm) workbook: which part holds which worksheet, the
// shared texts, the cell styles that make a number a date, and the cells.
#include <cstdlib>
#include <cstring>
#include <map>

#include "workbook/parts.h"

namespace workbook {

namespace {

bool is_local(const char* name, const char* local) {
  return std::strcmp(local_name(name), local) == 0;
}

// The size test comes first because s.size() - n would wrap round when the tail is longer than the
// string.
bool ends_with(const std::string& s, const char* tail) {
  std::size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// A relationship's target as a part name: relative to the folder of
// `from`, or from the package root when it starts with '/'. False when it
// would lead outside the package.
bool resolve_target(const std::string& from, const std::string& target, std::string* part) {
  // Works on whole segments, so "xl/workbook.xml" with target "worksheets/sheet1.xml" gives
  // "xl/worksheets/sheet1.xml", and with "../a.xml" it gives "a.xml". Empty and "." segments are
  // dropped, so doubled slashes do no harm.
  std::vector<std::string> segments;
  std::string base = target.empty() || target[0] != '/'
                         ? from.substr(0, from.rfind('/') == std::string::npos ? 0 : from.rfind('/') + 1)
                         : std::string();
  std::string path = base + target;
  std::size_t start = 0;
  // The last segment has no slash after it, so slash is set to the path's length there and start
  // ends one past it, which stops the loop.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos)
      slash = path.size();
    std::string seg = path.substr(start, slash - start);
    if (seg == "..") {
      // A ".." with no folder left to drop would climb above the package root.
      if (segments.empty())
        return false;
      segments.pop_back();
    } else if (!seg.empty() && seg != ".") {
      segments.push_back(seg);
    }
    start = slash + 1;
  }
  part->clear();
  for (const std::string& seg : segments)
    *part += (part->empty() ? "" : "/") + seg;
  // A target such as "/" leaves no segments and so names no part.
  return !part->empty();
}

// Relationships sit in a "_rels" folder beside their part: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels". An empty part name gives "_rels/.rels", the package's own
// relationships.
std::string rels_of(const std::string& part) {
  std::size_t slash = part.rfind('/');
  std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
  return folder + "_rels/" + file + ".rels";
}

// --- relationships ----------------------------------------------------------

struct Relationship {
  std::string type;
  std::string target;  // as a part name; empty for an external target
};
// Keyed by relationship Id; a repeated Id replaces the earlier entry.
typedef std::map<std::string, Relationship> Relationships;

struct RelsState {
  std::string from;
  Relationships* rels;
};

// A handler returns nothing, so a bad target is reported through h->failure. An entry lacking its
// Id, Type or Target is passed over without an error.
void rels_start(XmlHandlers* h, const char* name, const char** atts) {
  if (!is_local(name, "Relationship"))
    return;
  RelsState* s = static_cast<RelsState*>(h->user);
  const char* id = attribute(atts, "Id");
  const char* type = attribute(atts, "Type");
  const char* target = attribute(atts, "Target");
  const char* mode = attribute(atts, "TargetMode");
  if (!id || !type || !target)
    return;
  Relationship r;
  r.type = type;
  // Links to other files are never followed.
  bool external = mode && std::strcmp(mode, "External") == 0;
  if (!external && !resolve_target(s->from, target, &r.target)) {
    h->failure.message = std::string("a part name leading outside the workbook: ") + target;
    return;
  }
  (*s->rels)[id] = r;
}

// A part without a relationships part is no failure: the call succeeds and adds nothing to `rels`.
bool read_rels(const Package& pkg, const std::string& from, Relationships* rels,
               Failure* failure) {
  std::string name = rels_of(from);
  if (!has_part(pkg, name))
    return true;
  RelsState state = {from, rels};
  XmlHandlers h;
  h.user = &state;
  h.start = rels_start;
  return parse_part(pkg, name, &h, failure);
}

// Matches only the tail of the type, since the address before it differs between variants of the
// format. External entries are skipped by their empty target. With several matches the first in Id
// order wins. The pointer is into `rels` and lasts only as long as that map does.
const Relationship* find_type(const Relationships& rels, const char* type_tail) {
  for (const auto& r : rels)
    if (ends_with(r.second.type, type_tail) && !r.second.target.empty())
      return &r.second;
  return nullptr;
}

// --- workbook: the worksheets in tab order ---------------------------------

struct SheetEntry {
  std::string name;
  std::string rel_id;
};

// Entries are added in document order, which read_xlsx relies on when it takes the first
// worksheet. The relationship id is resolved to a part only later, once the workbook's
// relationships are read.
void workbook_start(XmlHandlers* h, const char* name, const char** atts) {
  if (!is_local(name, "sheet"))
    return;
  const char* sheet = attribute(atts, "name");
  const char* id = attribute(atts, "id", "relationships");
  if (sheet && id)
    static_cast<std::vector<SheetEntry>*>(h->user)->push_back({sheet, id});
}

// --- styles: which cell styles show a number as a date or time -------------

bool builtin_date_format(int id) {
  // Used only for ids that have no format code of their own in the styles part; ids in the gaps,
  // such as 23 or 40, count as plain numbers.
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
         (id >= 50 && id <= 58);
}

// A format code shows a date or time when, outside quoted text, escaped
// characters and [brackets], it holds a day, month, year, hour or second.
bool date_format_code(const char* code) {
  // Scans until the first telling letter: "yyyy-mm-dd" is a date at its first y, while "[Red]0" is
  // not, because the d stands inside brackets, and neither is "0 \"days\"", because the word is
  // quoted.
  bool quoted = false;
  int bracket = 0;
  for (const char* p = code; *p; ++p) {
    char c = *p;
    if (quoted) {
      quoted = c != '"';
    } else if (c == '"') {
      quoted = true;
    } else if (c == '\\' || c == '_' || c == '*') {
      // The character after one of these is not a format letter, so it is skipped; the test keeps
      // p from stepping over the terminating zero.
      if (p[1])
        ++p;
    } else if (c == '[') {
      ++bracket;
    } else if (c == ']') {
      // A stray ']' leaves the depth at 0 instead of taking it below, which would hide every
      // letter after it.
      bracket -= bracket > 0;
    } else if (bracket == 0 && std::strchr("dDmMyYhHsS", c)) {
      return true;
    }
  }
  return false;
}

struct StylesState {
  std::map<int, bool> custom_dates;  // numFmtId -> shows a date
  // <xf> also occurs in other lists of the styles part. Counting those would shift the positions
  // in date_styles, which cells refer to by number.
  bool in_cell_xfs = false;
  // One entry for each <xf> in <cellXfs>, in order, so that a cell's s attribute is an index into
  // it.
  std::vector<bool>* date_styles;
};

// Custom formats are looked up as each <xf> is met, so this needs the <numFmt> elements to come
// before <cellXfs>, as the format orders them.
void styles_start(XmlHandlers* h, const char* name, const char** atts) {
  StylesState* s = static_cast<StylesState*>(h->user);
  const char* local = local_name(name);
  if (std::strcmp(local, "numFmt") == 0) {
    const char* id = attribute(atts, "numFmtId");
    const char* code = attribute(atts, "formatCode");
    if (id && code)
      s->custom_dates[std::atoi(id)] = date_format_code(code);
  } else if (std::strcmp(local, "cellXfs") == 0) {
    s->in_cell_xfs = true;
  } else if (std::strcmp(local, "xf") == 0 && s->in_cell_xfs) {
    const char* id = attribute(atts, "numFmtId");
    // A style without a format id gets 0, which is not a built-in date format.
    int fmt = id ? std::atoi(id) : 0;
    // A format code given in the workbook wins over the built-in meaning of the same id.
    auto custom = s->custom_dates.find(fmt);
    s->date_styles->push_back(custom != s->custom_dates.end() ? custom->second
                                                              : builtin_date_format(fmt));
  }
}

void styles_end(XmlHandlers* h, const char* name) {
  if (is_local(name, "cellXfs"))
    static_cast<StylesState*>(h->user)->in_cell_xfs = false;
}

// --- shared texts -------------------------------------------------------------

// Every shared text end to end in one string: a workbook may share a text
// for each of its cells, and a string apiece would cost more than the
// texts themselves.
struct SharedTexts {
  std::string bytes;
  // Each text starts where the one before it ends: "ab", "" and "c" make bytes "abc" and ends 2,
  // 2, 3, so text 2 starts at 2 and is 1 long.
  std::vector<std::size_t> ends;  // where each text ends in `bytes`
  std::size_t size() const { return ends.size(); }
  // `i` must be below size(); cell_text checks this before it calls.
  void text(std::size_t i, std::string* out) const {
    std::size_t start = i == 0 ? 0 : ends[i - 1];
    out->assign(bytes, start, ends[i] - start);
  }
};

struct SharedState {
  SharedTexts* texts;
  bool in_si = false;
  bool in_t = false;
  int phonetic = 0;  // inside <rPh>: a reading aid, not the cell's text
};

void shared_start(XmlHandlers* h, const char* name, const char**) {
  SharedState* s = static_cast<SharedState*>(h->user);
  const char* local = local_name(name);
  if (std::strcmp(local, "si") == 0) {
    // The entry is made at the start tag, with no length yet, so that an empty <si> still takes up
    // its index and the later texts keep theirs.
    s->texts->ends.push_back(s->texts->bytes.size());
    s->in_si = true;
  } else if (std::strcmp(local, "t") == 0)
    s->in_t = true;
  else if (std::strcmp(local, "rPh") == 0)
    ++s->phonetic;
}

void shared_end(XmlHandlers* h, const char* name) {
  SharedState* s = static_cast<SharedState*>(h->user);
  const char* local = local_name(name);
  if (std::strcmp(local, "si") == 0)
    s->in_si = false;
  else if (std::strcmp(local, "t") == 0)
    s->in_t = false;
  else if (std::strcmp(local, "rPh") == 0)
    --s->phonetic;
}

// One shared text may come in several runs or several calls; each piece is appended and the last
// end is moved along with it.
void shared_text(XmlHandlers* h, const char* text, int len) {
  SharedState* s = static_cast<SharedState*>(h->user);
  if (s->in_si && s->in_t && s->phonetic == 0) {
    s->texts->bytes.append(text, static_cast<std::size_t>(len));
    s->texts->ends.back() = s->texts->bytes.size();
  }
}

// --- a worksheet's cells ------------------------------------------------------

// A cell's t attribute; any other kind is taken for a number, as "n" is.
enum class CellType { kNumber, kShared, kString, kInline, kBool, kError, kDate };

CellType cell_type(const char* t) {
  if (t == nullptr)
    return CellType::kNumber;
  static const struct {
    const char* name;
    CellType type;
  } kTypes[] = {{"s", CellType::kShared}, {"str", CellType::kString},
                {"inlineStr", CellType::kInline}, {"b", CellType::kBool},
                {"e", CellType::kError}, {"d", CellType::kDate}};
  for (const auto& k : kTypes)
    if (std::strcmp(t, k.name) == 0)
      return k.type;
  return CellType::kNumber;
}

// What has been gathered between a <c> start tag and its end tag. has_value is kept apart from
// `value` because an element that is present but empty is treated differently from one that is
// missing.
struct CellState {
  int column = 0;
  CellType type = CellType::kNumber;
  int style = 0;
  bool formula = false;
  bool has_value = false;
  std::string value;
  bool in_v = false;
  bool in_inline = false;
  bool in_t = false;
  int phonetic = 0;
};

struct SheetState {
  RowWriter* w;
  std::string name;
  const SharedTexts* shared;
  const std::vector<bool>* date_styles;
  // Column of the cell before in this row, 0 at the row's start; it places cells that carry no
  // reference.
  int last_column = 0;
  CellState cell;
  bool in_cell = false;
  std::string text;  // of the cell just ended, its room kept for the next
};

// The column of a reference such as "C7", or 0 without letters.
int reference_column(const char* ref) {
  // Letters are digits in base 26 counted from 1: "C7" gives 3 and "AB12" gives 1 * 26 + 2 = 28.
  // The loop stops at the first character that is not a capital letter.
  long column = 0;
  for (; *ref >= 'A' && *ref <= 'Z'; ++ref)
    column = column * 26 + (*ref - 'A' + 1);
  // A column past the limit is returned as one more than the limit, so it still reads as too far.
  return column > kMaxColumns ? kMaxColumns + 1 : static_cast<int>(column);
}

// Rows that the file leaves out are ended here to keep numbers in step: with row 3 next, r="5"
// calls end_row for 2 rows before row 5 starts. A row without r is simply the next one.
bool start_row(SheetState* s, const char** atts, Failure* failure) {
  s->last_column = 0;
  const char* r = attribute(atts, "r");
  if (r == nullptr)
    return true;
  long row = std::strtol(r, nullptr, 10);
  long next = next_row_number(*s->w);
  // This must come before the gap is filled, or a huge row number would ask for that many empty
  // rows.
  if (row > kMaxRows) {
    failure->message = "a row past row " + std::to_string(kMaxRows) + ": refused";
    return false;
  }
  // Rows already ended cannot be reopened, so a repeated number is refused as well as a lower one.
  if (row < next) {
    failure->message = "rows out of order: the workbook is damaged";
    return false;
  }
  return row == next || end_row(s->w, row - next, failure);
}

void start_cell(SheetState* s, const char** atts) {
  // A worksheet has many cells: the room the last value took is kept.
  std::string value = std::move(s->cell.value);
  // Resets every flag, so nothing of the cell before, such as its formula or type, carries over
  // into this one.
  s->cell = CellState();
  value.clear();
  s->cell.value = std::move(value);
  const char* r = attribute(atts, "r");
  int column = r ? reference_column(r) : 0;
  // Without a usable reference the cell follows the one before: after column 4 it becomes 5, and
  // the first in a row becomes 1.
  s->cell.column = column > 0 ? column : s->last_column + 1;
  const char* t = attribute(atts, "t");
  s->cell.type = cell_type(t);
  const char* style = attribute(atts, "s");
  s->cell.style = style ? std::atoi(style) : 0;
  s->in_cell = true;
}

// A style number outside the list is no date. This also covers a workbook without a styles part,
// where the list is empty.
bool is_date_style(const SheetState& s, int style) {
  return style >= 0 && static_cast<std::size_t>(style) < s.date_styles->size() &&
         (*s.date_styles)[static_cast<std::size_t>(style)];
}

// The cell's text as the CSV export writes it; false with `problem`.
bool cell_text(const SheetState& s, std::string* text, std::string* problem) {
  const CellState& c = s.cell;
  text->clear();
  // A formula without a stored result is refused rather than exported as an empty cell. Inline
  // text is exempt here because it does not come from <v>.
  if (c.formula && !c.has_value && c.type != CellType::kInline) {
    *problem = kNoValueMessage;
    return false;
  }
  if (c.type == CellType::kShared) {
    if (!c.has_value)
      return true;
    char* end = nullptr;
    unsigned long i = std::strtoul(c.value.c_str(), &end, 10);
    // The first test catches a value that has no digits, the second an index past the last shared
    // text.
    if (end == c.value.c_str() || i >= s.shared->size()) {
      *problem = "a shared text that the workbook lacks: the workbook is damaged";
      return false;
    }
    s.shared->text(i, text);
  } else if (c.type == CellType::kString || c.type == CellType::kInline) {
    *text = c.value;
  } else if (c.type == CellType::kBool) {
    *text = !c.has_value ? "" : c.value == "1" ? "TRUE" : "FALSE";
  } else if (c.type == CellType::kError) {
    *problem = error_value_message(c.value);
    return false;
  } else if (c.type == CellType::kDate) {
    *problem = kDateMessage;
    return false;
  } else if (c.has_value && c.value.empty()) {
    // A writer that does not compute formulas leaves their value empty.
    if (c.formula) {
      *problem = kNoValueMessage;
      return false;
    }
  } else if (c.has_value) {
    // A date is stored as a plain number and only its style tells, so this check has to come
    // before the number is written out.
    if (is_date_style(s, c.style)) {
      *problem = kDateMessage;
      return false;
    }
    if (!number_cell_text(c.value, text)) {
      *problem = "a number cell holding '" + c.value + "': the workbook is damaged";
      return false;
    }
  }
  // A cell with neither value nor formula, for instance one that only carries a style, ends here
  // with empty text.
  return true;
}

// The steps are chained with &&, so the first one to fail stops the rest and its message is the
// one kept. The row has not been ended yet, so next_row_number still gives this cell's row.
bool end_cell(SheetState* s, Failure* failure) {
  s->in_cell = false;
  std::string problem;
  bool ok = cell_text(*s, &s->text, &problem);
  if (!ok)
    failure->message = problem;
  ok = ok && cell_text_fits(&s->text, failure) &&
       add_cell(s->w, s->cell.column, s->text, failure);
  s->last_column = s->cell.column;
  // The cell is named only when something is wrong with it.
  if (!ok)
    failure->cell = cell_name(s->name, next_row_number(*s->w), s->cell.column);
  return ok;
}

void sheet_start(XmlHandlers* h, const char* name, const char** atts) {
  SheetState* s = static_cast<SheetState*>(h->user);
  const char* local = local_name(name);
  CellState& c = s->cell;
  if (std::strcmp(local, "row") == 0) {
    // The result can be dropped because start_row has already put any message in h->failure.
    start_row(s, atts, &h->failure);
  } else if (std::strcmp(local, "c") == 0) {
    start_cell(s, atts);
  } else if (!s->in_cell) {
    // Elements outside a cell are ignored, even when they share a name with one used inside it.
    return;
  } else if (std::strcmp(local, "f") == 0) {
    c.formula = true;
  } else if (std::strcmp(local, "v") == 0) {
    c.in_v = true;
    // Set by the start tag, so an empty <v> counts as a value that is present; cell_text tells
    // that from a missing one.
    c.has_value = true;
  } else if (std::strcmp(local, "is") == 0) {
    c.in_inline = true;
    c.has_value = true;
  } else if (std::strcmp(local, "t") == 0) {
    // <t> counts only inside <is>, where it holds the cell's inline text.
    c.in_t = c.in_inline;
  } else if (std::strcmp(local, "rPh") == 0) {
    ++c.phonetic;
  }
}

// A cell is handed on at </c>, when its type, style and whole value are known, and a row is ended
// at </row>, after its cells.
void sheet_end(XmlHandlers* h, const char* name) {
  SheetState* s = static_cast<SheetState*>(h->user);
  const char* local = local_name(name);
  CellState& c = s->cell;
  if (std::strcmp(local, "row") == 0)
    end_row(s->w, 1, &h->failure);
  else if (std::strcmp(local, "c") == 0 && s->in_cell)
    end_cell(s, &h->failure);
  else if (std::strcmp(local, "v") == 0)
    c.in_v = false;
  else if (std::strcmp(local, "is") == 0)
    c.in_inline = false;
  else if (std::strcmp(local, "t") == 0)
    c.in_t = false;
  else if (std::strcmp(local, "rPh") == 0)
    --c.phonetic;
}

// Appends, since a value may come in several pieces or text runs. The text of <f> is not
// collected, as neither flag is set for it, and phonetic readings are left out.
void sheet_text(XmlHandlers* h, const char* text, int len) {
  SheetState* s = static_cast<SheetState*>(h->user);
  const CellState& c = s->cell;
  if (s->in_cell && (c.in_v || (c.in_t && c.phonetic == 0)))
    s->cell.value.append(text, static_cast<std::size_t>(len));
}

// The state only points to `shared` and `dates`, which must be filled before and outlive the
// parse. end_worksheet runs only if the whole part was read without failure.
bool read_worksheet(const Package& pkg, const std::string& part, const std::string& name,
                    const SharedTexts& shared, const std::vector<bool>& dates,
                    RowWriter* w, Failure* failure) {
  start_worksheet(w, name);
  SheetState state;
  state.w = w;
  state.name = name;
  state.shared = &shared;
  state.date_styles = &dates;
  XmlHandlers h;
  h.user = &state;
  h.start = sheet_start;
  h.end = sheet_end;
  h.text = sheet_text;
  return parse_part(pkg, part, &h, failure) && end_worksheet(w, failure);
}

// The workbook part, from the package's own relationships.
std::string workbook_part(const Package& pkg, Failure* failure) {
  // An empty result means failure. When the package names no main document, the usual place of the
  // workbook part is assumed instead.
  Relationships root;
  if (!read_rels(pkg, "", &root, failure))
    return "";
  const Relationship* doc = find_type(root, "/officeDocument");
  return doc ? doc->target : "xl/workbook.xml";
}

// Both parts are optional. Without shared texts, a cell that refers to one fails later in
// cell_text; without styles, no number is taken for a date.
bool read_side_parts(const Package& pkg, const Relationships& rels,
                     SharedTexts* shared, std::vector<bool>* dates,
                     Failure* failure) {
  if (const Relationship* r = find_type(rels, "/sharedStrings")) {
    SharedState state;
    state.texts = shared;
    XmlHandlers h;
    h.user = &state;
    h.start = shared_start;
    h.end = shared_end;
    h.text = shared_text;
    if (!parse_part(pkg, r->target, &h, failure))
      return false;
  }
  if (const Relationship* r = find_type(rels, "/styles")) {
    StylesState state;
    state.date_styles = dates;
    XmlHandlers h;
    h.user = &state;
    h.start = styles_start;
    h.end = styles_end;
    if (!parse_part(pkg, r->target, &h, failure))
      return false;
  }
  return true;
}

}  // namespace

bool read_xlsx(const Package& pkg, RowWriter* w, Failure* failure) {
  std::string book = workbook_part(pkg, failure);
  if (book.empty())
    return false;
  std::vector<SheetEntry> sheets;
  XmlHandlers h;
  h.user = &sheets;
  h.start = workbook_start;
  Relationships rels;
  // The workbook part gives the worksheets' names and relationship ids, and its relationships turn
  // those ids into parts, so both are needed before a worksheet can be opened.
  if (!parse_part(pkg, book, &h, failure) || !read_rels(pkg, book, &rels, failure))
    return false;
  SharedTexts shared;
  std::vector<bool> dates;
  // Read before the worksheets because cells hold only indices into these lists.
  if (!read_side_parts(pkg, rels, &shared, &dates, failure))
    return false;
  const WorkbookOptions& o = *pkg.options;
  bool found = false;
  for (const SheetEntry& sheet : sheets) {
    // With all_worksheets nothing is skipped. With a name given, only worksheets of that name
    // pass. With neither, `found` is false for the first worksheet alone, so that one is read and
    // the rest are skipped.
    if (!o.all_worksheets && (o.worksheet.empty() ? found : sheet.name != o.worksheet))
      continue;
    found = true;
    auto r = rels.find(sheet.rel_id);
    // A chosen worksheet whose relationship is missing or external stops the export instead of
    // being left out silently.
    if (r == rels.end() || r->second.target.empty()) {
      failure->message = "worksheet " + sheet.name + " has no part in the workbook";
      return false;
    }
    if (!read_worksheet(pkg, r->second.target, sheet.name, shared, dates, w, failure))
      return false;
  }
  if (!found)
    failure->message = o.worksheet.empty() ? "the workbook has no worksheet"
                                           : "the workbook has no worksheet " + o.worksheet;
  return found;
}

}  // namespace workbook
