// Zelbor's corrected series checked record by record against a plain,
// index-by-index reference of the window loop: the cleaning of the first
// differences, the spectral sums, the solves, the prediction and the
// stitching. Every rounding point shows in the last printed digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "numeric/cholesky.hpp"
#include "numeric/fastf.hpp"
#include "numeric/ltrend.hpp"
#include "programs/program_runner.hpp"
#include "programs/zelbor_test_support.hpp"
#include "runtime/numeric_field.hpp"
#include "support/case_names.hpp"

namespace {

using namespace zelbor_test;
using cfloat = std::complex<float>;

// Periods, in samples, whose bins are zeroed: bin k is in the band when trunc(nfft/permax) <= k <=
// trunc(nfft/permin).
struct Band {
  float permin, permax;
};

struct Setup {
  int ncomp;
  int leng, lshift;
  std::vector<Band> bands;  // none: the band question is answered 0
};

// 1-based vectors: element 0 is unused.
using Vec = std::vector<float>;

// The quotient is taken in double and truncated, so nfft 256 and period 3.5 give 73.14, which
// becomes 73.
int trunc_quotient(int nfft, float period) { return static_cast<int>(static_cast<double>(nfft) / period); }

// Recomputes the corrected records independently. For each window it cleans and transforms every
// series and solves a smoothed cross-spectral system per bin for transfer functions. It then
// transforms the raw predictors, combines them by those functions, returns the result to time and
// subtracts it from the series to be corrected. Roundings to float happen at fixed points, so the
// printed digits can be compared exactly.
class Reference {
 public:
  // series[j][i]: sample i (0-based) of series j + 1, all of the same length N.
  Reference(const std::vector<Vec>& series, const Setup& setup) : series_(series), setup_(setup) {
    nser_ = static_cast<int>(series.size());
    n_ = static_cast<int>(series[0].size());
    plan();
  }

  // Each window is read twice because clean_and_transform overwrites the sample rows with spectra,
  // and phase1 needs the raw samples again.
  std::vector<std::string> records() {
    std::vector<std::string> out;
    for (int k = 1; k <= nwin_; ++k) {
      const int s = (k - 1) * lshift_;
      read_window(s);
      phase0();
      read_window(s);
      phase1(k, out);
    }
    return out;
  }

 private:
  // A window at least as long as the series is cut to it and forms the only window. nfft is the
  // smallest power of two not below leng, and ksmooth starts at nfft/64 and widens to the widest
  // band. Example: with nfft 256, band 10..20 spans 25 - 12 + 1 = 14 bins, so ksmooth goes from 4
  // to 14.
  void plan() {
    leng_ = setup_.leng;
    lshift_ = setup_.lshift;
    nwin_ = 0;
    if (leng_ >= n_) {
      leng_ = n_;
      nwin_ = 1;
    }
    nfft_ = 2;
    while (nfft_ < leng_) nfft_ *= 2;
    nhalf_ = nfft_ / 2;
    ksmooth_ = nfft_ / 64;
    const float c0 = static_cast<float>(1.0 / (static_cast<double>(nfft_) * static_cast<double>(6.2831855f)));
    for (const Band& b : setup_.bands) {
      const int width = trunc_quotient(nfft_, b.permin) - trunc_quotient(nfft_, b.permax) + 1;
      if (width > ksmooth_) ksmooth_ = width;
    }
    // The cap keeps the 2k+1 summed bins distinct and within 1..nfft, including the wrapped sum
    // for bin 1.
    if (ksmooth_ > nhalf_ - 1) ksmooth_ = nhalf_ - 1;
    // A raised-cosine taper of leng/16 samples at each end, 0 at the outermost sample.
    mtap_ = leng_ / 16;
    taper_.assign(mtap_ + 1, 0.0f);
    for (int i = 1; i <= mtap_; ++i) {
      taper_[i] = static_cast<float>(
          0.5 * (1.0 - std::cos(static_cast<double>(3.1415927f) * static_cast<double>(i - 1) / mtap_)));
    }
    // Example: n 1000, leng 300, lshift 99 give lover 201, nwin 700/99 + 1 = 8, lhalf 100 and lodd
    // 1. When the window is cut to the series these stay 0.
    if (leng_ < n_) {
      lover_ = leng_ - lshift_;
      nwin_ = (n_ - leng_) / lshift_ + 1;
      lhalf_ = lover_ / 2;
      lodd_ = lover_ - 2 * lhalf_;
    }
    // Averages each sum over its 2k+1 bins and applies the 1/(nfft*2pi) factor.
    cscale_ = static_cast<float>(c0 * (1.0 / (2 * ksmooth_ + 1)));
    x_.assign(nser_ + 1, Vec(nfft_ + 1, 0.0f));
    y_.assign(nser_ + 1, Vec(nfft_ + 1, 0.0f));
    z_.assign(nser_, std::vector<cfloat>(nhalf_ + 1));
  }

