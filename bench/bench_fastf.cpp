// FASTF beside the single-precision transform of FFTW on the same split
// arrays, N = 64 to 65536.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "numeric/fastf.hpp"
#include "ratio_reporter.hpp"

#ifdef LIBFILE_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

void fill(std::vector<float>& re, std::vector<float>& im) {
  for (std::size_t i = 0; i < re.size(); ++i) {
    re[i] = static_cast<float>(std::sin(0.37 * static_cast<double>(i)) + 0.001 * static_cast<double>(i % 97));
    im[i] = static_cast<float>(std::cos(0.11 * static_cast<double>(i)));
  }
}

// Two transforms multiply the values by N: the arrays are refilled every few
// calls (inside the timing, the same for both, a copy of N values) so that
// they stay finite up to N = 65536.
constexpr int kCallsBeforeRefill = 8;

void BM_FASTF(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<float> vre(static_cast<std::size_t>(n)), vim(static_cast<std::size_t>(n));
  fill(vre, vim);
  std::vector<float> re = vre, im = vim;
  libfile::FASTF(re, im, n);  // builds the twiddle cache outside the timing
  int calls = 0;
  for (auto _ : state) {
    if (++calls == kCallsBeforeRefill) {
      std::copy(vre.begin(), vre.end(), re.begin());
      std::copy(vim.begin(), vim.end(), im.begin());
      calls = 0;
    }
    libfile::FASTF(re, im, n);
    benchmark::DoNotOptimize(re.data());
    benchmark::DoNotOptimize(im.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FASTF)->Name("FASTF")->RangeMultiplier(2)->Range(64, 65536);

#ifdef LIBFILE_HAVE_FFTW
// In-place split-format forward transform (the guru split interface computes
// the forward transform, exponent sign minus).
void BM_FFTW(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  float* re = fftwf_alloc_real(static_cast<std::size_t>(n));
  float* im = fftwf_alloc_real(static_cast<std::size_t>(n));
  fftwf_iodim dim{n, 1, 1};
  fftwf_plan plan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im, FFTW_MEASURE);
  std::vector<float> vre(static_cast<std::size_t>(n)), vim(static_cast<std::size_t>(n));
  fill(vre, vim);
  std::copy(vre.begin(), vre.end(), re);
  std::copy(vim.begin(), vim.end(), im);
  int calls = 0;
  for (auto _ : state) {
    if (++calls == kCallsBeforeRefill) {
      std::copy(vre.begin(), vre.end(), re);
      std::copy(vim.begin(), vim.end(), im);
      calls = 0;
    }
    fftwf_execute_split_dft(plan, re, im, re, im);
    benchmark::DoNotOptimize(re);
    benchmark::DoNotOptimize(im);
  }
  state.SetItemsProcessed(state.iterations() * n);
  fftwf_destroy_plan(plan);
  fftwf_free(re);
  fftwf_free(im);
}
BENCHMARK(BM_FFTW)->Name("FFTW")->RangeMultiplier(2)->Range(64, 65536);
#endif

}  // namespace

int main(int argc, char** argv) { return bench::run_with_ratios(argc, argv, {{"FASTF", "FFTW"}}); }
