#include "galaxy/galaxy.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/tool_options.h"
#include "galaxy/build.h"
#include "galaxy/manifest.h"
#include "galaxy/platform.h"
#include "galaxy/watch.h"

namespace {

const char kHelp[] =
    "Usage: galaxy build <design sheet> [OPTION]...\n"
    "  or:  galaxy watch <design sheet> [OPTION]...\n"
    "Builds every system of a galaxy from its design sheet into one folder: the\n"
    "system sheets and name lists, then a map file and a station file per system.\n"
    "Only what changed is written again; system sheets and name lists edited by\n"
    "hand are kept. 'watch' builds again whenever the design sheet or a system\n"
    "sheet is saved, until Ctrl-C.\n"
    "\n"
    "  --out DIR            the output folder (default: out)\n"
    "  --regenerate NAME    replace the hand-edited sheet and name list of system\n"
    "                       NAME (or of every system: all) with the generated\n"
    "                       ones; the edited ones are kept as NAME.csv.bak\n"
    "  --prune              remove files galaxy wrote for systems that are gone\n"
    "  --werror             make cross-system route warnings errors\n"
    "  --log                keep each baked system's progress lines in DIR/NAME.log\n"
    "  --stable-seeds       seed each system's random draws from its own name, so\n"
    "                       that an edit changes that system alone (the sheets\n"
    "                       then differ from sheetgen's own)\n"
    "  --jobs N             bake on N threads (default: one per core)\n"
    "  --no-wait            when another build is at work in DIR, stop at once\n"
    "                       (exit status 2) instead of waiting for it\n"
    "  --max-builds N       watch: stop after N builds\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "One build at a time works in DIR: another one waits until it is done.\n"
    "\n"
    "Exit status: 0 on success, 1 after any error, 2 for a wrong command line\n"
    "or, with --no-wait, when another build is at work in DIR.\n";

struct CommandLine {
  bool help = false;
  bool version = false;
  bool watch = false;
  int max_builds = 0;
  galaxy::BuildOptions build;
};

bool parse_count(const char* text, int* n) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 1 || v > 1000000)
    return false;
  *n = static_cast<int>(v);
  return true;
}

// Takes an option's value from "--opt=V" or the next word.
bool option_value(int argc, const char* const* argv, int* i, const char* name,
                  std::string* value, bool* matched) {
  std::size_t n = std::strlen(name);
  const char* a = argv[*i];
  *matched = false;
  if (std::strncmp(a, name, n) != 0 || (a[n] != '\0' && a[n] != '='))
    return true;
  *matched = true;
  if (a[n] == '=') {
    *value = a + n + 1;
    return true;
  }
  if (*i + 1 >= argc)
    return false;
  *value = argv[++*i];
  return true;
}

bool parse_option(int argc, const char* const* argv, int* i, CommandLine* c, std::string* why) {
  const char* a = argv[*i];
  galaxy::BuildOptions& b = c->build;
  if (std::strcmp(a, "--help") == 0) return c->help = true;
  if (std::strcmp(a, "--version") == 0) return c->version = true;
  if (std::strcmp(a, "--prune") == 0) return b.prune = true;
  if (std::strcmp(a, "--werror") == 0) return b.werror = true;
  if (std::strcmp(a, "--log") == 0) return b.log = true;
  if (std::strcmp(a, "--no-wait") == 0) return b.no_wait = true;
  if (std::strcmp(a, "--stable-seeds") == 0) return b.stable_seeds = true;
  std::string value;
  bool matched = false;
  for (const char* name : {"--out", "--regenerate", "--jobs", "--max-builds"}) {
    if (!option_value(argc, argv, i, name, &value, &matched)) {
      *why = std::string("option ") + name + " needs a value";
      return false;
    }
    if (!matched)
      continue;
    if (value.empty()) {
      *why = std::string("option ") + name + " needs a value";
      return false;
    }
    if (std::strcmp(name, "--out") == 0) {
      b.out_dir = value;
    } else if (std::strcmp(name, "--regenerate") == 0) {
      b.regenerate.push_back(value);
    } else if (!parse_count(value.c_str(),
                            std::strcmp(name, "--jobs") == 0 ? &b.jobs : &c->max_builds)) {
      *why = std::string("option ") + name + " needs a whole number from 1, not '" + value + "'";
      return false;
    }
    return true;
  }
  *why = std::string("unknown option '") + a + "'";
  return false;
}

bool parse_command_line(int argc, const char* const* argv, CommandLine* c, std::string* why) {
  std::string command;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!options_end && std::strcmp(a, "--") == 0) {
      options_end = true;
    } else if (!options_end && a[0] == '-' && a[1] != '\0') {
      if (!parse_option(argc, argv, &i, c, why))
        return false;
    } else if (command.empty()) {
      command = a;
    } else if (c->build.design_sheet.empty()) {
      c->build.design_sheet = a;
    } else {
      *why = std::string("unexpected argument '") + a + "'";
      return false;
    }
  }
  if (c->help || c->version)
    return true;
  if (command != "build" && command != "watch") {
    *why = command.empty() ? "no command given" : "unknown command '" + command + "'";
    return false;
  }
  if (c->build.design_sheet.empty()) {
    *why = "no design sheet given";
    return false;
  }
  c->watch = command == "watch";
  return true;
}

}  // namespace

int run_galaxy(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  CommandLine c;
  std::string why;
  if (!parse_command_line(argc, argv, &c, &why)) {
    std::fprintf(err, "galaxy: %s\nTry 'galaxy --help' for more information.\n", why.c_str());
    return 2;
  }
  if (c.help) {
    std::fputs(kHelp, out);
    return 0;
  }
  if (c.version) {
    std::fputs(tool_options::version_line("galaxy").c_str(), out);
    return 0;
  }
  galaxy::ignore_file_size_signal();
  if (!c.watch) {
    galaxy::BuildReport report;
    return galaxy::build_galaxy(c.build, out, err, &report);
  }
  galaxy::catch_interrupt();
  galaxy::WatchOptions w;
  w.max_builds = c.max_builds;
  int last = 0;
  return galaxy::watch_galaxy(c.build, w, out, err, &last);
}
