// The fast Fourier transform written plainly, as the reference whose bits
// FASTF must give: shared by its tests and its benchmark.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

namespace test_support {

// The transform exactly as the routine's algorithm reads, on arrays indexed
// from 1: bit reversal, then per stage the twiddle recurrence u := u * w in
// double from w = (cos t, sin t), t = -pi_single / le1, over i = j, j + le, ...
inline void reference_fastf_from_1(std::vector<float>& xr1, std::vector<float>& xi1, int n) {
  int m = 0;
  for (int q = n; q >= 2; q /= 2) ++m;
  int j = 1;
  for (int i = 1; i <= n - 1; ++i) {
    if (i < j) {
      std::swap(xr1[i], xr1[j]);
      std::swap(xi1[i], xi1[j]);
    }
    int k = n / 2;
    while (k < j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
  for (int l = 1; l <= m; ++l) {
    const int le = 1 << l;
    const int le1 = le / 2;
    const double theta = -static_cast<double>(3.1415927f) / le1;
    const double wr = std::cos(theta), wi = std::sin(theta);
    double ur = 1.0, ui = 0.0;
    for (int jj = 1; jj <= le1; ++jj) {
      for (int i = jj; i <= n; i += le) {
        const int ip = i + le1;
        const double tr = xr1[ip] * ur - xi1[ip] * ui;
        const double ti = xr1[ip] * ui + xi1[ip] * ur;
        xr1[ip] = static_cast<float>(xr1[i] - tr);
        xi1[ip] = static_cast<float>(xi1[i] - ti);
        xr1[i] = static_cast<float>(xr1[i] + tr);
        xi1[i] = static_cast<float>(xi1[i] + ti);
      }
      const double nr = ur * wr - ui * wi;
      const double ni = ur * wi + ui * wr;
      ur = nr;
      ui = ni;
    }
  }
}

// The reference on 0-based arrays: copies into a 1-based pair and back.
inline void reference_fastf(std::vector<float>& re, std::vector<float>& im) {
  std::vector<float> rr(1, 0.0f), ri(1, 0.0f);  // element 0 unused
  rr.insert(rr.end(), re.begin(), re.end());
  ri.insert(ri.end(), im.begin(), im.end());
  reference_fastf_from_1(rr, ri, static_cast<int>(re.size()));
  re.assign(rr.begin() + 1, rr.end());
  im.assign(ri.begin() + 1, ri.end());
}

}  // namespace test_support
