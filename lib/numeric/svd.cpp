#include "numeric/svd.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "numeric/length_limit.hpp"
#include "numeric/single_mantissa.hpp"
#include "runtime/checked_math.hpp"
#include "runtime/termination.hpp"

namespace libfile {

namespace {

constexpr float kNegligibleSquare = 1.0e-20f;
constexpr float kRelativeAccuracy = 1.0e-6f;
constexpr int kSweepLimit = 75;

// A complex value carried in double precision; products written out in real
// arithmetic. The real routine carries plain doubles.
struct Wide {
  double re = 0.0, im = 0.0;
};
Wide operator+(Wide a, Wide b) { return {a.re + b.re, a.im + b.im}; }
Wide operator-(Wide a, Wide b) { return {a.re - b.re, a.im - b.im}; }
Wide operator-(Wide a) { return {-a.re, -a.im}; }
Wide operator*(Wide a, Wide b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
Wide operator*(Wide a, double b) { return {a.re * b, a.im * b}; }
Wide operator/(Wide a, double b) { return {a.re / b, a.im / b}; }

double widen(float x) { return x; }
Wide widen(std::complex<float> z) { return {z.real(), z.imag()}; }
float narrow(double x) { return static_cast<float>(x); }
std::complex<float> narrow(Wide z) { return {static_cast<float>(z.re), static_cast<float>(z.im)}; }
// A value rounded to single precision and carried on in double, as the
// reflection factors r and the phase factors are. The rounding goes through a
// volatile so that no optimiser skips it: g++ 12 at -O3 vectorised the loops
// that use such a factor with its unrounded value, and CSVD's results then
// depended on the build in the last bit.
double single(double x) {
  volatile float stored = static_cast<float>(x);
  return stored;
}
Wide single(Wide z) { return {single(z.re), single(z.im)}; }
// The same, except where the rounding overflows: a finite value beyond the
// single range stays unrounded.
double single_within_range(double x) {
  const double rounded = single(x);
  return std::isinf(rounded) && !std::isinf(x) ? x : rounded;
}
Wide single_within_range(Wide z) { return {single_within_range(z.re), single_within_range(z.im)}; }
// The same, and below the normal range the mantissa alone is rounded, so that
// a square scales exactly with the matrix: by 4^k for a matrix times 2^k.
double single_within_normal_range(double x) {
  return std::abs(x) < std::numeric_limits<float>::min() ? single_mantissa(x) : single_within_range(x);
}
bool is_finite(float x) { return std::isfinite(x); }
bool is_finite(std::complex<float> z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }
double conj(double x) { return x; }
Wide conj(Wide z) { return {z.re, -z.im}; }
double norm2(double x) { return x * x; }
double norm2(Wide z) { return z.re * z.re + z.im * z.im; }
double modulus(double x) { return std::abs(x); }
double modulus(Wide z) { return checked_sqrt(norm2(z)); }
double largest_part(double x) { return std::abs(x); }
double largest_part(Wide z) { return std::max(std::abs(z.re), std::abs(z.im)); }
float real_part(float x) { return x; }
float real_part(std::complex<float> z) { return z.real(); }

// The norm of a column or row part from its squared norm, summed in double.
// The square is rounded to single before its root, and so is the root, as the
// method has it, except beyond the normal range: a square above it (norms
// above about 1.8e19) stays unrounded, one below it (norms below about
// 1.1e-19) has its mantissa rounded, and a norm below it stays unrounded.
double norm_of_square_sum(double sum) {
  const double norm = checked_sqrt(single_within_normal_range(sum));
  return norm < std::numeric_limits<float>::min() ? norm : narrow(norm);
}

// The phase x / |x| of the first element x of a column or row part (1 when x
// is 0), from its modulus w, as the reflection has it; from the unrounded
// modulus where w is subnormal, whose rounding would cost the phase its unit
// length.
template <class T>
T unit_phase(T x, double w) {
  if (w == 0.0) return T(1.0f);
  const double size = w < std::numeric_limits<float>::min() ? modulus(widen(x)) : w;
  return narrow(widen(x) / size);
}

// The factor r = dot / scale of a reflection, rounded to single as the method
// has it, except where that rounding overflows (a reflection vector some 38
// decades smaller than the column or row it is applied to): there it stays
// unrounded.
template <class W>
W reflection_factor(W dot, double scale) {
  return single_within_range(dot / scale);
}

// The same for the reflection of a further column, which also stays
// unrounded where r falls below the normal range (a further column some 38
// decades smaller than the reflection vector): rounded, it would move the
// result by up to 2^-150 times the vector. In the matrix that error stays far
// below a unit in the last place of S(1); in U and V it reaches a few units in
// the last place of 1 only where S(1) exceeds about 1e37.
template <class W>
W further_column_factor(W dot, double scale) {
  const W r = dot / scale;
  const double size = largest_part(r);
  if (size != 0.0 && size < std::numeric_limits<float>::min()) return r;
  return single_within_range(r);
}

// sqrt(a^2 + b^2) of two single-precision values, carried in double.
float hypotenuse(float a, float b) {
  return narrow(checked_sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b));
}

// A column-major array seen through 1-based indices: (i, j) is element
// (i - 1) + (j - 1) * ld.
template <class T>
class Matrix {
 public:
  Matrix(std::span<T> data, int ld) : data_(data), ld_(static_cast<std::size_t>(ld)) {}
  T& operator()(int i, int j) const {
    return data_[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * ld_];
  }

