// The row kinds of both sheet kinds and the columns that each one reads.
//
// These tables are the one description of the sheet layouts: mapbake's
// driver and sheetgen's driver dispatch on them, sheetlint checks sheets
// against them, and docs/sheets.md is tested against them. Column 1 is the
// row kind; `columns` lists columns 2 on, in the order the row's reader
// takes them. A row must fill every one of them: an empty cell is no field,
// so every value behind it would be read one column early.
#ifndef SHEETS_ROW_TABLES_H_
#define SHEETS_ROW_TABLES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sheets {

// How the field reader takes a column, and where its value goes.
enum class ColumnType {
  kName,        // the row's own name
  kParent,      // a name looked up among the rows before this one
  kKeyword,     // a word looked up in a code table
  kReal,        // a real, kept in 32 bits
  kByte,        // an integer whose low 8 bits go into an 8-bit field
  kInteger,     // an integer kept as the nearest 32-bit real
  kRouteCount,  // an integer n; n route names follow, one per column
};

// Whether the column is read as text (a name cut at commas only) rather
// than as a number.
inline bool is_text_column(ColumnType type) {
  return type == ColumnType::kName || type == ColumnType::kParent || type == ColumnType::kKeyword;
}

struct Column {
  ColumnType type;
  const char* label;  // what the value is, as messages and the docs name it
};

// The handlers of a system sheet's row kinds.
enum class SystemRow { kBody, kStation, kLpoint, kBelt, kStar, kGunstar, kNebula, kCenter,
                       kJumpRoute };

// The handlers of a design sheet's row kinds.
enum class DesignRow { kGiant, kStation, kPlanet, kBelt, kStar, kMoon, kCenter, kLpoint };

template <typename Id>
struct RowKind {
  const char* word;
  Id id;
  const Column* columns;  // columns 2 on, in reading order
  int column_count;       // route names behind a route count not included
  bool takes_entity;      // its object gets an entity record of the map
                          // (a Station only without a station file)
  bool takes_route;       // fills a jump route record
};

using SystemRowKind = RowKind<SystemRow>;
using DesignRowKind = RowKind<DesignRow>;

// In the order the drivers compare them, exactly, letter case included.
extern const SystemRowKind kSystemRows[];
extern const int kSystemRowCount;
extern const DesignRowKind kDesignRows[];
extern const int kDesignRowCount;

// The row kind spelled exactly `token`, or null.
const SystemRowKind* find_system_row(const char* token);
const DesignRowKind* find_design_row(const char* token);
// The same for a token of `length` bytes, which need not end there but
// must have eight bytes or more that can be read.
const DesignRowKind* find_design_row(const char* token, std::size_t length);

// The first `length` bytes (1 to 8) of `token`, which must have eight bytes
// that can be read, as a key with zeros behind them: a mask of ones over
// those bytes in memory order, whatever the byte order. Inline, as the
// check of every design row takes it.
inline uint64_t token_key(const char* token, std::size_t length) {
  static const unsigned char kOnes[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  uint64_t word;
  uint64_t mask;
  std::memcpy(&word, token, 8);
  std::memcpy(&mask, kOnes + 8 - length, 8);
  return word & mask;
}

}  // namespace sheets

#endif  // SHEETS_ROW_TABLES_H_
