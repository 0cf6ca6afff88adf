// What mapbake makes sure of before it writes: the sheet is a CSV sheet,
// and neither output lands on the sheet or on the other output.
#ifndef MAPBAKE_BAKE_FILES_H_
#define MAPBAKE_BAKE_FILES_H_

#include <cstdio>
#include <string>

// Checks the open sheet and the output paths (`station_path` null without
// a station file) before any output is made. False with `err` set to the
// whole error line otherwise.
bool check_bake_files(std::FILE* sheet, const char* sheet_path, const char* map_path,
                      const char* station_path, std::string* err);

// Whether the map file and the station file are one file on disk; false
// with `err` set if so. Checked again once the station file exists, since
// two names of a file that did not exist yet cannot be told apart before.
bool check_outputs_apart(const char* map_path, const char* station_path, std::string* err);

#endif  // MAPBAKE_BAKE_FILES_H_
