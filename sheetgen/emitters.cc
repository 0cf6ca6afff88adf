#include "sheetgen/emitters.h"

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

double emit_giant(std::FILE* sheet, const char* name, const char* parent, double distance,
                  double angle) {
  // All draws come before any write, in column order: radius, 15, 16.
  double radius = random_real(25000000.0, 100000000.0);
  int32_t first = random_int(12);
  int32_t second = random_int(12);
  std::fprintf(sheet,
               "\nBody,%s,%s,%f,%f,0,1,0,0,0,%f,4,0,2,%d,%d,255,255,255,0,0,0,127,116,96,0,5,255,\n",
               name, parent, distance * kPlanetScale, angle, radius, first, second);
  return radius;
}

double emit_planet(std::FILE* sheet, const char* name, const char* parent, double distance,
                   double angle) {
  double radius = random_real(2000000.0, 12000000.0);
  int32_t first = random_int(31);
  int32_t second = random_int(54);
  std::fprintf(sheet,
               "\nBody,%s,%s,%f,%f,0,1,0,0,0,%f,2,0,1,%d,%d,255,255,255,0,0,0,127,44,34,255,0,0,\n",
               name, parent, distance * kPlanetScale, angle, radius, first, second);
  return radius;
}

void emit_moon(std::FILE* sheet, const char* name, const char* parent, double distance,
               double angle, double parent_radius) {
  // A moon stays under a quarter of its parent, and never grows past the cap.
  double upper = parent_radius / 4.0;
  if (upper > kMoonRadiusCap)
    upper = kMoonRadiusCap;
  double radius = random_real(250000.0, upper);
  int32_t first = random_int(31);
  int32_t second = random_int(22) + 31;
  std::fprintf(sheet,
               "Body,%s,%s,%f,%f,0,1,0,0,0,%f,3,0,1,%d,%d,255,255,255,0,0,0,127,44,34,255,0,0,\n",
               name, parent, distance * kMoonScale, angle, radius, first, second);
}

void emit_belt(std::FILE* sheet, const char* name, const char* parent, double distance,
               double angle) {
  // A belt's radius is its orbit: it is a ring around the star.
  double scaled = distance * kPlanetScale;
  std::fprintf(sheet,
               "\nBelt,%s,%s,%f,%f,0,1,0,0,0,%f,3,0,1,1,1,99,46,40,120,145,14,127,44,34,255,0,0,\n",
               name, parent, scaled, angle, scaled);
}

void emit_star(std::FILE* sheet, const char* name, const char* parent) {
  std::fprintf(sheet, "\nStar,%s,%s,0,0,0,1,0,0,0,5.00E+06,5\n", name, parent);
}

void emit_station(std::FILE* sheet, const char* name, const char* parent, double distance,
                  double angle, int32_t faction, int32_t type, int32_t template_number) {
  std::fprintf(sheet, "Station,%s,%s,%f,%f,0,1,0,0,0,0.00E+00,%d,%d,%d,10,\n", name, parent,
               distance * kStationScale, angle, template_number, type, faction);
}
