#include "mapbake/mapbake.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "common/line_reader.h"
#include "common/sheet_encoding.h"
#include "common/tool_options.h"
#include "mapbake/bake_files.h"
#include "mapbake/lpoint.h"
#include "mapbake/map_tables.h"
#include "mapbake/progress.h"
#include "mapbake/routes.h"
#include "mapbake/sheet_rows.h"
#include "mapbake/stations.h"
#include "sheets/row_tables.h"
#include "workbook/workbook.h"

using mapfile::EntityRecord;
using mapfile::RouteRecord;
using mapfile::kMaxEntities;
using mapfile::kMaxRoutes;
using mapfile::kEntityRecordSize;
using mapfile::clear_record;

namespace {

const char kUsage[] =
    "Usage: mapbake <input spreadsheet name> <output map file name> <output station file name>\n";
const char kHelpDetails[] =
    "Compiles one system sheet into the binary map file that the game loads. Given\n"
    "a third file name, it also writes a station file that lists the system's\n"
    "stations with their parents, orbits and codes; those stations then stay out\n"
    "of the map file. The station file name is optional. Progress lines and errors\n"
    "go to standard output. The same system sheet always gives the same bytes.\n"
    "\n"
    "      --help       display this help and exit\n"
    "      --version    output version information and exit\n"
    "Either option is taken only as the one and only argument; any two or three\n"
    "arguments are file names.\n"
    "\n"
    "Exit status: 0 after the map file was written, 1 on a wrong command line or\n"
    "a file that cannot be opened, read or written.\n";
const tool_options::ToolHelp kHelp = {"mapbake", kUsage, kHelpDetails};

using sheets::SystemRow;
using RowKind = sheets::SystemRowKind;

// A Station row takes an entity record only when it does not go to the
// station file.
bool takes_entity(const RowKind& kind, bool has_station_file) {
  if (kind.id == SystemRow::kStation)
    return !has_station_file;
  return kind.takes_entity;
}

// A sheet past the tables' bounds stops the run: a map cut short would look
// like a good one.
bool check_capacity(const RowContext& ctx, const RowKind& kind, std::string* err) {
  char msg[200];
  const MapTables& t = *ctx.tables;
  if (takes_entity(kind, ctx.station_file != nullptr) && t.entity_count >= kMaxEntities) {
    std::snprintf(msg, sizeof msg,
                  "line %d: %s row would be entity %d, more than the %d entities a map "
                  "file holds",
                  ctx.reader->line_number, ctx.reader->row_kind, t.entity_count + 1,
                  kMaxEntities);
    *err = msg;
    return false;
  }
  if (kind.takes_route && t.route_count >= kMaxRoutes) {
    std::snprintf(msg, sizeof msg,
                  "line %d: %s row would be route list %d, more than the %d route lists "
                  "a map file holds",
                  ctx.reader->line_number, ctx.reader->row_kind, t.route_count + 1,
                  kMaxRoutes);
    *err = msg;
    return false;
  }
  return true;
}

// Runs the handler of one recognised row and advances the counts.
bool handle_row(RowContext* ctx, const RowKind& kind, std::string* err) {
  MapTables* t = ctx->tables;
  // Every reader starts from a clean record, also after a Station row that
  // filled this one for the station file only.
  EntityRecord* rec = &t->entities[t->entity_count];
  clear_record(rec);
  RouteRecord* route = &t->routes[t->route_count < kMaxRoutes ? t->route_count : 0];

  switch (kind.id) {
    case SystemRow::kBody: read_body_row(ctx, rec); break;
    case SystemRow::kStation: read_station_row(ctx, rec); break;
    case SystemRow::kBelt: read_belt_row(ctx, rec); break;
    case SystemRow::kStar: read_star_row(ctx, rec); break;
    case SystemRow::kNebula: read_nebula_row(ctx, rec); break;
    case SystemRow::kCenter: read_center_row(ctx, rec); break;
    case SystemRow::kGunstar: return true;
    case SystemRow::kLpoint:
      read_lpoint_row(ctx, rec);
      std::memset(route, 0, sizeof *route);
      route->location = t->entity_count;
      if (!read_route_list(ctx, route, err))
        return false;
      break;
    case SystemRow::kJumpRoute:
      std::memset(route, 0, sizeof *route);
      if (!read_route_list(ctx, route, err))
        return false;
      break;
  }
  if (kind.id == SystemRow::kStation)
    ++ctx->station_index;
  if (takes_entity(kind, ctx->station_file != nullptr))
    ++t->entity_count;
  index_counted_names(t);
  if (kind.takes_route)
    ++t->route_count;
  return true;
}

// Bakes the row whose kind `reader` has just read as `token`; false when
// it stops the bake. Every row comes here, read afresh or replayed.
bool bake_read_row(RowContext* ctx, FieldReader* reader, const char* token, std::string* err) {
  const RowKind* kind = token ? sheets::find_system_row(token) : nullptr;
  if (kind == nullptr)
    return true;
  reader->row_kind = kind->word;
  ctx->reader = reader;
  bool ok = check_capacity(*ctx, *kind, err) && handle_row(ctx, *kind, err);
  ctx->reader = nullptr;  // the reader ends with its row
  return ok;
}

// A reader for the row of sheet line `line_number`, warning on `out`.
FieldReader row_reader(std::FILE* out, int line_number) {
  FieldReader reader;
  reader.out = out;
  reader.echo_names = true;
  reader.line_number = line_number;
  return reader;
}

// Bakes the sheet line `line` (cut in place) of sheet line `line_number`;
// false when it stops the bake.
bool bake_line(RowContext* ctx, char* line, int line_number, std::string* err) {
  FieldReader reader = row_reader(ctx->out, line_number);
  return bake_read_row(ctx, &reader, read_row_kind(&reader, line), err);
}

// One pass over the sheet, row by row.
bool read_sheet(std::FILE* sheet, RowContext* ctx, std::string* err) {
  LineReader lines;
  lines.file = sheet;
  char line[kLineBufferSize];
  while (read_sheet_line(&lines, line))
    if (!bake_line(ctx, line, lines.line_number, err))
      return false;
  return true;
}

// Writes the map file whole; a file that could not be written completely
// is removed, so that no build step takes it for a good one.
bool write_map_file(const char* path, const MapTables& tables, std::FILE* out,
                    std::string* err) {
  std::FILE* f = std::fopen(path, "w+b");
  if (f == nullptr) {
    *err = std::string("trying to open output file ") + path;
    return false;
  }
  std::string bytes;
  build_map_bytes(tables, out, &bytes);
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  written = std::fflush(f) == 0 && written;
  written = std::fclose(f) == 0 && written;
  if (!written) {
    std::remove(path);
    *err = std::string("writing output file ") + path;
    return false;
  }
  return true;
}

// Flushes what the station file holds so far; false when any of it failed.
bool flush_station_file(std::FILE* f) {
  return std::fflush(f) == 0 && !std::ferror(f);
}

void start_station_file(std::FILE* station_file) {
  if (station_file)
    std::fputs(kStationFileHeader, station_file);
}

void end_rows(std::FILE* out, const MapTables& tables) {
  progress_line(out, "Entries %d\n", tables.entity_count);
}

// The sheet's rows into `tables` (zeroed), and with a station file its
// header and station entries into that; then the "Entries" line. The map
// file's bytes are the caller's to make, so that they go to a file or stay
// in memory alike.
bool read_rows(std::FILE* sheet, const char* sheet_name, std::FILE* station_file,
               std::FILE* out, MapTables* tables, std::string* err) {
  start_station_file(station_file);
  RowContext ctx = {nullptr, tables, out, station_file, 0};
  bool read_ok = read_sheet(sheet, &ctx, err);
  // A read error is not the end of the sheet: the rows after it are lost.
  if (read_ok && std::ferror(sheet)) {
    *err = std::string("trying to read input file ") + sheet_name;
    read_ok = false;
  }
  if (!read_ok)
    return false;
  end_rows(out, *tables);
  return true;
}

bool compile(const char* sheet_path, const WorkbookOptions& book, const char* map_path,
             const char* station_path, std::FILE* out, MapTables* tables,
             std::FILE** station_file, std::string* err) {
  // A workbook's worksheet is read as its CSV lines: line N is row N.
  WorkbookText text;
  std::FILE* sheet = open_sheet(sheet_path, book, &text, err);
  if (sheet == nullptr)
    return false;
  if (!check_bake_files(sheet, sheet_path, map_path, station_path, err)) {
    std::fclose(sheet);
    return false;
  }
  if (station_path) {
    *station_file = std::fopen(station_path, "w");
    if (*station_file == nullptr) {
      std::fclose(sheet);
      *err = std::string("trying to open output station file ") + station_path;
      return false;
    }
    // Made just now under a second name of the map file: no output is kept.
    if (!check_outputs_apart(map_path, station_path, err)) {
      std::fclose(sheet);
      std::fclose(*station_file);
      *station_file = nullptr;
      std::remove(station_path);
      return false;
    }
  }

  bool read_ok = read_rows(sheet, sheet_path, *station_file, out, tables, err);
  std::fclose(sheet);
  if (!read_ok)
    return false;
  if (*station_file && !flush_station_file(*station_file)) {
    *err = std::string("writing output station file ") + station_path;
    return false;
  }
  return write_map_file(map_path, *tables, out, err);
}

void print_record_sizes(std::FILE* out) {
  progress_line(out, "Entity Size %d Jump Size %d All %d\n", kEntityRecordSize,
                kEntityRecordSize, kEntityRecordSize);
}

}  // namespace