 private:
  std::span<T> data_;
  std::size_t ld_;
};

struct Shape {
  int l1, l2, m, n, p, nl, nr;
};

void validate(const char* routine, const Shape& c, std::size_t a_size, std::size_t s_size, std::size_t u_size,
              std::size_t v_size) {
  const std::pair<const char*, int> lengths[] = {{"L1", c.l1}, {"L2", c.l2}, {"M", c.m},  {"N", c.n},
                                                 {"P", c.p},   {"NL", c.nl}, {"NR", c.nr}};
  for (const auto& [name, value] : lengths) refuse_beyond_length_limit(routine, name, value);
  const auto refuse = [routine](const std::string& what) {
    throw FatalError(std::string("Fatal error: ") + routine + ": " + what);
  };
  if (c.n < 1) refuse("N = " + std::to_string(c.n) + " is below 1");
  if (c.m < 0 || c.p < 0) refuse("M and P must not be negative");
  if (c.m > c.l1 || c.n > c.l1) refuse("M and N must not exceed L1");
  if (static_cast<std::int64_t>(c.n) + c.p > c.l2) refuse("N + P exceeds L2");
  if (c.nl != 0 && (c.nl < c.n || c.nl > c.l1)) refuse("NL must be 0 or from N to L1");
  if (c.nr != 0 && (c.nr < c.n || c.nr > c.l2)) refuse("NR must be 0 or from N to L2");
  const auto product = [](int x, std::int64_t y) {
    return static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(y);
  };
  if (a_size < product(c.l1, static_cast<std::int64_t>(c.n) + c.p)) refuse("A is shorter than L1 x (N + P)");
  if (s_size < static_cast<std::size_t>(c.n)) refuse("S is shorter than N");
  if (c.nl != 0 && u_size < product(c.l1, c.nl)) refuse("U is shorter than L1 x NL");
  if (c.nr != 0 && v_size < product(c.l2, c.nr)) refuse("V is shorter than L2 x NR");
}

// One call of the decomposition; T is float or std::complex<float>. The
// formulas count from 1: d(k) is d_[k - 1], and likewise e, t and S.
template <class T>
class Decomposition {
  using WideT = decltype(widen(T{}));  // an element carried in double

 public:
  Decomposition(const char* routine, const Shape& c, std::span<T> a, std::span<float> s, std::span<T> u,
                std::span<T> v)
      : routine_(routine),
        m_(c.m),
        n_(c.n),
        p_(c.p),
        nl_(c.nl),
        nr_(c.nr),
        a_(a, c.l1),
        u_(u, c.l1),
        v_(v, c.l2),
        s_(s),
        d_(static_cast<std::size_t>(c.n)),
        e_(static_cast<std::size_t>(c.n)),
        t_(static_cast<std::size_t>(c.n)),
        column_first_(static_cast<std::size_t>(c.n)),
        row_first_(static_cast<std::size_t>(c.n)) {}

  void run() {
    finite_matrix_ = matrix_is_finite();
    negligible_square_ = negligible_square();
    clear_further_rows_below_matrix();
    reduce_to_bidiagonal();
    if (finite_matrix_ && !bidiagonal_is_finite()) refuse_beyond_single_range();
    set_start_values();
    for (int k = n_; k >= 1; --k) diagonalise(k);
    sort_singular_values();
    if (nl_ != 0) transform_left_vectors();
    if (nr_ != 0 && n_ >= 2) transform_right_vectors();
  }

