/*
 * Turns the eight location values of a row into an absolute position and the other placement
 * values of a record. place_in_orbit reads them in column order, has the orbital lines written for
 * a station, and adds the offset to the position of the parent, which must therefore be placed
 * already. The values stay single precision and are widened just for printing.
 */
#include "mapbake/placement.h"

#include <cstring>

#include "geometry/placement.h"

using mapfile::EntityRecord;

void put_station_key(common::TextWriter* w, const char* key, int index) {
  // Every line of a station file starts so: made on the stack, put at once.
  const std::size_t kLongestKey = 32;
  // The three extra bytes are for the two brackets and the equals sign.
  char text[kLongestKey + common::kNumberTextRoom + 3];
  std::size_t size = std::strlen(key);
  // A longer key goes straight to the writer, and the buffer then holds just "[index]=".
  if (size > kLongestKey) {
    common::put_text(w, key, size);
    size = 0;
  } else {
    std::memcpy(text, key, size);
  }
  text[size++] = '[';
  size += common::put_int(text + size, index);
  text[size++] = ']';
  text[size++] = '=';
  common::put_text(w, text, size);
}

namespace {

void write_orbit_lines(std::FILE* station_file, int i, float d, float around, float above) {
  common::TextWriter w;
  w.out = station_file;
  const char* const keys[] = {"orbital_distance", "orbital_angle_around", "orbital_angle_above"};
  const float values[] = {d, around, above};
  for (int k = 0; k < 3; ++k) {
    put_station_key(&w, keys[k], i);
    common::put_fixed(&w, static_cast<double>(values[k]));
    common::put_text(&w, "\n", 1);
  }
  common::flush_text(&w);
}

// "Location d D, xr X, ... rad R \n", each value as "%f" writes it.
void write_location_line(std::FILE* out, const float (&values)[8]) {
  if (out == nullptr)
    return;
  common::TextWriter w;
  w.out = out;
  const char* const labels[] = {"Location d ", ", xr ", ", yr ", ", r ", ", p ", ", y ", ", sc ",
                                ", rad "};
  for (int k = 0; k < 8; ++k) {
    common::put_text(&w, labels[k]);
    common::put_fixed(&w, static_cast<double>(values[k]));
  }
  common::put_text(&w, " \n", 2);
  common::flush_text(&w);
}

}  // namespace

void place_in_orbit(RowContext* ctx, EntityRecord* rec, int32_t parent_index,
                    std::FILE* station_file) {
  FieldReader* r = ctx->reader;
  // Distance, around, above, orientation x y z, scale, radius.
  float v[8];
  // Each read moves the row's cursor, so the order of the array is the order of the columns.
  for (float& value : v)
    value = read_real_field(r);

  if (station_file)
    write_orbit_lines(station_file, ctx->station_index, v[0], v[1], v[2]);

  const EntityRecord& parent = ctx->tables->entities[parent_index];
  geometry::orbit_position(parent.position, v[0], v[1], v[2], rec->position);
  rec->orientation[0] = v[3];
  rec->orientation[1] = v[4];
  rec->orientation[2] = v[5];
  rec->scale = v[6];
  rec->radius = v[7];

  write_location_line(ctx->out, v);
}
