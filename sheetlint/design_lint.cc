#include "sheetlint/design_lint.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sheetlint/row_reader.h"
#include "sheets/code_tables.h"
#include "sheets/design_parents.h"
#include "sheets/system_name.h"

namespace {

using sheets::DesignRow;

const int kDesignNameSize = 1024;  // sheetgen's cells hold 1023 characters

// The entry of the current row's own name, when it has one.
NameEntry* own_entry(DesignLint* d, const SheetLine& l) {
  NameTable* t = d->names;
  if (d->next_name < t->count && t->entries[d->next_name].row == l.row)
    return &t->entries[d->next_name];
  return nullptr;
}

int index_of(const DesignLint& d, const NameEntry* e) {
  return e ? static_cast<int>(e - d.names->entries.data()) : -1;
}

// The name with letter case folded: names equal but for case fold alike.
std::string folded(const char* name) {
  std::string s;
  for (; *name; ++name)
    s += static_cast<char>(std::tolower(static_cast<unsigned char>(*name)));
  return s;
}

// The first earlier Center entry with exactly the name of `own`, or null.
const NameEntry* earlier_system(const DesignLint& d, const NameEntry& own, const char* entity) {
  const NameTable& t = *d.names;
  for (int i = first_named(t, own.name); i >= 0 && i < index_of(d, &own);
       i = t.entries[i].next_same)
    if (std::strcmp(t.entries[i].kind, "Center") == 0 && same_full_name(t.entries[i], entity))
      return &t.entries[i];
  return nullptr;
}

void check_system_name(DesignLint* d, RowReader* r, const ReadValue& v, const char* name,
                       NameEntry* own) {
  int line = r->line->line;
  int column = v.present ? v.column : r->kind_column + 1;
  const char* reason = sheets::unsafe_system_name_reason(name);
  if (reason) {
    report(d->sink, kError, line, column,
           "system name '%s' cannot name an output file, %s: sheetgen stops here",
           shown(name).text, reason);
    return;
  }
  if (own == nullptr)
    return;
  char entity[kDesignNameSize + 8];
  design_entity_name(DesignRow::kCenter, name, entity, sizeof entity);
  if (own->cut)
    report(d->sink, kWarning, line, column,
           "the center's name '%s' is longer than the %d characters a map record keeps; it "
           "is cut",
           shown(entity).text, mapfile::kMaxStoredName);

  // Both systems write the same two files; the later one's rows remain.
  auto folded_system = d->folded_systems.find(folded(own->name));
  const NameEntry* same = earlier_system(*d, *own, entity);
  if (same) {
    report(d->sink, kError, line, column,
           "system '%s' is already defined at line %d; sheetgen writes its files again, and "
           "only this system's rows remain in them",
           shown(name).text, same->line);
  } else if (folded_system != d->folded_systems.end()) {
    const NameEntry& other = d->names->entries[folded_system->second];
    report(d->sink, kWarning, line, column,
           "system '%s' differs from the system at line %d only in letter case; where file "
           "names ignore case, as on Windows, both write the same files",
           shown(name).text, other.line);
  } else {
    d->folded_systems.emplace(folded(own->name), index_of(*d, own));
  }
}

// The first entry named `name` in the current system before this row, or
// -1; the rows of one system become one system sheet.
int earlier_in_system(const DesignLint& d, const char* name) {
  int i = first_named_in_group(*d.names, name, d.system);
  return i < d.next_name ? i : -1;
}

void check_object_name(DesignLint* d, RowReader* r, const ReadValue& v, const char* name,
                       const NameEntry* own) {
  if (!v.present || !v.in_place)
    return;
  int line = r->line->line;
  if (name[0] == '\0') {
    report(d->sink, kWarning, line, v.column, "the name cell is blank");
    return;
  }
  if (own == nullptr)
    return;
  if (own->cut)
    report(d->sink, kWarning, line, v.column,
           "name '%s' is longer than the %d characters a map record keeps; it is cut",
           shown(name).text, mapfile::kMaxStoredName);
  int first = earlier_in_system(*d, own->name);
  if (first >= 0)
    report(d->sink, kWarning, line, v.column,
           "'%s' is already the name of the %s row at line %d in this system; rows that name "
           "it find that one",
           shown(own->name).text, d->names->entries[first].kind, d->names->entries[first].line);
}

// A station type or faction keyword that no table key matches: the key
// it was meant to be when one is close, else the keys worth showing.
void check_keyword(DesignLint* d, RowReader* r, const ReadValue& v, const char* keyword,
                   const char* label, const char* (*key)(int), const char* fallback) {
  if (!v.present || !v.in_place)
    return;
  // First letters first: most keys differ there.
  for (int i = 0; key(i) != nullptr; ++i)
    if (key(i)[0] == keyword[0] && std::strcmp(key(i), keyword) == 0)
      return;
  // The nearest key is sought only for a keyword that no key matches.
  NearestName nearest;
  nearest_start(&nearest, keyword);
  for (int i = 0; key(i) != nullptr; ++i)
    nearest_consider(&nearest, key(i));
  if (keyword[0] == '\0')
    report(d->sink, kError, r->line->line, v.column, "the %s cell is blank: sheetgen writes %s",
           label, fallback);
  else if (nearest.best)
    report(d->sink, kError, r->line->line, v.column,
           "%s '%s' is in no table: sheetgen writes %s%s", label, shown(keyword).text, fallback,
           did_you_mean(nearest).text);
  else
    report(d->sink, kError, r->line->line, v.column,
           "%s '%s' is in no table: sheetgen writes %s%s", label, shown(keyword).text, fallback,
           keys_to_show(keyword, key, "docs/sheets.md").text);
}

// Why an Lpoint body that is not found is not: where it stands instead.
void report_missing_body(DesignLint* d, RowReader* r, const ReadValue& v, const char* name,
                         const char* label, const NameEntry* own) {
  const NameTable& t = *d->names;
  int line = r->line->line;
  int later = -1;
  int elsewhere = -1;
  for (int i = first_named(t, name); i >= 0; i = t.entries[i].next_same) {
    if (t.entries[i].group == d->system && later < 0 && i >= d->next_name)
      later = i;
    if (t.entries[i].group != d->system && elsewhere < 0)
      elsewhere = i;
  }
  if (name[0] == '\0') {
    report(d->sink, kError, line, v.column, "the %s cell is blank", label);
  } else if (std::strcmp(name, d->system_name) == 0) {
    report(d->sink, kError, line, v.column,
           "%s '%s' is the system's own name; its center is '%s_center'", label,
           shown(name).text, shown(name).text);
  } else if (std::strlen(name) > static_cast<std::size_t>(mapfile::kMaxStoredName)) {
    report(d->sink, kError, line, v.column,
           "%s '%s' is longer than the %d characters a map record keeps, so mapbake never "
           "finds it",
           label, shown(name).text, mapfile::kMaxStoredName);
  } else if (later >= 0 && own && later == index_of(*d, own)) {
    report(d->sink, kError, line, v.column,
           "%s '%s' is this row's own name; a row can name only rows before it", label,
           shown(name).text);
  } else if (later >= 0) {
    report(d->sink, kError, line, v.column,
           "%s '%s' is not defined in an earlier row; it is defined at line %d", label,
           shown(name).text, t.entries[later].line);
  } else if (elsewhere >= 0) {
    report(d->sink, kError, line, v.column,
           "%s '%s' belongs to another star system (line %d); an Lpoint names rows of its "
           "own system",
           label, shown(name).text, t.entries[elsewhere].line);
  } else {
    NearestName nearest;
    nearest_start(&nearest, name);
    for (int i = d->system_entry < 0 ? 0 : d->system_entry; i < d->next_name; ++i)
      nearest_consider(&nearest, t.entries[i].name);
    report(d->sink, kError, line, v.column, "%s '%s' is not defined in an earlier row%s",
           label, shown(name).text, did_you_mean(nearest).text);
  }
}

// Looks an Lpoint body up among the earlier rows of its system; returns
// its entry or -1.
int check_body(DesignLint* d, RowReader* r, const ReadValue& v, const char* name,
               const char* label, const NameEntry* own) {
  if (!v.present)
    return -1;
  int found = earlier_in_system(*d, name);
  if (found >= 0) {
    if (v.in_place && std::strcmp(d->names->entries[found].kind, "Station") == 0)
      report(d->sink, kWarning, r->line->line, v.column,
             "%s '%s' is a Station: with a station file, stations stay out of the map and "
             "mapbake does not find it",
             label, shown(name).text);
    return found;
  }
  if (v.in_place)
    report_missing_body(d, r, v, name, label, own);
  return -1;
}

void check_lpoint(DesignLint* d, RowReader* r, const NameEntry* own) {
  char body[2][kDesignNameSize];
  int found[2];
  ReadValue v[2];
  for (int i = 0; i < 2; ++i) {
    const char* label = r->columns[r->next].label;
    v[i] = read_name_column(r, body[i], kDesignNameSize);
    found[i] = check_body(d, r, v[i], body[i], label, own);
  }
  if (found[0] >= 0 && found[0] == found[1] && v[1].in_place)
    report(d->sink, kError, r->line->line, v[1].column,
           "the first and the second body are both '%s': the Lpoint has no direction",
           shown(body[0]).text);

  int32_t count = 0;
  ReadValue c = read_int_column(r, &count);
  if (check_int_cell(r, c, r->columns[r->next - 1].label, count) && c.present && c.in_place)
    check_route_list(r, c, count);
}

// An object that sheetgen hangs from the system's name, which names no
// object of the system sheet: the sheet fails its own check (mapbake
// would hang the object from the center), so the row is an error here.
void check_parent_known(DesignLint* d, const SheetLine& l, const sheets::DesignRowKind& kind,
                        int column) {
  const char* missing = nullptr;
  switch (sheets::parent_slot_of(kind.id)) {
    case sheets::ParentSlot::kPlanet:
      missing = d->planet_parent ? nullptr : "Star row";
      break;
    case sheets::ParentSlot::kMoon:
      missing = d->moon_parent ? nullptr : "Star, Giant, Planet or Belt row";
      break;
    case sheets::ParentSlot::kStation:
      missing = d->station_parent ? nullptr : "Star, Giant, Planet, Belt or Moon row";
      break;
    case sheets::ParentSlot::kNone:
      break;
  }
  // A Center leaves the system's name in the slots, which names no entity.
  bool names_entity = kind.id != DesignRow::kCenter;
  sheets::ParentSlots set = sheets::parents_set_by(kind.id);
  if (set.planet)
    d->planet_parent = names_entity;
  if (set.moon)
    d->moon_parent = names_entity;
  if (set.station)
    d->station_parent = names_entity;
  if (missing)
    report(d->sink, kError, l.line, column,
           "%s row with no %s before it in its system: sheetgen gives it the parent '%s', "
           "which its system sheet does not define (the center is '%s_center'); put a %s "
           "before it",
           kind.word, missing, shown(d->system_name).text, shown(d->system_name).text,
           missing);
}

// Reads and checks the cells of one recognised row.
void read_cells(DesignLint* d, RowReader* r, const sheets::DesignRowKind& kind,
                NameEntry* own) {
  char name[kDesignNameSize];
  ReadValue v = read_name_column(r, name, sizeof name);
  if (kind.id == DesignRow::kCenter) {
    std::memcpy(d->system_name, name, sizeof name);
    if (!v.present || v.in_place)
      check_system_name(d, r, v, name, own);
    return;
  }
  check_object_name(d, r, v, name, own);
  if (kind.id == DesignRow::kStation) {
    char keyword[kDesignNameSize];
    ReadValue t = read_name_column(r, keyword, sizeof keyword);
    check_keyword(d, r, t, keyword, "station type keyword", sheets::station_type_key,
                  "type 116 and template 34");
    ReadValue f = read_name_column(r, keyword, sizeof keyword);
    check_keyword(d, r, f, keyword, "faction keyword", sheets::faction_key, "faction 8");
  } else if (kind.id == DesignRow::kLpoint) {
    check_lpoint(d, r, own);
  }
}

}  // namespace

