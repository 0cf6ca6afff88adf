/*
 * Finds the row kind that an unknown word was probably meant to be and reports the row as an
 * error. Words with anything but letters are refused first; the rest are held against each kind,
 * with stricter rules for short words, and the closest kind wins.
 */
#include "sheetlint/kind_spelling.h"

#include <cctype>
#include <cstring>

namespace {

const int kShortWord = 5;  // up to this many letters, one edit at most

bool only_letters(const char* word) {
  if (*word == '\0')
    return false;
  for (; *word; ++word) {
    char c = *word;
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
      return false;
  }
  return true;
}

bool same_letter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Whether two words of one length differ by one swap of neighbours.
bool one_swap(const char* a, const char* b) {
  // Both words must have the same length. For 'Strat' and 'Start' the walk stops at 'r' against
  // 'a', the pair is crossed, and the remaining 't' must match.
  std::size_t i = 0;
  while (a[i] && same_letter(a[i], b[i]))
    ++i;
  return a[i] && a[i + 1] && same_letter(a[i], b[i + 1]) && same_letter(a[i + 1], b[i]) &&
         text_distance(a + i + 2, b + i + 2, 0) == 0;
}

// Whether `word` is near enough to `kind` to be taken for a slip.
bool near_kind(const char* word, const char* kind) {
  std::size_t shorter = std::strlen(word) < std::strlen(kind) ? std::strlen(word)
                                                               : std::strlen(kind);
  if (shorter < 3)
    return false;
  if (shorter > static_cast<std::size_t>(kShortWord))
    return text_distance(word, kind, 2) <= 2;
  if (text_distance(word, kind, 1) > 1)
    return false;
  // A length difference here means one letter added or lost, which passes. At equal length only a
  // swap does: 'Stra' is taken for 'Star', 'Stat' is not.
  return std::strlen(word) != std::strlen(kind) || one_swap(word, kind);
}

}  // namespace

const char* misspelled_kind(const char* word, const char* const* kinds, int kind_count) {
  if (!only_letters(word))
    return nullptr;
  const char* best = nullptr;
  // One more than near_kind lets through, so the first near kind is taken; later ones must be
  // strictly closer.
  int best_distance = 3;
  for (int i = 0; i < kind_count; ++i) {
    if (!near_kind(word, kinds[i]))
      continue;
    int d = text_distance(word, kinds[i], 2);
    if (d < best_distance) {
      best = kinds[i];
      best_distance = d;
    }
  }
  return best;
}

bool check_kind_spelling(FindingSink* sink, int line, int column, const char* word,
                         const char* const* kinds, int kind_count, const char* skipper) {
  const char* kind = misspelled_kind(word, kinds, kind_count);
  if (kind == nullptr)
    return false;
  report(sink, kError, line, column, "'%s' is no row kind: %s skips the row; did you mean '%s'?",
         word, skipper, kind);
  // True even when the sink is muted and the finding was dropped.
  return true;
}
