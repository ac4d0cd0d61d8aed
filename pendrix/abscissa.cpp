/*
 * Turns a bin index of the cross-periodogram into the period or frequency written beside it:
 * real_period serves real series and complex_frequency serves complex ones.
 */
#include "abscissa.hpp"

namespace pendrix {

namespace {

double real_period(const Sampling& s, int nfft, int i) { return static_cast<double>(nfft) * s.dt / (i - 1); }

double complex_frequency(const Sampling& s, int nfft, int i) {
  // Example: with nfft = 8, bin 5 lies 4 steps above the demodulation frequency, and bin 7 lies 7
  // - 1 - 8 = -2 steps, that is, below it.
  const int offset = i <= nfft / 2 + 1 ? i - 1 : i - 1 - nfft;
  const double step = 1.0 / (static_cast<double>(nfft) * s.decimation);
  return (1.0 / static_cast<double>(s.demodulation_period) + offset * step) / s.dt;
}

}  // namespace

double abscissa(const Sampling& s, int nfft, int i) {
  if (s.complex) {
    const double f = complex_frequency(s, nfft, i);
    return s.frequencies ? f : 1.0 / f;
  }
  const double t = real_period(s, nfft, i);
  return s.frequencies ? 1.0 / t : t;
}

}  // namespace pendrix
