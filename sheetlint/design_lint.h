// Checks of a design sheet: every row that sheetgen reads, its keywords
// against the code tables, its system names against the rule for output
// file names, and the Lpoint bodies against the rows of its star system.
#ifndef SHEETLINT_DESIGN_LINT_H_
#define SHEETLINT_DESIGN_LINT_H_

#include <string>
#include <unordered_map>

#include "sheets/row_tables.h"
#include "sheetlint/findings.h"
#include "sheetlint/name_table.h"
#include "sheetlint/sheet_line.h"

struct DesignLint {
  FindingSink* sink;
  NameTable* names;    // the entity names the rows will have, gathered first
  int next_name;       // entries of the rows before the current one
  int system;          // the current star system, counted from 1; 0 before any
  int system_entry;    // name entry of the current system's Center, or -1
  char system_name[1024];  // the current system's name as read
  // Which parents sheetgen has for the next objects of the system; until a
  // row sets one, the parent is the system's name, which names no entity.
  bool planet_parent;   // set by a Star
  bool moon_parent;     // set by a Star, Giant, Planet or Belt
  bool station_parent;  // set by those and a Moon
  // System names with letter case folded: the first Center entry of each;
  // on Windows such names are one and the same file.
  std::unordered_map<std::string, int> folded_systems;
};

// The name that a design row gives its object in the system sheet: a
// Center's system name with "_center" behind it, any other row's own name.
// Writes it into `buf` of `size` bytes.
void design_entity_name(sheets::DesignRow kind, const char* name, char* buf, int size);

void start_design_lint(DesignLint* d, FindingSink* sink, NameTable* names);

// Checks one row; rows come in sheet order.
void check_design_row(DesignLint* d, SheetLine* l);

#endif  // SHEETLINT_DESIGN_LINT_H_
