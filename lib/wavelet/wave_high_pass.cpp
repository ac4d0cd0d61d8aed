/*
 * WAVEHIGHPASS validates everything, loads the filter once, pads the signal to a power of two and
 * transforms it; it then walks the levels from the finest, keeping those within the cut, filtering
 * the partial level through a nested transform of its own block, and zeroing the rest, before
 * transforming back and writing n0 values. Every transform here, nested ones included, uses the
 * same filter code.
 */
#include "wavelet/wave_high_pass.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "numeric/length_limit.hpp"
#include "runtime/termination.hpp"
#include "wavelet/pyramid.hpp"
#include "wavelet/wavelet_filter.hpp"

namespace libfile {

namespace {

constexpr int kHaarCode = 2;
// Beyond every level count of a 32-bit length.
constexpr int kFarLevel = 64;

// The cut split into whole levels and the fraction in thousandths.
struct Cut {
  int whole;
  int fraction;
};

Cut split_cut(float cut) {
  const double c = cut;
  if (std::isnan(c)) throw FatalError("Fatal error: WAVEHIGHPASS: the cut is not a number");
  // An infinite cut becomes a level count beyond any pyramid: every level kept, or none.
  if (std::isinf(c)) return {c > 0 ? kFarLevel : -kFarLevel, 0};
  const double whole = std::trunc(c);
  // The fraction is truncated and takes the cut's sign: 2.375 gives 2 and 375, the single value of
  // 2.3 gives 2 and 299, which keeps level 3 whole, and -1.5 gives -1 and -500.
  const int fraction = static_cast<int>(1000.0 * (c - whole));
  return {static_cast<int>(std::clamp(whole, -double{kFarLevel}, double{kFarLevel})), fraction};
}

// The least number of values the partial level's block needs for a fraction.
int least_partial_block(int fraction, int code) {
  const bool haar = code == kHaarCode;
  switch (fraction) {
    case 375:
    case 625:
      // 375 and 625 transform quarter blocks of m/4 values and 750, 875 halves of m/2; HAAR needs
      // at least 2, hence 8 and 4 with the Haar code.
      return haar ? 8 : 4;
    case 750:
    case 875:
      return haar ? 4 : 1;
    default:
      return 1;
  }
}

// Positions (0-based) [first, first + size) of a level's block in the transformed copy.
struct Block {
  std::size_t first;
  std::size_t size;
};

Block level_block(int j, int levels, std::size_t n) {
  // Positions 1 and 2 hold what is left of the coarsest level, the smooth part included; e.g. n =
  // 16: level 1 is [8, 16), level 2 [4, 8), level 3 [2, 4), level 4 [0, 2).
  if (j == levels) return {0, 2};
  return {n >> j, n >> j};
}

// 1-based ranges of the cases translated to 0-based [from, to).
void zero(std::vector<float>& v, std::size_t from, std::size_t to) {
  std::fill(v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(to), 0.0f);
}

void forward(std::vector<float>& v, std::size_t n, int code) {
  pyramid_transform(v, static_cast<int>(n), code, 1);
}

void back(std::vector<float>& v, std::size_t n, int code) {
  pyramid_transform(v, static_cast<int>(n), code, -1);
}

// Keeps the nested runs of the sub-transform P of a partial level of m values.
void keep_share(std::vector<float>& p, std::size_t m, int fraction, int code) {
  std::vector<float> q(m / 2), r(m / 4);
  // p is the pyramid of the block; each case keeps runs adding to fraction/1000 of its m values,
  // e.g. 625 keeps p[0, m/2) and an eighth from a twice-nested transform of the upper half, and
  // 875 keeps m/2 + 3m/8.
  switch (fraction) {
    case 125:
      zero(p, m / 8, m);
      break;
    case 250:
      zero(p, m / 4, m);
      break;
    case 375:
      std::copy_n(p.begin() + static_cast<std::ptrdiff_t>(m / 4), m / 4, r.begin());
      forward(r, m / 4, code);
      zero(r, 0, m / 8);
      back(r, m / 4, code);
      std::copy_n(r.begin(), m / 4, p.begin() + static_cast<std::ptrdiff_t>(m / 4));
      zero(p, m / 2, m);
      break;
    case 500:
      zero(p, m / 2, m);
      break;
    case 625:
      std::copy_n(p.begin() + static_cast<std::ptrdiff_t>(m / 2), m / 2, q.begin());
      forward(q, m / 2, code);
      std::copy_n(q.begin() + static_cast<std::ptrdiff_t>(m / 4), m / 4, r.begin());
      forward(r, m / 4, code);
      zero(r, m / 8, m / 4);
      back(r, m / 4, code);
      std::copy_n(r.begin(), m / 4, q.begin() + static_cast<std::ptrdiff_t>(m / 4));
      zero(q, 0, m / 4);
      back(q, m / 2, code);
      std::copy_n(q.begin(), m / 2, p.begin() + static_cast<std::ptrdiff_t>(m / 2));
      break;
    case 750:
    case 875:
      std::copy_n(p.begin() + static_cast<std::ptrdiff_t>(m / 2), m / 2, q.begin());
      forward(q, m / 2, code);
      zero(q, 0, fraction == 750 ? m / 4 : m / 8);
      back(q, m / 2, code);
      std::copy_n(q.begin(), m / 2, p.begin() + static_cast<std::ptrdiff_t>(m / 2));
      break;
    default:
      break;
  }
}

void filter_partial_level(std::span<float> block, int fraction, int code) {
  const std::size_t m = block.size();
  std::vector<float> p(block.begin(), block.end());
  forward(p, m, code);
  keep_share(p, m, fraction, code);
  back(p, m, code);
  std::copy(p.begin(), p.end(), block.begin());
}

}  // namespace

void WAVEHIGHPASS(std::span<float> signal, int n0, int code, float cut) {
  if (n0 < 1 || n0 > kMostElements) {
    throw FatalError("Fatal error: WAVEHIGHPASS: N0 = " + std::to_string(n0) + " is outside 1..2^30");
  }
  if (signal.size() < static_cast<std::size_t>(n0)) {
    throw FatalError("Fatal error: WAVEHIGHPASS: " + std::to_string(n0) + " samples asked of a signal of " +
                     std::to_string(signal.size()));
  }
  const Cut c = split_cut(cut);
  int levels = 0;
  std::size_t n = 1;
  while (n < static_cast<std::size_t>(n0)) {
    n *= 2;
    ++levels;
  }
  // Without a fraction there is no partial level; a partial level outside 1..levels is never met
  // by the loop.
  const int partial = c.fraction != 0 ? c.whole + 1 : 0;
  if (partial >= 1 && partial <= levels) {
    const std::size_t m = level_block(partial, levels, n).size;
    const int least = least_partial_block(c.fraction, code);
    if (m < static_cast<std::size_t>(least)) {
      throw FatalError("Fatal error: WAVEHIGHPASS: the fraction " + std::to_string(c.fraction) +
                       " needs a level of at least " + std::to_string(least) + " values; level " +
                       std::to_string(partial) + " has " + std::to_string(m));
    }
  }
  if (code != kHaarCode) {
    int copy = code;
    // Loaded before the early return, so n0 = 1 still loads the filter.
    PWTSET(copy);
  }
  if (levels == 0) return;
  std::vector<float> padded(n, 0.0f);
  std::copy_n(signal.begin(), n0, padded.begin());
  forward(padded, n, code);
  for (int j = 1; j <= levels; ++j) {
    const Block b = level_block(j, levels, n);
    const std::span<float> block(padded.data() + b.first, b.size);
    // E.g. n = 16, cut 1.5: level 1 is kept, half of level 2 is kept, levels 3 and 4 are zeroed.
    if (j <= c.whole) continue;
    if (j == partial) {
      filter_partial_level(block, c.fraction, code);
    } else {
      std::fill(block.begin(), block.end(), 0.0f);
    }
  }
  back(padded, n, code);
  std::copy_n(padded.begin(), n0, signal.begin());
}

}  // namespace libfile
