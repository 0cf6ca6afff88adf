/*
 * Refuses a bake whose sheet has the wrong encoding or whose outputs would land on the sheet or on
 * each other. The checks run in a fixed order and stop at the first failure, so err holds the
 * message of that one alone.
 */
#include "mapbake/bake_files.h"

#include "common/platform.h"
#include "common/sheet_encoding.h"

namespace {

// Writing an output over the sheet would replace the designer's work with
// the bake's bytes.
bool check_not_sheet(const char* sheet_path, const char* path, const char* label,
                     std::string* err) {
  if (!same_file(sheet_path, path))
    return true;
  *err = std::string(label) + " " + path + " is the sheet being read, not overwritten";
  return false;
}

}  // namespace

bool check_outputs_apart(const char* map_path, const char* station_path, std::string* err) {
  if (station_path == nullptr || !same_file(map_path, station_path))
    return true;
  *err = std::string("output station file ") + station_path + " is the map file " + map_path +
         " too; each needs a file of its own";
  return false;
}

bool check_bake_files(std::FILE* sheet, const char* sheet_path, const char* map_path,
                      const char* station_path, std::string* err) {
  if (!check_sheet_encoding(sheet, sheet_path, err))
    return false;
  if (!check_not_sheet(sheet_path, map_path, "output file", err))
    return false;
  // A null station path means no station file; it is skipped here because check_not_sheet compares
  // the path and builds its message from it.
  if (station_path && !check_not_sheet(sheet_path, station_path, "output station file", err))
    return false;
  return check_outputs_apart(map_path, station_path, err);
}
