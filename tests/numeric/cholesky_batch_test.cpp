#include "numeric/cholesky_batch.hpp"

#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "numeric/cholesky.hpp"
#include "runtime/termination.hpp"

namespace libfile {
namespace {

using cf = std::complex<float>;
constexpr int kLanes = kCholeskyLanes;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// One packed system per lane, kept as CHOLESKY takes it.
struct System {
  std::vector<cf> a, b;
};

std::size_t packed(int n) { return static_cast<std::size_t>(n * (n + 1) / 2); }

// The matrix sum of v v^H over `terms` random complex vectors v, packed (a
// spectral matrix of that many bins: singular when terms < n), and a random
// right side.
System spectral_system(int n, int terms, std::mt19937& rng) {
  std::normal_distribution<float> normal;
  std::vector<std::complex<double>> m(static_cast<std::size_t>(n * n));
  for (int t = 0; t < terms; ++t) {
    std::vector<std::complex<double>> v(static_cast<std::size_t>(n));
    for (auto& e : v) e = {normal(rng), normal(rng)};
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) m[static_cast<std::size_t>(i * n + j)] += v[i] * std::conj(v[j]);
  }
  System s;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i <= j; ++i) s.a.emplace_back(m[static_cast<std::size_t>(i * n + j)]);
  for (int i = 0; i < n; ++i) s.b.emplace_back(normal(rng), normal(rng));
  return s;
}

// Lane kinds: a well-posed system; a singular one (fewer terms than the
// order); a nearly singular one (the same plus a small full-rank part); a
// negated diagonal element; a not-a-number in the matrix and the right side;
// the zero matrix.
enum class Kind { well_posed, singular, nearly_singular, negative_diagonal, nan_element, zero, subnormal };

System system_of(Kind kind, int n, std::mt19937& rng) {
  switch (kind) {
    case Kind::well_posed:
      return spectral_system(n, 2 * n + 1, rng);
    case Kind::singular:
      return spectral_system(n, n > 1 ? n - 1 : 0, rng);
    case Kind::nearly_singular: {
      System s = spectral_system(n, n > 1 ? n - 1 : 1, rng);
      const System small = spectral_system(n, n, rng);
      for (std::size_t p = 0; p < s.a.size(); ++p) s.a[p] += small.a[p] * 1.0e-5f;
      return s;
    }
    case Kind::negative_diagonal: {
      System s = spectral_system(n, 2 * n + 1, rng);
      const int j = static_cast<int>(rng() % static_cast<unsigned>(n)) + 1;
      s.a[static_cast<std::size_t>(j * (j + 1) / 2 - 1)] *= -1.0f;
      return s;
    }
    case Kind::nan_element: {
      System s = spectral_system(n, 2 * n + 1, rng);
      s.a[rng() % s.a.size()] = {kNaN, 0.0f};
      s.b[rng() % s.b.size()] = {0.0f, kNaN};
      return s;
    }
    case Kind::zero:
      return {std::vector<cf>(packed(n)), std::vector<cf>(static_cast<std::size_t>(n), cf(1, 1))};
    case Kind::subnormal: {
      System s = spectral_system(n, 2 * n + 1, rng);
      for (cf& v : s.a) v *= 1.0e-39f;
      return s;
    }
  }
  return {};
}

// The lane-minor arrays of cholesky_batch.
struct Lanes {
  std::vector<float> a_re, a_im, b_re, b_im;
  std::vector<int> istat = std::vector<int>(kLanes, 99);
};

Lanes interleave(const std::vector<System>& systems) {
  Lanes x;
  const std::size_t na = systems[0].a.size(), nb = systems[0].b.size();
  x.a_re.resize(na * kLanes);
  x.a_im.resize(na * kLanes);
  x.b_re.resize(nb * kLanes);
  x.b_im.resize(nb * kLanes);
  for (std::size_t l = 0; l < kLanes; ++l) {
    for (std::size_t p = 0; p < na; ++p) {
      x.a_re[p * kLanes + l] = systems[l].a[p].real();
      x.a_im[p * kLanes + l] = systems[l].a[p].imag();
    }
    for (std::size_t p = 0; p < nb; ++p) {
      x.b_re[p * kLanes + l] = systems[l].b[p].real();
      x.b_im[p * kLanes + l] = systems[l].b[p].imag();
    }
  }
  return x;
}

