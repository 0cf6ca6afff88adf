// Opening a sheet by name, whether CSV or workbook, and the words of the
// command line that pick a worksheet.
#include <cstring>
#include <string>
#include <vector>

#include "common/platform.h"
#include "workbook/workbook.h"

namespace {

// `s` of `n` bytes: a folder's listing asks this of every name.
template <std::size_t M>
bool ends_with_ignoring_case(const char* s, std::size_t n, const char (&tail)[M]) {
  // M counts the literal's closing NUL, so ".xlsx" has M 6 and five characters to compare.
  const std::size_t m = M - 1;
  // Checked first because n - m is unsigned and would wrap round for a name shorter than the tail.
  if (n < m)
    return false;
  for (std::size_t i = 0; i < m; ++i) {
    char c = s[n - m + i];
    // Only the name's letters are folded, so `tail` must be given in lower case.
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i])
      return false;
  }
  return true;
}

}  // namespace

bool is_workbook_path(const char* path) {
  std::size_t n = std::strlen(path);
  return ends_with_ignoring_case(path, n, ".xlsx") || ends_with_ignoring_case(path, n, ".xlsm") ||
         ends_with_ignoring_case(path, n, ".ods");
}

const WorkbookTab* workbook_tab_of(const WorkbookText& text, int line) {
  for (const WorkbookTab& tab : text.tabs)
    if (line >= tab.first_line && line < tab.first_line + tab.lines)
      return &tab;
  return nullptr;
}

std::string workbook_cell(const WorkbookText& text, int line, int column) {
  const WorkbookTab* tab = workbook_tab_of(text, line);
  if (tab == nullptr)
    return "";
  return workbook::cell_name(tab->name, line - tab->first_line + 1, column < 1 ? 1 : column);
}

int worksheet_option(int argc, const char* const* argv, int i, std::string* name) {
  const char kOption[] = "--worksheet";
  const std::size_t n = sizeof kOption - 1;
  const char* a = argv[i];
  if (std::strncmp(a, kOption, n) != 0)
    return 0;
  // The n characters matched, so a[n] is at worst the closing NUL. "--worksheets" fails both tests
  // and stays another word.
  if (a[n] == '=') {
    *name = a + n + 1;
    return name->empty() ? -1 : 1;
  }
  if (a[n] != '\0')
    return 0;
  if (i + 1 >= argc)
    return -1;
  *name = argv[i + 1];
  return 2;
}

bool take_worksheet_options(int argc, const char* const* argv, std::vector<const char*>* rest,
                            WorkbookOptions* options) {
  rest->clear();
  for (int i = 0; i < argc; ++i) {
    // Word 0, the program's name, is kept whatever it says. A later option overwrites the name an
    // earlier one gave.
    int taken = i == 0 ? 0 : worksheet_option(argc, argv, i, &options->worksheet);
    if (taken < 0)
      return false;
    if (taken == 0)
      rest->push_back(argv[i]);
    else
      i += taken - 1;
  }
  // The null ends `rest` as argv ends, so its size is one more than the words kept.
  rest->push_back(nullptr);
  return true;
}

std::FILE* open_sheet(const char* path, const WorkbookOptions& options, WorkbookText* text,
                      std::string* err) {
  *text = WorkbookText();
  if (!is_workbook_path(path)) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
      *err = std::string("trying to open input file ") + path;
    return f;
  }
  std::FILE* lines = temporary_file();
  if (lines == nullptr) {
    *err = std::string("cannot make a temporary file for the text of ") + path;
    return nullptr;
  }
  // Every line goes through the file twice: big blocks, few system calls.
  std::setvbuf(lines, nullptr, _IOFBF, std::size_t(1) << 16);
  if (!workbook_to_csv(path, options, lines, text, err)) {
    std::fclose(lines);
    return nullptr;
  }
  // The stream stands at the end of the text just written, and the readers start from its first
  // line.
  std::rewind(lines);
  return lines;
}