  // Row 1 the series to be corrected, row ncomp series 1.
  void read_window(int s) {
    for (int i = 1; i <= leng_; ++i) {
      std::vector<float> v(nser_ + 1);
      for (int j = 1; j <= nser_; ++j) v[j] = series_[j - 1][s + i - 1];
      std::swap(v[1], v[setup_.ncomp]);
      for (int j = 1; j <= nser_; ++j) x_[j][i] = v[j];
    }
  }

  // Runs the library FFT in place on the 1-based arrays by skipping element 0. Slots past leng
  // hold zeros, so a short window is zero-padded.
  void transform(Vec& re, Vec& im) const {
    libfile::FASTF(std::span<float>(re).subspan(1), std::span<float>(im).subspan(1), nfft_);
  }

  bool suppressed(int k) const {
    for (const Band& b : setup_.bands) {
      const int lo = std::max(1, trunc_quotient(nfft_, b.permax));
      const int hi = std::min(nhalf_, trunc_quotient(nfft_, b.permin));
      if (lo <= k && k <= hi) return true;
    }
    return false;
  }

  // Replaces row j with a cleaned spectrum. The steps are: first differences with the last slot
  // set to 0; removal of the mean of the leng-1 differences; ten passes that re-centre all leng
  // values and clip at three standard deviations; the taper; the transform; and zeroing of band
  // bins and their mirrors nfft+2-k.
  void clean_and_transform(int j) {
    Vec wre(nfft_ + 1, 0.0f), wim(nfft_ + 1, 0.0f);
    for (int i = 1; i <= leng_; ++i) wre[i] = x_[j][i];
    for (int i = 1; i <= leng_ - 1; ++i) wre[i] = wre[i + 1] - wre[i];
    wre[leng_] = 0.0f;
    double sum = 0.0;
    for (int i = 1; i <= leng_ - 1; ++i) sum += wre[i];
    const double mean = sum / (leng_ - 1);
    for (int i = 1; i <= leng_ - 1; ++i) wre[i] = static_cast<float>(wre[i] - mean);
    for (int pass = 0; pass < 10; ++pass) {
      double total = 0.0;
      for (int i = 1; i <= leng_; ++i) total += wre[i];
      const double m = total / leng_;
      double q = 0.0;
      for (int i = 1; i <= leng_; ++i) {
        const double d = wre[i] - m;
        wre[i] = static_cast<float>(d);
        q += d * d;
      }
      const double t = 3.0 * std::sqrt(q / leng_);
      for (int i = 1; i <= leng_; ++i) {
        if (wre[i] > t) wre[i] = static_cast<float>(t);
        if (wre[i] < -t) wre[i] = -static_cast<float>(t);
      }
    }
    for (int i = 1; i <= mtap_; ++i) {
      wre[i] = wre[i] * taper_[i];
      wre[leng_ + 1 - i] = wre[leng_ + 1 - i] * taper_[i];
    }
    transform(wre, wim);
    if (!setup_.bands.empty()) {
      for (int k = 1; k <= nhalf_; ++k) {
        if (!suppressed(k)) continue;
        // Multiplying instead of assigning turns negative values into -0 and leaves NaN as NaN.
        wre[k] *= 0.0f;
        wim[k] *= 0.0f;
        if (k >= 2) {
          wre[nfft_ + 2 - k] *= 0.0f;
          wim[nfft_ + 2 - k] *= 0.0f;
        }
      }
    }
    x_[j] = wre;
    y_[j] = wim;
  }

  // Wraps non-positive bin numbers to the top of the spectrum: with nfft 256, bin 0 becomes 256
  // and bin -3 becomes 253.
  int bin(int m) const { return m <= 0 ? m + nfft_ : m; }

  // F_j1(m) conj(F_j2(m)) in double.
  std::complex<double> cross(int j1, int j2, int m) const {
    m = bin(m);
    const double a = x_[j1][m], b = y_[j1][m], c = x_[j2][m], d = y_[j2][m];
    return {a * c + b * d, b * c - a * d};
  }

