#include "numeric/fastf_twiddles.hpp"

#include <cmath>

namespace libfile::fastf_internal {

Rotation stage_rotation(int le1) {
  const double theta = -static_cast<double>(kPiSingle) / le1;
  return Rotation{std::cos(theta), std::sin(theta)};
}

TwiddleRun::TwiddleRun(int le1) : w_(stage_rotation(le1)) {}

void TwiddleRun::next(double* re, double* im, int count) {
  // In locals: the stores through re and im could otherwise alias the members
  // and put a memory round trip into the recurrence.
  const double wr = w_.wr, wi = w_.wi;
  double ur = ur_, ui = ui_;
  for (int j = 0; j < count; ++j) {
    re[j] = ur;
    im[j] = ui;
    const double nr = ur * wr - ui * wi;
    const double ni = ur * wi + ui * wr;
    ur = nr;
    ui = ni;
  }
  ur_ = ur;
  ui_ = ui;
}

const TwiddleTable& twiddle_table() {
  static const TwiddleTable* const table = [] {
    static TwiddleTable t;  // static storage: no allocation, pages touched once here
    for (int le1 = 1; le1 <= kLargestTabledStage; le1 *= 2) {
      TwiddleRun(le1).next(t.re + le1, t.im + le1, le1);
    }
    return &t;
  }();
  return *table;
}

}  // namespace libfile::fastf_internal
