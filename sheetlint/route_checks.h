// Jump routes across star systems: every route name should name another
// system, and a route from A to B should have one from B back to A.
//
// A design sheet is checked against its own Center rows. System sheets are
// checked against each other when several are checked in one run: a system
// sheet's system is its first Center row's name without "_center", as
// sheetgen writes it, or else the file name without ".csv". One system
// sheet alone cannot know the others, so it gets no route finding.
#ifndef SHEETLINT_ROUTE_CHECKS_H_
#define SHEETLINT_ROUTE_CHECKS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "sheetlint/findings.h"
#include "sheetlint/sheet_kind.h"
#include "sheetlint/sheet_line.h"

// Links from one name to another (their numbers, one word each), hashed in
// one table: a sheet's every route goes in once and is looked up once.
struct LinkSet {
  std::vector<uint64_t> slots;  // a power of two, at most half full
  std::size_t count = 0;
  bool has_free_word = false;   // the word that marks a free slot, as a link
};

// Adds `link`; false when it was there already.
bool insert_link(LinkSet* s, uint64_t link);
bool has_link(const LinkSet& s, uint64_t link);

// One route name where a sheet gives it.
struct RouteMention {
  int from;        // index of the system whose row lists it, -1 until known
  std::string to;  // the route name
  const char* file;  // set when its sheet ends
  int row;
  int line;
  int column;
  int to_id = -1;  // the number of `to` among the book's names, once linked
};

struct RouteBook {
  std::vector<std::string> systems;  // in the order they are defined
  std::vector<RouteMention> mentions;          // in sheet and row order
  // Every system and route name, numbered, so that a link between two is
  // a pair of numbers: its system's index, or -1, by each name's number.
  std::unordered_map<std::string, int> name_ids;
  std::vector<int> system_of_name;
  std::vector<int> system_name_ids;            // by system index
  LinkSet links;                               // from and to, as name numbers
  LinkSet reported;                            // from and to, as name numbers
  int current_system = -1;   // a design sheet's current Center
  std::size_t sheet_first = 0;  // first mention of the sheet being read
  std::size_t next_report = 0;
  std::string center_name;   // a system sheet's first Center name
  bool center_seen = false;
  int system_sheets = 0;
};

// Whether a route names one of the book's systems, once its sheet ended.
bool names_system(const RouteBook& b, const RouteMention& m);

// Starts a sheet. For a design sheet everything noted before is dropped:
// each design sheet is a galaxy of its own.
void start_route_sheet(RouteBook* b, SheetKind kind);

// Notes the systems and routes of one row (as read, so any pass will do).
// A row with a quoted cell is left out: its cells are not what they seem.
void note_route_row(RouteBook* b, SheetKind kind, const SheetLine& l);

// The same for a design sheet's row that the caller has cut already: a
// Center named `name`, and a route name `to` of an Lpoint row, standing in
// `column`; a route before any Center leaves from no system and is left out.
void note_design_center(RouteBook* b, const char* name);
void note_design_route(RouteBook* b, const char* to, int row, int line, int column);

// Forgets what a system sheet noted since it started, as if it had never
// been started: for a sheet whose rows turn out not to count.
void drop_route_sheet(RouteBook* b);

// Ends the sheet at `file`; a system sheet's system becomes known here.
void end_route_sheet(RouteBook* b, SheetKind kind, const char* file);

// Reports the route findings of a design sheet's row `row`, a route to
// its own system among them; called for every row in order, after the rows
// were noted. With `own_system_only`, only routes to their own system: a
// caller that checks the routes across the systems itself (galaxy, from
// the sheets that stand) reports the others once, there.
void report_routes_of_row(RouteBook* b, int row, FindingSink* sink, bool own_system_only);

// Reports the route findings of all system sheets, a route to its own
// system among them, when there were two or more; each under the name of
// the file that lists the route.
void report_system_routes(RouteBook* b, FindingSink* sink);

// One route name of a system sheet, where the sheet gives it: what a
// caller keeps to check a sheet's routes again without reading it.
struct SheetRoute {
  int line;
  int column;
  std::string to;
};

// The route names of a system sheet's text, in sheet order.
std::vector<SheetRoute> system_sheet_routes(const std::string& text);

// For a caller that knows each system sheet's system and its routes
// (`file` names it in findings and must outlive the book): notes them as
// the routes of a system sheet of `system`.
void note_system_routes(RouteBook* b, const std::string& system,
                        const std::vector<SheetRoute>& routes, const char* file);

// Reports the route findings of the system sheets noted, however many,
// saying which systems a route could name: "route 'X' names no system
// <scope>". A route to its own system gives no finding here: galaxy's
// route graph takes it as a route that reaches no other system.
void report_routes_among(RouteBook* b, FindingSink* sink, const char* scope);

#endif  // SHEETLINT_ROUTE_CHECKS_H_
