/*
 * Turns the command line into option structs and hands them to the build, watch or serve code.
 * run_galaxy parses all words first and starts work only when the whole line is valid, so a wrong
 * line ends with status 2 before anything is built. Messages about a wrong line go to `err`, help
 * and version to `out`. The desktop entry point adds no build path of its own: it writes an
 * ordinary build command line for the dropped file and passes it through run_galaxy, then prints
 * the closing prompt.
 */
#include "galaxy/galaxy.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/tool_options.h"
#include "galaxy/build.h"
#include "galaxy/manifest.h"
#include "galaxy/platform.h"
#include "galaxy/serve.h"
#include "galaxy/watch.h"
#include "galaxy/utf8_path.h"

namespace {

// The defaults and limits told here are text only; a change to an option in parse_option or to an
// exit status in run_galaxy has to be repeated here by hand.
const char kHelp[] =
    "Usage: galaxy build <design sheet> [OPTION]...\n"
    "  or:  galaxy watch <design sheet> [OPTION]...\n"
    "  or:  galaxy serve <design sheet> [OPTION]...\n"
    "Builds every system of a galaxy from its design sheet into one folder: the\n"
    "system sheets and name lists, then a map file and a station file per system.\n"
    "Only what changed is written again; system sheets and name lists edited by\n"
    "hand are kept. 'watch' builds again whenever the design sheet or a system\n"
    "sheet is saved, until Ctrl-C. 'serve' watches and also serves the pages to\n"
    "a browser (http://127.0.0.1:8080/): an open page follows every build by\n"
    "itself, keeps the system shown, and shows a failed build's errors at its top.\n"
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
    "  --jobs N             bake on N threads (default: one per core, at most 4)\n"
    "  --no-wait            when another build is at work in DIR, stop at once\n"
    "                       (exit status 2) instead of waiting for it\n"
    "  --max-builds N       watch, serve: stop after N builds\n"
    "  --port N             serve: the port to listen on (default: 8080; 0 for any\n"
    "                       free one)\n"
    "  --bind ADDR          serve: listen on ADDR instead of 127.0.0.1, this\n"
    "                       machine alone; other machines can then read DIR's\n"
    "                       pages, maps and sheets, without a password\n"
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
  std::string command;
  // 0 means that --max-builds was not given: parse_count refuses 0, so the option itself can't set
  // it.
  int max_builds = 0;
  galaxy::BuildOptions build;
  galaxy::ServeOptions serve;
};

// Accepts a number only if it fills the whole text: "4" gives 4, while "4x", "" and "0" fail. The
// upper bound keeps the cast to int in range and also catches overflow, where strtol returns
// LONG_MAX or LONG_MIN. On failure `*n` keeps its old value.
bool parse_count(const char* text, int* n) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 1 || v > 1000000)
    return false;
  *n = static_cast<int>(v);
  return true;
}

// Works like parse_count but lets 0 through, which asks for any free port; 65535 is the highest
// TCP port.
bool parse_port(const char* text, int* port) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > 65535)
    return false;
  *port = static_cast<int>(v);
  return true;
}

// Takes an option's value from "--opt=V" or the next word.
bool option_value(int argc, const char* const* argv, int* i, const char* name,
                  std::string* value, bool* matched) {
  std::size_t n = std::strlen(name);
  const char* a = argv[*i];
  *matched = false;
  // The character after the name must end the word or be '=', so for "--out" the word "--out=maps"
  // matches and "--output" does not. No match is still a success: the caller tells it by
  // `*matched` and tries the next name.
  if (std::strncmp(a, name, n) != 0 || (a[n] != '\0' && a[n] != '='))
    return true;
  *matched = true;
  if (a[n] == '=') {
    *value = a + n + 1;
    return true;
  }
  // The false return means one thing, a matched option that is the last word and so has no value.
  // Otherwise the next word is taken whatever it looks like, and `*i` moves on to it so that the
  // caller's loop doesn't read it again as an argument.
  if (*i + 1 >= argc)
    return false;
  *value = argv[++*i];
  return true;
}

