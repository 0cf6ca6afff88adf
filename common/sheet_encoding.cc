/*
 * Judges a sheet by its first line, so a long file costs little reading. The stream check gathers
 * that line and gives it to the byte test that the in-memory check calls directly.
 */
#include "common/sheet_encoding.h"

bool head_is_utf16(const unsigned char* head, std::size_t size) {
  if (size >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF)))
    return true;
  // ASCII text in UTF-16 has a NUL beside every character; the line feed
  // that ends the first line comes after some of them.
  for (std::size_t i = 0; i < size && head[i] != '\n'; ++i)
    if (head[i] == 0)
      return true;
  return false;
}

bool sheet_is_utf16(std::FILE* sheet) {
  long start = std::ftell(sheet);
  // Seeking to where the stream already stands moves nothing but fails on a pipe, before a byte is
  // taken that could not be put back.
  if (start < 0 || std::fseek(sheet, start, SEEK_SET) != 0)
    return false;
  std::string head;
  for (int c = std::getc(sheet); c != EOF; c = std::getc(sheet)) {
    head += static_cast<char>(c);
    if (c == '\n')
      break;
  }
  // Also clears the end-of-file state left by a sheet without a line feed.
  std::fseek(sheet, start, SEEK_SET);
  return head_is_utf16(reinterpret_cast<const unsigned char*>(head.data()), head.size());
}

namespace {

bool encoding_error(const char* what, std::string* err) {
  *err = std::string(what) + " is UTF-16 text; save it as CSV in UTF-8";
  return false;
}

}  // namespace

bool check_sheet_encoding(std::FILE* sheet, const char* what, std::string* err) {
  return !sheet_is_utf16(sheet) || encoding_error(what, err);
}

bool check_text_encoding(const char* text, std::size_t size, const char* what,
                         std::string* err) {
  return !head_is_utf16(reinterpret_cast<const unsigned char*>(text), size) ||
         encoding_error(what, err);
}
