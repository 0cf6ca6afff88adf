// Numbers as text, byte for byte as printf's "%.Nf", "%.Ne" and "%d" write
// them, but without printf: no format string to parse per call, no locale,
// and the same bytes from every C library. Digits are the exact binary
// value rounded to the precision, ties to even, as glibc's printf and
// MinGW's C99 printf both round; infinities and NaNs are written as glibc
// writes them ("inf", "-inf", "nan", "-nan") on every platform.
#ifndef COMMON_NUMBER_TEXT_H_
#define COMMON_NUMBER_TEXT_H_

#include <cstddef>
#include <cstdio>
#include <string>

namespace common {

// Precisions above this are written at this one.
constexpr int kMaxNumberPrecision = 60;

// Room for any one number written here: the largest double has 309 digits
// before the point.
constexpr std::size_t kNumberTextRoom = 1 + 309 + 1 + kMaxNumberPrecision + 8;

// Each writes into `out`, which has kNumberTextRoom bytes, and returns the
// length written (no terminating zero).
std::size_t put_fixed(char* out, double value, int precision);     // "%.<precision>f"
std::size_t put_exponent(char* out, double value, int precision);  // "%.<precision>e"
std::size_t put_int(char* out, long long value);                   // "%lld"

// The same, appended to `out`.
void append_fixed(std::string* out, double value, int precision = 6);
void append_int(std::string* out, long long value);

// A line (or any run of text) put together piece by piece and written to
// its stream in one call. Text beyond the buffer goes out early, in order,
// so nothing is ever cut short.
struct TextWriter {
  std::FILE* out = nullptr;  // null: every piece is dropped unmade
  std::size_t used = 0;
  bool failed = false;  // a write to `out` came up short
  char buf[1024];
};

void put_text(TextWriter* w, const char* text);
void put_text(TextWriter* w, const char* text, std::size_t size);
void put_fixed(TextWriter* w, double value, int precision = 6);
void put_int(TextWriter* w, long long value);
// Writes what is held to the stream; false when any write came up short.
bool flush_text(TextWriter* w);

}  // namespace common

#endif  // COMMON_NUMBER_TEXT_H_
