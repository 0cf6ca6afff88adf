/*
 * Turns a command line into one run of the viewer. The arguments become a Command, the map file is
 * read and parsed whole, and only then is anything shown. Text and JSON are built in memory and
 * written to `out`; a picture goes to its own file, with warnings and a summary line on `out`.
 * Failures travel up as false plus a message, which run_mapdump prints once behind "Error: ".
 */
#include "mapdump/mapdump.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/text.h"
#include "common/tool_options.h"
#include "mapdump/json_dump.h"
#include "mapdump/svg_dump.h"
#include "mapdump/text_dump.h"
#include "mapfile/map_reader.h"

using mapfile::MapContents;
using mapfile::MapWarning;
using mapfile::describe_warning;
using mapfile::parse_map;
using mapfile::read_map_bytes;

namespace {

enum DumpMode { kModeText, kModeJson, kModeSvg };

// The paths point into argv, so a Command must not outlive it.
struct Command {
  DumpMode mode;
  const char* map_path;
  const char* svg_path;      // only for kModeSvg
  const char* station_path;  // kModeSvg with a station file, else null
};

const char kUsage[] =
    "Usage: mapdump [--json | --svg <picture.svg>] <map file> [<station file> with --svg]\n";
const char kHelpDetails[] =
    "Shows a map file without changing it: a readable listing on standard output,\n"
    "or the same content as one JSON document, or a picture of the system seen\n"
    "from above. A damaged file is named with the byte where the damage starts.\n"
    "\n"
    "      --json                the JSON document on standard output\n"
    "      --svg <picture.svg>   the picture into picture.svg; a station file given\n"
    "                            after the map file adds its stations to it\n"
    "      --help                display this help and exit\n"
    "      --version             output version information and exit\n"
    "\n"
    "Errors go to standard error. Exit status 0 when the map file is good and\n"
    "shown, 1 on a wrong command line, a file that cannot be read or written,\n"
    "or a damaged map file.\n";
const tool_options::ToolHelp kHelp = {"mapdump", kUsage, kHelpDetails};

bool parse_command(int argc, const char* const* argv, Command* cmd) {
  // A lone argument with two leading dashes counts as an option, so `mapdump --json` gets the
  // usage line; a file of that name can be given as ./--json.
  if (argc == 2 && std::strncmp(argv[1], "--", 2) != 0) {
    *cmd = Command{kModeText, argv[1], nullptr, nullptr};
    return true;
  }
  if (argc == 3 && std::strcmp(argv[1], "--json") == 0) {
    *cmd = Command{kModeJson, argv[2], nullptr, nullptr};
    return true;
  }
  // The picture comes before the map: in `--svg a.svg s.map s.ini` argc is 5, argv[2] the picture,
  // argv[3] the map and argv[4] the station file.
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--svg") == 0) {
    *cmd = Command{kModeSvg, argv[3], argv[2], argc == 5 ? argv[4] : nullptr};
    return true;
  }
  return false;
}

// True means the stream took every byte, though some may still sit in its buffer; the caller has
// to flush to learn the rest.
bool write_all(std::FILE* f, const std::string& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// Writes the picture whole. It never replaces the map file it shows, and a
// picture that could not be written completely is removed.
bool write_picture(const Command& cmd, const std::string& svg, std::string* err) {
  std::error_code ec;
  // This compares the files themselves, not the spelling of their paths, and must come before
  // fopen, whose "wb" empties the file. A picture that does not exist yet gives false and sets
  // `ec` instead of throwing.
  if (std::filesystem::equivalent(cmd.svg_path, cmd.map_path, ec)) {
    *err = std::string("the picture ") + cmd.svg_path + " would replace the map file";
    return false;
  }
  if (cmd.station_path && std::filesystem::equivalent(cmd.svg_path, cmd.station_path, ec)) {
    *err = std::string("the picture ") + cmd.svg_path + " would replace the station file";
    return false;
  }
  std::FILE* f = std::fopen(cmd.svg_path, "wb");
  if (f == nullptr) {
    *err = std::string("cannot open output file ") + cmd.svg_path;
    return false;
  }
  bool written = write_all(f, svg);
  // `written` stands last so that the flush and the close run even after a failed write; a full
  // disk may show up only in them.
  written = std::fflush(f) == 0 && written;
  written = std::fclose(f) == 0 && written;
  if (!written) {
    std::remove(cmd.svg_path);
    *err = std::string("writing output file ") + cmd.svg_path;
    return false;
  }
  return true;
}

// Reads and parses a station file; it is no larger than a map file.
bool read_stations(const char* path, std::vector<FileStation>* stations, std::string* err) {
  std::string text;
  if (!read_map_bytes(path, &text, err))
    return false;
  if (!parse_station_file(text, stations, err)) {
    *err = std::string(path) + " " + *err;
    return false;
  }
  return true;
}

// Reads, checks and shows one map file.
bool dump(const Command& cmd, std::FILE* out, std::string* err) {
  MapContents map;
  if (!read_map_bytes(cmd.map_path, &map.bytes, err))
    return false;
  if (!parse_map(&map, err)) {
    *err = std::string(cmd.map_path) + " " + *err;
    return false;
  }

  std::string shown;
  if (cmd.mode == kModeText) {
    dump_text(map, &shown);
    return write_all(out, shown);
  }
  if (cmd.mode == kModeJson) {
    dump_json(map, &shown);
    return write_all(out, shown);
  }
  // Stations are read before the picture is opened, so a bad station file leaves an existing
  // picture as it was. Without a station file the list stays empty.
  std::vector<FileStation> stations;
  if (cmd.station_path && !read_stations(cmd.station_path, &stations, err))
    return false;
  std::string title = std::filesystem::path(cmd.map_path).filename().string();
  dump_svg(map, title, stations, &shown);
  if (!write_picture(cmd, shown, err))
    return false;
  for (const MapWarning& w : map.warnings)
    std::fprintf(out, "warning: %s\n", describe_warning(map, w).c_str());
  // With a station file the text reads "8 entities, 3 route lists and 2 stations from the station
  // file", without one "10 entities and 3 route lists".
  std::string what = std::to_string(map.entity_count) +
                     (map.entity_count == 1 ? " entity" : " entities") +
                     (cmd.station_path ? ", " : " and ") + std::to_string(map.route_count) +
                     " route list" + common::plural(map.route_count);
  if (cmd.station_path)
    what += " and " + std::to_string(stations.size()) + " station" +
            common::plural(static_cast<int64_t>(stations.size())) + " from the station file";
  std::fprintf(out, "Picture of %s written to %s\n", what.c_str(), cmd.svg_path);
  return true;
}

}  // namespace

int run_mapdump(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  // Asked first, since parse_command would turn `--help` away as a wrong command line.
  if (tool_options::answer_help_or_version(argc, argv, kHelp, out))
    return 0;
  Command cmd;
  if (!parse_command(argc, argv, &cmd)) {
    std::fputs(kUsage, err);
    return 1;
  }
  std::string message;
  if (!dump(cmd, out, &message)) {
    // A failed write to `out` itself leaves no message to print.
    if (!message.empty())
      std::fprintf(err, "Error: %s\n", message.c_str());
    return 1;
  }
  return 0;
}
