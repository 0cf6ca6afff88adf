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
  bool ends[256];  // the separators and the zero byte: where a token ends
};

constexpr Separators separators_of(const char* chars) {
  Separators s{};
  for (const char* c = chars; *c != '\0'; ++c)
    s.at[static_cast<unsigned char>(*c)] = s.ends[static_cast<unsigned char>(*c)] = true;
  s.ends[0] = true;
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
  r->number_end = nullptr;
  r->read_whole = false;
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
  while (!separators.ends[static_cast<unsigned char>(*p)])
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

  // Only the first 1023 characters count, as the name token buffer holds
  // them; they are trimmed where they stand.
  std::size_t len = std::strlen(token);
  if (len > kNameTokenSize - 1)
    len = kNameTokenSize - 1;

  // Trim both ends; white space inside the name stays.
  std::size_t first = 0;
  while (first < len && is_sheet_space(static_cast<unsigned char>(token[first])))
    ++first;
  std::size_t end = len;
  while (end > first && is_sheet_space(static_cast<unsigned char>(token[end - 1])))
    --end;
  std::size_t n = end - first;
  if (n > static_cast<std::size_t>(size - 1))
    n = static_cast<std::size_t>(size - 1);
  std::memcpy(buf, token + first, n);
  buf[n] = '\0';

  if (r->echo_names && r->out && n > 0)
    std::fprintf(r->out, "Name :%s: %d\n", buf, static_cast<int>(n) - 1);
}

long long read_int_text(const char* text, char** end, bool* out_of_range) {
  // Up to 18 digits cannot pass a long long: most cells are read here,
  // anything else (a leading blank, more digits) by strtoll itself.
  const int kSafeDigits = 18;
  const char* p = text;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+')
    ++p;
  const char* digits = p;
  long long value = 0;
  while (*p >= '0' && *p <= '9' && p - digits < kSafeDigits)
    value = value * 10 + (*p++ - '0');
  if (p > digits && (*p < '0' || *p > '9')) {
    *end = const_cast<char*>(p);
    *out_of_range = false;
    return negative ? -value : value;
  }
  errno = 0;
  value = std::strtoll(text, end, 10);
  *out_of_range = errno == ERANGE;
  return value;
}

int32_t read_int_field(FieldReader* r) {
  char* token = cut_number_token(r);
  if (token == nullptr)
    return 0;
  char* end = nullptr;
  bool out_of_range = false;
  long long value = read_int_text(token, &end, &out_of_range);
  r->number_end = end;
  r->read_whole = true;
  r->whole = value;
  r->whole_out_of_range = out_of_range;
  if (end == token) {
    warn_not_number(r);
    return 0;
  }
  // Like "%d" into a 32-bit int: keep the low 32 bits.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
}

namespace {

// Whether the reals read here are worked out in float and double
// themselves: with wider intermediates a result would be rounded twice.
constexpr bool kRealsAreEvaluatedAsTheirType = FLT_EVAL_METHOD == 0;

// Powers of ten that a double holds exactly.
const double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
const int kMostExactPower = 22;

// The digits of a plain decimal, "[+-]digits[.digits][e[+-]digits]".
struct Decimal {
  bool negative = false;
  uint64_t digits = 0;  // all of them, as one integer
  int power = 0;        // of ten, by which `digits` is to be multiplied
  const char* end = nullptr;
};

// False for text that is no such decimal, or whose digits pass 2^53 (a
// double would round them), or whose exponent is long.
bool read_decimal(const char* text, Decimal* d) {
  const uint64_t kMostExactDigits = uint64_t{1} << 53;
  const char* p = text;
  d->negative = *p == '-';
  if (*p == '-' || *p == '+')
    ++p;
  // The whole part's digits, then the fraction's behind one point.
  const char* whole = p;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (d->digits > (kMostExactDigits - 9) / 10)
      return false;
    d->digits = d->digits * 10 + static_cast<uint64_t>(*p - '0');
  }
  bool any = p > whole;
  int scale = 0;
  if (*p == '.') {
    const char* fraction = ++p;
    for (; *p >= '0' && *p <= '9'; ++p) {
      if (d->digits > (kMostExactDigits - 9) / 10)
        return false;
      d->digits = d->digits * 10 + static_cast<uint64_t>(*p - '0');
    }
    scale = static_cast<int>(p - fraction);
    any = any || scale > 0;
  }
  if (!any || *p == 'x' || *p == 'X')
    return false;
  int exponent = 0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    bool minus = *q == '-';
    if (*q == '-' || *q == '+')
      ++q;
    // "1e" and "1e+" end before the 'e', as strtof reads them.
    if (*q < '0' || *q > '9')
      return false;
    int n = 0;
    for (; *q >= '0' && *q <= '9'; ++q, ++n) {
      if (n == 3)
        return false;
      exponent = exponent * 10 + (*q - '0');
    }
    exponent = minus ? -exponent : exponent;
    p = q;
  }
  d->power = exponent - scale;
  d->end = p;
  return true;
}

// A decimal of at most 2^53 in digits times a power of ten that a double
// holds exactly is one correctly rounded double operation away: within
// half a unit of the double's last place. Rounding that double to a float
// gives the float nearest the decimal, as strtof does, unless it lies
// within a unit of the midway point between two floats, where the decimal
// might lie on the other side: those are left to strtof.
bool read_plain_real(const char* text, float* value, char** end) {
  Decimal d;
  if (!read_decimal(text, &d) || d.power > kMostExactPower || d.power < -kMostExactPower)
    return false;
  double digits = static_cast<double>(d.digits);
  double near = d.power >= 0 ? digits * kExactPowersOfTen[d.power]
                             : digits / kExactPowersOfTen[-d.power];
  uint64_t bits;
  std::memcpy(&bits, &near, sizeof bits);
  // A double keeps 29 bits more than a float; the midway point is the
  // first of them.
  const uint64_t kDropped = (uint64_t{1} << 29) - 1;
  const uint64_t kMidway = uint64_t{1} << 28;
  uint64_t dropped = bits & kDropped;
  if (near != 0.0 && dropped + 1 >= kMidway && dropped <= kMidway + 1)
    return false;
  // Past 2^128 a float is infinite, which strtof reports as well.
  if (near >= 3.0e38)
    return false;
  float v = static_cast<float>(near);
  *value = d.negative ? -v : v;
  *end = const_cast<char*>(d.end);
  return true;
}

}  // namespace

float read_real_text(const char* text, char** end) {
  float value = 0.0f;
  if (kRealsAreEvaluatedAsTheirType && read_plain_real(text, &value, end))
    return value;
  return std::strtof(text, end);
}

float read_real_field(FieldReader* r) {
  char* token = cut_number_token(r);
  if (token == nullptr)
    return 0.0f;
  char* end = nullptr;
  float value = read_real_text(token, &end);
  r->number_end = end;
  if (end == token) {
    warn_not_number(r);
    return 0.0f;
  }
  return value;
}
