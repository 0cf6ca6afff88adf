// Checks of a system sheet: every row that mapbake reads, column by column,
// against the columns of its row kind, the names of earlier rows and the
// limits of a map file.
#ifndef SHEETLINT_SYSTEM_LINT_H_
#define SHEETLINT_SYSTEM_LINT_H_

#include "sheetlint/findings.h"
#include "sheetlint/name_table.h"
#include "sheetlint/sheet_line.h"

struct SystemLint {
  FindingSink* sink;
  NameTable* names;     // the names of every entity row, gathered first
  int next_name;        // entries of the rows before the current one
  int entities;         // entity rows so far, Station rows not counted
  int with_stations;    // entity rows so far, Station rows counted
  int route_lists;
  bool entity_limit_reported;
  bool station_limit_reported;
  bool route_limit_reported;
};

// Whether rows of `kind` define a name that later rows of a system sheet
// can name: the rows that take an entity.
bool system_row_defines_name(const char* kind);

void start_system_lint(SystemLint* s, FindingSink* sink, NameTable* names);

// Checks one row; rows come in sheet order.
void check_system_row(SystemLint* s, SheetLine* l);

#endif  // SHEETLINT_SYSTEM_LINT_H_
