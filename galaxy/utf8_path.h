// Paths from the UTF-8 text galaxy keeps names in (path.u8string() gives
// the text back). A path made straight from a narrow string takes it in the
// C library's code page on Windows (byte by byte under MinGW), so a system
// named Café would become another file there; on Linux it is the plain
// conversion.
#ifndef GALAXY_UTF8_PATH_H_
#define GALAXY_UTF8_PATH_H_

#include <filesystem>
#include <string>

inline std::filesystem::path utf8_path(const std::string& text) {
  return std::filesystem::u8path(text);
}

#endif  // GALAXY_UTF8_PATH_H_
