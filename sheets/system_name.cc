#include "sheets/system_name.h"

#include <cctype>
#include <cstring>

namespace sheets {

namespace {

// Windows opens these devices whatever suffix follows a dot, so "NUL.csv"
// or "com1.txt" would never reach a file. COM0 and LPT0 are on Windows'
// list of reserved names too: older versions open them as files, but a
// name that some Windows takes for a device is no safe file name. Windows
// also reads the superscript digits 1 to 3 as digits, and with UTF-8 the
// programs' code page "COM\u00B9" reaches the file system as it is.
bool names_a_device(const char* name) {
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
  static const char* const kSuperscripts[] = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
  std::size_t stem = std::strcspn(name, ".");
  while (stem > 0 && name[stem - 1] == ' ')
    --stem;
  char upper[6] = "";
  if (stem < 3 || stem > 5)
    return false;
  for (std::size_t i = 0; i < stem; ++i)
    upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  upper[stem] = '\0';
  if (stem == 3) {
    for (const char* device : kDevices)
      if (std::strcmp(upper, device) == 0)
        return true;
    return false;
  }
  bool numbered = std::strncmp(upper, "COM", 3) == 0 || std::strncmp(upper, "LPT", 3) == 0;
  if (!numbered)
    return false;
  if (stem == 4)
    return upper[3] >= '0' && upper[3] <= '9';
  for (const char* digit : kSuperscripts)
    if (std::strcmp(upper + 3, digit) == 0)
      return true;
  return false;
}

}  // namespace

const char* unsafe_system_name_reason(const char* name) {
  std::size_t len = std::strlen(name);
  if (len == 0)
    return "it is empty";
  if (len > static_cast<std::size_t>(kMaxSystemName))
    return "it is longer than 1016 characters";
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
    return "it names a folder";
  for (const char* p = name; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '/' || c == '\\')
      return "it holds a path separator";
    if (c == ':')
      return "it holds a colon";
    if (c < 0x20 || c == 0x7F)
      return "it holds a control character";
  }
  if (names_a_device(name))
    return "it names a device";
  return nullptr;
}

}  // namespace sheets
