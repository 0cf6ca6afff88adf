#include "mapbake/lpoint.h"

#include <cmath>

#include "mapbake/sheet_rows.h"

using mapfile::EntityRecord;
using mapfile::kMapNameSize;
using mapfile::kKindLpoint;
using mapfile::kRecordMarker;
using mapfile::store_name;

void read_lpoint_row(RowContext* ctx, EntityRecord* rec) {
  rec->kind = kKindLpoint;
  rec->marker = kRecordMarker;
  char name[kMapNameSize];
  read_name_field(ctx->reader, name, sizeof name);
  store_name(rec, name);
  char body_name[kMapNameSize];
  rec->parent_index = read_parent_field(ctx, body_name);
  rec->second_index = read_parent_field(ctx, body_name);
  place_lpoint(ctx, rec);
}

void lpoint_geometry(const double a[3], const double b[3], LpointGeometry* g) {
  double dx = a[0] - b[0];
  double dy = a[1] - b[1];
  double dz = a[2] - b[2];
  double len = std::sqrt(dx * dx + dy * dy + dz * dz);

  // Rather than dividing by a zero length into values that are not numbers,
  // a point without direction keeps the second body's place.
  *g = LpointGeometry{len == 0.0, {0.0, 0.0, 0.0}, {b[0], b[1], b[2]}, {1.0f, 0.0f, 0.0f}};
  if (g->degenerate)
    return;
  double ux = dx / len;
  double uy = dy / len;
  double uz = dz / len;
  g->unit[0] = ux;
  g->unit[1] = uy;
  g->unit[2] = uz;
  g->position[0] = ux * len * 0.5 + b[0];
  g->position[1] = uy * len * 0.5 + b[1];
  g->position[2] = uz * len * 0.5 + b[2];
  // The turn about the y axis grows from just under 45 to just under 60
  // degrees as the direction leans towards z.
  double angle = (std::fabs(uz) * 15 + 45) * 3.14159 / 180;
  g->orientation[0] = static_cast<float>(std::cos(angle) * ux - std::sin(angle) * uz);
  g->orientation[1] = static_cast<float>(uy);
  g->orientation[2] = static_cast<float>(std::cos(angle) * uz + std::sin(angle) * ux);
}

void place_lpoint(RowContext* ctx, EntityRecord* rec) {
  const EntityRecord& a = ctx->tables->entities[rec->parent_index];
  const EntityRecord& b = ctx->tables->entities[rec->second_index];
  LpointGeometry g;
  lpoint_geometry(a.position, b.position, &g);
  if (g.degenerate)
    std::fprintf(ctx->out,
                 "Warning: line %d: Lpoint %s has both bodies at the same position; "
                 "placed there with vector (0, 0, 0) and orientation (1, 0, 0)\n",
                 ctx->reader->line_number, rec->name);

  for (int i = 0; i < 3; ++i) {
    rec->position[i] = g.position[i];
    rec->orientation[i] = g.orientation[i];
  }
  std::fprintf(ctx->out, "Lpoint vector x %f, y %f, z %f\n", g.unit[0], g.unit[1], g.unit[2]);
  std::fprintf(ctx->out, "Lpoint orient x %f, y %f, z %f\n",
               static_cast<double>(g.orientation[0]), static_cast<double>(g.orientation[1]),
               static_cast<double>(g.orientation[2]));
}
