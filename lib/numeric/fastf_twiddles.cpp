/*
 * Builds, once, a table of the twiddle factors of each tabled stage by repeated complex
 * multiplication in double, and gives the rotation w of any stage. twiddle_table fills stage le1
 * from stage_rotation(le1).
 */
#include "numeric/fastf_twiddles.hpp"

#include <cmath>

#include "numeric/single_precision_pi.hpp"

namespace libfile::fastf_internal {

Rotation stage_rotation(int le1) {
  const double theta = -static_cast<double>(kPiSingle) / le1;
  return Rotation{std::cos(theta), std::sin(theta)};
}

const TwiddleTable& twiddle_table() {
  static const TwiddleTable* const table = [] {
    static TwiddleTable t;  // static storage: no allocation, pages touched once here
    // le1 runs 1, 2, ..., 2^15, so the last stage fills entries 32768 through 65535, which is
    // exactly the end of the table.
    for (int le1 = 1; le1 <= kLargestTabledStage; le1 *= 2) {
      const Rotation w = stage_rotation(le1);
      double ur = 1.0, ui = 0.0;
      for (int j = 0; j < le1; ++j) {
        t.re[le1 + j] = ur;
        t.im[le1 + j] = ui;
        const double nr = ur * w.wr - ui * w.wi;
        const double ni = ur * w.wi + ui * w.wr;
        ur = nr;
        ui = ni;
      }
    }
    return &t;
  }();
  return *table;
}

}  // namespace libfile::fastf_internal
