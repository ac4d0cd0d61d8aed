// The console dialogue on the period bands to suppress.
#pragma once

#include <vector>

#include "numeric/period_band.hpp"

namespace zelbor {

// Asks whether bands are to be suppressed and, if so, for each band's periods;
// no band when none is to be suppressed, else 1 to 5. Unreadable or
// out-of-range answers are asked again; the end of the console input is fatal.
std::vector<libfile::PeriodBand> ask_period_bands();

}  // namespace zelbor