void design_entity_name(sheets::DesignRow kind, const char* name, char* buf, int size) {
  if (size <= 0)
    return;
  // Cut short to fit, as snprintf would: every row comes here once a walk.
  const char* tail = kind == sheets::DesignRow::kCenter ? "_center" : "";
  std::size_t room = static_cast<std::size_t>(size) - 1;
  std::size_t n = std::min(std::strlen(name), room);
  std::memcpy(buf, name, n);
  std::size_t t = std::min(std::strlen(tail), room - n);
  std::memcpy(buf + n, tail, t);
  buf[n + t] = '\0';
}

void start_design_lint(DesignLint* d, FindingSink* sink, NameTable* names) {
  d->sink = sink;
  d->names = names;
  d->next_name = 0;
  d->system = 0;
  d->system_entry = -1;
  d->system_name[0] = '\0';
  d->planet_parent = d->moon_parent = d->station_parent = false;
  d->folded_systems.clear();
}

void check_design_row(DesignLint* d, SheetLine* l) {
  RowReader r;
  const char* token = start_row(&r, l, d->sink);
  if (token == nullptr)
    return;
  const sheets::DesignRowKind* kind = sheets::find_design_row(token);
  if (kind == nullptr) {
    std::vector<const char*> kinds;
    std::vector<const char*> system_only;
    for (int i = 0; i < sheets::kDesignRowCount; ++i)
      kinds.push_back(sheets::kDesignRows[i].word);
    for (int i = 0; i < sheets::kSystemRowCount; ++i)
      if (sheets::find_design_row(sheets::kSystemRows[i].word) == nullptr)
        system_only.push_back(sheets::kSystemRows[i].word);
    check_unknown_kind(d->sink, *l, token, r.kind_column, kinds.data(),
                       static_cast<int>(kinds.size()), system_only.data(),
                       static_cast<int>(system_only.size()), "system", "sheetgen");
    return;
  }

  // Without an open system there is no sheet to write the object to.
  if (kind->id != DesignRow::kCenter && d->system == 0) {
    report(d->sink, kError, l->line, r.kind_column,
           "%s row before the first Center row: sheetgen skips it", kind->word);
    return;
  }
  set_row_columns(&r, kind->word, kind->columns, kind->column_count);
  NameEntry* own = own_entry(d, *l);
  if (kind->id == DesignRow::kCenter) {
    ++d->system;
    d->system_entry = own ? index_of(*d, own) : d->next_name;
  }
  read_cells(d, &r, *kind, own);
  check_parent_known(d, *l, *kind, r.kind_column);
  finish_row(&r);
  if (own)
    ++d->next_name;
}
