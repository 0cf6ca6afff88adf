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
  std::fprintf(f, "type[%d]=%d\n", i, type);
  std::fprintf(f, "template[%d]=%d\n", i, rec.station_template);
  std::fprintf(f, "faction[%d]=%d\n", i, rec.station_faction);
  std::fprintf(f, "defense[%d]=\"%d\"\n", i, station_defense(type));
  std::fprintf(f, "defense_type[%d]=\"%d\"\n\n\n", i, station_defense_type(type));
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
    std::fprintf(f, "name[%d]=\"%s\"\n", i, rec->name);
    std::fprintf(f, "parent_body[%d]=\"%s\"\n", i, parent_name);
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
