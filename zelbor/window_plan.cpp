/*
 * Derives a window plan: the transform length, the smoothing half-width, the taper, the overlap
 * split and the spectral scale, all from the window record, the tabulated length and the bands.
 * plan_windows must set nfft before ksmooth and cscale, and it must set leng and lshift before the
 * overlaps.
 */
#include "window_plan.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "numeric/single_precision_pi.hpp"

namespace zelbor {

namespace {

// nfft/64, widened so that each band fits inside one smoothing window. The
// sums need 2*ksmooth + 1 bins inside the transform, so ksmooth is held to
// nhalf - 1.
int smoothing_half_width(int nfft, std::span<const libfile::PeriodBand> bands) {
  // For example, nfft 1024 gives 16, which a wider band can raise.
  int ksmooth = nfft / 64;
  for (const libfile::PeriodBand& band : bands) {
    const int width =
        libfile::bin_of_period(nfft, band.min_period) - libfile::bin_of_period(nfft, band.max_period) + 1;
    ksmooth = std::max(ksmooth, width);
  }
  // The result is capped so that the 2*ksmooth + 1 bins of a sum fit within nfft.
  return std::min(ksmooth, nfft / 2 - 1);
}

void plan_overlaps(WindowPlan& plan, int samples) {
  // A window covering every sample gives one window, and lover, lhalf and lodd stay 0.
  if (plan.leng >= samples) {
    plan.nwin = 1;
    return;
  }
  plan.lover = plan.leng - plan.lshift;
  // For example, samples 1000, leng 256 and lshift 128 give nwin 6, lover 128, lhalf 64 and lodd
  // 0.
  plan.nwin = (samples - plan.leng) / plan.lshift + 1;
  plan.lhalf = plan.lover / 2;
  plan.lodd = plan.lover - 2 * plan.lhalf;
}

// 1 / (2 pi nfft (2 ksmooth + 1)) in two steps, each rounded to single.
float spectral_scale(int nfft, int ksmooth) {
  const float first =
      static_cast<float>(1.0 / (static_cast<double>(nfft) * static_cast<double>(libfile::kTwoPiSingle)));
  return static_cast<float>(first * (1.0 / (2 * ksmooth + 1)));
}

}  // namespace

int transform_length(int leng) {
  // For example, leng 100 gives 128 and leng 1 gives 2.
  int nfft = 2;
  while (nfft < leng) nfft *= 2;
  return nfft;
}

std::vector<float> taper_ramp(int mtap) {
  std::vector<float> taper(static_cast<std::size_t>(mtap));
  for (int i = 1; i <= mtap; ++i) {
    const double angle = static_cast<double>(libfile::kPiSingle) * (i - 1) / mtap;
    taper[static_cast<std::size_t>(i - 1)] = static_cast<float>(0.5 * (1.0 - std::cos(angle)));
  }
  return taper;
}

WindowPlan plan_windows(const WindowRecord& record, int samples, std::span<const libfile::PeriodBand> bands) {
  WindowPlan plan;
  plan.leng = record.leng;
  plan.lshift = record.lshift;
  plan.nfft = transform_length(plan.leng);
  plan.nhalf = plan.nfft / 2;
  plan.ksmooth = smoothing_half_width(plan.nfft, bands);
  plan.bands.assign(bands.begin(), bands.end());
  plan.mtap = plan.leng / 16;
  plan.taper = taper_ramp(plan.mtap);
  plan_overlaps(plan, samples);
  plan.cscale = spectral_scale(plan.nfft, plan.ksmooth);
  return plan;
}

Share share_of_window(const WindowPlan& plan, int k) {
  Share s{1, plan.leng};
  if (k > 1 && plan.lhalf > 0) s.first = plan.lhalf;
  if (k < plan.nwin) {
    // With leng 256 and lhalf 64, window 1 ends at sample 191, and window 2, which starts at
    // overall sample 129, takes over at its sample 64, which is overall 192.
    s.last = plan.lhalf > 0 ? plan.leng - plan.lhalf - plan.lodd - 1 : plan.leng - plan.lover;
  }
  return s;
}

}  // namespace zelbor
