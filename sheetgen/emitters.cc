#include "sheetgen/emitters.h"

#include "common/number_text.h"

namespace {

// One state for the whole run: the draws of one star system run on into the
// next, so every system's values depend on the rows before it.
uint32_t random_state = 1;

const double kPlanetScale = 100000000000.0;  // planet-level distances
const double kMoonScale = 1000000000.0;      // moon-level distances
const double kStationScale = 100000000.0;    // station-level distances
const double kMoonRadiusCap = 12000000.0;

}  // namespace

void seed_random(uint32_t seed) {
  random_state = seed;
}

int32_t next_random() {
  // Unsigned arithmetic wraps modulo 2^32; bit 31 never reaches the result.
  random_state = random_state * 214013u + 2531011u;
  return static_cast<int32_t>((random_state >> 16) & 0x7FFF);
}

double random_real(double low, double high) {
  // Step by step, each rounded to double, so every platform gets the same
  // value. Dividing by 32767 (not 32768) makes `high` reachable.
  double r = next_random();
  double span = high - low;
  double t = r * span;
  t = t / 32767.0;
  return t + low;
}

int32_t random_int(int32_t n) {
  // n is at most 54 here, so n * 32767 stays far inside 32 bits.
  return n * next_random() / 32767;
}

namespace {

// Starts a row: `head` (the row kind, after a blank line where the sheet
// has one) and the name and parent columns.
void put_row_start(common::TextWriter* w, const char* head, const char* name,
                   const char* parent) {
  common::put_text(w, head);
  common::put_text(w, name);
  common::put_text(w, ",", 1);
  common::put_text(w, parent);
  common::put_text(w, ",", 1);
}

// A Body or Belt row: position, then the radius between the fixed columns
// and the two drawn codes (none for a belt) before the fixed tail.
void put_orbiting_row(std::FILE* sheet, const char* head, const char* name, const char* parent,
                      double distance, double angle, double radius, const char* kind_columns,
                      const int32_t* codes, const char* tail) {
  common::TextWriter w;
  w.out = sheet;
  put_row_start(&w, head, name, parent);
  common::put_fixed(&w, distance);
  common::put_text(&w, ",", 1);
  common::put_fixed(&w, angle);
  common::put_text(&w, ",0,1,0,0,0,");
  common::put_fixed(&w, radius);
  common::put_text(&w, kind_columns);
  for (int i = 0; codes && i < 2; ++i) {
    common::put_int(&w, codes[i]);
    common::put_text(&w, ",", 1);
  }
  common::put_text(&w, tail);
  common::flush_text(&w);
}

}  // namespace

double emit_giant(std::FILE* sheet, const char* name, const char* parent, double distance,
                  double angle) {
  // All draws come before any write, in column order: radius, 15, 16.
  double radius = random_real(25000000.0, 100000000.0);
  int32_t codes[2];
  codes[0] = random_int(12);
  codes[1] = random_int(12);
  put_orbiting_row(sheet, "\nBody,", name, parent, distance * kPlanetScale, angle, radius,
                   ",4,0,2,", codes, "255,255,255,0,0,0,127,116,96,0,5,255,\n");
  return radius;
}

double emit_planet(std::FILE* sheet, const char* name, const char* parent, double distance,
                   double angle) {
  double radius = random_real(2000000.0, 12000000.0);
  int32_t codes[2];
  codes[0] = random_int(31);
  codes[1] = random_int(54);
  put_orbiting_row(sheet, "\nBody,", name, parent, distance * kPlanetScale, angle, radius,
                   ",2,0,1,", codes, "255,255,255,0,0,0,127,44,34,255,0,0,\n");
  return radius;
}

void emit_moon(std::FILE* sheet, const char* name, const char* parent, double distance,
               double angle, double parent_radius) {
  // A moon stays under a quarter of its parent, and never grows past the cap.
  double upper = parent_radius / 4.0;
  if (upper > kMoonRadiusCap)
    upper = kMoonRadiusCap;
  double radius = random_real(250000.0, upper);
  int32_t codes[2];
  codes[0] = random_int(31);
  codes[1] = random_int(22) + 31;
  put_orbiting_row(sheet, "Body,", name, parent, distance * kMoonScale, angle, radius,
                   ",3,0,1,", codes, "255,255,255,0,0,0,127,44,34,255,0,0,\n");
}

void emit_belt(std::FILE* sheet, const char* name, const char* parent, double distance,
               double angle) {
  // A belt's radius is its orbit: it is a ring around the star.
  double scaled = distance * kPlanetScale;
  put_orbiting_row(sheet, "\nBelt,", name, parent, scaled, angle, scaled, ",3,0,1,", nullptr,
                   "1,1,99,46,40,120,145,14,127,44,34,255,0,0,\n");
}

void emit_star(std::FILE* sheet, const char* name, const char* parent) {
  common::TextWriter w;
  w.out = sheet;
  put_row_start(&w, "\nStar,", name, parent);
  common::put_text(&w, "0,0,0,1,0,0,0,5.00E+06,5\n");
  common::flush_text(&w);
}

void emit_station(std::FILE* sheet, const char* name, const char* parent, double distance,
                  double angle, int32_t faction, int32_t type, int32_t template_number) {
  common::TextWriter w;
  w.out = sheet;
  put_row_start(&w, "Station,", name, parent);
  common::put_fixed(&w, distance * kStationScale);
  common::put_text(&w, ",", 1);
  common::put_fixed(&w, angle);
  common::put_text(&w, ",0,1,0,0,0,0.00E+00,");
  const int32_t codes[] = {template_number, type, faction};
  for (int32_t code : codes) {
    common::put_int(&w, code);
    common::put_text(&w, ",", 1);
  }
  common::put_text(&w, "10,\n");
  common::flush_text(&w);
}
