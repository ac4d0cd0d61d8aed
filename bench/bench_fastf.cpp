// FASTF beside FFTW's in-place, interleaved, single-precision forward
// transform (fftwf_plan_dft_1d(N, a, a, FFTW_FORWARD, FFTW_MEASURE)), the
// fastest form FFTW offers for this job, at N = 64, 1024, 8192, 65536, 2^20.
//
// For every size it first checks the results: FASTF must give the bits of
// the textbook order of the same butterflies (the tests' plain implementation),
// and its RMS difference from FFTW is printed. Then the two sides are timed
// in interleaved repetitions (FASTF, FFTW, FFTW, FASTF, ...), each side taking
// the same data from the same kind of 64-byte-aligned arrays, refilled
// outside the timing; within a repetition each side runs batches for at least
// 2 ms and counts its median batch. The ratio FASTF time / FFTW time of every
// repetition is kept: the median, the least and the greatest are printed,
// with the median times. Exit status 1 when a result is wrong.
//
// Options: --repetitions=R (default 31), --sizes=N,N,... (powers of two).
#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "numeric/fastf.hpp"
#include "support/reference_fastf.hpp"

#ifdef LIBFILE_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

// 64-byte-aligned floats, freed on scope exit.
class Floats {
 public:
  explicit Floats(std::size_t count)
      : p_(static_cast<float*>(std::aligned_alloc(64, (count * sizeof(float) + 63) / 64 * 64))) {
    if (p_ == nullptr) std::abort();
  }
  Floats(const Floats&) = delete;
  Floats& operator=(const Floats&) = delete;
  Floats(Floats&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ~Floats() { std::free(p_); }
  float* get() const { return p_; }

 private:
  float* p_;
};

struct Input {
  std::vector<float> re, im;
};

// Values of magnitude up to `scale`: a random part and two tones.
Input make_input(int n, float scale, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
  Input in{std::vector<float>(static_cast<std::size_t>(n)), std::vector<float>(static_cast<std::size_t>(n))};
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i);
    in.re[static_cast<std::size_t>(i)] = scale * static_cast<float>(0.25 * std::sin(0.37 * t) + dist(gen));
    in.im[static_cast<std::size_t>(i)] = scale * static_cast<float>(0.25 * std::cos(0.11 * t) + dist(gen));
  }
  return in;
}

struct Check {
  long long differing = 0;    // elements (real or imaginary) whose bits differ from the textbook
  double rms_vs_fftw = -1.0;  // RMS of FASTF - FFTW over the RMS of FFTW; -1 without FFTW
};

Check check_results(int n) {
  const Input in = make_input(n, 1000.0f, static_cast<unsigned>(n) + 11u);
  std::vector<float> re = in.re, im = in.im, tr = in.re, ti = in.im;
  libfile::FASTF(re, im, n);
  test_support::reference_fastf(tr, ti);
  Check c;
  for (std::size_t i = 0; i < re.size(); ++i) {
    c.differing += std::bit_cast<std::uint32_t>(re[i]) != std::bit_cast<std::uint32_t>(tr[i]);
    c.differing += std::bit_cast<std::uint32_t>(im[i]) != std::bit_cast<std::uint32_t>(ti[i]);
  }
#ifdef LIBFILE_HAVE_FFTW
  fftwf_complex* a = fftwf_alloc_complex(static_cast<std::size_t>(n));
  fftwf_plan plan = fftwf_plan_dft_1d(n, a, a, FFTW_FORWARD, FFTW_MEASURE);
  for (std::size_t i = 0; i < re.size(); ++i) {
    a[i][0] = in.re[i];
    a[i][1] = in.im[i];
  }
  fftwf_execute(plan);
  double diff2 = 0.0, norm2 = 0.0;
  for (std::size_t i = 0; i < re.size(); ++i) {
    const double dr = static_cast<double>(re[i]) - a[i][0], di = static_cast<double>(im[i]) - a[i][1];
    diff2 += dr * dr + di * di;
    norm2 += static_cast<double>(a[i][0]) * a[i][0] + static_cast<double>(a[i][1]) * a[i][1];
  }
  c.rms_vs_fftw = std::sqrt(diff2 / norm2);
  fftwf_destroy_plan(plan);
  fftwf_free(a);
#endif
  return c;
}

