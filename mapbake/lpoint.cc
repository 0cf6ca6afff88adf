#include "mapbake/lpoint.h"

#include <cmath>

#include "mapbake/sheet_rows.h"

void read_lpoint_row(RowContext* ctx, EntityRecord* rec) {
  rec->kind = kKindLpoint;
  rec->marker = kRecordMarker;
  char name[kMapNameSize];
  read_name_field(ctx->reader, name, sizeof name);
  store_name(rec, name);
  char body_name[kMapNameSize];
  rec->parent_index = read_parent_field(ctx, body_name);
  set_second_index(rec, read_parent_field(ctx, body_name));
  place_lpoint(ctx, rec);
}

void place_lpoint(RowContext* ctx, EntityRecord* rec) {
  const EntityRecord& a = ctx->tables->entities[rec->parent_index];
  const EntityRecord& b = ctx->tables->entities[second_index(*rec)];
  double dx = a.position[0] - b.position[0];
  double dy = a.position[1] - b.position[1];
  double dz = a.position[2] - b.position[2];
  double len = std::sqrt(dx * dx + dy * dy + dz * dz);

  // Two bodies at one place give no direction: rather than dividing by
  // zero into values that are not numbers, the point takes that place with
  // a zero vector and the Center's orientation.
  double ux = 0.0, uy = 0.0, uz = 0.0;
  double position[3] = {b.position[0], b.position[1], b.position[2]};
  float orientation[3] = {1.0f, 0.0f, 0.0f};
  if (len == 0.0) {
    std::fprintf(ctx->out,
                 "Warning: line %d: Lpoint %s has both bodies at the same position; "
                 "placed there with vector (0, 0, 0) and orientation (1, 0, 0)\n",
                 ctx->reader->line_number, rec->name);
  } else {
    ux = dx / len;
    uy = dy / len;
    uz = dz / len;
    position[0] = ux * len * 0.5 + b.position[0];
    position[1] = uy * len * 0.5 + b.position[1];
    position[2] = uz * len * 0.5 + b.position[2];
    // The turn about the y axis grows from just under 45 to just under 60
    // degrees as the direction leans towards z.
    double angle = (std::fabs(uz) * 15 + 45) * 3.14159 / 180;
    orientation[0] = static_cast<float>(std::cos(angle) * ux - std::sin(angle) * uz);
    orientation[1] = static_cast<float>(uy);
    orientation[2] = static_cast<float>(std::cos(angle) * uz + std::sin(angle) * ux);
  }

  for (int i = 0; i < 3; ++i) {
    rec->position[i] = position[i];
    rec->orientation[i] = orientation[i];
  }
  std::fprintf(ctx->out, "Lpoint vector x %f, y %f, z %f\n", ux, uy, uz);
  std::fprintf(ctx->out, "Lpoint orient x %f, y %f, z %f\n",
               static_cast<double>(orientation[0]), static_cast<double>(orientation[1]),
               static_cast<double>(orientation[2]));
}
