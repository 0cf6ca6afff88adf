#include "sheetlint/findings.h"

#include <cctype>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Longer texts are never compared letter by letter: no name a map record
// keeps is that long, so none could be near.
const int kMaxDistanceText = 300;

char fold(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool equal_ignoring_case(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (fold(*a) != fold(*b))
      return false;
  return *a == *b;
}

int min3(int a, int b, int c) {
  int m = a < b ? a : b;
  return m < c ? m : c;
}

// The printed line with its line end, cut to the buffer the checker has
// always printed through.
int format_line(const SheetFinding& f, char* line, std::size_t size) {
  const char* severity = f.severity == kError ? "error" : "warning";
  int n = f.cell.empty()
              ? std::snprintf(line, size, "%s:%d:%d: %s: %s\n", f.file.c_str(), f.line, f.column,
                              severity, f.message.c_str())
              : std::snprintf(line, size, "%s:%s: %s: %s\n", f.file.c_str(), f.cell.c_str(),
                              severity, f.message.c_str());
  return n < 0 ? 0 : n >= static_cast<int>(size) ? static_cast<int>(size) - 1 : n;
}

const std::size_t kFindingLineSize = kFindingMessageSize + 512;

}  // namespace

std::string finding_text(const SheetFinding& f) {
  char line[kFindingLineSize];
  int n = format_line(f, line, sizeof line);
  if (n > 0 && line[n - 1] == '\n')
    --n;
  return std::string(line, static_cast<std::size_t>(n));
}

void print_finding(std::FILE* out, const SheetFinding& f) {
  char line[kFindingLineSize];
  format_line(f, line, sizeof line);
  std::fputs(line, out);
}

void report(FindingSink* sink, Severity severity, int line, int column, const char* format,
            ...) {
  if (sink->muted)
    return;  // a line whose one finding already explains the rest
  char message[kFindingMessageSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  sink->found->push_back({sink->file, line, column, severity, message, std::string()});
  if (severity == kError)
    ++sink->errors;
  else
    ++sink->warnings;
}

ShownName shown(const char* name) {
  ShownName s;
  const std::size_t keep = 60;
  std::size_t n = 0;
  for (; name[n] && n < keep; ++n) {
    unsigned char c = static_cast<unsigned char>(name[n]);
    s.text[n] = c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
  }
  if (name[n] != '\0') {
    std::memcpy(s.text + n, "...", 3);
    n += 3;
  }
  s.text[n] = '\0';
  return s;
}

int text_distance(const char* a, const char* b, int limit) {
  int la = static_cast<int>(std::strlen(a));
  int lb = static_cast<int>(std::strlen(b));
  int gap = la > lb ? la - lb : lb - la;
  if (gap > limit || la > kMaxDistanceText || lb > kMaxDistanceText)
    return limit + 1;

  // Three rows of the edit table (two back, one back, current), each filled
  // only within `limit` of its diagonal: cells further off can only hold
  // more than the limit, which all count as limit + 1.
  const int far = limit + 1;
  int rows[3][kMaxDistanceText + 2];
  int* before = rows[0];
  int* prev = rows[1];
  int* cur = rows[2];
  for (int j = 0; j <= lb + 1; ++j)
    prev[j] = j <= limit ? j : far;
  for (int i = 1; i <= la; ++i) {
    int lo = i - limit > 1 ? i - limit : 1;
    int hi = i + limit < lb ? i + limit : lb;
    cur[lo - 1] = lo == 1 ? (i <= limit ? i : far) : far;
    int row_min = cur[lo - 1];
    for (int j = lo; j <= hi; ++j) {
      int cost = fold(a[i - 1]) == fold(b[j - 1]) ? 0 : 1;
      int d = min3(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost);
      bool swapped = i > 1 && j > 1 && fold(a[i - 1]) == fold(b[j - 2]) &&
                     fold(a[i - 2]) == fold(b[j - 1]);
      if (swapped && before[j - 2] + 1 < d)
        d = before[j - 2] + 1;
      cur[j] = d < far ? d : far;
      if (cur[j] < row_min)
        row_min = cur[j];
    }
    if (hi + 1 <= lb)
      cur[hi + 1] = far;
    // Every later row only grows from this one's smallest value.
    if (row_min > limit)
      return far;
    int* spare = before;
    before = prev;
    prev = cur;
    cur = spare;
  }
  return prev[lb];
}

void nearest_start(NearestName* n, const char* sought) {
  int length = static_cast<int>(std::strlen(sought));
  n->sought = sought;
  n->limit = length <= 3 ? 1 : length <= 6 ? 2 : 3;
  n->best = nullptr;
  n->best_distance = n->limit + 1;
  n->best_case_only = false;
}

void nearest_consider(NearestName* n, const char* candidate) {
  // A name that begins with a quote was cut out of a quoted cell, which is
  // reported where it stands; it is no spelling worth suggesting.
  if (n->best_case_only || std::strcmp(candidate, n->sought) == 0 || candidate[0] == '"')
    return;
  if (equal_ignoring_case(candidate, n->sought)) {
    n->best = candidate;
    n->best_distance = 0;
    n->best_case_only = true;
    return;
  }
  int d = text_distance(n->sought, candidate, n->limit);
  if (d <= n->limit && d < n->best_distance) {
    n->best = candidate;
    n->best_distance = d;
  }
}

Hint did_you_mean(const NearestName& n) {
  Hint h;
  h.text[0] = '\0';
  if (n.best)
    std::snprintf(h.text, sizeof h.text, "; did you mean '%s'?", shown(n.best).text);
  return h;
}

namespace {

// Where the words of a keyword begin: at its start, after a character
// that is no letter or digit, at a capital after a small letter
// ("WaterMine"), and at the last capital of a run of them that a small
// letter follows ("FTLArray").
bool starts_word(const char* s, int i) {
  auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  auto upper = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
  auto lower = [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; };
  if (!alnum(s[i]))
    return false;
  if (i == 0 || !alnum(s[i - 1]))
    return true;
  return upper(s[i]) && (lower(s[i - 1]) || (upper(s[i - 1]) && lower(s[i + 1])));
}

// Only so many letters of a keyword are looked at: no key is longer.
const int kMaxKeyText = 64;

// The most letters, letter case ignored, that a word of `a` and a word of
// `b` begin alike with: "Mining" and "WaterMine" share "Min", 3.
int longest_shared_word_start(const char* a, const char* b) {
  int la = static_cast<int>(std::strlen(a));
  int lb = static_cast<int>(std::strlen(b));
  la = la < kMaxKeyText ? la : kMaxKeyText;
  lb = lb < kMaxKeyText ? lb : kMaxKeyText;
  int best = 0;
  for (int i = 0; i < la; ++i) {
    if (!starts_word(a, i))
      continue;
    for (int j = 0; j < lb; ++j) {
      if (!starts_word(b, j))
        continue;
      int n = 0;
      while (i + n < la && j + n < lb && fold(a[i + n]) == fold(b[j + n]))
        ++n;
      best = n > best ? n : best;
    }
  }
  return best;
}

struct NearKey {
  int index;
  int run;
  int distance;
};

bool nearer(const NearKey& a, const NearKey& b) {
  if (a.run != b.run)
    return a.run > b.run;
  if (a.distance != b.distance)
    return a.distance < b.distance;
  return a.index < b.index;
}

// "'A'", "'A' and 'B'", "'A', 'B' and 'C'".
std::string quoted_list(const std::vector<const char*>& keys) {
  std::string s;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    s += i == 0 ? "" : i + 1 == keys.size() ? " and " : ", ";
    s += std::string("'") + shown(keys[i]).text + "'";
  }
  return s;
}

}  // namespace

