/*
 * Checks a system sheet row by row against the tables of row kinds and reports what mapbake would
 * skip, cut or misread. SystemLint carries the state between rows: the names and places of earlier
 * objects, the running counts for the map file's limits, and the parent findings that may still be
 * reworded. The order of calls is start_system_lint, then check_system_row for the rows in sheet
 * order, then finish_system_lint. Sheet order matters because a row may name only objects from
 * rows before it. Within a row the columns are read left to right, and the object is placed only
 * once they are all read.
 */
#include "sheetlint/system_lint.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/placement.h"
#include "sheetlint/row_reader.h"
#include "sheets/row_tables.h"

namespace {

using sheets::ColumnType;
using sheets::SystemRow;
using RowKind = sheets::SystemRowKind;

// What a row's columns gave for placing it.
struct RowValues {
  int parents[2];        // name entries of the parent or bodies, -1 if none
  int parent_count;
  int second_column;     // spreadsheet column of an Lpoint's second body
  // One shifted parent makes this false for the rest of the row, which turns off the comparison of
  // an Lpoint's bodies.
  bool parents_in_place; // every parent or body stood in its own column
  float location[3];     // distance, angle around, angle above
  int real_count;
};

// Adds the current row's own name, just read into `name`, to the table.
NameEntry* add_own_name(SystemLint* s, const RowReader& r, const char* name) {
  const SheetLine& l = *r.line;
  // Without a field token there is no cell to point at, so the entry is given the column of the
  // row kind.
  int column = r.fields.token ? column_of(l, r.fields.token) : r.kind_column;
  return add_name(s->names, name, r.kind, 0, l.row, l.line, column);
}

// Where mapbake puts an object whose parent it does not find: entity 0,
// still at the origin while it is the record being filled.
const double* fallback_position(const SystemLint& s) {
  static const double kOrigin[3] = {0.0, 0.0, 0.0};
  return s.next_name > 0 ? s.names->entries[0].position : kOrigin;
}

// Keeps two counts, since a station file takes the Stations out of the map: `entities` leaves them
// out, `with_stations` has them in. With a limit of 1000, a Center, 998 Belts and three Stations
// make 999 entities; the first Station is the 1000th with stations, the second draws the warning
// for entity 1001, and no error is given.
void check_limits(SystemLint* s, const RowKind& kind, const SheetLine& l, int column) {
  if (kind.takes_entity) {
    bool station = kind.id == SystemRow::kStation;
    if (!station && s->entities >= mapfile::kMaxEntities && !s->entity_limit_reported) {
      report(s->sink, kError, l.line, column,
             "%s row would be entity %d, more than the %d entities a map file holds; mapbake "
             "stops here",
             kind.word, s->entities + 1, mapfile::kMaxEntities);
      // Reported for one row only, and from then on the milder station warning is held back too.
      s->entity_limit_reported = true;
    } else if (s->with_stations >= mapfile::kMaxEntities && !s->station_limit_reported &&
               !s->entity_limit_reported) {
      report(s->sink, kWarning, l.line, column,
             "without a station file this %s row would be entity %d, more than the %d "
             "entities a map file holds",
             kind.word, s->with_stations + 1, mapfile::kMaxEntities);
      s->station_limit_reported = true;
    }
    // Counted after the comparison, so a row sees only the rows before it: the limit is passed
    // when the old count has already reached it.
    s->entities += station ? 0 : 1;
    ++s->with_stations;
  }
  if (kind.takes_route) {
    if (s->route_lists >= mapfile::kMaxRoutes && !s->route_limit_reported) {
      report(s->sink, kError, l.line, column,
             "%s row would be route list %d, more than the %d route lists a map file holds; "
             "mapbake stops here",
             kind.word, s->route_lists + 1, mapfile::kMaxRoutes);
      s->route_limit_reported = true;
    }
    ++s->route_lists;
  }
}

// `own` is null for a kind that takes no entity; its name is checked for a blank cell and nothing
// more.
void check_own_name(SystemLint* s, RowReader* r, const ReadValue& v, const char* name,
                    const NameEntry* own) {
  if (!v.present || !v.in_place)
    return;
  int line = r->line->line;
  if (name[0] == '\0') {
    report(s->sink, kWarning, line, v.column, "the name cell is blank");
    return;
  }
  if (own == nullptr)
    return;
  if (own->cut)
    report(s->sink, kWarning, line, v.column,
           "name '%s' is longer than the %d characters a map record keeps; it is cut",
           shown(name).text, mapfile::kMaxStoredName);
  // Looks up the name as the entry holds it, not the text of the cell, because later rows are
  // matched against the entries.
  int first = first_named(*s->names, own->name);
  const NameEntry* e = first >= 0 ? &s->names->entries[first] : nullptr;
  if (e && e != own && e->row < own->row)
    report(s->sink, kWarning, line, v.column,
           "'%s' is already the name of the %s row at line %d; rows that name it find that one",
           shown(own->name).text, e->kind, e->line);
}

// Shared by the finding given at once and the one reworded at the end of the sheet, so that both
// read the same.
std::string defined_later_message(const char* label, const char* name, int defined_at) {
  char message[kFindingMessageSize];
  std::snprintf(message, sizeof message,
                "%s '%s' is not defined in an earlier row; it is defined at line %d", label,
                shown(name).text, defined_at);
  return message;
}

void report_defined_later(FindingSink* sink, int line, int column, const char* label,
                          const char* name, int defined_at) {
  // The finished message goes through "%s", since a name from the sheet may hold a percent sign
  // that must not be read as a format.
  report(sink, kError, line, column, "%s", defined_later_message(label, name, defined_at).c_str());
}

// Looks a parent or body up as mapbake does; returns its entry or -1.
int check_reference(SystemLint* s, RowReader* r, const ReadValue& v, const char* name,
                    const char* label, const NameEntry* own) {
  if (!v.present)
    return -1;
  const NameTable& t = *s->names;
  int found = first_named(t, name);
  int line = r->line->line;
  // The row's own name is already in the table while its parents are read, so being found is not
  // enough. In a table that began empty, with two objects before this row, next_name is 2 and the
  // row's own entry is number 2: it fails this test and is reported below as the row's own name.
  if (found >= 0 && found < s->next_name) {
    if (v.in_place && std::strcmp(t.entries[found].kind, "Station") == 0)
      report(s->sink, kWarning, line, v.column,
             "%s '%s' is a Station: with a station file, stations stay out of the map and "
             "mapbake does not find it",
             label, shown(name).text);
    // A Station is still returned after the warning, so the row is placed around it.
    return found;
  }
  // A shifted value is the shift's doing.
  if (!v.in_place)
    return -1;

  if (name[0] == '\0') {
    report(s->sink, kError, line, v.column, "the %s cell is blank", label);
  } else if (std::strlen(name) > static_cast<std::size_t>(mapfile::kMaxStoredName)) {
    report(s->sink, kError, line, v.column,
           "%s '%s' is longer than the %d characters a map record keeps, so mapbake never "
           "finds it",
           label, shown(name).text, mapfile::kMaxStoredName);
  } else if (found >= 0 && &t.entries[found] == own) {
    report(s->sink, kError, line, v.column,
           "%s '%s' is this row's own name; a row can name only rows before it", label,
           shown(name).text);
  } else if (found >= 0) {
    report_defined_later(s->sink, line, v.column, label, name, t.entries[found].line);
  } else {
    // A system's name stands for its center in a design sheet, not here.
    char center[mapfile::kMapNameSize + 8];
    // For the parent 'Sol' this looks up 'Sol_center', and offers it below if an earlier row
    // defines it. The 8 extra bytes hold the 7 characters of the suffix and leave room for the end
    // of the text.
    std::snprintf(center, sizeof center, "%s_center", name);
    int c = first_named(t, center);
    NearestName nearest;
    nearest_start(&nearest, name);
    // Only names of earlier rows are offered, because a later one would not be found either.
    for (int i = 0; i < s->next_name; ++i)
      nearest_consider(&nearest, t.entries[i].name);
    if (c >= 0 && c < s->next_name && !nearest.best_case_only) {
      nearest.best = t.entries[c].name;
      nearest.best_distance = 0;
    }
    // The index is kept rather than a pointer, as the list of findings may move in memory when it
    // grows. The size is compared after the report so that a parent is remembered only if a
    // finding was really added.
    std::size_t finding = s->sink->found->size();
    report(s->sink, kError, line, v.column, "%s '%s' is not defined in an earlier row%s", label,
           shown(name).text, did_you_mean(nearest).text);
    if (s->sink->found->size() > finding)
      s->pending_parents.push_back(PendingParent{finding, label, name});
  }
  return -1;
}

// Where a parent or body of the row stands: entity 0's place for one that
// mapbake does not find.
const double* parent_position(const SystemLint& s, int entry) {
  return entry >= 0 ? s.names->entries[entry].position : fallback_position(s);
}

// An Lpoint between one body, or two at one place, has no direction.
void check_lpoint_bodies(SystemLint* s, const SheetLine& l, const RowValues& values) {
  // Body numbers of -1 must stop here, since they would index outside the table.
  int a = values.parents[0];
  int b = values.parents[1];
  if (!values.parents_in_place || a < 0 || b < 0)
    return;
  const NameTable& t = *s->names;
  geometry::LpointGeometry g;
  geometry::lpoint_geometry(t.entries[a].position, t.entries[b].position, &g);
  // One body named twice also stands at one place, so this is tested first to give the more exact
  // message.
  if (a == b)
    report(s->sink, kError, l.line, values.second_column,
           "the first and the second body are both '%s': the Lpoint has no direction",
           shown(t.entries[a].name).text);
  else if (g.degenerate)
    report(s->sink, kError, l.line, values.second_column,
           "'%s' and '%s' stand at the same position: the Lpoint has no direction",
           shown(t.entries[a].name).text, shown(t.entries[b].name).text);
}

// Reads and checks every column of the row's kind.
void read_columns(SystemLint* s, RowReader* r, const RowKind& kind, NameEntry** own,
                  RowValues* values) {
  for (int i = 0; i < kind.column_count; ++i) {
    const sheets::Column& col = kind.columns[i];
    char name[mapfile::kMapNameSize];
    float real = 0.0f;
    int32_t integer = 0;
    ReadValue v;
    switch (col.type) {
      case ColumnType::kName:
        v = read_name_column(r, name, sizeof name);
        // Entering the name before the parent columns are read is what lets check_reference
        // recognise a row that names itself.
        if (kind.takes_entity)
          *own = add_own_name(s, *r, name);
        check_own_name(s, r, v, name, *own);
        break;
      case ColumnType::kParent:
        v = read_name_column(r, name, sizeof name);
        // `parents` has room for two, so no row kind may have more than two parent columns.
        values->parents[values->parent_count++] =
            check_reference(s, r, v, name, col.label, *own);
        values->second_column = v.column;
        values->parents_in_place = values->parents_in_place && v.in_place;
        if (values->parent_count == 2)
          check_lpoint_bodies(s, *r->line, *values);
        break;
      case ColumnType::kKeyword:  // no system sheet column is one
        v = read_name_column(r, name, sizeof name);
        break;
      case ColumnType::kReal:
        v = read_real_column(r, &real);
        check_real_cell(r, v, col.label, real);
        // Only the first three real columns place the object; later ones are checked but not kept.
        // In "Belt,B,C,1,0,0,1,0,0,0,1" the location is 1, 0, 0.
        if (values->real_count < 3)
          values->location[values->real_count++] = real;
        break;
      case ColumnType::kByte:
        v = read_int_column(r, &integer);
        if (check_int_cell(r, v, col.label, integer))
          check_byte_range(r, v, col.label, integer);
        break;
      case ColumnType::kInteger:
        v = read_int_column(r, &integer);
        check_int_cell(r, v, col.label, integer);
        break;
      case ColumnType::kRouteCount:
        v = read_int_column(r, &integer);
        // A count that is missing or shifted says nothing about how many names should follow, so
        // the list is left unchecked.
        if (check_int_cell(r, v, col.label, integer) && v.present && v.in_place)
          check_route_list(r, v, integer);
        break;
    }
  }
}

// Places the row's object where mapbake puts it, so that later Lpoints can
// tell when their two bodies stand at one place.
void place_row(SystemLint* s, const RowKind& kind, NameEntry* own, const RowValues& values) {
  if (own == nullptr)
    return;
  double* position = own->position;
  // An object whose kind has no parent column stays at the origin.
  position[0] = position[1] = position[2] = 0.0;
  if (kind.id == SystemRow::kLpoint) {
    geometry::LpointGeometry g;
    geometry::lpoint_geometry(parent_position(*s, values.parents[0]),
                    parent_position(*s, values.parents[1]), &g);
    for (int i = 0; i < 3; ++i)
      position[i] = g.position[i];
  } else if (values.parent_count == 1) {
    geometry::orbit_position(parent_position(*s, values.parents[0]), values.location[0],
                   values.location[1], values.location[2], position);
  }
}

// The row kinds that a word which is none is told against: those of a
// system sheet, and those that only a design sheet has.
struct KindWords {
  std::vector<const char*> system;
  std::vector<const char*> design_only;
};

// A word that both kinds of sheet have goes into the system list only. Center is therefore never
// told as a design row, while Planet is.
KindWords near_miss_kinds() {
  KindWords k;
  for (int i = 0; i < sheets::kSystemRowCount; ++i)
    if (sheets::kSystemRows[i].id != SystemRow::kGunstar)  // skipped either way
      k.system.push_back(sheets::kSystemRows[i].word);
  for (int i = 0; i < sheets::kDesignRowCount; ++i)
    if (sheets::find_system_row(sheets::kDesignRows[i].word) == nullptr)
      k.design_only.push_back(sheets::kDesignRows[i].word);
  return k;
}

}  // namespace

