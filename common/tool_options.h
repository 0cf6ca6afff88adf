// The two options that every tool taking options answers alike, in the
// manner of GNU tools: "--help" prints the tool's help text and "--version"
// one line naming the tool, the project and its version, both on standard
// output, and the run ends there with status 0.
#ifndef COMMON_TOOL_OPTIONS_H_
#define COMMON_TOOL_OPTIONS_H_

#include <cstdio>
#include <string>

namespace tool_options {

struct ToolHelp {
  const char* program;  // "mapdump"
  const char* usage;    // "Usage: ...\n", also shown for a wrong command line
  const char* details;  // the rest of the help text: what it does, options, exit status
};

// "mapdump (starmap_pipeline) 0.9.0\n" for the program "mapdump".
std::string version_line(const char* program);

// When the first argument is "--help" or "--version", prints the answer
// on `out` and returns true. Only the first place counts, so that no file
// name after an option is taken for either.
bool answer_help_or_version(int argc, const char* const* argv, const ToolHelp& help,
                            std::FILE* out);

// For the tools whose command line is file names only (mapbake, sheetgen):
// "--help" or "--version" is answered only as the one and only argument,
// so that every command line of file names keeps its meaning. Returns true
// when it answered.
bool answer_sole_help_or_version(int argc, const char* const* argv, const ToolHelp& help,
                                 std::FILE* out);

}  // namespace tool_options

#endif  // COMMON_TOOL_OPTIONS_H_