std::uint32_t bits(float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

// Expects lane l of x to hold, bit for bit, what CHOLESKY made of systems[l];
// adds CHOLESKY's statuses to `seen`.
void expect_as_cholesky(int n, float eps, std::vector<System> systems, const Lanes& x,
                        const std::string& what, std::set<int>& seen) {
  for (std::size_t l = 0; l < kLanes; ++l) {
    System& s = systems[l];
    int istat = 99;
    CHOLESKY(n, eps, s.a, s.b, istat);
    seen.insert(istat);
    ASSERT_EQ(x.istat[l], istat) << what << ", lane " << l;
    for (std::size_t p = 0; p < s.a.size(); ++p) {
      ASSERT_EQ(bits(x.a_re[p * kLanes + l]), bits(s.a[p].real())) << what << ", lane " << l << ", a " << p;
      ASSERT_EQ(bits(x.a_im[p * kLanes + l]), bits(s.a[p].imag())) << what << ", lane " << l << ", a " << p;
    }
    for (std::size_t p = 0; p < s.b.size(); ++p) {
      ASSERT_EQ(bits(x.b_re[p * kLanes + l]), bits(s.b[p].real())) << what << ", lane " << l << ", b " << p;
      ASSERT_EQ(bits(x.b_im[p * kLanes + l]), bits(s.b[p].imag())) << what << ", lane " << l << ", b " << p;
    }
  }
}

// Runs `systems` through cholesky_batch (no path) or the given path;
// false when the processor lacks the path.
bool run(std::optional<InstructionSet> path, int n, float eps, Lanes& x) {
  if (!path) {
    cholesky_batch(n, eps, x.a_re, x.a_im, x.b_re, x.b_im, x.istat);
    return true;
  }
  return detail::cholesky_batch_on(*path, n, eps, x.a_re, x.a_im, x.b_re, x.b_im, x.istat);
}

std::string path_name(std::optional<InstructionSet> path) {
  if (!path) return "widest";
  switch (*path) {
    case InstructionSet::scalar:
      return "scalar";
    case InstructionSet::avx2:
      return "avx2";
    case InstructionSet::avx512:
      return "avx512";
  }
  return "?";
}

const InstructionSet kPaths[] = {InstructionSet::scalar, InstructionSet::avx2, InstructionSet::avx512};

// Every path against CHOLESKY, for batches whose lanes mix the kinds in
// `kinds`; returns the statuses that CHOLESKY gave.
std::set<int> check_every_path(const std::vector<Kind>& kinds, float eps, unsigned seed) {
  std::set<int> seen;
  std::vector<std::optional<InstructionSet>> paths = {std::nullopt};
  for (const auto& p : kPaths) paths.push_back(p);
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17}) {
    for (int batch = 0; batch < 40; ++batch) {
      std::mt19937 rng(seed + static_cast<unsigned>(1000 * n + batch));
      std::vector<System> systems;
      for (int l = 0; l < kLanes; ++l) systems.push_back(system_of(kinds[rng() % kinds.size()], n, rng));
      for (std::optional<InstructionSet> path : paths) {
        Lanes x = interleave(systems);
        if (!run(path, n, eps, x)) continue;  // the processor lacks this path
        const std::string what =
            path_name(path) + ", order " + std::to_string(n) + ", batch " + std::to_string(batch);
        expect_as_cholesky(n, eps, systems, x, what, seen);
        if (::testing::Test::HasFatalFailure()) return seen;
      }
    }
  }
  return seen;
}

bool has_weak_step(const std::set<int>& statuses) { return !statuses.empty() && *statuses.rbegin() > 0; }

TEST(CholeskyBatchTest, WellPosedSystemsAsCholeskyOnEveryPath) {
  EXPECT_EQ(check_every_path({Kind::well_posed}, 1.0e-15f, 1), std::set<int>{0});
}

TEST(CholeskyBatchTest, SingularAndWeakPivotsGiveCholeskysStatusesAtTheSameStep) {
  // eps 1e-2 makes the nearly singular lanes report a weak step (status j);
  // the singular ones fail (status -1) or pass a weak pivot, as rounding goes.
  for (float eps : {1.0e-2f, 1.0e-15f}) {
    const std::set<int> seen =
        check_every_path({Kind::well_posed, Kind::singular, Kind::nearly_singular}, eps, eps < 1e-3f ? 2 : 3);
    EXPECT_TRUE(seen.count(-1) && seen.count(0)) << "eps " << eps;
    if (eps > 1e-3f) {
      EXPECT_TRUE(has_weak_step(seen));
    }
  }
}

TEST(CholeskyBatchTest, FailedLanesKeepTheirRightSideAndPartialFactors) {
  const std::set<int> seen = check_every_path(
      {Kind::well_posed, Kind::negative_diagonal, Kind::nan_element, Kind::zero, Kind::subnormal}, 1.0e-15f,
      4);
  EXPECT_TRUE(seen.count(-1) && seen.count(0));
}

TEST(CholeskyBatchTest, LanesDoNotDisturbEachOther) {
  // Lane 3 fails at its first step; every other lane keeps the solution it has alone.
  std::mt19937 rng(5);
  std::vector<System> systems;
  for (int l = 0; l < kLanes; ++l)
    systems.push_back(system_of(l == 3 ? Kind::zero : Kind::well_posed, 9, rng));
  Lanes x = interleave(systems);
  cholesky_batch(9, 1.0e-15f, x.a_re, x.a_im, x.b_re, x.b_im, x.istat);
  EXPECT_EQ(x.istat, (std::vector<int>{0, 0, 0, -1, 0, 0, 0, 0}));
  std::set<int> seen;
  expect_as_cholesky(9, 1.0e-15f, systems, x, "widest", seen);
}

TEST(CholeskyBatchTest, RefusesAnOrderBelowOneAndShortArrays) {
  Lanes x;
  x.a_re.assign(3 * kLanes, 1.0f);
  x.a_im.assign(3 * kLanes, 0.0f);
  x.b_re.assign(2 * kLanes, 1.0f);
  x.b_im.assign(2 * kLanes, 0.0f);
  EXPECT_THROW(cholesky_batch(0, 1.0e-15f, x.a_re, x.a_im, x.b_re, x.b_im, x.istat), FatalError);
  EXPECT_THROW(cholesky_batch(3, 1.0e-15f, x.a_re, x.a_im, x.b_re, x.b_im, x.istat), FatalError);
  // The largest order: its sizes are formed without overflow.
  EXPECT_THROW(
      cholesky_batch(std::numeric_limits<int>::max(), 1.0e-15f, x.a_re, x.a_im, x.b_re, x.b_im, x.istat),
      FatalError);
  std::vector<int> short_status(kLanes - 1);
  EXPECT_THROW(cholesky_batch(2, 1.0e-15f, x.a_re, x.a_im, x.b_re, x.b_im, short_status), FatalError);
  EXPECT_NO_THROW(cholesky_batch(2, 1.0e-15f, x.a_re, x.a_im, x.b_re, x.b_im, x.istat));
}

}  // namespace
}  // namespace libfile
