// Wavelet pyramid round trips and the iterative filter choice.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "wavelet/filter_choice.hpp"
#include "wavelet/pyramid.hpp"
#include "wavelet/wavelet_filter.hpp"

namespace {

// Two sines plus Gaussian noise (sd 0.3), with +8 spikes every n/5 samples from n/7; for n = 4096
// they fall at 585, 1404, 2223, 3042 and 3861.
std::vector<float> test_signal(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> noise(0.0f, 0.3f);
  std::vector<float> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i);
    x[i] = static_cast<float>(std::sin(0.013 * t) + 0.5 * std::sin(0.21 * t)) + noise(rng);
  }
  for (std::size_t i = n / 7; i < n; i += n / 5) x[i] += 8.0f;
  return x;
}

// WT1 forward then inverse; args: filter code, length.
void BM_Wt1RoundTrip(benchmark::State& state) {
  int code = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  // PWTSET runs once, outside the timed loop, before the WT1 calls that follow it.
  libfile::PWTSET(code);
  std::vector<float> x = test_signal(static_cast<std::size_t>(n), 1);
  for (auto _ : state) {
    // Both calls work in place on x, so each iteration starts from the previous iteration's
    // output.
    libfile::WT1(x, n, 1);
    libfile::WT1(x, n, -1);
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
// Filter codes 4 and 20 times lengths 1024, 4096, 16384, 65536, 262144 and 1048576 (factor 4) make
// 12 benchmarks.
BENCHMARK(BM_Wt1RoundTrip)->ArgsProduct({{4, 20}, benchmark::CreateRange(1 << 10, 1 << 20, 4)});

void BM_Findword(benchmark::State& state) {
  const std::vector<float> x = test_signal(4096, 2);
  int first = 0, last = 0;
  for (auto _ : state) {
    libfile::FINDWORD(x, 4096, 4096, 12, first, last);
    benchmark::DoNotOptimize(first);
    benchmark::DoNotOptimize(last);
  }
  // The counters show the first and last that the final iteration produced.
  state.counters["first"] = first;
  state.counters["last"] = last;
}
BENCHMARK(BM_Findword)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