 private:
  double& d(int k) { return d_[static_cast<std::size_t>(k - 1)]; }
  double& e(int k) { return e_[static_cast<std::size_t>(k - 1)]; }
  float& t(int k) { return t_[static_cast<std::size_t>(k - 1)]; }
  float& sv(int k) { return s_[static_cast<std::size_t>(k - 1)]; }

  // Only in a finite matrix is an infinity that turns up an overflow.
  bool matrix_is_finite() const {
    for (int j = 1; j <= n_; ++j) {
      for (int i = 1; i <= m_; ++i) {
        if (!is_finite(a_(i, j))) return false;
      }
    }
    return true;
  }

  // A column or row part counts as zero when its squared norm is at most
  // 1.0E-20 times the largest squared modulus of an element, or at most
  // 1.0E-20 where that modulus is 1 or more. The relative bound keeps a matrix
  // times 2^k decomposing as the matrix times 2^k.
  double negligible_square() const {
    double largest = 0.0;
    for (int j = 1; j <= n_; ++j) {
      for (int i = 1; i <= m_; ++i) {
        const double square = norm2(widen(a_(i, j)));
        if (square > largest) largest = square;
      }
    }
    return static_cast<double>(kNegligibleSquare) * std::min(largest, 1.0);
  }
  bool negligible(double square_sum) const {
    return single_within_normal_range(square_sum) <= negligible_square_;
  }

  // With N > M, rows M+1..N of the further columns receive components along
  // the left columns M+1..N; they start from zero whatever the caller left
  // there.
  void clear_further_rows_below_matrix() {
    for (int j = n_ + 1; j <= n_ + p_; ++j) {
      for (int i = m_ + 1; i <= n_; ++i) a_(i, j) = T(0.0f);
    }
  }

  // A singular value of a finite matrix beyond the single range ends the call
  // rather than come back as an infinity or a wrong finite value. It shows as
  // an infinite bidiagonal element (no singular value is smaller than a column
  // or row norm of the reduction), or as an infinite S(k) from the sweeps.
  [[noreturn]] void refuse_beyond_single_range() const {
    throw MathDomainError(std::string("Fatal error: ") + routine_ +
                          ": a singular value exceeds the single-precision range");
  }

  bool bidiagonal_is_finite() {
    for (int k = 1; k <= n_; ++k) {
      if (std::isinf(d(k)) || std::isinf(e(k))) return false;
    }
    return true;
  }

  // The first element q (z + w) of the reflection of column k (row k) is
  // stored in A rounded to single. Where that rounding overflows (a part whose
  // norm plus the modulus of its first element exceeds about 3.4e38, so A
  // holds an infinity there), the reflection keeps the element in double; the
  // reflection vectors are read through column_vector and row_vector.
  WideT& column_first(int k) { return column_first_[static_cast<std::size_t>(k - 1)]; }
  WideT& row_first(int k) { return row_first_[static_cast<std::size_t>(k - 1)]; }
  // The reflection vectors: elements (i, k), i >= k, and (k, j), j > k, of A,
  // the first of each from its kept value.
  WideT column_vector(int i, int k) { return i == k ? column_first(k) : widen(a_(i, k)); }
  WideT row_vector(int k, int j) { return j == k + 1 ? row_first(k) : widen(a_(k, j)); }

  // The reflection of a column or row part of squared norm `sum` and first
  // element x: the part's norm z, the first element q (z + w) of the
  // reflection vector (q the phase of x, w its modulus) as the reflection
  // keeps it, and the divisor z (z + w) of its factors. z, w and the first
  // element are rounded to single as the method has them, except where the
  // first element overflows (see column_first), or where z lies below the
  // normal range: there all three stay in double, which keeps the reflection
  // orthogonal.
  struct Reflection {
    double norm;
    WideT first;
    double scale;
  };
  static Reflection part_reflection(double sum, T x) {
    const double z = norm_of_square_sum(sum);
    const bool below_normal = z < std::numeric_limits<float>::min();
    const double w = below_normal ? modulus(widen(x)) : narrow(modulus(widen(x)));
    const WideT first = widen(unit_phase(x, w)) * (z + w);
    return {z, below_normal ? first : single_within_range(first), z * (z + w)};
  }

  // Phase 1: Householder reflections from the left (columns) and the right
  // (rows), each followed by a phase factor that makes the bidiagonal real.
  void reduce_to_bidiagonal() {
    e(1) = 0.0;
    for (int k = 1;; ++k) {
      column_step(k);
      if (k == n_) return;
      row_step(k);
    }
  }