KeyList keys_to_show(const char* sought, const char* (*key)(int), const char* listed_in) {
  int count = 0;
  while (key(count) != nullptr)
    ++count;
  std::vector<const char*> shown_keys;
  KeyList list;
  if (count <= kFewKeys) {
    for (int i = 0; i < count; ++i)
      shown_keys.push_back(key(i));
    std::snprintf(list.text, sizeof list.text, "; the keywords are %s",
                  quoted_list(shown_keys).c_str());
    return list;
  }
  const int length = static_cast<int>(std::strlen(sought));
  const int least_run = length < 3 ? length : 3;
  std::vector<NearKey> near;
  for (int i = 0; i < count; ++i) {
    int run = longest_shared_word_start(sought, key(i));
    if (run >= least_run && run > 0)
      near.push_back({i, run, text_distance(sought, key(i), kMaxKeyText)});
  }
  // Each new key goes in its place among the nearest kept so far.
  std::vector<NearKey> best;
  for (const NearKey& k : near) {
    std::size_t at = 0;
    while (at < best.size() && nearer(best[at], k))
      ++at;
    if (at < static_cast<std::size_t>(kNearKeys))
      best.insert(best.begin() + static_cast<std::ptrdiff_t>(at), k);
    if (best.size() > static_cast<std::size_t>(kNearKeys))
      best.pop_back();
  }
  for (const NearKey& k : best)
    shown_keys.push_back(key(k.index));
  if (shown_keys.empty())
    std::snprintf(list.text, sizeof list.text, "; none of the %d keywords is close; %s lists them",
                  count, listed_in);
  else
    std::snprintf(list.text, sizeof list.text, "; the nearest of the %d keywords %s %s", count,
                  shown_keys.size() == 1 ? "is" : "are", quoted_list(shown_keys).c_str());
  return list;
}
