// Speed of crmath::sin/cos against the platform's std::sin/cos, on sheet
// angles (whole and fractional degrees turned into radians) and on large
// arguments that need the exact reduction.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "benchmark/benchmark.h"
#include "crmath/crmath.h"

namespace {

// The fixed seed gives each benchmark that calls this the same angles, so the crmath and std
// timings are taken on equal input.
std::vector<double> sheet_angles() {
  std::mt19937 gen(1);
  std::uniform_real_distribution<float> deg(-720.0f, 720.0f);
  std::vector<double> xs(4096);
  for (double& x : xs) {
    double d = deg(gen);
    // 90 degrees becomes 180 * 3.14159 / 360 = 1.570795.
    x = ((d + d) * 3.14159) / 360.0;
  }
  return xs;
}

// The cast cuts the exponent to a whole number from 20 up, and the factor lies in [1, 2), so each
// value is at least 2^20, past the 2^17 where the fast path turns to the exact reduction.
std::vector<double> large_arguments() {
  std::mt19937_64 gen(2);
  std::uniform_real_distribution<double> exponent(20.0, 1000.0);
  std::vector<double> xs(4096);
  for (double& x : xs) x = std::ldexp(1.0 + (gen() >> 12) * 0x1p-52, static_cast<int>(exponent(gen)));
  return xs;
}

template <double (*F)(double)>
void run(benchmark::State& state, const std::vector<double>& xs) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(F(xs[i]));
    // The mask wraps 4095 + 1 to 0 without a division; it needs a size that is a power of two.
    i = (i + 1) & (xs.size() - 1);
  }
}

// std::sin is overloaded; a plain wrapper gives run one function to take as its template argument.
double std_sin(double x) { return std::sin(x); }
double std_cos(double x) { return std::cos(x); }

void BM_CrmathSinSheet(benchmark::State& s) { run<crmath::sin>(s, sheet_angles()); }
void BM_CrmathCosSheet(benchmark::State& s) { run<crmath::cos>(s, sheet_angles()); }
void BM_StdSinSheet(benchmark::State& s) { run<std_sin>(s, sheet_angles()); }
void BM_StdCosSheet(benchmark::State& s) { run<std_cos>(s, sheet_angles()); }
void BM_CrmathSinLarge(benchmark::State& s) { run<crmath::sin>(s, large_arguments()); }
void BM_StdSinLarge(benchmark::State& s) { run<std_sin>(s, large_arguments()); }
void BM_CrmathSinSlowPath(benchmark::State& s) {
  std::vector<double> xs = sheet_angles();
  size_t i = 0;
  for (auto _ : s) {
    benchmark::DoNotOptimize(crmath::internal::sin_cos_slow(xs[i], false));
    i = (i + 1) & (xs.size() - 1);
  }
}

BENCHMARK(BM_CrmathSinSheet);
BENCHMARK(BM_StdSinSheet);
BENCHMARK(BM_CrmathCosSheet);
BENCHMARK(BM_StdCosSheet);
BENCHMARK(BM_CrmathSinLarge);
BENCHMARK(BM_StdSinLarge);
BENCHMARK(BM_CrmathSinSlowPath);

}  // namespace

BENCHMARK_MAIN();