  void column_step(int k) {
    double sum = 0.0;
    for (int i = k; i <= m_; ++i) sum += norm2(widen(a_(i, k)));
    d(k) = 0.0;
    if (negligible(sum)) return;
    const Reflection reflection = part_reflection(sum, a_(k, k));
    d(k) = reflection.norm;
    a_(k, k) = narrow(reflection.first);
    column_first(k) = reflection.first;
    if (k == n_ + p_) return;
    const double scale = reflection.scale;
    for (int j = k + 1; j <= n_ + p_; ++j) {
      WideT dot{};
      for (int i = k; i <= m_; ++i) dot = dot + conj(column_vector(i, k)) * widen(a_(i, j));
      const auto r = j > n_ ? further_column_factor(dot, scale) : reflection_factor(dot, scale);
      for (int i = k; i <= m_; ++i) a_(i, j) = narrow(widen(a_(i, j)) - r * column_vector(i, k));
    }
    const auto pivot = column_first(k);
    const auto phase = single(-conj(pivot) / modulus(pivot));
    for (int j = k + 1; j <= n_ + p_; ++j) a_(k, j) = narrow(phase * widen(a_(k, j)));
  }

  // Rows below the matrix (k > M, when N > M) are zero rows: they are not
  // read, whatever the caller's array holds there.
  void row_step(int k) {
    e(k + 1) = 0.0;
    if (k > m_) return;
    double sum = 0.0;
    for (int j = k + 1; j <= n_; ++j) sum += norm2(widen(a_(k, j)));
    if (negligible(sum)) return;
    const Reflection reflection = part_reflection(sum, a_(k, k + 1));
    e(k + 1) = reflection.norm;
    a_(k, k + 1) = narrow(reflection.first);
    row_first(k) = reflection.first;
    const double scale = reflection.scale;
    for (int i = k + 1; i <= m_; ++i) {
      WideT dot{};
      for (int j = k + 1; j <= n_; ++j) dot = dot + conj(row_vector(k, j)) * widen(a_(i, j));
      const auto r = reflection_factor(dot, scale);
      for (int j = k + 1; j <= n_; ++j) a_(i, j) = narrow(widen(a_(i, j)) - r * row_vector(k, j));
    }
    const auto pivot = row_first(k);
    const auto phase = single(-conj(pivot) / modulus(pivot));
    for (int i = k + 1; i <= m_; ++i) a_(i, k + 1) = narrow(widen(a_(i, k + 1)) * phase);
  }

  // Phase 2: the working diagonal and superdiagonal, the tolerance, and unit
  // columns in U and V.
  void set_start_values() {
    double largest = 0.0;
    for (int k = 1; k <= n_; ++k) {
      sv(k) = narrow(d(k));
      t(k) = narrow(e(k));
      const double sum = d(k) + e(k);
      if (sum >= largest) largest = sum;
    }
    // The largest d(k) + e(k) rounded to single, as the method has it, and
    // the tolerance alike, except beyond the normal range.
    eps_ = single_within_normal_range(kRelativeAccuracy * single_within_normal_range(largest));
    for (int j = 1; j <= nl_; ++j) {
      for (int i = 1; i <= m_; ++i) u_(i, j) = T(0.0f);
      u_(j, j) = T(1.0f);
    }
    for (int j = 1; j <= nr_; ++j) {
      for (int i = 1; i <= n_; ++i) v_(i, j) = T(0.0f);
      v_(j, j) = T(1.0f);
    }
  }

  // x := x c + y s, y := y c - x s over rows 1..N of columns x and y of U or
  // V, which stay real until the back transformation.
  void rotate_columns(Matrix<T>& q, int x, int y, float c, float s) {
    for (int i = 1; i <= n_; ++i) {
      const double qx = real_part(q(i, x));
      const double qy = real_part(q(i, y));
      q(i, x) = T(narrow(qx * c + qy * s));
      q(i, y) = T(narrow(qy * c - qx * s));
    }
  }

  // The same rotation of rows x and y of the further columns.
  void rotate_further_rows(int x, int y, float c, float s) {
    for (int j = n_ + 1; j <= n_ + p_; ++j) {
      const auto ax = widen(a_(x, j));
      const auto ay = widen(a_(y, j));
      a_(x, j) = narrow(ax * c + ay * s);
      a_(y, j) = narrow(ay * c - ax * s);
    }
  }

  void rotate_left(int x, int y, float c, float s) {
    if (nl_ != 0) rotate_columns(u_, x, y, c, s);
    if (p_ > 0) rotate_further_rows(x, y, c, s);
  }