int run_mapbake(int argc, const char* const* argv, std::FILE* out) {
  // A single argument is never a command line of file names, so the
  // options take nothing from them.
  if (tool_options::answer_sole_help_or_version(argc, argv, kHelp, out))
    return 0;
  print_record_sizes(out);
  // Zeroed once for the run: one allocation, none per row.
  std::unique_ptr<MapTables> tables(new MapTables());
  std::vector<const char*> words;
  WorkbookOptions book;
  bool options_ok = take_worksheet_options(argc, argv, &words, &book);
  argc = static_cast<int>(words.size()) - 1;
  argv = words.data();
  if (!options_ok || (argc != 3 && argc != 4)) {
    progress_line(out, "%s", kUsage);
    return 1;
  }
  const char* station_path = argc == 4 ? argv[3] : nullptr;

  std::FILE* station_file = nullptr;
  std::string err;
  bool ok = compile(argv[1], book, argv[2], station_path, out, tables.get(), &station_file,
                    &err);

  // The station file is complete on every path once it was opened.
  if (station_file && std::fclose(station_file) != 0 && ok) {
    ok = false;
    std::remove(argv[2]);
    err = std::string("writing output station file ") + station_path;
  }
  if (!ok) {
    if (out)
      std::fprintf(out, "Error: %s\n", err.c_str());
    return 1;
  }
  return 0;
}

