// Checks of a system sheet: every row that mapbake reads, column by column,
// against the columns of its row kind, the names of earlier rows and the
// limits of a map file.
#ifndef SHEETLINT_SYSTEM_LINT_H_
#define SHEETLINT_SYSTEM_LINT_H_

#include <cstddef>
#include <string>
#include <vector>

#include "common/field_reader.h"
#include "sheetlint/file_checks.h"
#include "sheetlint/findings.h"
#include "sheetlint/name_table.h"
#include "sheetlint/sheet_line.h"

// A parent or body that no earlier row names. Whether a later row names
// it is known once the whole sheet has been walked; until then its finding
// says that no row does.
struct PendingParent {
  std::size_t finding;  // index in the sink's findings
  const char* label;    // the column's label, from the row table
  std::string name;
};

struct SystemLint {
  FindingSink* sink;
  NameTable* names;     // the names of the entity rows so far, this one's too
  KindTally* kinds;     // counts each row's kind word; null when not asked
  FieldCuts* cuts;      // the field reader's reads of the row, for a caller
                        // that reads the row too; null when not asked
  int next_name;        // entries of the rows before the current one
  int entities;         // entity rows so far, Station rows not counted
  int with_stations;    // entity rows so far, Station rows counted
  int route_lists;
  bool entity_limit_reported;
  bool station_limit_reported;
  bool route_limit_reported;
  std::vector<PendingParent> pending_parents;
};

// Whether rows of `kind` define a name that later rows of a system sheet
// can name: the rows that take an entity.
bool system_row_defines_name(const char* kind);

// `names` starts empty: each entity row's name goes in as the row is
// checked, so that a sheet is checked in one walk.
void start_system_lint(SystemLint* s, FindingSink* sink, NameTable* names);

// Checks one row; rows come in sheet order. The reads of its working copy
// are noted in `s->cuts`, if asked, until the next row.
void check_system_row(SystemLint* s, SheetLine* l);

// Once every row was checked: the findings of parents that a later row
// names say where.
void finish_system_lint(SystemLint* s);

#endif  // SHEETLINT_SYSTEM_LINT_H_
