/*
 * Turns an Lpoint row into an entity record between two bodies from the table. The reader stores
 * kind, name and both body indices in field order, then the placement looks the bodies up by
 * index, has the geometry worked out into a local and copies position and orientation into the
 * record. The unit vector is only printed, not stored.
 */
#include "mapbake/lpoint.h"

#include "geometry/placement.h"
#include "mapbake/progress.h"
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

void place_lpoint(RowContext* ctx, EntityRecord* rec) {
  const EntityRecord& a = ctx->tables->entities[rec->parent_index];
  const EntityRecord& b = ctx->tables->entities[rec->second_index];
  geometry::LpointGeometry g;
  geometry::lpoint_geometry(a.position, b.position, &g);
  if (g.degenerate)
    progress_line(ctx->out,
                 "Warning: line %d: Lpoint %s has both bodies at the same position; "
                 "placed there with vector (0, 0, 0) and orientation (1, 0, 0)\n",
                 ctx->reader->line_number, rec->name);

  // Both bodies are read before this first write: for a row in an empty table, index 0 makes a and
  // b this very record.
  for (int i = 0; i < 3; ++i) {
    rec->position[i] = g.position[i];
    rec->orientation[i] = g.orientation[i];
  }
  progress_line(ctx->out, "Lpoint vector x %f, y %f, z %f\n", g.unit[0], g.unit[1], g.unit[2]);
  progress_line(ctx->out, "Lpoint orient x %f, y %f, z %f\n",
               static_cast<double>(g.orientation[0]), static_cast<double>(g.orientation[1]),
               static_cast<double>(g.orientation[2]));
}
