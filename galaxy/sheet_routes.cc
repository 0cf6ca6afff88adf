#include "galaxy/sheet_routes.h"

#include <cstring>

#include "common/field_reader.h"
#include "common/line_reader.h"
#include "mapfile/map_format.h"

namespace galaxy {

namespace {

// The spreadsheet column of the cell starting at `p`: every comma before it
// ends a cell, empty ones included.
int column_at(const char* line, const char* p) {
  int column = 1;
  for (const char* q = line; q < p; ++q)
    column += *q == ',';
  return column;
}

// `original` is the line before the field reader cut it into cells.
void read_route_names(FieldReader* r, const char* line, const char* original,
                      std::vector<RouteRef>* routes) {
  int32_t count = read_int_field(r);
  for (int32_t i = 0; i < count; ++i) {
    char name[mapfile::kMapNameSize];
    read_name_field(r, name, sizeof name);
    if (r->status == kFieldMissing)
      return;
    if (name[0] != '\0')
      routes->push_back({name, r->line_number, column_at(original, original + (r->token - line))});
  }
}

// One piece of a line as the line reader hands it on: at most 2047
// characters, the line feed kept.
void read_row_routes(char* line, int line_number, std::vector<RouteRef>* routes) {
  char original[kLineBufferSize];
  std::memcpy(original, line, kLineBufferSize);
  FieldReader r;
  r.line_number = line_number;
  const char* kind = read_row_kind(&r, line);
  if (kind == nullptr)
    return;
  if (std::strcmp(kind, "Lpoint") == 0) {
    char skipped[mapfile::kMapNameSize];
    for (int i = 0; i < 3; ++i)  // name, first body, second body
      read_name_field(&r, skipped, sizeof skipped);
    read_route_names(&r, line, original, routes);
  } else if (std::strcmp(kind, "JumpRoute") == 0) {
    read_route_names(&r, line, original, routes);
  }
}

}  // namespace

std::vector<RouteRef> read_sheet_routes(const std::string& text) {
  std::vector<RouteRef> routes;
  std::size_t at = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
    at = 3;
  int line_number = 0;
  bool line_start = true;
  char line[kLineBufferSize];
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    std::size_t n = end - at;
    if (n > static_cast<std::size_t>(kLineBufferSize - 1))
      n = kLineBufferSize - 1;
    std::memcpy(line, text.data() + at, n);
    line[n] = '\0';
    if (line_start)
      ++line_number;
    line_start = line[n - 1] == '\n';
    at += n;
    read_row_routes(line, line_number, &routes);
  }
  return routes;
}

}  // namespace galaxy
