#include "sheetgen/sheetgen.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/field_reader.h"
#include "common/line_reader.h"
#include "common/number_text.h"
#include "common/platform.h"
#include "common/sheet_encoding.h"
#include "common/text.h"
#include "common/tool_options.h"
#include "sheetgen/emitters.h"
#include "sheets/code_tables.h"
#include "sheets/design_parents.h"
#include "sheets/row_tables.h"
#include "sheets/system_name.h"
#include "workbook/workbook.h"

namespace {

using sheets::DesignRow;

const char kUsage[] = "Usage: sheetgen <input spreadsheet name>\n";
const char kHelpDetails[] =
    "Reads a design sheet and writes, into the working folder, one system sheet\n"
    "(NAME.csv) and one name list (NAME.txt) for each Center row, NAME being the\n"
    "system's name. The same design sheet always gives the same bytes. Progress\n"
    "lines and errors go to standard output.\n"
    "\n"
    "      --help       display this help and exit\n"
    "      --version    output version information and exit\n"
    "Either option is taken only as the one and only argument, and only when no\n"
    "file of that name is there: a design sheet named --help is read as one.\n"
    "\n"
    "Exit status: 0 after the whole design sheet was read and every file written,\n"
    "1 on a wrong command line or a file that cannot be opened, read or written.\n";
const tool_options::ToolHelp kHelp = {"sheetgen", kUsage, kHelpDetails};

// sheetgen's one argument is a file name, "--help" included: the option is
// answered only where no such file is there to be read.
bool answered_help_or_version(int argc, const char* const* argv, std::FILE* out) {
  std::error_code ec;
  if (argc != 2 || std::filesystem::exists(argv[1], ec) || ec)
    return false;
  return tool_options::answer_sole_help_or_version(argc, argv, kHelp, out);
}

const int kNameSize = 1024;        // one cell: at most 1023 characters
const int kMaxOutputDir = 4096;    // longest folder put before the paths
const int kPathSize = kMaxOutputDir + kNameSize;

// Where the next planet, moon and station of the current system go. Each
// row's emitter sees the values as they stand before the row.
struct RunningState {
  char center_name[kNameSize] = "";
  char planet_parent[kNameSize] = "";
  char moon_parent[kNameSize] = "";
  char station_parent[kNameSize] = "";
  double planet_distance = 0.25;
  double planet_angle = 30.0;
  double moon_distance = 0.25;
  double moon_angle = 30.0;
  double parent_radius = 12000000.0;  // kept across systems: never reset
  double station_distance = 0.25;
  double station_angle = 30.0;
};

// The system sheet and name list of the current system; both null until
// the first Center row.
struct SystemFiles {
  std::FILE* sheet = nullptr;
  std::FILE* list = nullptr;
  char sheet_path[kPathSize] = "";
  char list_path[kPathSize] = "";
};

struct Run {
  std::FILE* out = nullptr;
  const SheetgenOutputs* outputs = nullptr;  // null: files
  const char* output_dir = "";
  const char* design_path = "";
  bool seed_each_system = false;  // each Center row seeds the draws anew
  std::FILE* design = nullptr;
  LineReader lines;
  FieldReader fields;
  SystemFiles files;
  RunningState state;
  char line[kLineBufferSize];
};

// Names are at most 1023 characters, as the cells they come from.
void copy_name(char* dst, const char* src) {
  std::size_t n = std::strlen(src);
  if (n > kNameSize - 1)
    n = kNameSize - 1;
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

// The one place where an error's bare text becomes its line.
void print_error(std::FILE* out, const std::string& err) {
  std::fprintf(out, "Error: %s\n", err.c_str());
}

// Angles step by 30 degrees and start again at 0 on reaching a full turn.
double advance_angle(double angle) {
  angle += 30.0;
  return angle >= 360.0 ? 0.0 : angle;
}

void list_name(Run* run, const char* sheet_name, const char* design_name) {
  common::TextWriter w;
  w.out = run->files.list;
  common::put_text(&w, sheet_name);
  common::put_text(&w, ",\"", 2);
  common::put_text(&w, design_name);
  common::put_text(&w, "\"\n", 2);
  common::flush_text(&w);
}

// Closes one output; false when anything written to it was lost.
bool close_output(const Run& run, std::FILE** f, const char* path) {
  if (*f == nullptr)
    return true;
  bool ok = !std::ferror(*f);
  if (run.outputs)
    ok = run.outputs->close(path, *f) && ok;
  else
    ok = std::fclose(*f) == 0 && ok;
  *f = nullptr;
  return ok;
}

std::FILE* open_output(const Run& run, const char* path) {
  return run.outputs ? run.outputs->open(path) : std::fopen(path, "w");
}

// Closes the current system's pair, system sheet first. Both are closed
// whatever happens; the first failure is the one reported.
bool close_system(const Run& run, SystemFiles* files, std::string* err) {
  bool sheet_ok = close_output(run, &files->sheet, files->sheet_path);
  bool list_ok = close_output(run, &files->list, files->list_path);
  if (!sheet_ok)
    *err = std::string("writing output file ") + files->sheet_path;
  else if (!list_ok)
    *err = std::string("writing output text file ") + files->list_path;
  return sheet_ok && list_ok;
}

// The name as an error line can show it: control characters as \xNN.
std::string printable(const char* name) {
  std::string s;
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      s += hex;
    } else {
      s += *p;
    }
  }
  return s;
}

