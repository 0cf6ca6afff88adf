// The text of numbers and cell names, which every build has, with the
// workbook libraries or without.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

#include "workbook/workbook.h"

namespace workbook {

std::string cell_name(const std::string& sheet, long row, int column) {
  return sheet + "!" + column_letters(column) + std::to_string(row);
}

namespace {

// `stored` as the General format writes it, when it is a plain decimal
// ("-12.50") of at most 15 significant digits within the range written
// without an exponent: then it is already the shortest text of its value,
// less its redundant zeros. False for any other text.
bool all_digits(const char* s, std::size_t from, std::size_t to) {
  for (std::size_t k = from; k < to; ++k)
    if (s[k] < '0' || s[k] > '9')
      return false;
  return true;
}

// Looked at in place, with no piece copied: every number cell of a big
// worksheet comes this way.
bool plain_decimal(const std::string& stored, std::string* out) {
  const char* s = stored.data();
  std::size_t n = stored.size();
  std::size_t sign = n > 0 && s[0] == '-' ? 1 : 0;
  std::size_t point = stored.find('.');
  std::size_t w0 = sign, w1 = point == std::string::npos ? n : point;  // the whole part
  std::size_t f0 = point == std::string::npos ? n : point + 1, f1 = n;  // the fraction
  if (w0 >= w1 || !all_digits(s, w0, w1) || !all_digits(s, f0, f1) ||
      (point != std::string::npos && f0 == f1))
    return false;
  while (w1 - w0 > 1 && s[w0] == '0')
    ++w0;
  while (f1 > f0 && s[f1 - 1] == '0')
    --f1;
  std::size_t whole = w1 - w0, total = whole + (f1 - f0);
  auto digit = [&](std::size_t k) { return k < whole ? s[w0 + k] : s[f0 + k - whole]; };
  std::size_t first = 0;
  while (first < total && digit(first) == '0')
    ++first;
  if (first == total) {
    *out = "0";
    return true;
  }
  std::size_t last = total - 1;
  while (digit(last) == '0')
    --last;
  std::size_t leading_fraction_zeros = whole == 1 && s[w0] == '0' ? first - 1 : 0;
  if (last - first + 1 > 15 || whole > 16 || leading_fraction_zeros > 9)
    return false;
  out->clear();
  if (sign)
    out->push_back('-');
  out->append(s + w0, whole);
  if (f1 > f0) {
    out->push_back('.');
    out->append(s + f0, f1 - f0);
  }
  return true;
}

}  // namespace

std::string number_text(const std::string& stored, double value) {
  std::string text;
  return plain_decimal(stored, &text) ? text : general_number(value);
}

bool number_cell_text(const std::string& stored, std::string* text) {
  if (plain_decimal(stored, text))
    return true;
  char* end = nullptr;
  double v = std::strtod(stored.c_str(), &end);
  if (end == stored.c_str())
    return false;
  *text = general_number(v);
  return true;
}

}  // namespace workbook

std::string column_letters(int column) {
  std::string s;
  for (int c = column; c > 0; c = (c - 1) / 26)
    s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
  return s;
}

namespace {

// The first `digits` significant digits of `exact` (all digits of a
// value, exponent `*exponent`), rounded half away from zero as the
// spreadsheet programs round; a carry past the first digit moves the
// exponent.
std::string round_digits(const std::string& exact, int digits, int* exponent) {
  std::string d = exact.substr(0, static_cast<std::size_t>(digits));
  if (exact[static_cast<std::size_t>(digits)] >= '5') {
    int i = digits - 1;
    for (; i >= 0 && d[static_cast<std::size_t>(i)] == '9'; --i)
      d[static_cast<std::size_t>(i)] = '0';
    if (i >= 0) {
      ++d[static_cast<std::size_t>(i)];
    } else {
      d.insert(d.begin(), '1');
      d.pop_back();
      ++*exponent;
    }
  }
  return d;
}

}  // namespace

std::string general_number(double value) {
  if (value - value != 0)  // not a number, or infinite
    return "#NUM!";
  if (value == 0)
    return "0";
  // Forty digits: past the fifteenth they only ever decide a rounding,
  // and any digit beyond them can only push a half upwards, as rounding
  // half away from zero does anyway.
  char buf[80];
  std::snprintf(buf, sizeof buf, "%.40e", value < 0 ? -value : value);
  std::string exact;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.')
      exact += *p;
  const int exact_exponent = std::atoi(p + 1);
  // The fewest significant digits that read back as the value, at most 15.
  // More digits are never farther from the value, so whether a count reads
  // back only changes once: a binary search finds it.
  double magnitude = value < 0 ? -value : value;
  auto reads_back = [&](int digits, std::string* mantissa, int* exponent) {
    *exponent = exact_exponent;
    *mantissa = round_digits(exact, digits, exponent);
    std::string back = mantissa->substr(0, 1) + "." + mantissa->substr(1) + "e" +
                       std::to_string(*exponent);
    return std::strtod(back.c_str(), nullptr) == magnitude;
  };
  int low = 1;
  int high = 15;
  std::string mantissa;
  int exponent = exact_exponent;
  while (low < high) {
    int mid = (low + high) / 2;
    if (reads_back(mid, &mantissa, &exponent))
      high = mid;
    else
      low = mid + 1;
  }
  reads_back(low, &mantissa, &exponent);
  std::string sign = value < 0 ? "-" : "";
  while (mantissa.size() > 1 && mantissa.back() == '0')
    mantissa.pop_back();
  int n = static_cast<int>(mantissa.size());
  if (exponent < -10 || exponent > 15) {
    std::string s = sign + mantissa.substr(0, 1);
    if (n > 1)
      s += "." + mantissa.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    return s + e;
  }
  if (exponent < 0)
    return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
  if (n <= exponent + 1)
    return sign + mantissa + std::string(static_cast<std::size_t>(exponent + 1 - n), '0');
  return sign + mantissa.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
         mantissa.substr(static_cast<std::size_t>(exponent + 1));
}

