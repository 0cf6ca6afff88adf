// Checks of a design sheet: every row that sheetgen reads, its keywords
// against the code tables, its system names against the rule for output
// file names, and the Lpoint bodies against the rows of its star system.
#ifndef SHEETLINT_DESIGN_LINT_H_
#define SHEETLINT_DESIGN_LINT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "sheets/row_tables.h"
#include "sheetlint/findings.h"
#include "sheetlint/name_table.h"
#include "sheetlint/route_checks.h"
#include "sheetlint/sheet_line.h"

// An Lpoint body that no earlier row of its system names. Where it stands
// instead (a later row, another system) is told once the whole sheet has
// been walked; until then its finding holds no message.
struct PendingBody {
  std::size_t finding;  // index in the sink's findings
  int line;
  int column;
  std::string name;
  const char* label;
  int system;
  int next_name;
  int system_entry;
  int own;  // entry of the row's own name, or -1
  std::string system_name;
};

// The row kind that a first cell of up to eight bytes was found to be,
// kept by its length and its first byte's low five bits: `key` holds its
// bytes, zeros behind them.
struct KnownKind {
  uint64_t key;
  const sheets::DesignRowKind* kind;  // null where none was kept
};

struct DesignLint {
  FindingSink* sink;
  NameTable* names;    // the entity names of the rows so far, this one's too
  RouteBook* routes;   // the sheet's systems and routes, noted row by row
  int next_name;       // entries of the rows before the current one
  int system;          // the current star system, counted from 1; 0 before any
  int system_entry;    // name entry of the current system's Center, or -1
  char system_name[1024];  // the current system's name as read
  // Which parents sheetgen has for the next objects of the system, one bit
  // each: the planets' (set by a Star), the moons' (by a Star, Giant,
  // Planet or Belt), the stations' (by those and a Moon). Until a row sets
  // one, the parent is the system's name, which names no entity.
  unsigned parents_known;
  // System names with letter case folded: the first Center entry of each;
  // on Windows such names are one and the same file.
  std::unordered_map<std::string, int> folded_systems;
  std::vector<PendingBody> pending_bodies;
  KnownKind known_kinds[9][32];  // sheets::find_design_row's answers
};

// The name that a design row gives its object in the system sheet: a
// Center's system name with "_center" behind it, any other row's own name.
// Writes it into `buf` of `size` bytes.
void design_entity_name(sheets::DesignRow kind, const char* name, char* buf, int size);

void start_design_lint(DesignLint* d, FindingSink* sink, NameTable* names, RouteBook* routes);

// Checks one row; rows come in sheet order, each after its name was added
// to the table and its routes noted.
void check_design_row(DesignLint* d, SheetLine* l);

// A row with more cells takes the general way.
const int kMaxPlainCells = 64;

// The cells of a whole line of plain bytes (printable ASCII, no double
// quote), cut where the line stands: each comma, and the line feed,
// made a zero.
struct PlainCells {
  const char* text[kMaxPlainCells];  // zero-terminated
  int length[kMaxPlainCells];
  int count;
};

// Cuts the line at `text` into cells where it stands and returns its size
// with its line feed, which must come within `most` bytes. 0, with the
// line as it was, for a line of other bytes, of more cells, or a longer
// one: it takes the general way. The text holds a byte other than a plain
// one, a comma or a line feed somewhere behind the line (a zero after its
// end), and eight bytes can be read from any byte of it.
std::size_t cut_plain_line(char* text, std::size_t most, PlainCells* c);

// Puts back the commas and the line feed of a line that cut_plain_line cut.
void uncut_plain_line(const PlainCells& c);

// Checks a row that cut_plain_line cut, when every cell reads as it stands
// (every column filled, no name cut, keywords from the tables), which most
// rows are: its name goes into the table, its routes into the book, and it
// is checked. False, with nothing done, for any other row, which then takes
// the general way. `l` gives the row's place. The names stay where the line
// stands: the table refers to them there.
bool lint_plain_design_row(DesignLint* d, const SheetLine& l, const PlainCells& c);

// Once every row was checked: the messages of the pending bodies.
void finish_design_lint(DesignLint* d);

#endif  // SHEETLINT_DESIGN_LINT_H_