// Emptying the design sheet while it is being read would lose the
// designer's work, and the run would end as if the sheet were short.
bool refuse_design_sheet(const Run& run, const char* path, std::string* err) {
  if (run.outputs || !same_file(run.design_path, path))
    return false;
  *err = "line " + std::to_string(run.lines.line_number) + ": output file " + path +
         " is the design sheet being read, not overwritten";
  return true;
}

// Opens the new system's pair, system sheet first. A name list that cannot
// be opened leaves the system sheet empty; it is closed with the rest.
bool open_system(Run* run, const char* name, std::string* err) {
  SystemFiles* files = &run->files;
  std::snprintf(files->sheet_path, kPathSize, "%s%s.csv", run->output_dir, name);
  std::snprintf(files->list_path, kPathSize, "%s%s.txt", run->output_dir, name);
  if (refuse_design_sheet(*run, files->sheet_path, err) ||
      refuse_design_sheet(*run, files->list_path, err))
    return false;
  files->sheet = open_output(*run, files->sheet_path);
  if (files->sheet == nullptr) {
    *err = std::string("trying to open output file ") + files->sheet_path;
    return false;
  }
  files->list = open_output(*run, files->list_path);
  if (files->list == nullptr) {
    *err = std::string("trying to open output text file ") + files->list_path;
    return false;
  }
  return true;
}

// The running parent that a row of `kind` hangs from.
const char* parent_of(const RunningState& s, DesignRow kind) {
  switch (sheets::parent_slot_of(kind)) {
    case sheets::ParentSlot::kPlanet: return s.planet_parent;
    case sheets::ParentSlot::kMoon: return s.moon_parent;
    case sheets::ParentSlot::kStation: return s.station_parent;
    case sheets::ParentSlot::kNone: break;
  }
  return "";
}

// The row named `name` becomes the running parents that its kind sets.
void take_parent_slots(RunningState* s, DesignRow kind, const char* name) {
  sheets::ParentSlots slots = sheets::parents_set_by(kind);
  if (slots.planet)
    copy_name(s->planet_parent, name);
  if (slots.moon)
    copy_name(s->moon_parent, name);
  if (slots.station)
    copy_name(s->station_parent, name);
}

// Center and Star rows start every orbit level afresh; parent_radius alone
// runs on.
void restart_orbits(RunningState* s) {
  s->moon_distance = 0.25;
  s->moon_angle = 0.0;
  s->station_distance = 0.25;
  s->station_angle = 0.0;
  s->planet_distance = 0.4;
  s->planet_angle = 0.0;
}

// A Center row ends the open system and starts the next one.
bool handle_center(Run* run, std::string* err) {
  char name[kNameSize];
  read_name_field(&run->fields, name, sizeof name);
  std::fprintf(run->out, "New System :%s:\n", name);
  if (!close_system(*run, &run->files, err))
    return false;

  // Refused before any file is made, so nothing lands outside the folder.
  const char* reason = sheets::unsafe_system_name_reason(name);
  if (reason) {
    *err = "line " + std::to_string(run->lines.line_number) + ": system name :" +
           printable(name) + ": cannot name an output file, " + reason;
    return false;
  }
  if (!open_system(run, name, err))
    return false;

  if (run->seed_each_system)
    seed_random(common::hash_name(name));
  RunningState* s = &run->state;
  std::snprintf(s->center_name, kNameSize, "%.*s_center", sheets::kMaxSystemName, name);
  common::TextWriter w;
  w.out = run->files.sheet;
  common::put_text(&w, "Center,");
  common::put_text(&w, s->center_name);
  common::put_text(&w, ",0,0,0,1,0,0,0,0,,,,\n");
  common::flush_text(&w);

  // Objects before the first Star hang from the system name itself.
  restart_orbits(s);
  take_parent_slots(s, DesignRow::kCenter, name);
  list_name(run, s->center_name, name);
  return true;
}