namespace {

// Empties tables that may hold an earlier sheet's bake. Only the counts
// and the name index need clearing: no record past a count is read, and
// each row clears the record it fills before its reader fills it, so the
// 400 KB of records are not zeroed for every sheet.
void clear_tables(MapTables* tables) {
  static_assert(std::is_trivially_copyable<EntityNameIndex>::value, "the index is zeroed bytewise");
  tables->entity_count = 0;
  tables->route_count = 0;
  std::memset(&tables->names, 0, sizeof tables->names);
}

// The station file complete, then the map file's bytes.
bool end_bake(const MapTables& tables, std::FILE* station_file, std::FILE* out,
              std::string* map_bytes, std::string* err) {
  if (station_file && !flush_station_file(station_file)) {
    *err = "writing output station file";
    return false;
  }
  build_map_bytes(tables, out, map_bytes);
  return true;
}

}  // namespace

bool bake_sheet_stream(std::FILE* sheet, const char* sheet_name, std::FILE* station_file,
                       std::FILE* out, MapTables* tables, std::string* map_bytes,
                       std::string* err) {
  print_record_sizes(out);
  if (!check_sheet_encoding(sheet, sheet_name, err))
    return false;
  clear_tables(tables);
  if (!read_rows(sheet, sheet_name, station_file, out, tables, err))
    return false;
  return end_bake(*tables, station_file, out, map_bytes, err);
}

void start_row_bake(RowBake* b, const char* head, std::size_t size, const char* sheet_name,
                    std::FILE* station_file, std::FILE* out, MapTables* tables) {
  b->tables = tables;
  b->station_file = station_file;
  b->out = out;
  b->station_index = 0;
  b->failed = false;
  b->err.clear();
  print_record_sizes(out);
  if (!check_text_encoding(head, size, sheet_name, &b->err)) {
    b->failed = true;
    return;
  }
  clear_tables(tables);
  start_station_file(station_file);
}

void bake_row(RowBake* b, const char* raw, int line_number) {
  bake_cut_row(b, raw, nullptr, line_number);
}

void bake_cut_row(RowBake* b, const char* raw, const FieldCuts* cuts, int line_number) {
  if (b->failed)
    return;
  RowContext ctx = {nullptr, b->tables, b->out, b->station_file, b->station_index};
  FieldReader reader = row_reader(b->out, line_number);
  const char* token = replay_row_kind(&reader, cuts, raw, b->line);
  b->failed = !bake_read_row(&ctx, &reader, token, &b->err);
  b->station_index = ctx.station_index;
}

bool finish_row_bake(RowBake* b, std::string* map_bytes, std::string* err) {
  if (b->failed) {
    *err = b->err;
    return false;
  }
  end_rows(b->out, *b->tables);
  return end_bake(*b->tables, b->station_file, b->out, map_bytes, err);
}
