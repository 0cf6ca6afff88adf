/* Graphviz's layouts start from pseudo-random positions (rand, drand48).
 * Built for Windows, it would draw them from the Microsoft C library, whose
 * rand() is another generator and which has no drand48 at all, so the same
 * graph would be laid out differently than by Debian's Graphviz on Linux.
 * The Windows build of Graphviz (and of GTS, which it uses) is compiled with
 * this header forced in front of every file: the same generators as the
 * GNU C library, seeded the same way, give the same layouts. */
#ifndef GLIBC_RANDOM_H_
#define GLIBC_RANDOM_H_

#include <stdlib.h>

#ifdef __cplusplus
extern "C" {
#endif

int glibc_rand(void);
void glibc_srand(unsigned int seed);
double drand48(void);
long lrand48(void);
void srand48(long seed);

#ifdef __cplusplus
}
#endif

#define rand glibc_rand
#define srand glibc_srand

#endif