  // S(j1, j2) summed afresh over bins first..last: each term scaled, the sum
  // carried in double and stored once.
  void sum_afresh(int first, int last) {
    // Only the lower triangle j2 <= j1 is filled, and that is all solve() reads.
    for (int j1 = 1; j1 <= nser_; ++j1) {
      for (int j2 = 1; j2 <= j1; ++j2) {
        double re = 0.0, im = 0.0;
        for (int m = first; m <= last; ++m) {
          const int b = bin(m);
          const double a = cscale_ * static_cast<double>(x_[j1][b]);
          const double bb = cscale_ * static_cast<double>(y_[j1][b]);
          const double c = x_[j2][b], d = y_[j2][b];
          re += a * c + bb * d;
          im += bb * c - a * d;
        }
        s_[j1][j2] = {static_cast<float>(re), static_cast<float>(im)};
      }
    }
  }

  // Moves a running sum one bin along. It adds the scaled cross term of bin added, subtracts that
  // of bin dropped, and rounds back to float each step, so slid sums can differ from fresh ones in
  // the last bits.
  void slide(int added, int dropped) {
    for (int j1 = 1; j1 <= nser_; ++j1) {
      for (int j2 = 1; j2 <= j1; ++j2) {
        const std::complex<double> diff = cross(j1, j2, added) - cross(j1, j2, dropped);
        s_[j1][j2] = {static_cast<float>(s_[j1][j2].real() + cscale_ * diff.real()),
                      static_cast<float>(s_[j1][j2].imag() + cscale_ * diff.imag())};
      }
    }
  }

  // Solves the Hermitian system of the nser-1 predictors, taken from rows and columns 2..nser of S
  // and packed by rows at kk + jj(jj-1)/2. The right side is their conjugated cross terms with row
  // 1, and q comes back as the solution. A nonzero istat fails the test.
  void solve() {
    const int order = nser_ - 1;
    std::vector<cfloat> p(order * (order + 1) / 2 + 1), q(order + 1);
    for (int jj = 1; jj <= order; ++jj) {
      q[jj] = std::conj(s_[jj + 1][1]);
      for (int kk = 1; kk <= jj; ++kk) p[kk + jj * (jj - 1) / 2] = s_[jj + 1][kk + 1];
    }
    int istat = 0;
    libfile::CHOLESKY(order, 1.0E-15f, std::span<cfloat>(p).subspan(1), std::span<cfloat>(q).subspan(1),
                      istat);
    ASSERT_EQ(istat, 0) << "the fixture must not degenerate";
    solution_ = q;
  }

  void store(int f) {
    for (int jj = 1; jj <= nser_ - 1; ++jj) z_[jj][f] = solution_[jj];
  }

  // Bin k+1 is summed afresh over 1..2k+1, then each bin up to nhalf-k slides one step. Bins above
  // that store the last solution again. Bins 1..k come last: bin 1 is summed across the wrap from
  // 1-k and the rest slide. The order matters because store copies solution_.
  void phase0() {
    for (int j = 1; j <= nser_; ++j) clean_and_transform(j);
    const int k = ksmooth_;
    sum_afresh(1, 2 * k + 1);
    solve();
    store(k + 1);
    for (int f = k + 2; f <= nhalf_ - k; ++f) {
      slide(f + k, f - k - 1);
      solve();
      store(f);
    }
    for (int f = nhalf_ - k + 1; f <= nhalf_; ++f) store(f);
    for (int f = 1; f <= k; ++f) {
      if (f == 1) {
        sum_afresh(1 - k, 1 + k);
      } else {
        slide(f + k, f - k - 1);
      }
      solve();
      store(f);
    }
  }

