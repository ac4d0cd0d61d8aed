// The most series a run takes: Nser of the parameter file's first record.
#pragma once

namespace zelbor {

constexpr int kMaxSeries = 10;

}  // namespace zelbor