void handle_star(Run* run) {
  char name[kNameSize];
  read_name_field(&run->fields, name, sizeof name);
  RunningState* s = &run->state;
  emit_star(run->files.sheet, name, s->center_name);

  // Everything that follows circles this star until the next one.
  restart_orbits(s);
  take_parent_slots(s, DesignRow::kStar, name);
  list_name(run, name, name);
}

// Giant, Planet and Belt rows: the next ring out around the star.
void handle_orbiting_body(Run* run, DesignRow kind) {
  char name[kNameSize];
  read_name_field(&run->fields, name, sizeof name);
  RunningState* s = &run->state;
  std::FILE* sheet = run->files.sheet;
  const char* parent = parent_of(*s, kind);
  if (kind == DesignRow::kGiant)
    s->parent_radius = emit_giant(sheet, name, parent, s->planet_distance, s->planet_angle);
  else if (kind == DesignRow::kPlanet)
    s->parent_radius = emit_planet(sheet, name, parent, s->planet_distance, s->planet_angle);
  else
    emit_belt(sheet, name, parent, s->planet_distance, s->planet_angle);

  // Its moons start at its own angle; so do a belt's stations, which sit on
  // the ring rather than around a body.
  s->moon_distance = kind == DesignRow::kPlanet ? 0.4 : 0.25;
  s->moon_angle = s->planet_angle;
  s->station_distance = 0.15;
  s->station_angle = kind == DesignRow::kBelt ? s->planet_angle : 0.0;
  take_parent_slots(s, kind, name);
  s->planet_distance *= 1.25;
  s->planet_angle = advance_angle(s->planet_angle);
  list_name(run, name, name);
}

void handle_moon(Run* run) {
  char name[kNameSize];
  read_name_field(&run->fields, name, sizeof name);
  RunningState* s = &run->state;
  emit_moon(run->files.sheet, name, parent_of(*s, DesignRow::kMoon), s->moon_distance,
            s->moon_angle, s->parent_radius);

  s->station_distance = 0.15;
  s->station_angle = 0.0;
  take_parent_slots(s, DesignRow::kMoon, name);
  s->moon_distance += 0.23;
  s->moon_angle = advance_angle(s->moon_angle);
  list_name(run, name, name);
}

void handle_station(Run* run) {
  char name[kNameSize];
  char type_keyword[kNameSize];
  char faction_keyword[kNameSize];
  read_name_field(&run->fields, name, sizeof name);
  read_name_field(&run->fields, type_keyword, sizeof type_keyword);
  read_name_field(&run->fields, faction_keyword, sizeof faction_keyword);

  // Type before template, so an unknown keyword's "n->t" line comes first.
  int32_t faction = sheets::faction_code(faction_keyword);
  int32_t type = 0;
  int32_t template_number = 0;
  std::string err;
  if (!sheets::station_type_code(type_keyword, &type, &err))
    print_error(run->out, err);
  if (!sheets::station_template_code(type_keyword, &template_number, &err))
    print_error(run->out, err);
  RunningState* s = &run->state;
  emit_station(run->files.sheet, name, parent_of(*s, DesignRow::kStation), s->station_distance,
               s->station_angle, faction, type, template_number);
  take_parent_slots(s, DesignRow::kStation, name);

  // The stations of one parent share its distance, 30 degrees apart.
  s->station_angle = advance_angle(s->station_angle);
  list_name(run, name, name);
}

// An Lpoint row is copied through with its route list.
void handle_lpoint(Run* run) {
  FieldReader* r = &run->fields;
  char name[kNameSize];
  char first[kNameSize];
  char second[kNameSize];
  read_name_field(r, name, sizeof name);
  list_name(run, name, name);
  read_name_field(r, first, sizeof first);
  read_name_field(r, second, sizeof second);
  int32_t count = read_int_field(r);
  common::TextWriter w;
  w.out = run->files.sheet;
  const char* const columns[] = {"Lpoint,", name, ",", first, ",", second, ","};
  for (const char* text : columns)
    common::put_text(&w, text);
  common::put_int(&w, count);
  common::put_text(&w, ",", 1);

  // Once the line has ended every further name would be empty; writing them
  // all out for a count of millions would only fill the disk.
  for (int32_t i = 0; i < count; ++i) {
    char route[kNameSize];
    read_name_field(r, route, sizeof route);
    common::put_text(&w, route);
    common::put_text(&w, ",", 1);
    if (r->status == kFieldMissing) {
      if (i + 1 < count)
        std::fprintf(run->out,
                     "Warning: line %d: Lpoint row ends after %d of its %d route names, "
                     "the rest left out\n",
                     r->line_number, i, count);
      break;
    }
  }
  common::put_text(&w, ",,,,\n");
  common::flush_text(&w);
}

