#include "interval_plan.hpp"

#include "runtime/termination.hpp"

namespace ulvane {

int transform_length(int leng) {
  int nfft = kMinWindow;
  while (nfft < leng) nfft *= 2;
  return nfft;
}

IntervalPlan plan_intervals(std::int64_t nmin, int leng) {
  if (nmin <= leng) return {1, 0};
  if (leng < kMinPlannedWindow) {
    throw libfile::FatalError("Fatal error: ulvane: a window of fewer than 102 samples cannot be planned");
  }
  // With q = intervals - 1 the overlay is leng - d div q, growing with q; the
  // first q for which it exceeds 100 is d div (leng - 100) + 1.
  const std::int64_t d = nmin - leng;
  const std::int64_t q = d / (leng - kMinOverlay) + 1;
  return {static_cast<int>(q + 1), static_cast<int>(leng - d / q)};
}

}  // namespace ulvane
