// Tells a sheet saved as UTF-16 text from one saved as CSV: spreadsheet
// programs offer both, and every tool reads the UTF-16 one as rows that
// name nothing, without a word.
#ifndef COMMON_SHEET_ENCODING_H_
#define COMMON_SHEET_ENCODING_H_

#include <cstddef>
#include <cstdio>
#include <string>

// Whether a file that begins with these bytes is UTF-16 text: a UTF-16
// byte order mark (FF FE or FE FF), or a NUL byte in the first line.
bool head_is_utf16(const unsigned char* head, std::size_t size);

// Whether `sheet` starts with a UTF-16 byte order mark (FF FE or FE FF) or
// holds a NUL byte in its first line; a UTF-8 mark is fine. Reads the first
// line and goes back to the start. A stream that cannot go back (a pipe)
// is not looked at.
bool sheet_is_utf16(std::FILE* sheet);

// False with `err` ("WHAT is UTF-16 text; save it as CSV in UTF-8") when
// the sheet is UTF-16 text; `what` names the sheet as the caller shows it.
bool check_sheet_encoding(std::FILE* sheet, const char* what, std::string* err);

// The same for a sheet whose bytes, `size` of them from its start, are in
// memory.
bool check_text_encoding(const char* text, std::size_t size, const char* what,
                         std::string* err);

#endif  // COMMON_SHEET_ENCODING_H_
