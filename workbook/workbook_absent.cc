// A build without libzip and expat (a Windows build whose libraries were
// not made): every workbook is refused with the reason, CSV sheets are read
// as ever.
#include "workbook/workbook.h"

namespace {

const char kAbsent[] =
    ": this build reads no workbooks (it was made without libzip and expat); save the "
    "worksheet as CSV (UTF-8, comma separated)";

}  // namespace

bool workbook_to_csv(const char* path, const WorkbookOptions&, std::FILE*, WorkbookText* text,
                     std::string* err) {
  *text = WorkbookText();
  text->failed_message = kAbsent + 2;
  *err = path + std::string(kAbsent);
  return false;
}

bool workbook_bytes_to_csv(const void*, std::size_t, const char* what, const WorkbookOptions&,
                           std::FILE*, WorkbookText* text, std::string* err) {
  *text = WorkbookText();
  text->failed_message = kAbsent + 2;
  *err = what + std::string(kAbsent);
  return false;
}
