#include "common/line_reader.h"

#include <climits>
#include <cstring>

namespace {

// Reads the next block of the file; false at its end (or on an error,
// which the file's error flag keeps for the caller).
bool refill(LineReader* lr) {
  if (lr->next < lr->size)
    return true;
  if (lr->file == nullptr)
    return false;
  lr->size = std::fread(lr->block, 1, sizeof lr->block, lr->file);
  lr->data = lr->block;
  lr->next = 0;
  return lr->size > 0;
}

int raw_byte(LineReader* lr) {
  if (!refill(lr))
    return EOF;
  return static_cast<unsigned char>(lr->data[lr->next++]);
}

// Spreadsheet programs start UTF-8 CSV files with EF BB BF; left in place,
// those bytes would glue onto the first row kind and the row would vanish.
void skip_byte_order_mark(LineReader* lr) {
  static const int kMark[3] = {0xEF, 0xBB, 0xBF};
  int n = 0;
  while (n < 3) {
    int c = raw_byte(lr);
    lr->pending[n++] = c;
    if (c != kMark[n - 1])
      break;
  }
  bool is_mark = n == 3 && lr->pending[2] == kMark[2];
  lr->pending_count = is_mark ? 0 : n;
  lr->pending_next = 0;
}

// Copies bytes into `buf` from `len` on, up to the line feed or `cap`
// bytes in all; returns the new length and sets `ended` at a line feed.
int copy_line(LineReader* lr, char* buf, int len, int cap, bool* ended) {
  // Bytes read ahead while looking for the mark come first.
  while (len < cap && lr->pending_next < lr->pending_count) {
    int c = lr->pending[lr->pending_next++];
    if (c == EOF)
      continue;
    buf[len++] = static_cast<char>(c);
    if (c == '\n') {
      *ended = true;
      return len;
    }
  }
  while (len < cap && refill(lr)) {
    std::size_t want = lr->size - lr->next;
    if (want > static_cast<std::size_t>(cap - len))
      want = static_cast<std::size_t>(cap - len);
    const char* from = lr->data + lr->next;
    const void* feed = std::memchr(from, '\n', want);
    std::size_t take = feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - from) + 1
                            : want;
    std::memcpy(buf + len, from, take);
    len += static_cast<int>(take);
    lr->next += take;
    if (feed) {
      *ended = true;
      return len;
    }
  }
  return len;
}

}  // namespace

void read_lines_from_text(LineReader* lr, const char* text, std::size_t size) {
  *lr = LineReader();
  lr->data = text;
  lr->size = size;
}

bool read_sheet_line(LineReader* lr, char* buf) {
  if (!lr->started) {
    lr->started = true;
    skip_byte_order_mark(lr);
  }
  bool ended = false;
  int len = copy_line(lr, buf, 0, kLineBufferSize - 1, &ended);
  buf[len] = '\0';
  if (len == 0)
    return false;
  if (lr->at_line_start && lr->line_number < INT_MAX)
    ++lr->line_number;
  lr->at_line_start = ended;
  return true;
}
