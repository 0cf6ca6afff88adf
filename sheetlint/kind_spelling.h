// Row kinds spelled a letter or two away from a known one. The readers
// compare the row kind exactly, so such a row is skipped without a word,
// and in a design sheet every later random draw changes with it.
#ifndef SHEETLINT_KIND_SPELLING_H_
#define SHEETLINT_KIND_SPELLING_H_

#include "sheetlint/findings.h"

// The known kind that `word` misspells, or null. Only words of letters
// count: headings, notes and comments are no near misses. Short words may
// differ by one inserted, dropped or swapped letter (a changed letter makes
// another word: Best, Mood, Stay); words of six letters or more by two edits.
const char* misspelled_kind(const char* word, const char* const* kinds, int kind_count);

// Reports `word` at `line`:`column` when it misspells one of `kinds`;
// `skipper` names the program that skips the row. True when reported.
bool check_kind_spelling(FindingSink* sink, int line, int column, const char* word,
                         const char* const* kinds, int kind_count, const char* skipper);

#endif  // SHEETLINT_KIND_SPELLING_H_
