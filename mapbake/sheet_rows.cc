#include "mapbake/sheet_rows.h"

#include "mapbake/placement.h"
#include "mapbake/progress.h"

using mapfile::EntityRecord;
using mapfile::kMapNameSize;
using mapfile::kKindBody;
using mapfile::kKindBelt;
using mapfile::kKindStar;
using mapfile::kKindNebula;
using mapfile::kRecordMarker;
using mapfile::store_name;

namespace {

// Reads the name column, stores it and prints "<label> :name:".
void read_own_name(RowContext* ctx, EntityRecord* rec, const char* label) {
  char name[kMapNameSize];
  read_name_field(ctx->reader, name, sizeof name);
  store_name(rec, name);
  progress_line(ctx->out, "%s :%s:\n", label, rec->name);
}

// Name, parent and location group: the first eleven columns of Star, Body,
// Belt and Nebula rows.
void read_placed_object(RowContext* ctx, EntityRecord* rec, const char* label,
                        char parent_name[kMapNameSize]) {
  read_own_name(ctx, rec, label);
  rec->parent_index = read_parent_field(ctx, parent_name);
  place_in_orbit(ctx, rec, rec->parent_index, nullptr);
}

// Nine integer columns into the triples, each the nearest 32-bit real.
void read_triples(RowContext* ctx, EntityRecord* rec) {
  for (float& value : rec->triples)
    value = static_cast<float>(read_int_field(ctx->reader));
}

void read_three_codes(RowContext* ctx, uint8_t codes[3]) {
  for (int i = 0; i < 3; ++i)
    codes[i] = low_byte(read_int_field(ctx->reader));
}

}  // namespace

uint8_t low_byte(int32_t value) {
  return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFF);
}

int32_t read_parent_field(RowContext* ctx, char name[kMapNameSize]) {
  read_name_field(ctx->reader, name, kMapNameSize);
  return find_entity_index(*ctx->tables, name, ctx->out);
}

void read_center_row(RowContext* ctx, EntityRecord* rec) {
  char name[kMapNameSize];
  read_name_field(ctx->reader, name, sizeof name);
  store_name(rec, name);
  progress_line(ctx->out, "NTest b:%s: a:%s:\n", name, rec->name);
  rec->orientation[0] = 1.0f;
  rec->kind = kKindBody;
  rec->type = 0;
  rec->marker = kRecordMarker;
}

void read_star_row(RowContext* ctx, EntityRecord* rec) {
  char parent_name[kMapNameSize];
  read_placed_object(ctx, rec, "Star", parent_name);
  int32_t type = read_int_field(ctx->reader);
  progress_line(ctx->out, "Star: parent %s type %d\n", parent_name, type);
  rec->kind = kKindStar;
  rec->type = low_byte(type);
  rec->marker = kRecordMarker;
}

void read_body_row(RowContext* ctx, EntityRecord* rec) {
  char parent_name[kMapNameSize];
  read_placed_object(ctx, rec, "Body", parent_name);
  rec->type = low_byte(read_int_field(ctx->reader));
  rec->body_extra = low_byte(read_int_field(ctx->reader));
  read_three_codes(ctx, rec->body_codes);
  read_triples(ctx, rec);
  read_three_codes(ctx, rec->tail_codes);
  rec->kind = kKindBody;
  rec->marker = kRecordMarker;
}

void read_belt_row(RowContext* ctx, EntityRecord* rec) {
  char parent_name[kMapNameSize];
  read_placed_object(ctx, rec, "Belt", parent_name);
  rec->kind = kKindBelt;
  rec->marker = kRecordMarker;
}

void read_nebula_row(RowContext* ctx, EntityRecord* rec) {
  char parent_name[kMapNameSize];
  read_placed_object(ctx, rec, "Nebula", parent_name);
  rec->type = low_byte(read_int_field(ctx->reader));
  read_triples(ctx, rec);
  rec->kind = kKindNebula;
  rec->marker = kRecordMarker;
}
