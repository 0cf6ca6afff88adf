#include "sheetlint/route_checks.h"

#include <cstring>
#include <memory>

#include "common/field_reader.h"
#include "sheets/row_tables.h"
#include "sheetlint/cell_checks.h"

namespace {

const char kCenterSuffix[] = "_center";

uint64_t link(int from_id, int to_id) {
  return static_cast<uint64_t>(static_cast<uint32_t>(from_id)) << 32 |
         static_cast<uint32_t>(to_id);
}

// One hash of the name, whether it is new or not.
int name_id(RouteBook* b, const std::string& name) {
  auto added = b->name_ids.try_emplace(name, static_cast<int>(b->name_ids.size()));
  if (added.second)
    b->system_of_name.push_back(-1);
  return added.first->second;
}

// A system is known by its name's number: each system's name has one.
int add_system(RouteBook* b, const std::string& name) {
  int id = name_id(b, name);
  int& system = b->system_of_name[static_cast<std::size_t>(id)];
  if (system >= 0)
    return system;
  system = static_cast<int>(b->systems.size());
  b->systems.push_back(name);
  b->system_name_ids.push_back(id);
  return system;
}

// Reads the route count and names behind a row's fixed cells. Rows whose
// cells before the count do not line up are left alone: the shift is
// reported, and the names read would be other cells.
void note_routes(RouteBook* b, FieldReader* f, const SheetLine& l, const char* work,
                 int count_cell) {
  int32_t count = read_int_field(f);
  if (f->token == nullptr ||
      cell_at(l.cells, static_cast<int>(f->token - work)) != count_cell)
    return;
  char name[1024];
  for (int32_t i = 0; i < count; ++i) {
    read_name_field(f, name, sizeof name);
    if (f->token == nullptr)
      return;
    if (name[0] == '\0')
      continue;
    int column = l.column_base + cell_at(l.cells, static_cast<int>(f->token - work)) + 1;
    b->mentions.push_back(RouteMention{b->current_system, name, nullptr, l.row, l.line, column});
  }
}

void note_design_row(RouteBook* b, FieldReader* f, const SheetLine& l, const char* work,
                     const char* token) {
  const sheets::DesignRowKind* kind = sheets::find_design_row(token);
  if (kind == nullptr || quoted_cell(kDesignSheet, l) >= 0)
    return;
  char name[1024];
  if (kind->id == sheets::DesignRow::kCenter) {
    read_name_field(f, name, sizeof name);
    b->current_system = add_system(b, name);
  } else if (kind->id == sheets::DesignRow::kLpoint && b->current_system >= 0) {
    for (int i = 0; i < kind->column_count - 1; ++i)
      read_name_field(f, name, sizeof name);
    int kind_cell = cell_at(l.cells, static_cast<int>(token - work));
    note_routes(b, f, l, work, kind_cell + kind->column_count);
  }
}

void note_system_row(RouteBook* b, FieldReader* f, const SheetLine& l, const char* work,
                     const char* token) {
  const sheets::SystemRowKind* kind = sheets::find_system_row(token);
  bool first_center = kind && kind->id == sheets::SystemRow::kCenter && !b->center_seen;
  // Most rows of a system sheet are neither: they are passed over quickly.
  if (!first_center && !(kind && kind->takes_route))
    return;
  if (quoted_cell(kSystemSheet, l) >= 0)
    return;
  char name[1024];
  if (first_center) {
    read_name_field(f, name, sizeof name);
    b->center_name = name;
    b->center_seen = true;
  } else if (kind->takes_route) {
    for (int i = 0; i < kind->column_count - 1; ++i)
      read_name_field(f, name, sizeof name);
    int kind_cell = cell_at(l.cells, static_cast<int>(token - work));
    note_routes(b, f, l, work, kind_cell + kind->column_count);
  }
}

// Whether a system sheet row as read can be a Center or a row with a route
// list: its kind word, read as read_row_kind reads it, is one of those.
bool is_kind_separator(char c) {
  return c == ' ' || c == '\t' || c == ',';
}

bool may_note_system_row(const char* raw) {
  const char* p = raw;
  while (is_kind_separator(*p))
    ++p;
  const char* end = p;
  while (*end && !is_kind_separator(*end))
    ++end;
  char word[32];
  std::size_t n = static_cast<std::size_t>(end - p);
  if (n == 0 || n >= sizeof word)
    return false;  // no kind word is that long
  std::memcpy(word, p, n);
  word[n] = '\0';
  const sheets::SystemRowKind* kind = sheets::find_system_row(word);
  return kind && (kind->id == sheets::SystemRow::kCenter || kind->takes_route);
}

// The system of a system sheet: its center's name without "_center", or
// else the file name without folder and ".csv".
std::string sheet_system(const RouteBook& b, const char* file) {
  const std::string& c = b.center_name;
  std::size_t suffix = sizeof kCenterSuffix - 1;
  if (b.center_seen && c.size() > suffix &&
      c.compare(c.size() - suffix, suffix, kCenterSuffix) == 0)
    return c.substr(0, c.size() - suffix);
  std::string name = file;
  std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos)
    name = name.substr(slash + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0)
    name.resize(name.size() - 4);
  return name;
}