using Clock = std::chrono::steady_clock;

// One side of the timing: `sets` independent arrays of one transform each
// (several for the small sizes, so that one timed stretch holds many
// transforms while all data stay in the first-level cache), refilled from
// the input before each batch, outside the timing.
class Side {
 public:
  virtual ~Side() = default;
  virtual void refill() = 0;
  virtual void run_batch(int calls) = 0;  // calls transforms on each set
};

class FastfSide : public Side {
 public:
  FastfSide(const Input& in, int n, int sets) : in_(in), n_(n) {
    for (int s = 0; s < sets; ++s) {
      re_.emplace_back(static_cast<std::size_t>(n));
      im_.emplace_back(static_cast<std::size_t>(n));
    }
  }
  void refill() override {
    for (std::size_t s = 0; s < re_.size(); ++s) {
      std::memcpy(re_[s].get(), in_.re.data(), sizeof(float) * in_.re.size());
      std::memcpy(im_[s].get(), in_.im.data(), sizeof(float) * in_.im.size());
    }
  }
  void run_batch(int calls) override {
    const auto count = static_cast<std::size_t>(n_);
    for (int c = 0; c < calls; ++c) {
      for (std::size_t s = 0; s < re_.size(); ++s) {
        libfile::FASTF(std::span<float>(re_[s].get(), count), std::span<float>(im_[s].get(), count), n_);
      }
    }
  }

 private:
  const Input& in_;
  int n_;
  std::vector<Floats> re_, im_;
};

#ifdef LIBFILE_HAVE_FFTW
class FftwSide : public Side {
 public:
  FftwSide(const Input& in, int n, int sets) : in_(in) {
    for (int s = 0; s < sets; ++s) a_.push_back(fftwf_alloc_complex(static_cast<std::size_t>(n)));
    plan_ = fftwf_plan_dft_1d(n, a_[0], a_[0], FFTW_FORWARD, FFTW_MEASURE);
  }
  ~FftwSide() override {
    fftwf_destroy_plan(plan_);
    for (fftwf_complex* a : a_) fftwf_free(a);
  }
  void refill() override {
    for (fftwf_complex* a : a_) {
      for (std::size_t i = 0; i < in_.re.size(); ++i) {
        a[i][0] = in_.re[i];
        a[i][1] = in_.im[i];
      }
    }
  }
  void run_batch(int calls) override {
    for (int c = 0; c < calls; ++c) {
      for (fftwf_complex* a : a_) fftwf_execute_dft(plan_, a, a);
    }
  }

 private:
  const Input& in_;
  std::vector<fftwf_complex*> a_;
  fftwf_plan plan_;
};
#endif

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 == 1 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// One repetition of one side: batches of `calls` transforms on each set until
// they add up to at least `min_seconds`; the seconds per transform of the
// median batch (a batch that the machine's other work interrupted counts as
// one batch, not as the whole repetition).
double time_side(Side& side, int calls, int sets, double min_seconds) {
  double total = 0.0;
  std::vector<double> per_transform;
  do {
    side.refill();
    const auto t0 = Clock::now();
    side.run_batch(calls);
    const auto t1 = Clock::now();
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    total += seconds;
    per_transform.push_back(seconds / (static_cast<double>(calls) * sets));
  } while (total < min_seconds);
  return median(per_transform);
}

const char* width_name(int width) {
  switch (width) {
    case 8:
      return "AVX-512";
    case 4:
      return "AVX2";
    default:
      return "SSE2";
  }
}