  // The rotation that takes (f, h) to (w, 0): its length w, rounded to single
  // (S or t stores it), cosine f/w and sine h/w; the identity when f and h are
  // both zero. f is a single-precision value except in the first rotation of
  // a sweep, where it may lie beyond the single range (see shift). Where w
  // leaves the normal range although f and h are finite, the cosine and sine
  // come from the unrounded length: from a subnormal w they would lose their
  // unit length.
  struct Rotation {
    float w, c, s;
  };
  static Rotation rotation(double f, float h) {
    const double length = checked_sqrt(f * f + static_cast<double>(h) * h);
    const float w = narrow(length);
    if (length == 0.0) return {w, 1.0f, 0.0f};
    if ((std::isinf(w) && !std::isinf(length)) || w < std::numeric_limits<float>::min())
      return {w, narrow(f / length), narrow(h / length)};
    return {w, narrow(f) / w, h / w};
  }

  // Phase 3 for one k: split, cancel, shifted sweeps until t(k) is
  // negligible, then make S(k) non-negative.
  void diagonalise(int k) {
    for (int sweeps = 0;; ++sweeps) {
      bool cancel = false;
      const int l = split_point(k, cancel);
      if (cancel) cancel_superdiagonal(l, k);
      const float w = sv(k);
      if (l == k) {
        if (finite_matrix_ && std::isinf(w)) refuse_beyond_single_range();
        make_non_negative(k, w);
        return;
      }
      if (sweeps == kSweepLimit) {
        throw FatalError(std::string("Fatal error: ") + routine_ + ": singular value " + std::to_string(k) +
                         " not found within " + std::to_string(kSweepLimit) + " QR sweeps");
      }
      qr_sweep(l, k, shift(l, k, w));
    }
  }

  // The largest l <= k with t(l) negligible (cancel false) or S(l - 1)
  // negligible (cancel true); t(1) is always 0.
  int split_point(int k, bool& cancel) {
    for (int l = k; l >= 1; --l) {
      if (l == 1 || std::abs(t(l)) <= eps_) return l;
      if (std::abs(sv(l - 1)) <= eps_) {
        cancel = true;
        return l;
      }
    }
    return 1;
  }

  void cancel_superdiagonal(int l, int k) {
    float c = 0.0f;
    float s = 1.0f;
    for (int i = l; i <= k; ++i) {
      const float f = s * t(i);
      t(i) = c * t(i);
      if (std::abs(f) <= eps_) return;
      const Rotation r = rotation(sv(i), f);
      sv(i) = r.w;
      c = r.c;
      s = -r.s;
      rotate_left(l - 1, i, c, s);
    }
  }

  // The first f of the sweep, from the shift taken from the trailing 2 x 2
  // block. It is about -S(k)^2 / S(l), which exceeds the single range for
  // singular values from about 1e32 on (S(l) can be as small as eps): there
  // it stays unrounded, and only the first rotation of the sweep reads it.
  double shift(int l, int k, float w) {
    const double x = sv(l), y = sv(k - 1), g = t(k - 1), h = t(k);
    const float f = narrow(((y - w) * (y + w) + (g - h) * (g + h)) / (2.0 * h * y));
    float root = hypotenuse(f, 1.0f);
    if (f < 0.0f) root = -root;
    return single_within_range(((x - w) * (x + w) + (y / (static_cast<double>(f) + root) - h) * h) / x);
  }

  void qr_sweep(int l, int k, double first_f) {
    float c = 1.0f;
    float s = 1.0f;
    float x = sv(l);
    float f = 0.0f;
    for (int i = l + 1; i <= k; ++i) {
      float g = t(i);
      float y = sv(i);
      float h = s * g;
      g = c * g;
      Rotation r = rotation(i == l + 1 ? first_f : f, h);
      t(i - 1) = r.w;
      c = r.c;
      s = r.s;
      f = narrow(static_cast<double>(x) * c + static_cast<double>(g) * s);
      g = narrow(static_cast<double>(g) * c - static_cast<double>(x) * s);
      h = y * s;
      y = y * c;
      if (nr_ != 0) rotate_columns(v_, i - 1, i, c, s);
      r = rotation(f, h);
      sv(i - 1) = r.w;
      c = r.c;
      s = r.s;
      f = narrow(static_cast<double>(c) * g + static_cast<double>(s) * y);
      x = narrow(static_cast<double>(c) * y - static_cast<double>(s) * g);
      rotate_left(i - 1, i, c, s);
    }
    t(l) = 0.0f;
    t(k) = f;
    sv(k) = x;
  }

