#include "window_plan.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime/console.hpp"
#include "runtime/termination.hpp"
#include "startup.hpp"

namespace zelbor {

using libfile::TextFile;

namespace {

constexpr int kMinimumLength = 64;
constexpr std::int64_t kLargestTransform = std::int64_t{1} << 30;
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

void read_window_record(TextFile& params, int samples, TextFile& output, WindowPlan& plan) {
  int leng = 0;
  int lshift = 0;
  switch (params.reader().read(leng, lshift)) {
    case libfile::ReadStatus::ok:
      break;
    case libfile::ReadStatus::bad_value:
      report_error(output, "Values of the time window length and shift are illegal !");
    case libfile::ReadStatus::end_of_input:
      params.fail("end of file before the time window length and shift");
  }
  if (leng < kMinimumLength) report_error(output, "Length of the time window must be => 64 !");
  if (leng >= samples) {
    leng = samples;
    plan.nwin = 1;
  }
  if (lshift < 1) report_error(output, "Window`s shift must be => 1 !");
  if (lshift > leng) report_error(output, "Window`s shift must be <= its length.");
  plan.leng = leng;
  plan.lshift = lshift;
}

// Returns the first scale 1/(2 pi nfft), rounded to single.
float plan_transform(WindowPlan& plan) {
  std::int64_t nfft = 2;
  while (nfft < plan.leng) nfft *= 2;
  if (nfft > kLargestTransform) {
    throw libfile::FatalError("Fatal error: time window of " + std::to_string(plan.leng) +
                              " samples is too long for the transform");
  }
  plan.nfft = static_cast<int>(nfft);
  plan.nhalf = plan.nfft / 2;
  plan.ksmooth = plan.nfft / 64;
  return static_cast<float>(1.0 / (static_cast<double>(plan.nfft) * static_cast<double>(kTwoPi)));
}

// Bin range [lo, hi] (counted from 1) of a period band: trunc(nfft/period).
int bin_of_period(int nfft, float period) { return static_cast<int>(static_cast<double>(nfft) / period); }

// Each band must fit inside one smoothing window. The sums need
// 2*ksmooth + 1 bins inside the transform, so ksmooth is held to nhalf - 1.
void widen_smoothing(WindowPlan& plan) {
  const PeriodBands& b = plan.bands;
  if (b.isup != 1) return;
  for (int j = 0; j < b.nband; ++j) {
    const int width = bin_of_period(plan.nfft, b.permin[j]) - bin_of_period(plan.nfft, b.permax[j]) + 1;
    plan.ksmooth = std::max(plan.ksmooth, width);
  }
  plan.ksmooth = std::min(plan.ksmooth, plan.nhalf - 1);
}

void mark_suppressed_bins(WindowPlan& plan) {
  plan.suppressed.assign(static_cast<std::size_t>(plan.nhalf) + 1, 0);
  const PeriodBands& b = plan.bands;
  if (b.isup != 1) return;
  for (int j = 0; j < b.nband; ++j) {
    const int lo = std::max(1, bin_of_period(plan.nfft, b.permax[j]));
    const int hi = std::min(plan.nhalf, bin_of_period(plan.nfft, b.permin[j]));
    for (int k = lo; k <= hi; ++k) plan.suppressed[static_cast<std::size_t>(k)] = 1;
  }
}

void make_taper(WindowPlan& plan) {
  plan.mtap = plan.leng / 16;
  plan.taper.resize(static_cast<std::size_t>(plan.mtap));
  for (int i = 1; i <= plan.mtap; ++i) {
    const double angle = static_cast<double>(kPi) * (i - 1) / plan.mtap;
    plan.taper[static_cast<std::size_t>(i - 1)] = static_cast<float>(0.5 * (1.0 - std::cos(angle)));
  }
}

void plan_overlaps(WindowPlan& plan, int samples) {
  if (plan.leng >= samples) return;  // one window
  plan.lover = plan.leng - plan.lshift;
  plan.nwin = (samples - plan.leng) / plan.lshift + 1;
  plan.lhalf = plan.lover / 2;
  plan.lodd = plan.lover - 2 * plan.lhalf;
}

void announce(int nwin) {
  libfile::console().record({"It will be ", nwin, " time intervals."});
  libfile::console().record({" "});
  libfile::console().flush();
}

}  // namespace

WindowPlan plan_windows(std::unique_ptr<TextFile>& params, int samples, TextFile& output) {
  WindowPlan plan;
  read_window_record(*params, samples, output, plan);
  params.reset();
  const float first_scale = plan_transform(plan);
  plan.bands = ask_period_bands();
  widen_smoothing(plan);
  mark_suppressed_bins(plan);
  make_taper(plan);
  plan_overlaps(plan, samples);
  plan.cscale = static_cast<float>(first_scale * (1.0 / (2 * plan.ksmooth + 1)));
  announce(plan.nwin);
  return plan;
}

}  // namespace zelbor
