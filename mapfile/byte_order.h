// Explicit byte order for the map file: counts and route headers are
// big-endian, fields inside an entity record little-endian. Every byte of
// a map file goes through these, whatever order the machine keeps.
#ifndef MAPFILE_BYTE_ORDER_H_
#define MAPFILE_BYTE_ORDER_H_

#include <cstdint>
#include <cstring>

namespace mapfile {

// Reads and writes fixed-width values one byte at a time by shifting, so the result does not
// depend on the machine's byte order and p needs no alignment. Reals travel as their bit patterns
// through the integer functions. None of the functions checks a length: the caller must have 2, 4
// or 8 bytes at p.
inline void put_u16_be(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v >> 8);
  p[1] = static_cast<unsigned char>(v);
}

inline void put_u32_be(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

inline void put_u32_le(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

inline void put_u64_le(unsigned char* p, uint64_t v) {
  put_u32_le(p, static_cast<uint32_t>(v));
  put_u32_le(p + 4, static_cast<uint32_t>(v >> 32));
}

inline void put_f32_le(unsigned char* p, float f) {
  uint32_t bits;
  // The bits are copied, not converted, so 1.0f is stored as 0x3f800000 and not as the integer 1.
  std::memcpy(&bits, &f, sizeof bits);
  put_u32_le(p, bits);
}

inline void put_f64_le(unsigned char* p, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  put_u64_le(p, bits);
}

inline uint16_t get_u16_be(const unsigned char* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline uint32_t get_u32_be(const unsigned char* p) {
  // Each shifted byte is widened first: as a plain int, a first byte of 0x80 or more would
  // overflow at 24.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

inline uint32_t get_u32_le(const unsigned char* p) {
  return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

inline float get_f32_le(const unsigned char* p) {
  uint32_t bits = get_u32_le(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

inline double get_f64_le(const unsigned char* p) {
  // The second word is the high half and must be 64 bits wide before it moves up by 32.
  uint64_t bits = get_u32_le(p) | (uint64_t{get_u32_le(p + 4)} << 32);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

}  // namespace mapfile

#endif  // MAPFILE_BYTE_ORDER_H_
