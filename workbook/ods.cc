// The .ods workbook: every worksheet lies in content.xml, in tab order, with
// each cell's value beside its shown text, and runs of equal cells and rows
// written once with a repeat count.
#include <cstdlib>
#include <cstring>

#include "workbook/parts.h"

namespace workbook {

namespace {

// A count of spaces or repeats, never below 1 nor absurdly high (the
// limits on rows, columns and text stop what gets past this).
long count_attribute(const char** atts, const char* local) {
  const char* v = attribute(atts, local);
  long n = v ? std::strtol(v, nullptr, 10) : 1;
  return n < 1 ? 1 : n > kMaxRows ? kMaxRows : n;
}

struct OdsCell {
  long repeat = 1;
  std::string value_type;
  std::string value;
  std::string boolean;
  bool error = false;  // a formula that gives an error value
  bool formula = false;
  std::string text;
  int paragraphs = 0;
};

struct OdsState {
  RowWriter* w;
  const WorkbookOptions* options;
  bool found = false;     // a worksheet was read
  int table_depth = 0;    // tables entered, a table inside a cell counting too
  bool reading = false;   // inside a worksheet that is read
  long row_repeat = 1;
  long column = 0;        // the columns of the row so far
  bool in_cell = false;
  int paragraph_depth = 0;
  int note_depth = 0;     // inside a comment on the cell: not its text
  OdsCell cell;
  std::string text;  // of the cell just ended, its room kept for the next
};

bool wanted_table(OdsState* s, const char* name) {
  const WorkbookOptions& o = *s->options;
  if (o.all_worksheets)
    return true;
  return o.worksheet.empty() ? !s->found : o.worksheet == name;
}

// Every attribute looked at once: a worksheet has many cells.
void start_cell(OdsState* s, const char** atts) {
  // A worksheet has many cells: the room the last texts took is kept.
  std::string value = std::move(s->cell.value), text = std::move(s->cell.text);
  s->cell = OdsCell();
  value.clear();
  text.clear();
  s->cell.value = std::move(value);
  s->cell.text = std::move(text);
  for (int i = 0; atts[i]; i += 2) {
    const char* local = local_name(atts[i]);
    const char* v = atts[i + 1];
    if (std::strcmp(local, "number-columns-repeated") == 0) {
      long n = std::strtol(v, nullptr, 10);
      s->cell.repeat = n < 1 ? 1 : n > kMaxRows ? kMaxRows : n;
    } else if (std::strcmp(local, "value-type") == 0) {
      if (std::strstr(atts[i], "calcext") != nullptr)
        s->cell.error = std::strcmp(v, "error") == 0;
      else
        s->cell.value_type = v;
    } else if (std::strcmp(local, "value") == 0) {
      s->cell.value = v;
    } else if (std::strcmp(local, "boolean-value") == 0) {
      s->cell.boolean = v;
    } else if (std::strcmp(local, "formula") == 0) {
      s->cell.formula = true;
    }
  }
  s->in_cell = true;
}

// The cell's text as the CSV export writes it; false with `problem`.
bool cell_text(const OdsCell& c, std::string* text, std::string* problem) {
  const std::string& t = c.value_type;
  text->clear();
  if (c.error) {
    *problem = error_value_message(c.text);
    return false;
  }
  if (t == "float" || t == "percentage" || t == "currency") {
    if (!number_cell_text(c.value, text)) {
      *problem = "a number cell holding '" + c.value + "': the workbook is damaged";
      return false;
    }
  } else if (t == "boolean") {
    *text = c.boolean == "true" ? "TRUE" : "FALSE";
  } else if (t == "date" || t == "time") {
    *problem = kDateMessage;
    return false;
  } else if (t.empty() && c.formula) {
    *problem = kNoValueMessage;
    return false;
  } else {
    *text = c.text;
  }
  return true;
}

bool end_cell(OdsState* s, Failure* failure) {
  s->in_cell = false;
  std::string& text = s->text;
  std::string problem;
  bool ok = cell_text(s->cell, &text, &problem);
  if (!ok)
    failure->message = problem;
  // The cell is named only when something is wrong with it.
  if (!ok || !cell_text_fits(&text, failure)) {
    failure->cell = cell_name(s->w->text->tabs.back().name, next_row_number(*s->w),
                              static_cast<int>(s->column + 1 > kMaxColumns ? kMaxColumns
                                                                           : s->column + 1));
    return false;
  }
  for (long i = 0; i < s->cell.repeat; ++i) {
    ++s->column;
    if (text.empty())
      continue;
    if (s->column > kMaxColumns || !add_cell(s->w, static_cast<int>(s->column), text, failure)) {
      failure->cell = cell_name(s->w->text->tabs.back().name, next_row_number(*s->w),
                                static_cast<int>(s->column > kMaxColumns ? kMaxColumns
                                                                         : s->column));
      if (failure->message.empty())
        failure->message = "a cell past column " + column_letters(kMaxColumns) + ": refused";
      return false;
    }
  }
  return true;
}

void add_text(OdsState* s, const char* text, std::size_t len) {
  if (s->in_cell && s->paragraph_depth > 0 && s->note_depth == 0)
    s->cell.text.append(text, len);
}

void paragraph_start(OdsState* s, const char* local, const char** atts) {
  if (std::strcmp(local, "p") == 0 || std::strcmp(local, "h") == 0) {
    if (s->note_depth == 0 && s->cell.paragraphs++ > 0)
      s->cell.text += '\n';
    ++s->paragraph_depth;
  } else if (std::strcmp(local, "s") == 0) {
    long n = count_attribute(atts, "c");
    for (long i = 0; i < n; ++i)
      add_text(s, " ", 1);
  } else if (std::strcmp(local, "tab") == 0) {
    add_text(s, "\t", 1);
  } else if (std::strcmp(local, "line-break") == 0) {
    add_text(s, "\n", 1);
  } else if (std::strcmp(local, "annotation") == 0) {
    ++s->note_depth;
  }
}

void ods_start(XmlHandlers* h, const char* name, const char** atts) {
  OdsState* s = static_cast<OdsState*>(h->user);
  const char* local = local_name(name);
  if (std::strcmp(local, "table") == 0) {
    if (s->table_depth++ > 0 || !wanted_table(s, attribute(atts, "name") ? attribute(atts, "name") : ""))
      return;
    s->reading = true;
    s->found = true;
    const char* tab = attribute(atts, "name");
    start_worksheet(s->w, tab ? tab : "");
  } else if (!s->reading || s->table_depth != 1) {
    if (s->in_cell)
      paragraph_start(s, local, atts);
  } else if (std::strcmp(local, "table-row") == 0) {
    s->row_repeat = count_attribute(atts, "number-rows-repeated");
    s->column = 0;
  } else if (std::strcmp(local, "table-cell") == 0 ||
             std::strcmp(local, "covered-table-cell") == 0) {
    start_cell(s, atts);
  } else if (s->in_cell) {
    paragraph_start(s, local, atts);
  }
}

void ods_end(XmlHandlers* h, const char* name) {
  OdsState* s = static_cast<OdsState*>(h->user);
  const char* local = local_name(name);
  if (std::strcmp(local, "table") == 0) {
    if (--s->table_depth == 0 && s->reading) {
      s->reading = false;
      end_worksheet(s->w, &h->failure);
    }
  } else if (!s->reading) {
    return;
  } else if (s->table_depth == 1 && std::strcmp(local, "table-row") == 0) {
    end_row(s->w, s->row_repeat, &h->failure);
  } else if (s->table_depth == 1 && (std::strcmp(local, "table-cell") == 0 ||
                                     std::strcmp(local, "covered-table-cell") == 0)) {
    end_cell(s, &h->failure);
  } else if (std::strcmp(local, "p") == 0 || std::strcmp(local, "h") == 0) {
    s->paragraph_depth -= s->paragraph_depth > 0;
  } else if (std::strcmp(local, "annotation") == 0) {
    s->note_depth -= s->note_depth > 0;
  }
}

void ods_text(XmlHandlers* h, const char* text, int len) {
  add_text(static_cast<OdsState*>(h->user), text, static_cast<std::size_t>(len));
}

}  // namespace

bool read_ods(const Package& pkg, RowWriter* w, Failure* failure) {
  OdsState state;
  state.w = w;
  state.options = pkg.options;
  XmlHandlers h;
  h.user = &state;
  h.start = ods_start;
  h.end = ods_end;
  h.text = ods_text;
  if (!parse_part(pkg, "content.xml", &h, failure))
    return false;
  const WorkbookOptions& o = *pkg.options;
  if (!state.found)
    failure->message = o.worksheet.empty() ? "the workbook has no worksheet"
                                           : "the workbook has no worksheet " + o.worksheet;
  return state.found;
}

}  // namespace workbook
