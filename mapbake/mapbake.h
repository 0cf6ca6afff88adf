// The map compiler: a system sheet in, a map file (and optionally a station
// file) out.
#ifndef MAPBAKE_MAPBAKE_H_
#define MAPBAKE_MAPBAKE_H_

#include <cstdio>
#include <string>

// Runs the whole compiler on main's arguments (argv[0] is the program
// name), printing every progress and error line on `out`. Returns the exit
// status: 0 when the map file was written, 1 otherwise. A null `out`
// prints (and formats) no line at all; the files are the same.
int run_mapbake(int argc, const char* const* argv, std::FILE* out);

// Compiles the open sheet (named `sheet_path` in messages) without making
// any file: the map file's bytes go to `map`, the station file's text to
// `station` (null: Station rows go to the map, as without a station file),
// and the same progress lines as run_mapbake's to `out` (null: none). False
// with the error's text, without "Error: ", in `err`.
bool bake_sheet_to_memory(std::FILE* sheet, const char* sheet_path, std::FILE* station,
                          std::FILE* out, std::string* map, std::string* err);

#endif  // MAPBAKE_MAPBAKE_H_
