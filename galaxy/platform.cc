#include "galaxy/platform.h"

#include <csignal>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace galaxy {

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void on_interrupt(int) {
  interrupted = 1;
}

}  // namespace

bool is_terminal(std::FILE* f) {
#if defined(_WIN32)
  return _isatty(_fileno(f)) != 0;
#else
  return isatty(fileno(f)) != 0;
#endif
}

// An unnamed temporary file works everywhere; it is read back whole.
std::FILE* open_capture() {
  return std::tmpfile();
}

std::string close_capture(std::FILE* f) {
  std::string text;
  if (f == nullptr)
    return text;
  std::fflush(f);
  std::rewind(f);
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    text.append(buf, n);
  std::fclose(f);
  return text;
}

void catch_interrupt() {
  std::signal(SIGINT, on_interrupt);
}

bool interrupt_requested() {
  return interrupted != 0;
}

}  // namespace galaxy
