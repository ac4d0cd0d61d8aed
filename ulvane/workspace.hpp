// The arrays of the interval loop, allocated once the transform length is known.
#pragma once

#include <cstddef>
#include <vector>

namespace ulvane {

struct Workspace {
  explicit Workspace(int nfour)
      : xr(size(nfour)),
        xi(size(nfour)),
        yr(size(nfour)),
        yi(size(nfour)),
        fxx(size(nfour)),
        fyy(size(nfour)),
        fxy_re(size(nfour)),
        fxy_im(size(nfour)) {}

  // The interval's samples, then its transform (X and Y, real and imaginary parts).
  std::vector<float> xr, xi, yr, yi;
  // The running means of |X|^2, |Y|^2 and X conj(Y), bin by bin in transform order.
  std::vector<float> fxx, fyy, fxy_re, fxy_im;

 private:
  static std::size_t size(int nfour) { return static_cast<std::size_t>(nfour); }
};

}  // namespace ulvane
