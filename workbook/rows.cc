// Worksheet rows into CSV lines, as the spreadsheet programs' CSV export
// writes them: cells joined by commas from column A, empty rows between
// rows kept, trailing empty rows dropped, and every line of a worksheet
// padded with commas to its widest row.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "workbook/parts.h"

namespace workbook {

const char kDateMessage[] =
    "a date or time cell: the sheet's text would depend on the date format; format the cell "
    "as text or as a number";
const char kNoValueMessage[] =
    "a formula without a saved value: open the workbook in the spreadsheet program and save "
    "it again";

std::string error_value_message(const std::string& value) {
  return "the error value " + value + ": no sheet text carries it; correct the formula";
}

namespace {

bool text_limit(RowWriter* w, std::size_t more, Failure* failure) {
  w->bytes += more;
  if (w->bytes <= w->options->max_text_bytes)
    return true;
  failure->message = "the worksheet's text is longer than " +
                     std::to_string(w->options->max_text_bytes >> 20) + " MiB: refused";
  return false;
}

bool write_text(RowWriter* w, const std::string& s, Failure* failure) {
  if (!text_limit(w, s.size(), failure))
    return false;
  if (std::fwrite(s.data(), 1, s.size(), w->unpadded) != s.size()) {
    failure->message = "writing the sheet's text to a temporary file";
    return false;
  }
  return true;
}

// Writes one unpadded line (without its line feed) padded with commas to
// the worksheet's width; `out` is room kept from line to line.
bool write_padded(RowWriter* w, const char* line, std::size_t n, std::string* out,
                  Failure* failure) {
  int cells = 1;
  for (std::size_t k = 0; k < n; ++k)
    cells += line[k] == ',';
  int pad = w->width - (n == 0 ? 1 : cells);
  if (pad > 0 && !text_limit(w, static_cast<std::size_t>(pad), failure))
    return false;
  out->assign(line, n);
  out->append(static_cast<std::size_t>(pad > 0 ? pad : 0), ',');
  out->push_back('\n');
  if (std::fwrite(out->data(), 1, out->size(), w->out) != out->size()) {
    failure->message = "writing the sheet's text";
    return false;
  }
  return true;
}

}  // namespace

void start_worksheet(RowWriter* w, const std::string& name) {
  WorkbookTab tab;
  tab.name = name;
  tab.first_line = w->next_line;
  w->text->tabs.push_back(tab);
  w->line.clear();
  w->line_cells = 0;
  w->pending_empty = 0;
  w->rows = 0;
  w->width = 0;
  std::rewind(w->unpadded);
}

bool add_cell(RowWriter* w, int column, const std::string& text, Failure* failure) {
  if (text.empty())
    return true;
  if (column > kMaxColumns) {
    failure->message = "a cell past column " + column_letters(kMaxColumns) + ": refused";
    return false;
  }
  if (column <= w->line_cells) {
    failure->message = "cells of a row out of order: the workbook is damaged";
    return false;
  }
  // The row is held whole until it ends: it counts against the limit now.
  if (w->bytes + w->line.size() + text.size() + static_cast<std::size_t>(column) >
      w->options->max_text_bytes)
    return text_limit(w, w->line.size() + text.size() + static_cast<std::size_t>(column),
                      failure);
  if (w->line_cells > 0 || column > 1)
    w->line.append(static_cast<std::size_t>(column - w->line_cells - (w->line_cells ? 0 : 1)),
                   ',');
  w->line += text;
  w->line_cells = column;
  if (column > w->width)
    w->width = column;
  return true;
}

bool end_row(RowWriter* w, long times, Failure* failure) {
  if (times < 1)
    times = 1;
  if (w->line_cells == 0) {
    w->pending_empty += times;
    return true;
  }
  if (next_row_number(*w) + times - 1 > kMaxRows) {
    failure->message = "a row past row " + std::to_string(kMaxRows) + ": refused";
    return false;
  }
  bool ok = write_text(w, std::string(static_cast<std::size_t>(w->pending_empty), '\n'),
                       failure);
  w->rows += static_cast<int>(w->pending_empty);
  w->pending_empty = 0;
  w->line.push_back('\n');
  for (long i = 0; ok && i < times; ++i) {
    ok = write_text(w, w->line, failure);
    ++w->rows;
  }
  w->line.clear();
  w->line_cells = 0;
  return ok;
}

// The unpadded lines are read back in blocks: only a line that spans two
// blocks is copied whole. The file may hold an earlier worksheet's lines
// past this one's: `rows` says where this one ends.
bool end_worksheet(RowWriter* w, Failure* failure) {
  if (std::fflush(w->unpadded) != 0 || std::ferror(w->unpadded)) {
    failure->message = "writing the sheet's text to a temporary file";
    return false;
  }
  std::rewind(w->unpadded);
  std::vector<char> block(std::size_t(1) << 16);
  std::string spanning, out;
  int done = 0;
  std::size_t n;
  while (done < w->rows && (n = std::fread(block.data(), 1, block.size(), w->unpadded)) > 0) {
    const char* at = block.data();
    const char* end = at + n;
    while (done < w->rows) {
      const char* feed = static_cast<const char*>(
          std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
      if (feed == nullptr) {
        spanning.append(at, end);
        break;
      }
      if (!spanning.empty())
        spanning.append(at, feed);
      bool ok = spanning.empty()
                    ? write_padded(w, at, static_cast<std::size_t>(feed - at), &out, failure)
                    : write_padded(w, spanning.data(), spanning.size(), &out, failure);
      if (!ok)
        return false;
      spanning.clear();
      ++done;
      at = feed + 1;
    }
  }
  w->text->tabs.back().lines = w->rows;
  w->next_line += w->rows;
  return true;
}

bool cell_text_fits(std::string* text, Failure* failure) {
  // One look at each character: most cells hold none of these.
  bool comma = false, line_break = false, quote = false;
  for (char c : *text) {
    comma = comma || c == ',';
    line_break = line_break || c == '\r' || c == '\n';
    quote = quote || c == '"';
  }
  const char* problem = nullptr;
  if (comma)
    problem = "the cell holds a comma, where the sheet reader would end the cell; remove it";
  else if (line_break)
    problem = "the cell holds a line break, where the sheet reader would end the row; remove it";
  if (problem) {
    failure->message = problem;
    return false;
  }
  if (quote) {
    std::string quoted = "\"";
    for (char c : *text)
      quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    *text = quoted + "\"";
  }
  return true;
}

}  // namespace workbook
