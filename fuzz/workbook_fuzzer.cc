// Fuzzes the workbook reader on one whole workbook file (zip container,
// XML parts). Whatever the bytes, the reader stops with a message or
// writes lines; lines it writes are the worksheet's rows, each as wide as
// the widest, with every tab's lines accounted for.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "workbook/workbook.h"

namespace {

const char kHarness[] = "workbook_fuzzer";

// Every line of a tab has the same number of cells.
void check_lines(const std::string& text, const WorkbookText& book) {
  int line = 0;
  int width = -1;
  const WorkbookTab* tab = nullptr;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    fuzz_check(end != std::string::npos, kHarness, "last line without its line feed");
    ++line;
    const WorkbookTab* now = workbook_tab_of(book, line);
    fuzz_check(now != nullptr, kHarness, "a line of no tab");
    int cells = 1;
    for (std::size_t i = start; i < end; ++i)
      cells += text[i] == ',';
    if (now != tab)
      width = cells;
    fuzz_check(cells == width, kHarness, "lines of one tab of unequal width");
    tab = now;
    start = end + 1;
  }
  int lines = 0;
  for (const WorkbookTab& t : book.tabs)
    lines += t.lines;
  fuzz_check(lines == line, kHarness, "tabs do not account for every line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  WorkbookOptions options;
  // Limits a fuzzer can reach, so that the refusals are fuzzed too.
  options.max_part_bytes = 8 << 20;
  options.ratio_free_bytes = 1 << 20;
  options.max_text_bytes = 4 << 20;
  options.all_worksheets = size > 0 && (data[size - 1] & 1);
  std::FILE* out = fuzz_memory_stream();
  WorkbookText book;
  std::string err;
  bool ok = workbook_bytes_to_csv(data, size, "fuzz.xlsx", options, out, &book, &err);
  std::string text = fuzz_close_memory_stream(out);
  if (ok)
    check_lines(text, book);
  else
    fuzz_check(!err.empty(), kHarness, "failed without a message");
  return 0;
}
