// Findings of the sheet checker: one line each, in the form compilers use,
// so that editors can jump to the cell.
#ifndef SHEETLINT_FINDINGS_H_
#define SHEETLINT_FINDINGS_H_

#include <cstdio>
#include <string>
#include <vector>

#include "common/platform.h"

enum Severity { kError, kWarning };

const int kFindingMessageSize = 1024;

// One finding, as the checker hands it to its callers.
struct SheetFinding {
  std::string file;  // the sheet's name as given
  int line;          // sheet line, from 1
  int column;        // spreadsheet column of the cell, from 1
  Severity severity;
  std::string message;  // at most kFindingMessageSize - 1 characters
  std::string cell;     // in a workbook: "Worksheet!C7", shown instead of
                        // line and column
};

// Where the findings of one sheet go, with the counts of the run so far.
struct FindingSink {
  std::vector<SheetFinding>* found;  // kept here in the order found
  const char* file;  // the sheet's name as given on the command line
  int errors;
  int warnings;
  bool muted;  // findings are dropped, not counted
};

#define SHEETLINT_PRINTF(fmt, args) PLATFORM_PRINTF(fmt, args)

// "FILE:LINE:COLUMN: error: message" or "...: warning: ...", without a
// line end; a very long one is cut short as the printed line is.
std::string finding_text(const SheetFinding& f);

// Prints `f` as finding_text gives it, with its line end.
void print_finding(std::FILE* out, const SheetFinding& f);

// Builds the message from a printf format and keeps the finding.
void report(FindingSink* sink, Severity severity, int line, int column, const char* format,
            ...) SHEETLINT_PRINTF(5, 6);

// A name as messages show it: control characters as '?', and a long name
// cut to its start with "..." behind it.
struct ShownName {
  char text[72];
};
ShownName shown(const char* name);

// The smallest number of single-character insertions, deletions,
// substitutions and swaps of neighbours that turn `a` into `b`, letter case
// ignored; any distance above `limit` comes back as limit + 1.
int text_distance(const char* a, const char* b, int limit);

// The closest of a run of candidates to a name that was not found. A
// candidate that differs only in letter case wins; otherwise the nearest
// within a few edits (fewer for short names), the first of equals.
struct NearestName {
  const char* sought;
  int limit;          // the farthest distance worth suggesting
  const char* best;   // null while nothing is close enough
  int best_distance;
  bool best_case_only;
};
void nearest_start(NearestName* n, const char* sought);
void nearest_consider(NearestName* n, const char* candidate);

// "; did you mean 'X'?" for the best candidate, or "" when there is none.
struct Hint {
  char text[96];
};
Hint did_you_mean(const NearestName& n);

// The keys of a table worth showing for a keyword that no key matches, as
// the end of a message: every key when the table has at most kFewKeys
// ("; the keywords are 'A', 'B' and 'C'"); else up to kNearKeys whose
// words begin most alike with a word of it (three letters at least:
// "Mining" and "WaterMine"), then with the fewest edits, then in table
// order ("; the nearest of the 70 keywords are 'A' and 'B'"); else
// "; none of the 70 keywords is close; LISTED_IN lists them".
// `key` gives the keys in table order, null past the last.
const int kFewKeys = 8;
const int kNearKeys = 4;
struct KeyList {
  char text[400];
};
KeyList keys_to_show(const char* sought, const char* (*key)(int), const char* listed_in);

#endif  // SHEETLINT_FINDINGS_H_