  void make_non_negative(int k, float w) {
    if (w >= 0.0f) return;
    sv(k) = -w;
    if (nr_ == 0) return;
    for (int i = 1; i <= n_; ++i) v_(i, k) = -v_(i, k);
  }

  // Phase 4: selection sort, largest first; a strictly greater value (or a
  // not-a-number) replaces the candidate, so equal values keep their order.
  void sort_singular_values() {
    for (int k = 1; k <= n_; ++k) {
      float g = -1.0f;
      int j = k;
      for (int i = k; i <= n_; ++i) {
        if (!(sv(i) <= g)) {
          g = sv(i);
          j = i;
        }
      }
      if (j == k) continue;
      sv(j) = sv(k);
      sv(k) = g;
      if (nr_ != 0) swap_columns(v_, j, k);
      if (nl_ != 0) swap_columns(u_, j, k);
      for (int col = n_ + 1; col <= n_ + p_; ++col) std::swap(a_(j, col), a_(k, col));
    }
  }

  void swap_columns(Matrix<T>& q, int x, int y) {
    for (int i = 1; i <= n_; ++i) std::swap(q(i, x), q(i, y));
  }

  // Phase 5: U := (reflections and phase factors of the columns) U.
  void transform_left_vectors() {
    for (int k = n_; k >= 1; --k) {
      if (d(k) == 0.0) continue;
      const auto pivot = column_first(k);
      const double size = modulus(pivot);
      const auto phase = single(-pivot / size);
      for (int j = 1; j <= nl_; ++j) u_(k, j) = narrow(phase * widen(u_(k, j)));
      const double scale = size * d(k);
      for (int j = 1; j <= nl_; ++j) {
        WideT dot{};
        for (int i = k; i <= m_; ++i) dot = dot + conj(column_vector(i, k)) * widen(u_(i, j));
        const auto r = reflection_factor(dot, scale);
        for (int i = k; i <= m_; ++i) u_(i, j) = narrow(widen(u_(i, j)) - r * column_vector(i, k));
      }
    }
  }

  // V := (reflections and phase factors of the rows) V.
  void transform_right_vectors() {
    for (int k = n_ - 1; k >= 1; --k) {
      if (e(k + 1) == 0.0) continue;
      const auto pivot = row_first(k);
      const double size = modulus(pivot);
      const auto phase = single(-conj(pivot) / size);
      for (int j = 1; j <= nr_; ++j) v_(k + 1, j) = narrow(phase * widen(v_(k + 1, j)));
      const double scale = size * e(k + 1);
      for (int j = 1; j <= nr_; ++j) {
        WideT dot{};
        for (int i = k + 1; i <= n_; ++i) dot = dot + row_vector(k, i) * widen(v_(i, j));
        const auto r = reflection_factor(dot, scale);
        for (int i = k + 1; i <= n_; ++i) v_(i, j) = narrow(widen(v_(i, j)) - r * conj(row_vector(k, i)));
      }
    }
  }

  const char* routine_;
  int m_, n_, p_, nl_, nr_;
  Matrix<T> a_, u_, v_;
  std::span<float> s_;
  std::vector<double> d_, e_;  // single-precision values, except below the normal range
  std::vector<float> t_;
  std::vector<WideT> column_first_, row_first_;
  double eps_ = 0.0;
  double negligible_square_ = 0.0;
  bool finite_matrix_ = true;  // every element of rows 1..M, columns 1..N finite
};

template <class T>
void decompose(const char* routine, std::span<T> a, const Shape& shape, std::span<float> s, std::span<T> u,
               std::span<T> v) {
  validate(routine, shape, a.size(), s.size(), u.size(), v.size());
  Decomposition<T>(routine, shape, a, s, u, v).run();
}

}  // namespace

void CSVD(std::span<std::complex<float>> a, int l1, int l2, int m, int n, int p, int nl, int nr,
          std::span<float> s, std::span<std::complex<float>> u, std::span<std::complex<float>> v) {
  decompose("CSVD", a, Shape{l1, l2, m, n, p, nl, nr}, s, u, v);
}

void RSVD(std::span<float> a, int l1, int l2, int m, int n, int p, int nl, int nr, std::span<float> s,
          std::span<float> u, std::span<float> v) {
  decompose("RSVD", a, Shape{l1, l2, m, n, p, nl, nr}, s, u, v);
}

}  // namespace libfile
