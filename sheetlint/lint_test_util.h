// Runs the sheet checker in-process for the tests.
#ifndef SHEETLINT_LINT_TEST_UTIL_H_
#define SHEETLINT_LINT_TEST_UTIL_H_

#include <string>
#include <vector>

#include "common/test_util.h"
#include "sheetlint/sheetlint.h"

struct Linted {
  int status = -1;
  std::string output;
};

inline Linted lint(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"sheetlint"};
  for (const std::string& a : args)
    argv.push_back(a.c_str());
  CapturedOutput out;
  Linted l;
  l.status = run_sheetlint(static_cast<int>(argv.size()), argv.data(), out.file);
  l.output = out.text();
  return l;
}

// Lints `text` saved as a sheet in a scratch folder; `name` appears in
// the finding lines.
inline Linted lint_text(const std::string& text, const std::vector<std::string>& options = {},
                        const std::string& name = "sheet.csv") {
  ScratchDir dir;
  std::string path = dir.file(name);
  write_file_bytes(path, text);
  std::vector<std::string> args = options;
  args.push_back(path);
  Linted l = lint(args);
  // Finding lines start with the path; tests compare them from the name on.
  std::string::size_type at;
  while ((at = l.output.find(path)) != std::string::npos)
    l.output.replace(at, path.size(), name);
  return l;
}

#endif  // SHEETLINT_LINT_TEST_UTIL_H_