bool handle_row(Run* run, DesignRow kind, std::string* err) {
  switch (kind) {
    case DesignRow::kCenter: return handle_center(run, err);
    case DesignRow::kStar: handle_star(run); break;
    case DesignRow::kGiant:
    case DesignRow::kPlanet:
    case DesignRow::kBelt: handle_orbiting_body(run, kind); break;
    case DesignRow::kMoon: handle_moon(run); break;
    case DesignRow::kStation: handle_station(run); break;
    case DesignRow::kLpoint: handle_lpoint(run); break;
  }
  return true;
}

// One pass over the design sheet; each row is written before the next line
// is read.
bool read_design_sheet(Run* run, std::string* err) {
  run->lines.file = run->design;
  run->fields.out = run->out;
  run->fields.echo_names = false;
  while (read_sheet_line(&run->lines, run->line)) {
    run->fields.line_number = run->lines.line_number;
    const char* token = read_row_kind(&run->fields, run->line);
    const sheets::DesignRowKind* kind = token ? sheets::find_design_row(token) : nullptr;
    if (kind == nullptr)
      continue;
    run->fields.row_kind = kind->word;

    // With no system open there is no file to write the object to.
    if (kind->id != DesignRow::kCenter && run->files.sheet == nullptr) {
      std::fprintf(run->out, "Warning: line %d: %s row before the first Center row, skipped\n",
                   run->lines.line_number, kind->word);
      continue;
    }
    if (!handle_row(run, kind->id, err))
      return false;
  }

  // A read error is not the end of the sheet: the systems after it are lost.
  if (std::ferror(run->design)) {
    *err = std::string("trying to read input file ") + run->design_path;
    return false;
  }
  return true;
}

int run_generator(int argc, const char* const* argv, std::FILE* out, const char* output_dir,
                  const SheetgenOutputs* outputs, bool seed_each_system,
                  WorkbookOptions book) {
  std::vector<const char*> words;
  bool options_ok = take_worksheet_options(argc, argv, &words, &book);
  argc = static_cast<int>(words.size()) - 1;
  argv = words.data();
  if (!options_ok || argc != 2) {
    std::fputs(kUsage, out);
    return 1;
  }
  if (std::strlen(output_dir) > static_cast<std::size_t>(kMaxOutputDir)) {
    print_error(out, "output folder name longer than " + std::to_string(kMaxOutputDir) +
                         " characters");
    return 1;
  }
  Run run;
  run.out = out;
  run.outputs = outputs;
  run.seed_each_system = seed_each_system;
  run.output_dir = output_dir;
  run.design_path = argv[1];
  // A workbook's worksheet is read as its CSV lines: line N is row N.
  WorkbookText text;
  std::string open_err;
  run.design = open_sheet(argv[1], book, &text, &open_err);
  if (run.design == nullptr) {
    print_error(out, open_err);
    return 1;
  }
  std::string encoding_err;
  if (!check_sheet_encoding(run.design, argv[1], &encoding_err)) {
    std::fclose(run.design);
    print_error(out, encoding_err);
    return 1;
  }

  // Seeded once: the draws run on from one system into the next.
  seed_random(1);
  std::string err;
  bool ok = read_design_sheet(&run, &err);

  // Every file is closed on every path; the first failure is reported.
  std::fclose(run.design);
  std::string close_err;
  if (!close_system(run, &run.files, &close_err) && ok) {
    ok = false;
    err = close_err;
  }
  if (!ok) {
    print_error(out, err);
    return 1;
  }
  return 0;
}

}  // namespace

int run_sheetgen(int argc, const char* const* argv, std::FILE* out, const char* output_dir) {
  if (answered_help_or_version(argc, argv, out))
    return 0;
  return run_generator(argc, argv, out, output_dir, nullptr, false, WorkbookOptions());
}

int run_sheetgen_to(int argc, const char* const* argv, std::FILE* out, const char* output_dir,
                    const SheetgenOutputs& outputs, bool seed_each_system,
                    const WorkbookOptions& book) {
  return run_generator(argc, argv, out, output_dir, &outputs, seed_each_system, book);
}
