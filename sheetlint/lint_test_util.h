// Runs the sheet checker in-process for the tests.
#ifndef SHEETLINT_LINT_TEST_UTIL_H_
#define SHEETLINT_LINT_TEST_UTIL_H_

#include <string>
#include <vector>

#include <gtest/gtest.h>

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

struct FixtureCase {
  const char* fixture;
  std::vector<std::string> findings;  // without the leading "FILE:"
  const char* summary;
};

// Checks each fixture of testdata/`folder` alone, with `option`, and
// compares every line of the output and the exit status.
inline void expect_fixture_findings(const char* folder, const char* option,
                                    const std::vector<FixtureCase>& cases) {
  for (const FixtureCase& c : cases) {
    std::string path = std::string(SHEETLINT_TESTDATA) + "/" + folder + "/" + c.fixture;
    Linted l = lint({option, path});
    std::string want;
    bool errors = false;
    for (const std::string& f : c.findings) {
      want += path + ":" + f + "\n";
      errors = errors || f.find(": error: ") != std::string::npos;
    }
    want += std::string(c.summary) + "\n";
    EXPECT_EQ(l.output, want) << c.fixture;
    EXPECT_EQ(l.status, errors ? 1 : 0) << c.fixture;
  }
}

#endif  // SHEETLINT_LINT_TEST_UTIL_H_
