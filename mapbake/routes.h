// Jump route lists of Lpoint and JumpRoute rows.
#ifndef MAPBAKE_ROUTES_H_
#define MAPBAKE_ROUTES_H_

#include <string>

#include "mapbake/row_context.h"

// Reads the route count and that many route names into `route`'s text
// ("Sol;Vega;", " " for none, "" for a negative count) and prints its
// line. Returns false with `err` set when the text would pass the 1023
// characters that a map file keeps.
bool read_route_list(RowContext* ctx, mapfile::RouteRecord* route, std::string* err);

#endif  // MAPBAKE_ROUTES_H_
