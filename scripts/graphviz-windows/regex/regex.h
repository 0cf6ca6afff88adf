/* MinGW has no POSIX <regex.h>. Graphviz's gvc uses it in two places only:
 * to find plugin libraries on disk (not built here: galaxy links its
 * plugins) and to read the size of an SVG file used as a node's picture
 * (image=, which galaxy's map does not use). For the Windows build of
 * galaxy's Graphviz, every pattern fails to compile: such a picture gets no
 * size, and Graphviz says it cannot compile its pattern. */
#ifndef GRAPHVIZ_WINDOWS_REGEX_H_
#define GRAPHVIZ_WINDOWS_REGEX_H_

#include <stddef.h>

#define REG_EXTENDED 1
#define REG_NOSUB 4
#define REG_BADPAT 2
#define REG_NOMATCH 1

typedef struct {
  size_t re_nsub;
} regex_t;

typedef long regoff_t;
typedef struct {
  regoff_t rm_so;
  regoff_t rm_eo;
} regmatch_t;

static inline int regcomp(regex_t* re, const char* pattern, int flags) {
  (void)pattern;
  (void)flags;
  re->re_nsub = 0;
  return REG_BADPAT;
}

static inline int regexec(const regex_t* re, const char* text, size_t n, regmatch_t* m,
                          int flags) {
  (void)re;
  (void)text;
  (void)n;
  (void)m;
  (void)flags;
  return REG_NOMATCH;
}

static inline void regfree(regex_t* re) {
  (void)re;
}

#endif
