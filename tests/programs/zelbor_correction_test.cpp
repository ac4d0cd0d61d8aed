// What zelbor is for: series 1 is an independent signal plus known linear
// filters of series 2 and 3; the corrected series must be far closer to the
// signal than series 1 was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/program_runner.hpp"
#include "programs/zelbor_test_support.hpp"

namespace {

using namespace zelbor_test;

double residual_variance(const std::vector<double>& a, const std::vector<double>& b, std::size_t n) {
  double sum = 0.0, squares = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double d = a[i] - b[i];
    sum += d;
    squares += d * d;
  }
  const double mean = sum / static_cast<double>(n);
  return squares / static_cast<double>(n) - mean * mean;
}

struct Fixture {
  std::vector<double> signal, observed;
};

// observed(i) = signal(i) + 0.8 p(i) - 0.4 p(i-1) + 0.2 p(i-2) - 1.5 q(i-1),
// with signal, p, q independent uniform noises.
Fixture make_series(const ScratchFolder& f, std::size_t n) {
  Fixture x{uniform_noise(n, 101), {}};
  const std::vector<double> p = uniform_noise(n, 102), q = uniform_noise(n, 103);
  auto at = [](const std::vector<double>& v, std::size_t i, std::size_t lag) {
    return i >= lag ? v[i - lag] : 0.0;
  };
  x.observed.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    x.observed[i] = x.signal[i] + 0.8 * p[i] - 0.4 * at(p, i, 1) + 0.2 * at(p, i, 2) - 1.5 * at(q, i, 1);
  }
  f.write("observed.txt", series_text(x.observed, kSevenDigits));
  f.write("p.txt", series_text(p, kSevenDigits));
  f.write("q.txt", series_text(q, kSevenDigits));
  return x;
}

TEST(ZelborCorrection, RemovesTheFilteredDisturbances) {
  struct Case {
    int ncomp;
    std::vector<std::string> names;
  };
  // The series to be corrected first, and in the middle of the file list.
  for (const Case& c :
       {Case{1, {"observed.txt", "p.txt", "q.txt"}}, Case{2, {"p.txt", "observed.txt", "q.txt"}}}) {
    ScratchFolder f;
    const std::size_t n = 20000;
    const Fixture x = make_series(f, n);
    f.write("zelbor.inp", parameter_file(3, c.ncomp, c.names, 1024, 512));
    const RunResult r = run_zelbor(f, "0\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<double> corrected = values_of(f.read("Zelbor_out.dat"));
    ASSERT_EQ(corrected.size(), 1024u + 37 * 512);
    const double before = residual_variance(x.observed, x.signal, corrected.size());
    const double after = residual_variance(corrected, x.signal, corrected.size());
    // The disturbance has a variance of about 1.03 (the signal 1/3). With 33
    // bins in each spectral sum and two predictors, the estimation error leaves
    // about 2/33 of the signal's variance (0.02; 0.027 measured); the test
    // demands a residual variance below 5% of the disturbance's.
    EXPECT_LT(after, 0.05 * before) << "before " << before << ", after " << after << ", ncomp " << c.ncomp;
  }
}

}  // namespace