// A route to its own system is reported when `own_system` says so.
void report_mention(RouteBook* b, const RouteMention& m, FindingSink* sink, const char* scope,
                    bool own_system) {
  const std::string& from = b->systems[static_cast<std::size_t>(m.from)];
  int from_id = b->system_name_ids[static_cast<std::size_t>(m.from)];
  bool to_own = m.to_id == from_id;
  if ((to_own && !own_system) || !insert_link(&b->reported, link(from_id, m.to_id)))
    return;
  if (to_own) {
    report(sink, kWarning, m.line, m.column,
           "route '%s' names its own system: the route leads back where it starts",
           shown(m.to.c_str()).text);
  } else if (b->system_of_name[static_cast<std::size_t>(m.to_id)] < 0) {
    NearestName nearest;
    nearest_start(&nearest, m.to.c_str());
    for (const std::string& s : b->systems)
      nearest_consider(&nearest, s.c_str());
    report(sink, kWarning, m.line, m.column, "route '%s' names no system %s%s",
           shown(m.to.c_str()).text, scope, did_you_mean(nearest).text);
  } else if (!has_link(b->links, link(m.to_id, from_id))) {
    report(sink, kWarning, m.line, m.column,
           "the route from '%s' to '%s' runs one way: no route list of '%s' names '%s'",
           shown(from.c_str()).text, shown(m.to.c_str()).text, shown(m.to.c_str()).text,
           shown(from.c_str()).text);
  }
}

}  // namespace

