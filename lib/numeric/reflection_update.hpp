// The order-raising step shared by the Hermitian Levinson recursions.
#pragma once

#include <complex>
#include <span>

namespace libfile {

// Raises the predictor a(1..k-1) of order k - 1 by the reflection coefficient r:
// a(j) := a(j) + r conj(a(k-j)) for j = 1..k-1, every right side taken before the
// step. a(k) is neither read nor written. Products in double, elements stored
// in single. a holds at least k - 1 values (index j - 1 for a(j)).
inline void reflect_predictor(std::span<std::complex<float>> a, int k, std::complex<float> r) {
  const double rr = r.real(), ri = r.imag();
  for (int j = 1; j <= k / 2; ++j) {
    const int kj = k - j;
    const std::complex<float> aj = a[j - 1];
    const std::complex<float> akj = a[kj - 1];
    // a(j) + r conj(a(kj))
    a[j - 1] = std::complex<float>(static_cast<float>(aj.real() + (rr * akj.real() + ri * akj.imag())),
                                   static_cast<float>(aj.imag() + (ri * akj.real() - rr * akj.imag())));
    if (j != kj) {
      a[kj - 1] = std::complex<float>(static_cast<float>(akj.real() + (rr * aj.real() + ri * aj.imag())),
                                      static_cast<float>(akj.imag() + (ri * aj.real() - rr * aj.imag())));
    }
  }
}

}  // namespace libfile
