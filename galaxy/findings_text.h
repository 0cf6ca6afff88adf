// Lines that sheetlint prints, sorted into findings and counted.
#ifndef GALAXY_FINDINGS_TEXT_H_
#define GALAXY_FINDINGS_TEXT_H_

#include <string>
#include <vector>

namespace galaxy {

struct LintLines {
  std::vector<std::string> findings;  // "FILE:LINE:COLUMN: error|warning: ...", no line end
  std::vector<std::string> errors;    // "Error: ..." lines (a sheet that cannot be read)
  int error_count = 0;
  int warning_count = 0;
};

// Sorts sheetlint's output about `file`; its summary line is left out.
LintLines sort_lint_output(const std::string& text, const std::string& file);

// Runs the sheet checker in-process on one sheet, forced to `kind_option`
// ("--design" or "--system"); false when it could not run.
bool lint_sheet(const std::string& path, const char* kind_option, LintLines* lines,
                int* status);

}  // namespace galaxy

#endif  // GALAXY_FINDINGS_TEXT_H_
