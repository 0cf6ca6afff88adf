// The row kinds of a system sheet and the columns that each one reads.
//
// This table is the one description of the system sheet layout: mapbake's
// driver dispatches on it, and sheetlint checks sheets against the columns
// it lists. Column 1 is the row kind; `columns` lists columns 2 on, in the
// order the row's reader takes them. A row must fill every one of them:
// an empty cell is no field, so every value behind it would be read one
// column early.
//
//   Row kind   Columns read after the kind
//   Center     2 name
//   Star       2 name, 3 parent, 4-11 location group, 12 type (8-bit)
//   Body       2 name, 3 parent, 4-11 location group, 12 type, 13 extra code,
//              14-16 body codes (8-bit each), 17-25 triples (integers kept
//              as 32-bit reals), 26-28 tail codes (8-bit each)
//   Belt       2 name, 3 parent, 4-11 location group
//   Nebula     2 name, 3 parent, 4-11 location group, 12 type (8-bit),
//              13-21 triples
//   Station    2 name, 3 parent, 4-11 location group, 12 template, 13 type,
//              14 faction, 15 extra code (8-bit each)
//   Lpoint     2 name, 3 first body, 4 second body, 5 route count n,
//              6 to 5+n route names
//   JumpRoute  2 route count n, 3 to 2+n route names
//   Gunstar    nothing
//
// The location group is eight reals: distance, angle around, angle above,
// orientation x, y, z, scale and radius.
#ifndef MAPBAKE_ROW_KINDS_H_
#define MAPBAKE_ROW_KINDS_H_

enum RowHandler {
  kRowBody,
  kRowStation,
  kRowLpoint,
  kRowBelt,
  kRowStar,
  kRowGunstar,
  kRowNebula,
  kRowCenter,
  kRowJumpRoute,
};

// How the field reader takes a column, and where its value goes.
enum ColumnType {
  kColumnName,        // the row's own name
  kColumnParent,      // a name looked up among the rows before this one
  kColumnReal,        // a real, kept in 32 bits
  kColumnByte,        // an integer whose low 8 bits go into an 8-bit field
  kColumnInteger,     // an integer kept as the nearest 32-bit real
  kColumnRouteCount,  // an integer n; n route names follow, one per column
};

struct SheetColumn {
  ColumnType type;
  const char* label;  // what the value is, as messages name it
};

struct RowKind {
  const char* word;
  RowHandler handler;
  const SheetColumn* columns;  // columns 2 on, in reading order
  int column_count;            // route names behind a route count not included
  bool takes_entity;           // fills an entity record (a Station only
                               // without a station file)
  bool takes_route;            // fills a jump route record
};

// In the order the driver compares them, exactly, letter case included.
extern const RowKind kRowKinds[];
extern const int kRowKindCount;

// The row kind spelled exactly `token`, or null.
const RowKind* find_row_kind(const char* token);

#endif  // MAPBAKE_ROW_KINDS_H_