  // The second read restored raw samples in rows 2..nser; each goes through LTREND and the
  // transform. For bins 1..nhalf, the prediction sums each transfer function times its predictor's
  // spectrum. Conjugates mirror it above, and the Nyquist bin nhalf+1 is the mean of its
  // neighbours.
  void phase1(int k, std::vector<std::string>& out) {
    for (int j = 2; j <= nser_; ++j) {
      Vec wre(nfft_ + 1, 0.0f), wim(nfft_ + 1, 0.0f);
      for (int i = 1; i <= leng_; ++i) wre[i] = x_[j][i];
      libfile::LTREND(std::span<float>(wre).subspan(1), leng_);
      transform(wre, wim);
      x_[j] = wre;
      y_[j] = wim;
    }
    std::vector<cfloat> pred(nfft_ + 1);
    for (int f = 1; f <= nhalf_; ++f) {
      double re = 0.0, im = 0.0;
      for (int jj = 1; jj <= nser_ - 1; ++jj) {
        const double a = z_[jj][f].real(), b = z_[jj][f].imag();
        const double c = x_[jj + 1][f], d = y_[jj + 1][f];
        re += a * c - b * d;
        im += a * d + b * c;
      }
      pred[f] = {static_cast<float>(re), static_cast<float>(im)};
    }
    for (int f = 2; f <= nhalf_; ++f) pred[nfft_ + 2 - f] = std::conj(pred[f]);
    pred[nhalf_ + 1] = {
        static_cast<float>((static_cast<double>(pred[nhalf_].real()) + pred[nhalf_ + 2].real()) * 0.5),
        static_cast<float>((static_cast<double>(pred[nhalf_].imag()) + pred[nhalf_ + 2].imag()) * 0.5)};
    // The inverse is done with the forward transform: divide by nfft, conjugate, transform, and
    // keep the real part as the time-domain prediction.
    Vec wre(nfft_ + 1), wim(nfft_ + 1);
    const float n = static_cast<float>(nfft_);
    for (int f = 1; f <= nfft_; ++f) {
      wre[f] = pred[f].real() / n;
      wim[f] = -(pred[f].imag() / n);
    }
    transform(wre, wim);
    // The first window starts at sample 1 and the last ends at leng; the others emit lshift
    // samples from their middle. With leng 300 and lshift 99, window 1 gives 1..198, each middle
    // window 100..198 and window 8 100..300: 300 + 7 * 99 = 993 records.
    int first = k == 1 ? 1 : lhalf_;
    int last = k == nwin_ ? leng_ : leng_ - lhalf_ - lodd_ - 1;
    if (lhalf_ == 0) {  // overlap of 0 or 1: shares start at the window's own first sample
      // Without this, first would be index 0 and last would fall one sample short.
      if (k > 1) first = 1;
      if (k < nwin_) last = leng_ - lover_;
    }
    for (int i = first; i <= last; ++i) {
      std::string record;
      // Row 1 still holds the raw series to be corrected; each record is its sample minus the
      // prediction, formatted as one field.
      libfile::append_numeric_field(record, x_[1][i] - wre[i]);
      out.push_back(record);
    }
  }

  // The series are held by reference, so they must outlive the Reference.
  const std::vector<Vec>& series_;
  Setup setup_;
  int nser_ = 0, n_ = 0;
  int leng_ = 0, lshift_ = 0, nwin_ = 0, nfft_ = 0, nhalf_ = 0, ksmooth_ = 0, mtap_ = 0;
  int lover_ = 0, lhalf_ = 0, lodd_ = 0;
  float cscale_ = 0.0f;
  Vec taper_;
  std::vector<Vec> x_, y_;
  std::vector<std::vector<cfloat>> z_;
  // Indices 1..10 cover the largest Nser of 10.
  cfloat s_[11][11] = {};
  std::vector<cfloat> solution_;
};

// Series 1 a trend plus noise plus filtered copies of the others; the others
// noises with offsets. Isolated spikes of both signs in every series make the
// clipping bite. Values are floats written with 9 digits, so that the program
// reads exactly the values the reference uses.
std::vector<Vec> make_series(int nser, int n) {
  // For j >= 1, series j is an offset of 10j plus noise scaled by 1 + 0.5j. It gets a spike
  // wherever i mod 89 = 7j + 3: +25 at even i and -30 at odd i. For j 1 that means +25 at i 10 and
  // -30 at i 99.
  std::vector<Vec> series(nser, Vec(n));
  auto spike = [](int i, int j) { return i % 89 == 7 * j + 3 ? (i % 2 == 0 ? 25.0 : -30.0) : 0.0; };
  for (int j = 1; j < nser; ++j) {
    const std::vector<double> v = uniform_noise(n, 300 + j);
    for (int i = 0; i < n; ++i) {
      series[j][i] = static_cast<float>(10.0 * j + v[i] * (1.0 + 0.5 * j) + spike(i, j));
    }
  }
  // Row 0 adds its own spikes at i mod 89 = 3 and, for each j, (0.7 - 0.2j) times series j plus
  // 0.3j times series j lagged by j, taken as zero before the start.
  const std::vector<double> own = uniform_noise(n, 299);
  for (int i = 0; i < n; ++i) {
    double value = 1000.0 + 0.01 * i + 0.3 * own[i] + spike(i, 0);
    for (int j = 1; j < nser; ++j) {
      const double lagged = i >= j ? series[j][i - j] : 0.0;
      value += (0.7 - 0.2 * j) * series[j][i] + 0.3 * j * lagged;
    }
    series[0][i] = static_cast<float>(value);
  }
  return series;
}

// Single-precision values, written so that they read back exactly.
std::string float_text(const Vec& v) { return series_text(std::vector<double>(v.begin(), v.end())); }

struct ReferenceCase {
  const char* name;
  int nser, samples;
  Setup setup;
};

class ZelborReference : public ::testing::TestWithParam<ReferenceCase> {};

// The console answers 0, or 1 followed by the band count and each band's limits at 9 significant
// digits so the program reads the same floats. Only five differing records are reported, but all
// are counted.
TEST_P(ZelborReference, EveryRecordMatchesToTheLastDigit) {
  const ReferenceCase& c = GetParam();
  const std::vector<Vec> series = make_series(c.nser, c.samples);
  ScratchFolder f;
  std::vector<std::string> names;
  for (int j = 1; j <= c.nser; ++j) {
    char name[16];
    std::snprintf(name, sizeof name, "s%d.txt", j);
    names.push_back(name);
    f.write(names.back(), float_text(series[j - 1]));
  }
  f.write("zelbor.inp", parameter_file(c.nser, c.setup.ncomp, names, c.setup.leng, c.setup.lshift));
  char line[64];
  std::snprintf(line, sizeof line, c.setup.bands.empty() ? "0\n" : "1\n%zu\n", c.setup.bands.size());
  std::string answers = line;
  for (const Band& b : c.setup.bands) {
    std::snprintf(line, sizeof line, "%.9g\n%.9g\n", static_cast<double>(b.permin),
                  static_cast<double>(b.permax));
    answers += line;
  }
  const RunResult r = run_zelbor(f, answers);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_TRUE(r.out.ends_with(kStop)) << r.out;
  const std::vector<std::string> got = records_of(f.read("Zelbor_out.dat"));
  const std::vector<std::string> expected = Reference(series, c.setup).records();
  ASSERT_EQ(got.size(), expected.size());
  int differing = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i] != expected[i] && ++differing <= 5) {
      ADD_FAILURE() << "record " << i + 1 << ": [" << got[i] << "] expected [" << expected[i] << "]";
    }
  }
  EXPECT_EQ(differing, 0);
}