// Handles the option at `*i` and leaves `*i` on the last word it used. On false, `*why` holds the
// message without the "galaxy: " prefix, which run_galaxy adds.
bool parse_option(int argc, const char* const* argv, int* i, CommandLine* c, std::string* why) {
  const char* a = argv[*i];
  galaxy::BuildOptions& b = c->build;
  // Each of these lines sets the flag and returns the assigned value, true, which here means that
  // the option was understood.
  if (std::strcmp(a, "--help") == 0) return c->help = true;
  if (std::strcmp(a, "--version") == 0) return c->version = true;
  if (std::strcmp(a, "--prune") == 0) return b.prune = true;
  if (std::strcmp(a, "--werror") == 0) return b.werror = true;
  if (std::strcmp(a, "--log") == 0) return b.log = true;
  if (std::strcmp(a, "--no-wait") == 0) return b.no_wait = true;
  if (std::strcmp(a, "--stable-seeds") == 0) return b.stable_seeds = true;
  std::string value;
  bool matched = false;
  for (const char* name :
       {"--out", "--regenerate", "--jobs", "--max-builds", "--port", "--bind"}) {
    if (!option_value(argc, argv, i, name, &value, &matched)) {
      *why = std::string("option ") + name + " needs a value";
      return false;
    }
    if (!matched)
      continue;
    // Catches "--out=" and an empty next word, which option_value passes on as a value.
    if (value.empty()) {
      *why = std::string("option ") + name + " needs a value";
      return false;
    }
    // A repeated option replaces its earlier value, except --regenerate, which collects names. The
    // last branch serves both --jobs and --max-builds, so a new name added to the list above needs
    // its own branch before it.
    if (std::strcmp(name, "--out") == 0) {
      b.out_dir = value;
    } else if (std::strcmp(name, "--regenerate") == 0) {
      b.regenerate.push_back(value);
    } else if (std::strcmp(name, "--bind") == 0) {
      c->serve.bind = value;
    } else if (std::strcmp(name, "--port") == 0) {
      if (!parse_port(value.c_str(), &c->serve.port)) {
        *why = "option --port needs a port number from 0 to 65535, not '" + value + "'";
        return false;
      }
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
      // After "--" a word that starts with '-' counts as a plain argument, so a design sheet may
      // have such a name. A lone "-" is a plain argument anyway.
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
  // Help and version need no command or sheet, so this comes before those checks. A bad option or
  // a surplus argument anywhere on the line has already failed by now.
  if (c->help || c->version)
    return true;
  if (command != "build" && command != "watch" && command != "serve") {
    *why = command.empty() ? "no command given" : "unknown command '" + command + "'";
    return false;
  }
  if (c->build.design_sheet.empty()) {
    *why = "no design sheet given";
    return false;
  }
  c->command = command;
  return true;
}

}  // namespace

int run_galaxy(int argc, const char* const* argv, std::FILE* out, std::FILE* err,
               bool process_ends) {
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
  if (c.command == "build") {
    galaxy::BuildReport report;
    // Only a single build gets this; watch and serve run with the default.
    c.build.process_ends = process_ends;
    return galaxy::build_galaxy(c.build, out, err, &report);
  }
  galaxy::catch_interrupt();
  galaxy::WatchOptions w;
  w.max_builds = c.max_builds;
  if (c.command == "serve")
    return galaxy::serve_galaxy(c.build, c.serve, w, out, err);
  int last = 0;
  return galaxy::watch_galaxy(c.build, w, out, err, &last);
}

namespace {

const char kDesktopHelp[] =
    "galaxy builds a galaxy from its design sheet.\n"
    "Drop the design sheet (a .csv file) on galaxy.exe: the galaxy is built into\n"
    "the folder 'out' beside it; open out\\index.html to see it.\n"
    "Or, in a command prompt: galaxy build DESIGN.csv (galaxy --help for more).\n";

}  // namespace

bool is_desktop_command_line(int argc, const char* const* argv) {
  // The error_code overload keeps a path that can't be examined from throwing; it just counts as
  // no file.
  std::error_code ec;
  return argc == 1 || (argc == 2 && std::filesystem::is_regular_file(utf8_path(argv[1]), ec));
}

int run_galaxy_from_desktop(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  // Stays 2 when no sheet was dropped, the same status as a command line without a command.
  int status = 2;
  if (argc == 2) {
    std::filesystem::path design = utf8_path(argv[1]);
    // `dir` must outlive the run_galaxy call, because build_argv points into it. For a bare file
    // name the parent is empty and the folder is plain "out".
    std::string dir = (design.parent_path() / "out").u8string();
    const char* build_argv[] = {argv[0], "build", argv[1], "--out", dir.c_str()};
    status = run_galaxy(5, build_argv, out, err);
    if (status == 0)
      std::fprintf(out, "The galaxy is in %s: open index.html there to see it.\n", dir.c_str());
  } else {
    std::fputs(kDesktopHelp, out);
  }
  // `err` is flushed before the prompt is written, so that a failed build's messages don't turn up
  // after it.
  std::fflush(err);
  std::fputs("\nPress any key to close this window.\n", out);
  std::fflush(out);
  return status;
}
