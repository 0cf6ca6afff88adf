#include "common/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace common {

namespace {

int kept_precision(int precision) {
  if (precision < 0)
    return 6;  // as printf takes a negative precision: as if none were given
  return precision > kMaxNumberPrecision ? kMaxNumberPrecision : precision;
}

// glibc's words for the values that are no number; true when `value` is one.
bool put_non_finite(char* out, double value, std::size_t* size) {
  if (std::isfinite(value))
    return false;
  const char* word = std::isnan(value) ? "nan" : "inf";
  std::size_t n = 0;
  if (std::signbit(value))
    out[n++] = '-';
  std::memcpy(out + n, word, 3);
  *size = n + 3;
  return true;
}

std::size_t put_chars(char* out, double value, std::chars_format how, int precision) {
  std::size_t size = 0;
  if (put_non_finite(out, value, &size))
    return size;
  std::to_chars_result r = std::to_chars(out, out + kNumberTextRoom, value, how,
                                         kept_precision(precision));
  // The room holds the longest text there is; no error can come back.
  return r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - out) : 0;
}

}  // namespace

std::size_t put_fixed(char* out, double value, int precision) {
  return put_chars(out, value, std::chars_format::fixed, precision);
}

std::size_t put_exponent(char* out, double value, int precision) {
  return put_chars(out, value, std::chars_format::scientific, precision);
}

std::size_t put_int(char* out, long long value) {
  std::to_chars_result r = std::to_chars(out, out + kNumberTextRoom, value);
  return static_cast<std::size_t>(r.ptr - out);
}

void append_fixed(std::string* out, double value, int precision) {
  char text[kNumberTextRoom];
  out->append(text, put_fixed(text, value, precision));
}

void append_int(std::string* out, long long value) {
  char text[kNumberTextRoom];
  out->append(text, put_int(text, value));
}

namespace {

// Makes room for `size` more bytes, writing out what is held if need be;
// false when they still do not fit (they go out directly then).
bool make_room(TextWriter* w, std::size_t size) {
  if (w->used + size <= sizeof w->buf)
    return true;
  flush_text(w);
  return size <= sizeof w->buf;
}

}  // namespace

void put_text(TextWriter* w, const char* text, std::size_t size) {
  if (w->out == nullptr)
    return;
  if (!make_room(w, size)) {
    if (std::fwrite(text, 1, size, w->out) != size)
      w->failed = true;
    return;
  }
  std::memcpy(w->buf + w->used, text, size);
  w->used += size;
}

void put_text(TextWriter* w, const char* text) {
  put_text(w, text, std::strlen(text));
}

void put_fixed(TextWriter* w, double value, int precision) {
  if (w->out == nullptr)
    return;
  char text[kNumberTextRoom];
  put_text(w, text, put_fixed(text, value, precision));
}

void put_int(TextWriter* w, long long value) {
  if (w->out == nullptr)
    return;
  char text[kNumberTextRoom];
  put_text(w, text, put_int(text, value));
}

bool flush_text(TextWriter* w) {
  if (w->out != nullptr && w->used > 0 && std::fwrite(w->buf, 1, w->used, w->out) != w->used)
    w->failed = true;
  w->used = 0;
  return !w->failed;
}

}  // namespace common
