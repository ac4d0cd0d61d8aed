#include "interval_plan.hpp"

#include "runtime/termination.hpp"

namespace ulvane {

int transform_length(int window) {
  int nfour = kMinWindow;
  while (nfour < window) nfour *= 2;
  return nfour;
}

IntervalPlan plan_intervals(std::int64_t nmin, int window) {
  if (nmin <= window) return {1, 0};
  if (window < kMinPlannedWindow) {
    throw libfile::FatalError("Fatal error: ulvane: a window of fewer than 102 samples cannot be planned");
  }
  // With q = intervals - 1 the overlay is window - d div q, growing with q; the
  // first q for which it exceeds 100 is d div (window - 100) + 1.
  const std::int64_t d = nmin - window;
  const std::int64_t q = d / (window - kMinOverlay) + 1;
  return {static_cast<int>(q + 1), static_cast<int>(window - d / q)};
}

}  // namespace ulvane
