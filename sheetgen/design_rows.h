// The row kinds of a design sheet, the cells that each one reads, and the
// rule for the system names that become output file names.
//
//   Row kind   Cells read after the kind
//   Center     system name
//   Star       name
//   Giant      name
//   Planet     name
//   Belt       name
//   Moon       name
//   Station    name, station type keyword, faction keyword
//   Lpoint     name, first body, second body, route count n, then n route
//              names
//
// Cells are read with the field reader: an empty cell is no cell, so the
// cells behind it move one column to the left.
#ifndef SHEETGEN_DESIGN_ROWS_H_
#define SHEETGEN_DESIGN_ROWS_H_

enum RowKindId { kGiant, kStation, kPlanet, kBelt, kStar, kMoon, kCenter, kLpoint };

struct DesignRowKind {
  const char* word;
  RowKindId id;
  const char* const* cells;  // what the cells after the kind hold, in order
  int cell_count;            // an Lpoint's route names not included
  bool route_count_last;     // the last cell is a count of route names
};

// In the order the driver compares them, exactly, letter case included.
extern const DesignRowKind kDesignRowKinds[];
extern const int kDesignRowKindCount;

// The row kind spelled exactly `token`, or null.
const DesignRowKind* find_design_row_kind(const char* token);

// The longest system name: "_center" must still fit a 1024-byte name.
const int kMaxSystemName = 1016;

// Why `name` may not be the base of an output path, or null when it may.
// The design sheet decides the paths, so a system name must not reach
// outside the output folder or into a device or stream.
const char* unsafe_system_name_reason(const char* name);

#endif  // SHEETGEN_DESIGN_ROWS_H_
