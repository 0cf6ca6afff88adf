// Eight bytes of text looked at as one word, so that a scan skips the runs
// that hold nothing it stops at (most names and numbers are such runs).
// Each test tells whether any byte of the word is such a byte: exact for
// the word as a whole, which is all a scan asks before it looks closer.
#ifndef COMMON_BYTE_WORDS_H_
#define COMMON_BYTE_WORDS_H_

#include <cstdint>
#include <cstring>

namespace common {

constexpr std::uint64_t kByteOnes = 0x0101010101010101ull;
constexpr std::uint64_t kByteHighs = 0x8080808080808080ull;

// The eight bytes at `p`, the first one the word's lowest whatever the
// machine's order (so that digits can be worked out side by side).
inline std::uint64_t load_word(const char* p) {
  std::uint64_t w;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(&w, p, sizeof w);
#else
  w = 0;
  for (int i = 0; i < 8; ++i)
    w |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
#endif
  return w;
}

// Whether some byte of `w` is `c`.
inline bool word_has_byte(std::uint64_t w, unsigned char c) {
  std::uint64_t x = w ^ (kByteOnes * c);
  return ((x - kByteOnes) & ~x & kByteHighs) != 0;
}

// Whether some byte of `w` is below `n`, for `n` at most 0x80.
inline bool word_has_below(std::uint64_t w, unsigned char n) {
  return ((w - kByteOnes * n) & ~w & kByteHighs) != 0;
}

// Whether some byte of `w` is past ASCII.
inline bool word_has_high(std::uint64_t w) {
  return (w & kByteHighs) != 0;
}

}  // namespace common

#endif  // COMMON_BYTE_WORDS_H_
