// Tells a design sheet from a system sheet by its rows.
#ifndef SHEETLINT_SHEET_KIND_H_
#define SHEETLINT_SHEET_KIND_H_

#include <cstdio>

#include "sheetlint/sheet_line.h"

enum SheetKind { kSystemSheet, kDesignSheet };

// Reads `sheet` from where it stands until its rows tell. The first row of
// a kind that only one sheet has decides: Giant, Planet and Moon rows are
// design rows; Body, Nebula, JumpRoute and Gunstar rows system rows.
// Without any, the Center, Star, Belt and Station rows vote: in a system
// sheet their fourth cell holds a number (a Center's values, a parent's
// distance), in a design sheet it does not. A tie is a system sheet.
SheetKind recognise_sheet(std::FILE* sheet, SheetLine* l);

#endif  // SHEETLINT_SHEET_KIND_H_