// Worked sizes: four_series_two_bands has nfft 256 and ksmooth 14. In
// one_window_band_past_the_spectrum, leng is cut to 200, nfft is 256, and the band zeroes bins
// 1..127 with ksmooth capped at 127.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZelborReference,
    ::testing::Values(
        // Several windows with an odd overlap; the series to be corrected in the middle.
        ReferenceCase{"three_series_odd_overlap", 3, 1000, {2, 300, 99, {}}},
        // Four series, two bands that widen the smoothing and zero bins.
        ReferenceCase{"four_series_two_bands", 4, 700, {4, 256, 128, {{10.0f, 20.0f}, {3.0f, 3.5f}}}},
        // One window cut to the series, zero-padded transform, a band wider than the spectrum.
        ReferenceCase{"one_window_band_past_the_spectrum", 2, 200, {1, 1000, 1, {{2.01f, 1000.0f}}}},
        // Windows that do not overlap.
        ReferenceCase{"no_overlap", 3, 640, {3, 128, 128, {}}},
        // Five to eight series are cleaned in eight lanes, nine and ten in sixteen.
        ReferenceCase{"six_series_in_eight_lanes", 6, 900, {5, 300, 150, {}}},
        ReferenceCase{"ten_series_in_sixteen_lanes", 10, 700, {10, 256, 200, {{5.0f, 9.0f}}}}),
    test_support::CaseName());

}  // namespace

// A straight line as the series to be corrected has zero cleaned differences:
// the right sides and the transfer functions are zero and the series comes
// out as it went in.
TEST(ZelborReference, StraightLineToBeCorrectedIsLeftAsItIs) {
  // 300 samples in windows of 128 shifted by 64 make 3 windows and 128 + 2 * 64 = 256 records.
  // Each expected record is the line's value as a float, which is exact for these integers.
  ScratchFolder f;
  const int n = 300;
  std::vector<double> line(n);
  for (int i = 0; i < n; ++i) line[i] = 3.0 + 2.0 * i;
  f.write("line.txt", series_text(line, kSevenDigits));
  f.write("p.txt", series_text(uniform_noise(n, 41), kSevenDigits));
  f.write("q.txt", series_text(uniform_noise(n, 42), kSevenDigits));
  f.write("zelbor.inp", parameter_file(3, 2, {"p.txt", "line.txt", "q.txt"}, 128, 64));
  const RunResult r = run_zelbor(f, "0\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> got = records_of(f.read("Zelbor_out.dat"));
  ASSERT_EQ(got.size(), static_cast<std::size_t>(128 + 2 * 64));
  for (std::size_t i = 0; i < got.size(); ++i) {
    std::string expected;
    libfile::append_numeric_field(expected, static_cast<float>(line[i]));
    ASSERT_EQ(got[i], expected) << "record " << i + 1;
  }
}
