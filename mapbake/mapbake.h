// The map compiler: a system sheet in, a map file (and optionally a station
// file) out.
#ifndef MAPBAKE_MAPBAKE_H_
#define MAPBAKE_MAPBAKE_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/field_reader.h"
#include "common/line_reader.h"

struct MapTables;

// Runs the whole compiler on main's arguments (argv[0] is the program
// name), printing every progress and error line on `out`. Returns the exit
// status: 0 when the map file was written, 1 otherwise. A null `out`
// prints (and formats) no line at all; the files are the same.
int run_mapbake(int argc, const char* const* argv, std::FILE* out);

// The same compiler on a sheet that is already open (`sheet_name` names it
// in messages), with no file made: the map file's bytes are appended to
// `map_bytes`, and with a non-null `station_file` the station file's text
// goes to that stream. `tables` is the room the bake works in, emptied
// here; a caller that bakes many sheets keeps one for all of them. Prints
// on `out` what run_mapbake prints, save its "Error: " line: false with
// that line's text in `err` instead, and nothing in `map_bytes`.
bool bake_sheet_stream(std::FILE* sheet, const char* sheet_name, std::FILE* station_file,
                       std::FILE* out, MapTables* tables, std::string* map_bytes,
                       std::string* err);

// The same compiler fed its rows one at a time by a caller that walks the
// sheet itself, for other work on the same rows: each row as the line
// reader gives it, in sheet order. A row that stops the bake (a table
// full) makes the later ones pass unread. No allocation per row.
struct RowBake {
  MapTables* tables;
  std::FILE* station_file;
  std::FILE* out;
  int32_t station_index;
  bool failed;
  std::string err;              // why it failed
  char line[kLineBufferSize];   // the row being cut, when it is
};

// Starts a bake of the sheet whose bytes are `head` (`size` of them, its
// start at least to its first line feed) into `tables`, as
// bake_sheet_stream starts one.
void start_row_bake(RowBake* b, const char* head, std::size_t size, const char* sheet_name,
                    std::FILE* station_file, std::FILE* out, MapTables* tables);

// Bakes the row `raw` of sheet line `line_number`.
void bake_row(RowBake* b, const char* raw, int line_number);

// The same, for a row that the caller read with the field reader keeping
// its reads in `cuts` (see replay_row_kind): the bake takes the values
// read, and cuts only what it reads otherwise. Null `cuts`: bake_row.
void bake_cut_row(RowBake* b, const char* raw, const FieldCuts* cuts, int line_number);

// Once the rows are over: what bake_sheet_stream gives.
bool finish_row_bake(RowBake* b, std::string* map_bytes, std::string* err);

#endif  // MAPBAKE_MAPBAKE_H_
