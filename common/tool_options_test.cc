/*
 * Runs the two option-answering functions over tables of command lines and compares both the
 * return value and the whole captured text, so a command line left unanswered must also print
 * nothing. Expected version text is taken from version_line itself, which keeps the tables
 * independent of the version number. The last test checks the form of that line separately.
 */
#include "common/tool_options.h"

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/test_util.h"

namespace {

const tool_options::ToolHelp kHelp = {"frob", "Usage: frob <file>\n", "Frobs a file.\n"};

struct AnswerCase {
  std::vector<const char*> args;  // after the program name
  bool answered;
  const char* output;  // nullptr: the version line
};

TEST(ToolOptions, AnswersHelpAndVersionOnlyInFirstPlace) {
  // The near misses pin an exact, case-sensitive match, and "--" does not move the first place
  // along: "--version" behind it stays unanswered.
  const std::vector<AnswerCase> cases = {
      {{"--help"}, true, "Usage: frob <file>\nFrobs a file.\n"},
      {{"--help", "a.txt"}, true, "Usage: frob <file>\nFrobs a file.\n"},
      {{"--version"}, true, nullptr},
      {{}, false, ""},
      {{"a.txt"}, false, ""},
      {{"a.txt", "--help"}, false, ""},
      {{"--", "--version"}, false, ""},
      {{"-help"}, false, ""},
      {{"--helpful"}, false, ""},
      {{"--Version"}, false, ""},
  };
  for (const AnswerCase& c : cases) {
    std::vector<const char*> argv = {"frob"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CapturedOutput out;
    bool answered = tool_options::answer_help_or_version(static_cast<int>(argv.size()),
                                                         argv.data(), kHelp, out.file);
    // Only a null output selects the version line; an empty string is kept as it is and demands
    // silence.
    std::string want = c.output ? c.output : tool_options::version_line("frob");
    std::string shown = argv.size() > 1 ? argv[1] : "(none)";
    EXPECT_EQ(answered, c.answered) << shown;
    EXPECT_EQ(out.text(), want) << shown;
  }
}

// The tools whose command line is file names only answer the option alone:
// with any other argument it is a file name like any other.
TEST(ToolOptions, SoleArgumentOnlyForFileNameTools) {
  // {"--help", "a.map"} has argc 3 and is left alone here, while an option with a file name behind
  // it is answered in the table above.
  const std::vector<AnswerCase> cases = {
      {{"--help"}, true, "Usage: frob <file>\nFrobs a file.\n"},
      {{"--version"}, true, nullptr},
      {{"--help", "a.map"}, false, ""},
      {{"--version", "a.map", "a.ini"}, false, ""},
      {{"a.csv", "--help"}, false, ""},
      {{}, false, ""},
      {{"a.csv"}, false, ""},
  };
  for (const AnswerCase& c : cases) {
    std::vector<const char*> argv = {"frob"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    CapturedOutput out;
    bool answered = tool_options::answer_sole_help_or_version(static_cast<int>(argv.size()),
                                                              argv.data(), kHelp, out.file);
    std::string want = c.output ? c.output : tool_options::version_line("frob");
    std::string shown = argv.size() > 1 ? argv[1] : "(none)";
    EXPECT_EQ(answered, c.answered) << shown;
    EXPECT_EQ(out.text(), want) << shown;
  }
}

// One line: the program, the project in brackets and a dotted version.
TEST(ToolOptions, VersionLineNamesProgramProjectAndVersion) {
  std::string line = tool_options::version_line("frob");
  // regex_match must consume the whole string, so a missing line feed or a second line fails.
  std::regex want("frob \\(starmap_pipeline\\) [0-9]+\\.[0-9]+\\.[0-9]+\n");
  EXPECT_TRUE(std::regex_match(line, want)) << line;
}

}  // namespace
