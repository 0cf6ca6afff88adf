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

const double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// The common case without the general algorithm: a value below 2^62 at a
// precision up to 9. Its whole part and fraction are split exactly; the
// fraction times 10^precision (below 10^9) is then off its exact value by
// at most 2^-53 * 10^9 < 1.2e-7, so it rounds to the same whole number
// unless it lies within that of a half. Those near-ties, and what is out
// of range, are left to the general algorithm (false).
bool put_fixed_quick(char* out, double value, int precision, std::size_t* size) {
  if (!(value > -4.6e18 && value < 4.6e18) || precision < 0 || precision > 9)
    return false;
  double magnitude = std::signbit(value) ? -value : value;
  long long whole = static_cast<long long>(magnitude);  // exact: below 2^62
  double scaled = (magnitude - static_cast<double>(whole)) * kPowersOfTen[precision];
  long long digits = static_cast<long long>(scaled);
  double rest = scaled - static_cast<double>(digits);
  if (rest > 0.5 - 1e-6 && rest < 0.5 + 1e-6)
    return false;
  // A fraction just under one can come out as exactly 10^precision.
  long long unit = static_cast<long long>(kPowersOfTen[precision]);
  digits += rest > 0.5 ? 1 : 0;
  if (digits >= unit) {
    digits -= unit;
    ++whole;
  }
  char* p = out;
  if (std::signbit(value))
    *p++ = '-';
  p = std::to_chars(p, out + kNumberTextRoom, whole).ptr;
  if (precision > 0) {
    *p++ = '.';
    for (int i = precision - 1; i >= 0; --i, digits /= 10)
      p[i] = static_cast<char>('0' + digits % 10);
    p += precision;
  }
  *size = static_cast<std::size_t>(p - out);
  return true;
}

}  // namespace

std::size_t put_fixed(char* out, double value, int precision) {
  std::size_t size = 0;
  if (put_fixed_quick(out, value, precision, &size))
    return size;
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
