/*
 * Runs sheetlint within the process, captures what it prints and sorts the lines into findings and
 * run errors. lint_sheet() passes the captured text to sort_lint_output(), which has
 * finding_kind() judge each line; the exit status is handed back apart from the counts.
 */
#include "galaxy/findings_text.h"

#include "galaxy/platform.h"
#include "sheetlint/sheetlint.h"

namespace galaxy {

namespace {

enum class LineKind { kOther, kError, kWarning };

// "FILE:LINE:COLUMN: error: ..." with FILE as given.
LineKind finding_kind(const std::string& line, const std::string& file) {
  // Matching the whole file name first keeps a colon inside the path from being taken for the one
  // before the line number.
  if (line.compare(0, file.size(), file) != 0 || line.size() <= file.size() ||
      line[file.size()] != ':')
    return LineKind::kOther;
  // For file "a.csv" and "a.csv:7:6: error: x", p starts at 6, passes "7:" to 8 and "6:" to 10,
  // where " error: " must begin.
  std::size_t p = file.size() + 1;
  for (int number = 0; number < 2; ++number) {
    std::size_t digits = p;
    while (p < line.size() && line[p] >= '0' && line[p] <= '9')
      ++p;
    if (p == digits || p >= line.size() || line[p] != ':')
      return LineKind::kOther;
    ++p;
  }
  if (line.compare(p, 8, " error: ") == 0)
    return LineKind::kError;
  if (line.compare(p, 10, " warning: ") == 0)
    return LineKind::kWarning;
  return LineKind::kOther;
}

}  // namespace

LintLines sort_lint_output(const std::string& text, const std::string& file) {
  LintLines l;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    LineKind kind = finding_kind(line, file);
    if (kind == LineKind::kError)
      ++l.error_count;
    else if (kind == LineKind::kWarning)
      ++l.warning_count;
    // Lines that are neither findings nor start with "Error: " are dropped.
    if (kind != LineKind::kOther)
      l.findings.push_back(line);
    else if (line.compare(0, 7, "Error: ") == 0)
      l.errors.push_back(line);
  }
  return l;
}

bool lint_sheet(const std::string& path, const char* kind_option, LintLines* lines,
                int* status) {
  std::FILE* capture = open_capture();
  if (capture == nullptr)
    return false;
  // The same path goes to sort_lint_output(), which knows findings by that exact prefix.
  const char* argv[] = {"sheetlint", kind_option, "--", path.c_str()};
  *status = run_sheetlint(4, argv, capture);
  *lines = sort_lint_output(close_capture(capture), path);
  return true;
}

}  // namespace galaxy
