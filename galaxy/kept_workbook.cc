/*
 * Ties a system's name to the workbook files that may stand for its sheet, in both directions, and
 * reads such a sheet through the file layer. Reading and error placing each open the sheet anew,
 * so no state is kept between calls.
 */
#include "galaxy/kept_workbook.h"

#include <cstdio>

#include "galaxy/file_layer.h"
#include "galaxy/watch.h"
#include "workbook/workbook.h"

namespace galaxy {

namespace {

// Lower and upper case, the two spellings a spreadsheet program saves.
const char* const kWorkbookEndings[] = {".xlsx", ".xlsm", ".ods", ".XLSX", ".XLSM", ".ODS"};

}  // namespace

std::vector<std::string> kept_workbooks_of(const std::unordered_set<std::string>& present,
                                           const std::string& system) {
  std::vector<std::string> found;
  if (present.empty())
    return found;
  // Matches come in the order of the endings, not of the listing: Beta.xlsx is named before
  // Beta.ods.
  for (const char* ending : kWorkbookEndings)
    if (present.count(system + ending))
      found.push_back(system + ending);
  return found;
}

std::string system_of_workbook(const std::string& file) {
  if (is_editor_side_file(file) || !is_workbook_path(file.c_str()))
    return "";
  // The last dot counts, so "New.Sol.ods" gives "New.Sol".
  std::size_t dot = file.rfind('.');
  return file.substr(0, dot);
}

bool sheet_text(const std::string& path, std::string* text, std::string* err) {
  WorkbookText book;
  std::FILE* f = file_layer().open_sheet(path, WorkbookOptions(), &book, err);
  if (f == nullptr)
    return false;
  text->clear();
  char block[65536];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;)
    text->append(block, n);
  // fread returns 0 at the end and on an error alike; ferror tells them apart, and must be asked
  // before fclose ends the stream.
  bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok)
    *err = "trying to read input file " + path;
  return ok;
}

std::string kept_workbook_place(const std::string& path, int line, int column) {
  WorkbookText book;
  std::string err;
  std::FILE* f = file_layer().open_sheet(path, WorkbookOptions(), &book, &err);
  // Only the cell positions in `book` are wanted, so the text goes unread.
  if (f)
    std::fclose(f);
  std::string cell = f ? workbook_cell(book, line, column) : "";
  if (cell.empty())
    return path + ":" + std::to_string(line) + ":" + std::to_string(column);
  return path + ":" + cell;
}

}  // namespace galaxy
