// A system sheet that a designer keeps as a workbook: NAME.xlsx, NAME.xlsm
// or NAME.ods in the output folder, beside the NAME.csv galaxy generates.
// The workbook is the designer's edit: the system is baked from it, and
// galaxy never writes, renames or removes it. The generated NAME.csv goes
// on being written beside it, as the version of the design sheet.
#ifndef GALAXY_KEPT_WORKBOOK_H_
#define GALAXY_KEPT_WORKBOOK_H_

#include <string>
#include <unordered_set>
#include <vector>

namespace galaxy {

// The names a kept workbook of `system` may have, in the folder's listing
// `present`: none, one, or (an error for that system) more than one.
std::vector<std::string> kept_workbooks_of(const std::unordered_set<std::string>& present,
                                           const std::string& system);

// The system whose kept workbook `file` would be ("Sol" for "Sol.ods"),
// or "" when `file` is no workbook's name. The spreadsheet programs' lock
// and temporary files ("~$Sol.xlsx", ".~lock.Sol.xlsx#") name no system.
std::string system_of_workbook(const std::string& file);

// The text of the system sheet at `path` as the sheet readers take it:
// a CSV file's bytes, a workbook's CSV lines. False with `err`.
bool sheet_text(const std::string& path, std::string* text, std::string* err);

// "PATH:Sheet1!C7" for line `line`, column `column` of the workbook at
// `path`, or "PATH:LINE:COLUMN" when it cannot be read again.
std::string kept_workbook_place(const std::string& path, int line, int column);

}  // namespace galaxy

#endif  // GALAXY_KEPT_WORKBOOK_H_
