#include "common/sheet_encoding.h"

bool sheet_is_utf16(std::FILE* sheet) {
  long start = std::ftell(sheet);
  if (start < 0 || std::fseek(sheet, start, SEEK_SET) != 0)
    return false;
  bool utf16 = false;
  int c = std::getc(sheet);
  if (c == 0xFF || c == 0xFE) {
    int second = std::getc(sheet);
    utf16 = second == (c == 0xFF ? 0xFE : 0xFF);
    c = second;
  }
  // ASCII text in UTF-16 has a NUL beside every character; the line feed
  // that ends the first line comes after some of them.
  for (; !utf16 && c != EOF && c != '\n'; c = std::getc(sheet))
    utf16 = c == 0;
  std::fseek(sheet, start, SEEK_SET);
  return utf16;
}

bool check_sheet_encoding(std::FILE* sheet, const char* what, std::string* err) {
  if (!sheet_is_utf16(sheet))
    return true;
  *err = std::string(what) + " is UTF-16 text; save it as CSV in UTF-8";
  return false;
}
