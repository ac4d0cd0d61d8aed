#include "spectral_matrix.hpp"

#include "numeric/vector_lanes.hpp"

// The vector paths put the pairs (j1, 0..j1) of one row side by side, W pairs
// a vector of doubles, and form each pair's terms with the operations of the
// scalar path in the same order (no fused multiply-add). Lanes past j1 compute
// values that are never read.

// The vector helpers are always inlined into the functions compiled for each
// instruction set, so no vector crosses a call and its passing ABI is moot.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zelbor {

namespace {

using libfile::lanes::load;
using libfile::lanes::store;
using Bin = SpectralMatrix::Bin;
constexpr int kLanes = SpectralMatrix::kRowLanes;

// Sums in double of one sum_afresh, laid out as S.
struct Sums {
  std::array<double, kMaxSeries * kLanes> re{}, im{};
};

// sums += (cscale F_j1(m)) conj F_j2(m) for every pair, bin m in `f`.
void add_bin_scalar(int nser, double cscale, const Bin& f, Sums& sums) {
  for (int j1 = 0; j1 < nser; ++j1) {
    const double a = cscale * f.re[j1], b = cscale * f.im[j1];
    for (int j2 = 0; j2 <= j1; ++j2) {
      const double c = f.re[j2], d = f.im[j2];
      sums.re[j1 * kLanes + j2] += a * c + b * d;
      sums.im[j1 * kLanes + j2] += b * c - a * d;
    }
  }
}

// S += cscale (F_j1(a) conj F_j2(a) - F_j1(d) conj F_j2(d)) for every pair.
void slide_scalar(int nser, double cscale, const Bin& a, const Bin& d, float* s_re, float* s_im) {
  for (int j1 = 0; j1 < nser; ++j1) {
    for (int j2 = 0; j2 <= j1; ++j2) {
      const double pr = a.re[j1] * a.re[j2] + a.im[j1] * a.im[j2];
      const double pi = a.im[j1] * a.re[j2] - a.re[j1] * a.im[j2];
      const double qr = d.re[j1] * d.re[j2] + d.im[j1] * d.im[j2];
      const double qi = d.im[j1] * d.re[j2] - d.re[j1] * d.im[j2];
      const int p = j1 * kLanes + j2;
      s_re[p] = static_cast<float>(s_re[p] + cscale * (pr - qr));
      s_im[p] = static_cast<float>(s_im[p] + cscale * (pi - qi));
    }
  }
}

template <int W>
[[gnu::always_inline]] inline void add_bin_vector(int nser, double cscale, const Bin& f, Sums& sums) {
  using D = typename libfile::lanes::Vectors<W>::d;
  for (int j1 = 0; j1 < nser; ++j1) {
    const double a = cscale * f.re[j1], b = cscale * f.im[j1];
    for (int h = 0; h <= j1; h += W) {
      const D c = load<D>(&f.re[h]), d = load<D>(&f.im[h]);
      const int p = j1 * kLanes + h;
      store(&sums.re[p], load<D>(&sums.re[p]) + (a * c + b * d));
      store(&sums.im[p], load<D>(&sums.im[p]) + (b * c - a * d));
    }
  }
}

template <int W>
[[gnu::always_inline]] inline void slide_vector(int nser, double cscale, const Bin& a, const Bin& d,
                                                float* s_re, float* s_im) {
  using D = typename libfile::lanes::Vectors<W>::d;
  using F = typename libfile::lanes::Vectors<W>::f;
  for (int j1 = 0; j1 < nser; ++j1) {
    const double ar = a.re[j1], ai = a.im[j1], dr = d.re[j1], di = d.im[j1];
    for (int h = 0; h <= j1; h += W) {
      const D ac = load<D>(&a.re[h]), ad = load<D>(&a.im[h]);
      const D dc = load<D>(&d.re[h]), dd = load<D>(&d.im[h]);
      const D pr = ar * ac + ai * ad, pi = ai * ac - ar * ad;
      const D qr = dr * dc + di * dd, qi = di * dc - dr * dd;
      const int p = j1 * kLanes + h;
      const D re = libfile::lanes::widen<W>(load<F>(s_re + p)) + cscale * (pr - qr);
      const D im = libfile::lanes::widen<W>(load<F>(s_im + p)) + cscale * (pi - qi);
      store(s_re + p, __builtin_convertvector(re, F));
      store(s_im + p, __builtin_convertvector(im, F));
    }
  }
}

struct Kernels {
  void (*add_bin)(int, double, const Bin&, Sums&);
  void (*slide)(int, double, const Bin&, const Bin&, float*, float*);
};

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void add_bin_avx2(int nser, double cscale, const Bin& f, Sums& sums) {
  add_bin_vector<4>(nser, cscale, f, sums);
}
[[gnu::target("avx2")]] void slide_avx2(int nser, double cscale, const Bin& a, const Bin& d, float* s_re,
                                        float* s_im) {
  slide_vector<4>(nser, cscale, a, d, s_re, s_im);
}
[[gnu::target("avx512f")]] void add_bin_avx512(int nser, double cscale, const Bin& f, Sums& sums) {
  add_bin_vector<8>(nser, cscale, f, sums);
}
[[gnu::target("avx512f")]] void slide_avx512(int nser, double cscale, const Bin& a, const Bin& d, float* s_re,
                                             float* s_im) {
  slide_vector<8>(nser, cscale, a, d, s_re, s_im);
}

#endif

const Kernels& kernels_for(libfile::InstructionSet set) {
  static const Kernels scalar{add_bin_scalar, slide_scalar};
#if defined(__x86_64__) && defined(__GNUC__)
  static const Kernels avx2{add_bin_avx2, slide_avx2};
  static const Kernels avx512{add_bin_avx512, slide_avx512};
  if (set == libfile::InstructionSet::avx512) return avx512;
  if (set == libfile::InstructionSet::avx2) return avx2;
#endif
  return scalar;
}

}  // namespace

SpectralMatrix::SpectralMatrix(WindowWorkspace& ws, int nfft, float cscale, libfile::InstructionSet set)
    : nser_(ws.nser()), nfft_(nfft), set_(set), cscale_(cscale) {
  for (int j = 0; j < nser_; ++j) {
    x_[j] = ws.x(j).data();
    y_[j] = ws.y(j).data();
  }
}

void SpectralMatrix::load_bin(int m, Bin& bin) const {
  for (int j = 0; j < nser_; ++j) {
    bin.re[j] = x_[j][m];
    bin.im[j] = y_[j][m];
  }
}

void SpectralMatrix::sum_afresh(int first, int last) {
  Sums sums;
  Bin f;
  for (int m = first; m <= last; ++m) {
    load_bin(index_of(m), f);
    kernels_for(set_).add_bin(nser_, cscale_, f, sums);
  }
  for (std::size_t p = 0; p < re_.size(); ++p) {
    re_[p] = static_cast<float>(sums.re[p]);
    im_[p] = static_cast<float>(sums.im[p]);
  }
}

void SpectralMatrix::slide(int added, int dropped) {
  Bin a, d;
  load_bin(index_of(added), a);
  load_bin(index_of(dropped), d);
  kernels_for(set_).slide(nser_, cscale_, a, d, re_.data(), im_.data());
}

}  // namespace zelbor
