// The CPU time a benchmark reports beside wall time: steadier on a shared
// machine. POSIX only, as the benchmarks that use it.
#ifndef BENCH_CPU_TIME_H_
#define BENCH_CPU_TIME_H_

#include <sys/resource.h>

// CPU time of the whole process, every thread, in seconds.
inline double cpu_seconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(u.ru_utime) + seconds(u.ru_stime);
}

#endif  // BENCH_CPU_TIME_H_