// Goes by takes_entity, the same flag that makes read_columns enter a row's name in the table; the
// two must stay in step.
bool system_row_defines_name(const char* kind) {
  const RowKind* k = sheets::find_system_row(kind);
  return k != nullptr && k->takes_entity;
}

// Resets the whole state, so the optional `cuts` and `kinds` have to be set after this call. The
// sink and the name table are kept as pointers and must last until finish_system_lint is done.
void start_system_lint(SystemLint* s, FindingSink* sink, NameTable* names) {
  *s = SystemLint();
  s->sink = sink;
  s->names = names;
}

void check_system_row(SystemLint* s, SheetLine* l) {
  RowReader r;
  const char* token = start_row(&r, l, s->sink, s->cuts);
  // Tallied before the return below, so a row without a token reaches the tally as null.
  if (s->kinds)
    tally_row_kind(s->kinds, token);
  if (token == nullptr)
    return;
  const RowKind* kind = sheets::find_system_row(token);
  if (kind == nullptr) {
    // Every blank line comes here: the lists are made once.
    static const KindWords kinds = near_miss_kinds();
    check_unknown_kind(s->sink, *l, token, r.kind_column, kinds.system.data(),
                       static_cast<int>(kinds.system.size()), kinds.design_only.data(),
                       static_cast<int>(kinds.design_only.size()), "design", "mapbake");
    return;
  }
  // A known kind without columns has nothing to check and counts towards no limit.
  if (kind->column_count == 0)
    return;

  set_row_columns(&r, kind->word, kind->columns, kind->column_count);
  NameEntry* own = nullptr;
  check_limits(s, *kind, *l, r.kind_column);
  RowValues values{};
  // Zero is a valid entry number, so a parent not yet read has to be set to -1.
  values.parents[0] = values.parents[1] = -1;
  values.parents_in_place = true;
  read_columns(s, &r, *kind, &own, &values);
  finish_row(&r);
  // Placed before next_name grows: the row becomes something others can name only when its
  // position is final.
  place_row(s, *kind, own, values);
  if (own)
    ++s->next_name;
}

void finish_system_lint(SystemLint* s) {
  std::vector<SheetFinding>& found = *s->sink->found;
  for (const PendingParent& p : s->pending_parents) {
    int later = first_named(*s->names, p.name.c_str());
    if (later >= 0)
      found[p.finding].message =
          defined_later_message(p.label, p.name.c_str(), s->names->entries[later].line);
  }
  s->pending_parents.clear();
}
