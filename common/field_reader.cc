#include "common/field_reader.h"

#include <cerrno>
#include <cfloat>
#include <cstdlib>
#include <cstring>

namespace {

// Which bytes end a token, looked up by the byte: this runs for every
// character of a sheet.
struct Separators {
  bool at[256];
};

constexpr Separators separators_of(const char* chars) {
  Separators s{};
  for (const char* c = chars; *c != '\0'; ++c)
    s.at[static_cast<unsigned char>(*c)] = true;
  return s;
}

constexpr Separators kNumberSeparators = separators_of(" \t,");
constexpr Separators kNameSeparators = separators_of(",");
const int kNameTokenSize = 1024;  // a name token keeps at most 1023 chars

bool is_separator(char c, const Separators& separators) {
  return separators.at[static_cast<unsigned char>(c)];
}

// Skips separators, then cuts the token in place: the separator that ends it
// becomes a terminator and the cursor moves past it.
char* cut_token(FieldReader* r, const Separators& separators) {
  char* p = r->cursor;
  if (p == nullptr)
    return nullptr;
  while (is_separator(*p, separators))
    ++p;
  if (*p == '\0') {
    r->cursor = p;
    r->token = nullptr;
    return nullptr;
  }
  char* start = p;
  r->token = start;
  while (*p != '\0' && !is_separator(*p, separators))
    ++p;
  if (*p != '\0') {
    *p = '\0';
    ++p;
  }
  r->cursor = p;
  return start;
}

bool all_space(const char* s) {
  for (; *s; ++s)
    if (!is_sheet_space(static_cast<unsigned char>(*s)))
      return false;
  return true;
}

// The line feed (and a carriage return before it) forms a token of its own
// when the line ends in a separator; that token stands for no cell. A last
// cell of blanks is a cell, and reads as the empty name.
bool is_line_end(const char* token) {
  while (*token == '\r')
    ++token;
  return token[0] == '\n' && token[1] == '\0';
}

void warn_missing(FieldReader* r, const char* read_as) {
  r->status = kFieldMissing;
  ++r->warnings;
  if (r->out)
    std::fprintf(r->out, "Warning: line %d: %s row ends before column %d, read as %s\n",
                 r->line_number, r->row_kind, r->column, read_as);
}

void warn_not_number(FieldReader* r) {
  r->status = kFieldNotNumber;
  ++r->warnings;
  if (r->out)
    std::fprintf(r->out, "Warning: line %d: %s row column %d is not a number, read as 0\n",
                 r->line_number, r->row_kind, r->column);
}

// The next number token, or null (with a warning) when the line has ended.
char* cut_number_token(FieldReader* r) {
  r->status = kFieldOk;
  ++r->column;
  char* token = cut_token(r, kNumberSeparators);
  if (token == nullptr || all_space(token)) {
    r->token = nullptr;
    warn_missing(r, "0");
    return nullptr;
  }
  return token;
}

}  // namespace

bool is_sheet_space(unsigned char c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

char* read_row_kind(FieldReader* r, char* line) {
  r->cursor = line;
  r->column = 1;
  r->status = kFieldOk;
  return cut_token(r, kNumberSeparators);
}

void read_name_field(FieldReader* r, char* buf, int size) {
  r->status = kFieldOk;
  ++r->column;
  buf[0] = '\0';
  char* token = cut_token(r, kNameSeparators);
  if (token == nullptr || is_line_end(token)) {
    r->token = nullptr;
    warn_missing(r, "an empty name");
    return;
  }

  // Work on a copy of at most 1023 characters, as the name token buffer holds.
  char work[kNameTokenSize];
  std::size_t len = std::strlen(token);
  if (len > kNameTokenSize - 1)
    len = kNameTokenSize - 1;
  std::memcpy(work, token, len);
  work[len] = '\0';

  // Trim both ends; white space inside the name stays.
  std::size_t first = 0;
  while (first < len && is_sheet_space(static_cast<unsigned char>(work[first])))
    ++first;
  std::size_t end = len;
  while (end > first && is_sheet_space(static_cast<unsigned char>(work[end - 1])))
    --end;
  std::size_t n = end - first;
  if (n > static_cast<std::size_t>(size - 1))
    n = static_cast<std::size_t>(size - 1);
  std::memcpy(buf, work + first, n);
  buf[n] = '\0';

  if (r->echo_names && r->out && n > 0)
    std::fprintf(r->out, "Name :%s: %d\n", buf, static_cast<int>(n) - 1);
}

int32_t read_int_field(FieldReader* r) {
  char* token = cut_number_token(r);
  if (token == nullptr)
    return 0;
  char* end = nullptr;
  errno = 0;
  long long value = std::strtoll(token, &end, 10);
  if (end == token) {
    warn_not_number(r);
    return 0;
  }
  // Like "%d" into a 32-bit int: keep the low 32 bits.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
}

namespace {

// Whether the reals read here are worked out in float itself: with wider
// intermediates a quotient would be rounded twice.
constexpr bool kFloatIsEvaluatedAsFloat = FLT_EVAL_METHOD == 0;

// A decimal whose digits make an integer of at most 2^24 and that has at
// most ten digits behind its point: that integer and the power of ten
// both are floats exactly, so their one correctly rounded quotient is the
// correctly rounded value, as strtof gives it. False, with nothing read,
// for any other text (exponents, hex, inf and nan, long digit runs).
bool read_plain_real(const char* text, float* value, char** end) {
  static const float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                       1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  const uint32_t kMostExact = 1u << 24;
  const char* p = text;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+')
    ++p;
  uint32_t digits = 0;
  int scale = 0;
  bool any = false;
  for (; *p >= '0' && *p <= '9'; ++p, any = true) {
    digits = digits * 10 + static_cast<uint32_t>(*p - '0');
    if (digits > kMostExact / 10 && p[1] >= '0' && p[1] <= '9')
      return false;
  }
  if (*p == '.') {
    for (++p; *p >= '0' && *p <= '9'; ++p, any = true) {
      if (digits > (kMostExact - 9) / 10 || scale == 10)
        return false;
      digits = digits * 10 + static_cast<uint32_t>(*p - '0');
      ++scale;
    }
  }
  if (!any || *p == 'e' || *p == 'E' || *p == 'x' || *p == 'X' || digits > kMostExact)
    return false;
  float v = static_cast<float>(digits) / kPowersOfTen[scale];
  *value = negative ? -v : v;
  *end = const_cast<char*>(p);
  return true;
}

}  // namespace

float read_real_text(const char* text, char** end) {
  float value = 0.0f;
  if (kFloatIsEvaluatedAsFloat && read_plain_real(text, &value, end))
    return value;
  return std::strtof(text, end);
}

float read_real_field(FieldReader* r) {
  char* token = cut_number_token(r);
  if (token == nullptr)
    return 0.0f;
  char* end = nullptr;
  float value = read_real_text(token, &end);
  if (end == token) {
    warn_not_number(r);
    return 0.0f;
  }
  return value;
}
