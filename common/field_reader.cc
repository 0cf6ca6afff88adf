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

// Stops replaying: the reads from here on cut the rest of the line as
// read, copied to the spare buffer at the place it has in the line.
void stop_replay(FieldReader* r) {
  int at = r->replayed == 0 ? 0 : r->replay->cut[r->replayed - 1].after;
  const char* rest = r->replay_raw + at;
  std::memcpy(r->spare + at, rest, std::strlen(rest) + 1);
  r->line = r->spare;
  r->cursor = r->spare + at;
  r->replay_raw = nullptr;
}

// While replaying (callers look at `replay_raw` first, as most reads are
// no replay): the earlier reader's read at this place, left in the
// reader as that read left it, when it was a read of `what`; null
// otherwise, and then the reads go on in the spare copy.
const FieldCut* replayed_read(FieldReader* r, FieldRead what) {
  if (r->replay && r->replayed < r->replay->count && r->replay->cut[r->replayed].read == what) {
    const FieldCut* c = &r->replay->cut[r->replayed++];
    r->status = c->status;
    r->token = c->token;
    r->number_end = c->number_end;
    r->read_whole = c->read_whole;
    r->whole = c->whole;
    r->whole_out_of_range = c->whole_out_of_range;
    return c;
  }
  stop_replay(r);
  return nullptr;
}

// Notes the read just made, when the reader keeps its reads (callers look
// at `record` first) and has room; the caller adds the value.
FieldCut* noted_read(FieldReader* r, FieldRead what) {
  FieldCuts* cuts = r->record;
  if (cuts->count >= kMostFieldCuts)
    return nullptr;
  FieldCut* c = &cuts->cut[cuts->count++];
  c->read = what;
  c->status = r->status;
  c->read_whole = r->read_whole;
  c->whole_out_of_range = r->whole_out_of_range;
  c->after = static_cast<int>(r->cursor - r->line);
  c->token = r->token;
  c->number_end = r->number_end;
  c->whole = r->whole;
  return c;
}

// A replayed number read warns as the read did.
void warn_again(FieldReader* r, FieldStatus status) {
  if (status == kFieldMissing)
    warn_missing(r, "0");
  else if (status == kFieldNotNumber)
    warn_not_number(r);
}

// The name of `length` bytes at `text` into `buf` of `size` bytes, cut
// short to fit, and its echo.
void keep_name(FieldReader* r, const char* text, std::size_t length, char* buf, int size) {
  std::size_t n = length;
  if (n > static_cast<std::size_t>(size - 1))
    n = static_cast<std::size_t>(size - 1);
  std::memcpy(buf, text, n);
  buf[n] = '\0';
  if (r->echo_names && r->out && n > 0)
    std::fprintf(r->out, "Name :%s: %d\n", buf, static_cast<int>(n) - 1);
}

}  // namespace

char* read_row_kind(FieldReader* r, char* line) {
  r->cursor = line;
  r->line = line;
  r->column = 1;
  r->status = kFieldOk;
  if (r->record)
    r->record->count = 0;
  char* token = cut_token(r, kNumberSeparators);
  if (r->record)
    noted_read(r, kReadKind);
  return token;
}

const char* replay_row_kind(FieldReader* r, const FieldCuts* cuts, const char* raw, char* spare) {
  r->column = 1;
  r->status = kFieldOk;
  r->replay = cuts;
  r->replayed = 0;
  r->replay_raw = raw;
  r->spare = spare;
  if (const FieldCut* c = replayed_read(r, kReadKind))
    return c->token;
  return cut_token(r, kNumberSeparators);
}

void read_name_field(FieldReader* r, char* buf, int size) {
  buf[0] = '\0';
  const FieldCut* c = r->replay_raw ? replayed_read(r, kReadName) : nullptr;
  if (c) {
    ++r->column;
    if (c->status == kFieldMissing)
      warn_missing(r, "an empty name");
    else
      keep_name(r, c->value.name.text, static_cast<std::size_t>(c->value.name.length), buf,
                size);
    return;
  }
  r->status = kFieldOk;
  ++r->column;
  char* token = cut_token(r, kNameSeparators);
  if (token == nullptr || is_line_end(token)) {
    r->token = nullptr;
    warn_missing(r, "an empty name");
    if (r->record)
      noted_read(r, kReadName);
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
  keep_name(r, token + first, end - first, buf, size);
  if (FieldCut* n = r->record ? noted_read(r, kReadName) : nullptr) {
    n->value.name.text = token + first;
    n->value.name.length = static_cast<int>(end - first);
  }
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

namespace {

int32_t cut_int_field(FieldReader* r) {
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

}  // namespace

int32_t read_int_field(FieldReader* r) {
  const FieldCut* c = r->replay_raw ? replayed_read(r, kReadInt) : nullptr;
  if (c) {
    ++r->column;
    warn_again(r, c->status);
    return c->value.integer;
  }
  int32_t value = cut_int_field(r);
  if (FieldCut* n = r->record ? noted_read(r, kReadInt) : nullptr)
    n->value.integer = value;
  return value;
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

namespace {

float cut_real_field(FieldReader* r) {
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

}  // namespace

float read_real_field(FieldReader* r) {
  const FieldCut* c = r->replay_raw ? replayed_read(r, kReadReal) : nullptr;
  if (c) {
    ++r->column;
    warn_again(r, c->status);
    return c->value.real;
  }
  float value = cut_real_field(r);
  if (FieldCut* n = r->record ? noted_read(r, kReadReal) : nullptr)
    n->value.real = value;
  return value;
}
