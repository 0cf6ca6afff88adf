/*
 * Joins the names after a row's route count into one text, each closed by a semicolon, and keeps
 * it terminated after every name.
 */
#include "mapbake/routes.h"

#include <cstring>

#include "mapbake/progress.h"

using mapfile::RouteRecord;
using mapfile::kMapNameSize;
using mapfile::kRouteTextSize;

bool read_route_list(RowContext* ctx, RouteRecord* route, std::string* err) {
  FieldReader* r = ctx->reader;
  int32_t count = read_int_field(r);
  char* text = route->route_text;
  std::size_t length = 0;
  text[0] = '\0';

  // Once the line has ended, every further name is empty; reading on would
  // only repeat the same warning.
  bool line_ended = false;
  for (int32_t i = 0; i < count; ++i) {
    char name[kMapNameSize] = "";
    if (!line_ended) {
      read_name_field(r, name, sizeof name);
      line_ended = r->status == kFieldMissing;
    }
    std::size_t name_length = std::strlen(name);
    // Counts the name and its semicolon: 512 + 511 + 1 = 1024 is refused. Empty names still add a
    // semicolon, so this check also ends the loop for a huge count.
    if (length + name_length + 1 > kRouteTextSize - 1) {
      char msg[160];
      std::snprintf(msg, sizeof msg,
                    "line %d: %s route list is longer than the %d characters a map "
                    "file keeps",
                    r->line_number, r->row_kind, kRouteTextSize - 1);
      *err = msg;
      return false;
    }
    std::memcpy(text + length, name, name_length);
    length += name_length;
    text[length++] = ';';
    text[length] = '\0';
  }
  // A negative count skips the loop too but keeps the empty text.
  if (count == 0)
    std::strcpy(text, " ");

  progress_line(ctx->out, "JumpRoute loc %d route :%s: \n", route->location, text);
  return true;
}
