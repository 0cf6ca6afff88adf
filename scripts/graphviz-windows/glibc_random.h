/* Graphviz's layouts start from pseudo-random positions (rand, drand48).
 * Built for Windows, it would draw them from the Microsoft C library, whose
 * rand() is another generator and which has no drand48 at all, so the same
 * graph would be laid out differently than by Debian's Graphviz on Linux.
 * The Windows build of Graphviz, and the file of galaxy that seeds it, are
 * compiled with this header forced in front of every file: the same generators as the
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
/* The range of the GNU C library's rand(), which code dividing by RAND_MAX
 * (sfdp's starting positions) relies on; Microsoft's is 15 bits. */
#undef RAND_MAX
#define RAND_MAX 2147483647

#ifdef __cplusplus
/* C++ code calls them as std::rand and std::srand. */
namespace std {
using ::glibc_rand;
using ::glibc_srand;
}
#endif

#endif
