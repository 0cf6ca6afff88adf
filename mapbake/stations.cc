#include "mapbake/stations.h"

#include "mapbake/placement.h"
#include "mapbake/progress.h"
#include "mapbake/sheet_rows.h"
#include "sheets/code_tables.h"

using mapfile::EntityRecord;
using mapfile::kMapNameSize;
using mapfile::kKindStation;
using mapfile::kRecordMarker;
using mapfile::store_name;

const char kStationFileHeader[] =
    ";\n;\n; Auto generated station ini file\n;\n;\n\n\n[starting_stations]\n";

namespace {

namespace type = sheets::station_type;

// Research, security, police and pirate stations.
const int kLightDefenceTypes[] = {type::kResearch,        type::kMedicalResearch,
                                  type::kSecurityStation, type::kPoliceBase,
                                  type::kUnkeyed74,       type::kStc,
                                  type::kPirateBase,      type::kPirateCove};
// Black and sensitive research, fortresses, mercenaries, defence docks.
const int kHeavyDefenceTypes[] = {type::kBlackResearch, type::kSensitiveResearch,
                                  type::kFortress, type::kMercenaryBase, type::kDefenceDock};

template <std::size_t N>
bool contains(const int (&codes)[N], int code) {
  for (int c : codes)
    if (c == code)
      return true;
  return false;
}

void write_entry_codes(std::FILE* f, int i, const EntityRecord& rec) {
  int type = rec.station_type;
  common::TextWriter w;
  w.out = f;
  const struct {
    const char* key;
    int value;
    const char* tail;  // a quoted code ends with its quote
  } lines[] = {{"type", type, "\n"},
               {"template", rec.station_template, "\n"},
               {"faction", rec.station_faction, "\n"},
               {"defense", station_defense(type), "\"\n"},
               {"defense_type", station_defense_type(type), "\"\n\n\n"}};
  for (const auto& line : lines) {
    put_station_key(&w, line.key, i);
    if (line.tail[0] == '"')
      common::put_text(&w, "\"", 1);
    common::put_int(&w, line.value);
    common::put_text(&w, line.tail);
  }
  common::flush_text(&w);
}

}  // namespace

int station_defense(int station_type) {
  return contains(kLightDefenceTypes, station_type) ? 2 : 4;
}

int station_defense_type(int station_type) {
  if (contains(kLightDefenceTypes, station_type))
    return 6;
  return contains(kHeavyDefenceTypes, station_type) ? 7 : 5;
}

void read_station_row(RowContext* ctx, EntityRecord* rec) {
  // The progress line shows the name whole; the record keeps 261 characters.
  char name[kMapNameSize];
  read_name_field(ctx->reader, name, sizeof name);
  store_name(rec, name);
  progress_line(ctx->out, "Station :%s:\n", name);

  char parent_name[kMapNameSize];
  rec->parent_index = read_parent_field(ctx, parent_name);
  std::FILE* f = ctx->station_file;
  int i = ctx->station_index;
  if (f) {
    common::TextWriter w;
    w.out = f;
    put_station_key(&w, "name", i);
    common::put_text(&w, "\"", 1);
    common::put_text(&w, rec->name);
    common::put_text(&w, "\"\n", 2);
    put_station_key(&w, "parent_body", i);
    common::put_text(&w, "\"", 1);
    common::put_text(&w, parent_name);
    common::put_text(&w, "\"\n", 2);
    common::flush_text(&w);
  }
  place_in_orbit(ctx, rec, rec->parent_index, f);

  int32_t codes[4];
  for (int32_t& code : codes)
    code = read_int_field(ctx->reader);
  rec->kind = kKindStation;
  rec->station_template = low_byte(codes[0]);
  rec->station_type = low_byte(codes[1]);
  rec->station_faction = low_byte(codes[2]);
  rec->station_extra = low_byte(codes[3]);
  rec->marker = kRecordMarker;
  if (f)
    write_entry_codes(f, i, *rec);
}
