// The 15-character numeric field beside snprintf("%15.6G").
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "ratio_reporter.hpp"
#include "runtime/numeric_field.hpp"

namespace {

// Values as result files hold them: most in the fixed range, some far outside.
std::vector<float> sample_values() {
  // The fixed seed gives both benchmarks the same 65536 values, so their times compare value for
  // value.
  std::mt19937 gen(2024);
  std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-3, 8);
  std::vector<float> v(1 << 16);
  // A mantissa in (-1, 1) times a power of ten from 10^-3 to 10^8 spreads the magnitudes, e.g. 0.5
  // × 10^8 = 5e7.
  for (float& x : v) x = mantissa(gen) * std::pow(10.0f, static_cast<float>(exponent(gen)));
  return v;
}

void BM_NumericField(benchmark::State& state) {
  const std::vector<float> values = sample_values();
  char out[libfile::kNumericFieldWidth];
  for (auto _ : state) {
    for (float x : values) {
      libfile::format_numeric_field(x, out);
      benchmark::DoNotOptimize(out);
    }
  }
  // Items are iterations × 65536, so the reported rate is per formatted value.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_NumericField)->Name("numeric_field");

void BM_Snprintf(benchmark::State& state) {
  const std::vector<float> values = sample_values();
  // 32 bytes hold the padded 15-character %15.6G text and its terminator.
  char out[32];
  for (auto _ : state) {
    for (float x : values) {
      std::snprintf(out, sizeof out, "%15.6G", static_cast<double>(x));
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_Snprintf)->Name("snprintf");

}  // namespace

int main(int argc, char** argv) {
  // Prints numeric_field time over snprintf time after the table; neither benchmark takes
  // arguments, so one ratio appears.
  return bench::run_with_ratios(argc, argv, {{"numeric_field", "snprintf"}});
}