std::vector<int> parse_sizes(const char* text) {
  std::vector<int> sizes;
  for (const char* p = text; *p != '\0';) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p || v < 2 || v > (1 << 26) || (v & (v - 1)) != 0) {
      std::fprintf(stderr, "bench_fastf: --sizes takes powers of two from 2 to 2^26\n");
      std::exit(2);
    }
    sizes.push_back(static_cast<int>(v));
    p = *end == ',' ? end + 1 : end;
  }
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  int repetitions = 31;
  std::vector<int> sizes{64, 1024, 8192, 65536, 1 << 20};
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg.rfind("--repetitions=", 0) == 0) {
      repetitions = std::max(1, std::atoi(arg.c_str() + 14));
    } else if (arg.rfind("--sizes=", 0) == 0) {
      sizes = parse_sizes(arg.c_str() + 8);
    } else {
      std::fprintf(stderr, "usage: %s [--repetitions=R] [--sizes=N,N,...]\n", argv[0]);
      return 2;
    }
  }

  std::printf("bench_fastf: FASTF (vectors of %s) beside ",
              width_name(libfile::detail::FASTF_vector_width()));
#ifdef LIBFILE_HAVE_FFTW
  std::printf("%s, in place, interleaved, single precision, FFTW_MEASURE\n", fftwf_version);
#else
  std::printf("nothing: FFTW was not found at build time, no ratios\n");
#endif
  std::printf("%d interleaved repetitions per size; times per transform, medians; ratio = FASTF / FFTW\n",
              repetitions);
  std::printf("%9s %11s %11s %8s %8s %8s  %-26s %s\n", "N", "FASTF us", "FFTW us", "ratio", "min", "max",
              "bits vs textbook order", "RMS diff from FFTW (rel.)");

  bool all_right = true;
  for (const int n : sizes) {
    const Check check = check_results(n);
    all_right = all_right && check.differing == 0;

    // Values start near 2^-50 and a transform multiplies them by at most N:
    // `calls` transforms in a row stay below 2^50, far from overflow and from
    // subnormal numbers.
    const int log2n = std::countr_zero(static_cast<unsigned>(n));
    const int calls = std::max(1, 100 / log2n);
    const int sets = std::max(1, 512 / n);
    const Input in = make_input(n, std::ldexp(1.0f, -50), 5u);
    const double min_seconds = 2e-3;
    FastfSide fastf(in, n, sets);
    std::vector<double> fastf_times, fftw_times, ratios;
#ifdef LIBFILE_HAVE_FFTW
    FftwSide fftw(in, n, sets);
    time_side(fastf, calls, sets, min_seconds);  // warm-up of both sides
    time_side(fftw, calls, sets, min_seconds);
    for (int r = 0; r < repetitions; ++r) {
      double tf = 0.0, tw = 0.0;
      if (r % 2 == 0) {
        tf = time_side(fastf, calls, sets, min_seconds);
        tw = time_side(fftw, calls, sets, min_seconds);
      } else {
        tw = time_side(fftw, calls, sets, min_seconds);
        tf = time_side(fastf, calls, sets, min_seconds);
      }
      fastf_times.push_back(tf);
      fftw_times.push_back(tw);
      ratios.push_back(tf / tw);
    }
#else
    time_side(fastf, calls, sets, min_seconds);
    for (int r = 0; r < repetitions; ++r) fastf_times.push_back(time_side(fastf, calls, sets, min_seconds));
#endif
    char bits[64];
    if (check.differing == 0) {
      std::snprintf(bits, sizeof bits, "identical");
    } else {
      std::snprintf(bits, sizeof bits, "WRONG: %lld differ", check.differing);
    }
    std::printf("%9d %11.3f", n, 1e6 * median(fastf_times));
    if (ratios.empty()) {
      std::printf(" %11s %8s %8s %8s", "-", "-", "-", "-");
    } else {
      std::printf(" %11.3f %8.2f %8.2f %8.2f", 1e6 * median(fftw_times), median(ratios),
                  *std::min_element(ratios.begin(), ratios.end()),
                  *std::max_element(ratios.begin(), ratios.end()));
    }
    if (check.rms_vs_fftw < 0) {
      std::printf("  %-26s -\n", bits);
    } else {
      std::printf("  %-26s %.2e\n", bits, check.rms_vs_fftw);
    }
    std::fflush(stdout);
  }
  std::printf("FASTF keeps %zu bytes between calls (its twiddle table), whatever lengths were transformed\n",
              libfile::detail::FASTF_bytes_kept());
  if (!all_right) std::printf("bench_fastf: FASTF differs from the textbook order\n");
  return all_right ? 0 : 1;
}
