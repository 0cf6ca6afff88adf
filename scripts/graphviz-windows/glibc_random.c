/* The GNU C library's rand/srand (the additive feedback generator of
 * random(), 31 words, taps 3 and 31) and its drand48 family (the 48-bit
 * linear congruential generator POSIX specifies), for the Windows build of
 * Graphviz: see glibc_random.h. Graphviz lays out one graph at a time, so
 * the state is one per process, as in the C library. */
#include <stdint.h>

#include "glibc_random.h"

#undef rand
#undef srand

enum { kDegree = 31, kSeparation = 3 };

static int32_t state[kDegree];
static int front = kSeparation;
static int rear = 0;
static int seeded = 0;

static int32_t next_random(void) {
  uint32_t value = (uint32_t)state[front] + (uint32_t)state[rear];
  state[front] = (int32_t)value;
  front = (front + 1) % kDegree;
  rear = (rear + 1) % kDegree;
  return (int32_t)(value >> 1);
}

void glibc_srand(unsigned int seed) {
  if (seed == 0)
    seed = 1;
  /* state[i] = 16807 * state[i - 1] % (2^31 - 1), without overflow. */
  int32_t word = (int32_t)seed;
  state[0] = word;
  for (int i = 1; i < kDegree; ++i) {
    int32_t hi = word / 127773;
    int32_t lo = word % 127773;
    word = 16807 * lo - 2836 * hi;
    if (word < 0)
      word += 2147483647;
    state[i] = word;
  }
  front = kSeparation;
  rear = 0;
  for (int i = 0; i < 10 * kDegree; ++i)
    next_random();
  seeded = 1;
}

int glibc_rand(void) {
  if (!seeded)
    glibc_srand(1);
  return next_random();
}

/* drand48: x = (0x5DEECE66D * x + 0xB) mod 2^48, from the C library's
 * state before any srand48 (neato's spline router draws unseeded). */
static uint64_t x48 = 0x1234ABCD330Eull;

static uint64_t next48(void) {
  x48 = (0x5DEECE66Dull * x48 + 0xB) & 0xFFFFFFFFFFFFull;
  return x48;
}

void srand48(long seed) {
  x48 = ((uint64_t)(uint32_t)seed << 16) | 0x330E;
}

double drand48(void) {
  return (double)next48() / 281474976710656.0; /* exact: 48 bits over 2^48 */
}

long lrand48(void) {
  return (long)(next48() >> 17);
}
