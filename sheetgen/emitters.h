// The seeded random source and the writers of the Star, Body, Belt and
// Station rows of a system sheet.
//
// The random sequence is part of the file format: a design sheet must give
// the same drawn radii and codes on every machine, so the generator is our
// own and never the platform's.
#ifndef SHEETGEN_EMITTERS_H_
#define SHEETGEN_EMITTERS_H_

#include <cstdint>
#include <cstdio>

// Starts the random sequence again from `seed`.
void seed_random(uint32_t seed);

// The next raw value of the sequence, 0 to 32767.
int32_t next_random();

// One draw from low to high, both ends reachable.
double random_real(double low, double high);

// One draw from 0 to n, n included (it comes only from the raw value 32767).
int32_t random_int(int32_t n);

// Each emitter writes one row. Distances are in the design sheet's units and
// scaled here; angles are degrees, written as they are. Giants and planets
// return the radius they drew, which bounds the moons that follow.
double emit_giant(std::FILE* sheet, const char* name, const char* parent, double distance,
                  double angle);
double emit_planet(std::FILE* sheet, const char* name, const char* parent, double distance,
                   double angle);
void emit_moon(std::FILE* sheet, const char* name, const char* parent, double distance,
               double angle, double parent_radius);
void emit_belt(std::FILE* sheet, const char* name, const char* parent, double distance,
               double angle);
void emit_star(std::FILE* sheet, const char* name, const char* parent);
// The row carries the codes as template, type, faction.
void emit_station(std::FILE* sheet, const char* name, const char* parent, double distance,
                  double angle, int32_t faction, int32_t type, int32_t template_number);

#endif  // SHEETGEN_EMITTERS_H_