namespace {

const uint64_t kFreeLink = ~uint64_t{0};

std::size_t link_slot(const std::vector<uint64_t>& slots, uint64_t link) {
  std::size_t mask = slots.size() - 1;
  std::size_t slot = static_cast<std::size_t>((link * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  while (slots[slot] != kFreeLink && slots[slot] != link)
    slot = (slot + 1) & mask;
  return slot;
}

// Makes room for `count` links, at most half filling the slots.
void make_room(LinkSet* s, std::size_t count) {
  std::size_t size = s->slots.empty() ? 1024 : s->slots.size();
  while (count * 2 > size)
    size *= 2;
  if (size == s->slots.size())
    return;
  std::vector<uint64_t> slots(size, kFreeLink);
  for (uint64_t link : s->slots)
    if (link != kFreeLink)
      slots[link_slot(slots, link)] = link;
  s->slots.swap(slots);
}

void grow_links(LinkSet* s) {
  make_room(s, s->count + 1);
}

}  // namespace

bool insert_link(LinkSet* s, uint64_t link) {
  if (link == kFreeLink) {
    bool added = !s->has_free_word;
    s->has_free_word = true;
    return added;
  }
  grow_links(s);
  std::size_t slot = link_slot(s->slots, link);
  if (s->slots[slot] == link)
    return false;
  s->slots[slot] = link;
  ++s->count;
  return true;
}

bool has_link(const LinkSet& s, uint64_t link) {
  if (link == kFreeLink)
    return s.has_free_word;
  return !s.slots.empty() && s.slots[link_slot(s.slots, link)] == link;
}

bool names_system(const RouteBook& b, const RouteMention& m) {
  return m.to_id >= 0 && b.system_of_name[static_cast<std::size_t>(m.to_id)] >= 0;
}

void start_route_sheet(RouteBook* b, SheetKind kind) {
  if (kind == kDesignSheet)
    *b = RouteBook();
  b->current_system = -1;
  b->sheet_first = b->mentions.size();
  b->center_name.clear();
  b->center_seen = false;
}

void drop_route_sheet(RouteBook* b) {
  b->mentions.erase(b->mentions.begin() + static_cast<std::ptrdiff_t>(b->sheet_first),
                    b->mentions.end());
  b->center_name.clear();
  b->center_seen = false;
}

void note_route_row(RouteBook* b, SheetKind kind, const SheetLine& l) {
  // A row with a quoted cell is left out; each kind's function looks once
  // it knows the row matters.
  if (l.continued)
    return;
  // Most rows of a system sheet are neither a Center nor a route list: told
  // from their kind word before any copy of the line.
  if (kind == kSystemSheet && !may_note_system_row(l.raw))
    return;
  char work[kLineBufferSize];
  std::memcpy(work, l.raw, std::strlen(l.raw) + 1);
  FieldReader f;
  const char* token = read_row_kind(&f, work);
  if (token == nullptr)
    return;
  if (kind == kDesignSheet)
    note_design_row(b, &f, l, work, token);
  else
    note_system_row(b, &f, l, work, token);
}

void note_design_center(RouteBook* b, const char* name) {
  b->current_system = add_system(b, name);
}

void note_design_route(RouteBook* b, const char* to, int row, int line, int column) {
  if (b->current_system >= 0)
    b->mentions.push_back(RouteMention{b->current_system, to, nullptr, row, line, column});
}

namespace {

// Ends a sheet whose routes all leave from system `from`.
void end_sheet_of(RouteBook* b, int from) {
  ++b->system_sheets;
  b->current_system = from;
  for (std::size_t i = b->sheet_first; i < b->mentions.size(); ++i)
    b->mentions[i].from = from;
}

void link_sheet_mentions(RouteBook* b, const char* file) {
  // Sized once for the sheet's routes rather than doubled as they come:
  // every route of a sheet is linked here and reported once.
  make_room(&b->links, b->links.count + (b->mentions.size() - b->sheet_first));
  make_room(&b->reported, b->mentions.size());
  for (std::size_t i = b->sheet_first; i < b->mentions.size(); ++i) {
    RouteMention& m = b->mentions[i];
    m.file = file;
    m.to_id = name_id(b, m.to);
    insert_link(&b->links, link(b->system_name_ids[static_cast<std::size_t>(m.from)], m.to_id));
  }
}

}  // namespace

void end_route_sheet(RouteBook* b, SheetKind kind, const char* file) {
  if (kind == kSystemSheet)
    end_sheet_of(b, add_system(b, sheet_system(*b, file)));
  link_sheet_mentions(b, file);
}

std::vector<SheetRoute> system_sheet_routes(const std::string& text) {
  RouteBook b;
  start_route_sheet(&b, kSystemSheet);
  // Big buffers: on the heap, as everywhere in the checker.
  std::unique_ptr<SheetLine> l(new SheetLine);
  LineWalk walk;
  start_text_walk(&walk, text.data(), text.size());
  bool taken = false;
  while (next_row_if(&walk, l.get(), may_note_system_row, &taken))
    if (taken)
      note_route_row(&b, kSystemSheet, *l);
  std::vector<SheetRoute> routes;
  routes.reserve(b.mentions.size());
  for (RouteMention& m : b.mentions)
    routes.push_back({m.line, m.column, std::move(m.to)});
  return routes;
}

void note_system_routes(RouteBook* b, const std::string& system,
                        const std::vector<SheetRoute>& routes, const char* file) {
  start_route_sheet(b, kSystemSheet);
  // The row only orders a design sheet's reports; a system sheet's come
  // all together.
  for (const SheetRoute& r : routes)
    b->mentions.push_back(RouteMention{-1, r.to, nullptr, 0, r.line, r.column});
  end_sheet_of(b, add_system(b, system));
  link_sheet_mentions(b, file);
}

void report_routes_of_row(RouteBook* b, int row, FindingSink* sink, bool own_system_only) {
  while (b->next_report < b->mentions.size() && b->mentions[b->next_report].row <= row) {
    const RouteMention& m = b->mentions[b->next_report++];
    bool own = m.from >= 0 && m.to == b->systems[static_cast<std::size_t>(m.from)];
    if (m.row == row && (own || !own_system_only))
      report_mention(b, m, sink, "of this sheet", true);
  }
}

namespace {

void report_all_mentions(RouteBook* b, FindingSink* sink, const char* scope, bool own_system) {
  const char* file = sink->file;
  for (const RouteMention& m : b->mentions) {
    sink->file = m.file;
    report_mention(b, m, sink, scope, own_system);
  }
  sink->file = file;
}

}  // namespace

void report_system_routes(RouteBook* b, FindingSink* sink) {
  if (b->system_sheets >= 2)
    report_all_mentions(b, sink, "of the sheets checked together", true);
}

void report_routes_among(RouteBook* b, FindingSink* sink, const char* scope) {
  report_all_mentions(b, sink, scope, false);
}
