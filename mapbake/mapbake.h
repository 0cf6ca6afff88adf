// The map compiler: a system sheet in, a map file (and optionally a station
// file) out.
#ifndef MAPBAKE_MAPBAKE_H_
#define MAPBAKE_MAPBAKE_H_

#include <cstdio>
#include <string>

struct MapTables;

// Runs the whole compiler on main's arguments (argv[0] is the program
// name), printing every progress and error line on `out`. Returns the exit
// status: 0 when the map file was written, 1 otherwise. A null `out`
// prints (and formats) no line at all; the files are the same.
int run_mapbake(int argc, const char* const* argv, std::FILE* out);

// The same compiler on a sheet that is already open (`sheet_name` names it
// in messages), with no file made: the map file's bytes are appended to
// `map_bytes`, and with a non-null `station_file` the station file's text
// goes to that stream. `tables` is the room the bake works in, zeroed
// here; a caller that bakes many sheets keeps one for all of them. Prints
// on `out` what run_mapbake prints, save its "Error: " line: false with
// that line's text in `err` instead, and nothing in `map_bytes`.
bool bake_sheet_stream(std::FILE* sheet, const char* sheet_name, std::FILE* station_file,
                       std::FILE* out, MapTables* tables, std::string* map_bytes,
                       std::string* err);

#endif  // MAPBAKE_MAPBAKE_H_
