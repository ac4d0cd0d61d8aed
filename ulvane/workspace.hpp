// The arrays of the interval loop, allocated once the transform length is known.
#pragma once

#include <cstddef>
#include <vector>

namespace ulvane {

struct Workspace {
  explicit Workspace(int nfft)
      : xr(size(nfft)),
        xi(size(nfft)),
        yr(size(nfft)),
        yi(size(nfft)),
        fxx(size(nfft)),
        fyy(size(nfft)),
        fxy_re(size(nfft)),
        fxy_im(size(nfft)) {}

  // The interval's samples, then its transform (X and Y, real and imaginary parts).
  std::vector<float> xr, xi, yr, yi;
  // The running means of |X|^2, |Y|^2 and X conj(Y), bin by bin in transform order.
  std::vector<float> fxx, fyy, fxy_re, fxy_im;

 private:
  static std::size_t size(int nfft) { return static_cast<std::size_t>(nfft); }
};

}  // namespace ulvane
