/*
 * Formats a progress line for the caller, if a stream was given.
 */
#include "mapbake/progress.h"

#include <cstdarg>

void progress_line(std::FILE* out, const char* format, ...) {
  if (out == nullptr)
    return;
  va_list args;
  va_start(args, format);
  std::vfprintf(out, format, args);
  va_end(args);
}
