#include "galaxy/platform.h"

#include <csignal>
#include <cstdlib>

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

#if defined(_WIN32)

bool open_capture(Capture* c) {
  *c = Capture();
  c->file = std::tmpfile();
  return c->file != nullptr;
}

std::string close_capture(Capture* c) {
  std::string text;
  if (c->file == nullptr)
    return text;
  std::fflush(c->file);
  std::rewind(c->file);
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, c->file)) > 0)
    text.append(buf, n);
  std::fclose(c->file);
  c->file = nullptr;
  return text;
}

#else

bool open_capture(Capture* c) {
  *c = Capture();
  c->file = open_memstream(&c->buffer, &c->size);
  return c->file != nullptr;
}

std::string close_capture(Capture* c) {
  if (c->file == nullptr)
    return std::string();
  std::fclose(c->file);  // sets buffer and size
  std::string text(c->buffer ? c->buffer : "", c->buffer ? c->size : 0);
  std::free(c->buffer);
  *c = Capture();
  return text;
}

#endif

void catch_interrupt() {
  std::signal(SIGINT, on_interrupt);
}

bool interrupt_requested() {
  return interrupted != 0;
}

}  // namespace galaxy
