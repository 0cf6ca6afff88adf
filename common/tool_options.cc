/*
 * Answers a tool's --help and --version on the stream it gives; true tells the caller that the run
 * has been answered.
 */
#include "common/tool_options.h"

#include <cstring>

namespace tool_options {

std::string version_line(const char* program) {
  return std::string(program) + " (" PROJECT_NAME_TEXT ") " PROJECT_VERSION_TEXT "\n";
}

bool answer_help_or_version(int argc, const char* const* argv, const ToolHelp& help,
                            std::FILE* out) {
  // Without an argument there is no argv[1] to compare.
  if (argc < 2)
    return false;
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(help.usage, out);
    std::fputs(help.details, out);
    return true;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::fputs(version_line(help.program).c_str(), out);
    return true;
  }
  return false;
}

bool answer_sole_help_or_version(int argc, const char* const* argv, const ToolHelp& help,
                                 std::FILE* out) {
  // "tool --help x" has argc 3 and is not answered here, though answer_help_or_version would, as
  // it looks at argv[1] alone.
  return argc == 2 && answer_help_or_version(argc, argv, help, out);
}

}  // namespace tool_options
