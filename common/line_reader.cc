#include "common/line_reader.h"

#include <climits>

namespace {

int next_byte(LineReader* lr) {
  if (lr->pending_next < lr->pending_count)
    return lr->pending[lr->pending_next++];
  return std::getc(lr->file);
}

// Spreadsheet programs start UTF-8 CSV files with EF BB BF; left in place,
// those bytes would glue onto the first row kind and the row would vanish.
void skip_byte_order_mark(LineReader* lr) {
  static const int kMark[3] = {0xEF, 0xBB, 0xBF};
  int n = 0;
  while (n < 3) {
    int c = std::getc(lr->file);
    lr->pending[n++] = c;
    if (c != kMark[n - 1])
      break;
  }
  bool is_mark = n == 3 && lr->pending[2] == kMark[2];
  lr->pending_count = is_mark ? 0 : n;
  lr->pending_next = 0;
}

}  // namespace

bool read_sheet_line(LineReader* lr, char* buf) {
  if (!lr->started) {
    lr->started = true;
    skip_byte_order_mark(lr);
  }
  int len = 0;
  int c = 0;
  while (len < kLineBufferSize - 1) {
    c = next_byte(lr);
    if (c == EOF)
      break;
    buf[len++] = static_cast<char>(c);
    if (c == '\n')
      break;
  }
  buf[len] = '\0';
  if (len == 0)
    return false;
  if (lr->at_line_start && lr->line_number < INT_MAX)
    ++lr->line_number;
  lr->at_line_start = (c == '\n');
  return true;
}
