/*
 * Splits the wavelet detail of each level into 1, 2, 4 or 8 bands and writes each band as a row of
 * a band array. The four ORTWAVEPACKET routines differ only in the band count they pass to
 * band_series, which validates, pads the signal to a power of two, loads the filter, transforms
 * once, and hands each level's detail to split_level. For two or more bands, split_level builds
 * sub-transforms of the detail with a LevelSplitter, whose band method turns one kept run of them
 * back into a series of the level's length; spread then stretches each band over the columns.
 */
#include "wavelet/wave_packet.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "numeric/length_limit.hpp"
#include "runtime/termination.hpp"
#include "wavelet/pyramid.hpp"
#include "wavelet/wavelet_filter.hpp"

namespace libfile {

namespace {

constexpr int kHaarCode = 2;

using Series = std::vector<float>;

// Ranges below are 0-based, [from, to): the 1-based run a..b is [a - 1, b).

// After the back transform of the current array, it goes into an array of
// `length` values at `offset`, which is transformed back in turn.
struct Nesting {
  std::size_t length;
  std::size_t offset;
};

// One band: the kept run of a transformed array and the nestings up to length m.
struct BandRecipe {
  // Points into a series local to split_level, which outlives every band call made there.
  const Series* source;
  std::size_t from;
  std::size_t to;
  std::vector<Nesting> nestings;
};

class LevelSplitter {
 public:
  explicit LevelSplitter(int code) : code_(code) {}

  void forward(Series& v) const { pyramid_transform(v, static_cast<int>(v.size()), code_, 1); }
  void back(Series& v) const { pyramid_transform(v, static_cast<int>(v.size()), code_, -1); }

  Series forward_copy(const Series& v, std::size_t from, std::size_t to) const {
    Series s(v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(to));
    forward(s);
    return s;
  }

  Series band(const BandRecipe& r) const {
    // Everything outside [from, to) is zero, so the back transform yields the part of the signal
    // that run alone carries.
    Series e(r.source->size(), 0.0f);
    std::copy(r.source->begin() + static_cast<std::ptrdiff_t>(r.from),
              r.source->begin() + static_cast<std::ptrdiff_t>(r.to),
              e.begin() + static_cast<std::ptrdiff_t>(r.from));
    back(e);
    for (const Nesting& n : r.nestings) {
      Series outer(n.length, 0.0f);
      // Each nesting places the series at its offset within a zero array, where the sub-transform
      // that produced it sat in the larger transform, and transforms back once more; in every
      // recipe built here the last length is m.
      std::copy(e.begin(), e.end(), outer.begin() + static_cast<std::ptrdiff_t>(n.offset));
      e = std::move(outer);
      back(e);
    }
    return e;
  }

 private:
  int code_;
};

// Calls emit(E) for each band of a level's detail d (m values), in row order.
template <class Emit>
void split_level(int bands_per_level, const Series& d, const LevelSplitter& s, Emit emit) {
  const std::size_t m = d.size();
  if (bands_per_level == 1) {
    emit(d);
    return;
  }
  // Bands from 2 up start from the full pyramid p of the detail; counts other than 1, 2 or 4 take
  // the 8-band path.
  Series p = d;
  s.forward(p);
  if (bands_per_level == 2) {
    emit(s.band({&p, 0, m / 2, {}}));
    emit(s.band({&p, m / 2, m, {}}));
    return;
  }
  if (bands_per_level == 4) {
    const Series g = s.forward_copy(p, m / 2, m);
    const std::vector<Nesting> into_p = {{m, m / 2}};
    emit(s.band({&p, 0, m / 4, {}}));
    emit(s.band({&p, m / 4, m / 2, {}}));
    // g is the pyramid of p's upper half; its two halves are emitted upper first.
    emit(s.band({&g, m / 4, m / 2, into_p}));
    emit(s.band({&g, 0, m / 4, into_p}));
    return;
  }
  const Series q2 = s.forward_copy(p, m / 4, m / 2);
  const Series g = s.forward_copy(p, m / 2, m);
  const Series q3 = s.forward_copy(g, m / 4, m / 2);
  const std::vector<Nesting> q2_into_p = {{m, m / 4}};
  // q3 comes from g, so its bands are nested twice: into g's length at m/4, then into p's at m/2.
  const std::vector<Nesting> q3_into_g = {{m / 2, m / 4}, {m, m / 2}};
  const std::vector<Nesting> g_into_p = {{m, m / 2}};
  emit(s.band({&p, 0, m / 8, {}}));
  emit(s.band({&p, m / 8, m / 4, {}}));
  emit(s.band({&q2, m / 8, m / 4, q2_into_p}));
  emit(s.band({&q2, 0, m / 8, q2_into_p}));
  emit(s.band({&q3, 0, m / 8, q3_into_g}));
  emit(s.band({&q3, m / 8, m / 4, q3_into_g}));
  // G(1..m/4) is already the pyramid of the smooth half of G's first step, so
  // its coarse part and its finest detail are the two halves of G's lower half.
  emit(s.band({&g, 0, m / 8, g_into_p}));
  emit(s.band({&g, m / 8, m / 4, g_into_p}));
}

struct Request {
  const char* routine;
  int bands_per_level;
  std::span<const float> signal;
  int n0;
  int code;
  int first_level;
  int last_level;
  int rows;
  int min_count;
  std::span<float> bands;
};

[[noreturn]] void refuse(const Request& q, const std::string& what) {
  throw FatalError(std::string("Fatal error: ") + q.routine + ": " + what);
}

void check(const Request& q) {
  if (q.n0 < 2 || q.n0 > kMostElements) refuse(q, "N0 = " + std::to_string(q.n0) + " is outside 2..2^30");
  if (q.first_level < 1 || q.last_level < q.first_level) {
    refuse(q, "the levels " + std::to_string(q.first_level) + " to " + std::to_string(q.last_level) +
                  " are no window");
  }
  refuse_beyond_length_limit(q.routine, "R", q.rows);
  if (q.rows < 1) refuse(q, "the row dimension " + std::to_string(q.rows) + " is below 1");
  if (q.min_count < 1) refuse(q, "the minimum count " + std::to_string(q.min_count) + " is below 1");
  if (q.signal.size() < static_cast<std::size_t>(q.n0)) {
    refuse(q, std::to_string(q.n0) + " samples asked of a signal of " + std::to_string(q.signal.size()));
  }
  // n0 / 2 columns, one per pair of samples, for each of R rows, counted in 64 bits.
  const std::uint64_t cells = static_cast<std::uint64_t>(q.rows) * static_cast<std::uint64_t>(q.n0 / 2);
  if (q.bands.size() < cells) {
    refuse(q, "the band array holds " + std::to_string(q.bands.size()) + " of " + std::to_string(cells) +
                  " values");
  }
}

// The last kept level: the one before the first whose real-data count is below B*M.
int last_kept_level(const Request& q, std::size_t n) {
  const float ratio = static_cast<float>(static_cast<double>(q.n0) / static_cast<double>(n));
  // E.g. n0 = 100, n = 128, B = 2, minimum count 10: the counts 50 and 25 at levels 1 and 2 pass,
  // 12 at level 3 fails, so level 2 is the last kept.
  const std::int64_t needed = static_cast<std::int64_t>(q.bands_per_level) * q.min_count;
  for (int j = q.first_level; j <= q.last_level; ++j) {
    // Shifting by 64 or more is undefined, so far levels count 0; since needed is at least 1, such
    // a level always ends the window, and no level beyond log2 n is kept.
    const std::size_t m = j < 63 ? n >> j : 0;
    const auto count = static_cast<std::int64_t>(static_cast<double>(m) * static_cast<double>(ratio));
    if (count < needed) return j - 1;
  }
  return q.last_level;
}

// Writes e, a band of level j, over row k (1-based) of the band array.
void spread(const Request& q, const Series& e, int j, int k) {
  const std::size_t span_of_coefficient = std::size_t{1} << (j - 1);
  const std::size_t columns = static_cast<std::size_t>(q.n0 / 2);
  const std::size_t rows = static_cast<std::size_t>(q.rows);
  for (std::size_t t = 0; t < columns; ++t) {
    // The band array is column-major with R rows; a coefficient of level j covers 2^(j-1) columns,
    // e.g. at level 2 columns 0, 1 take e[0] and 2, 3 take e[1].
    q.bands[static_cast<std::size_t>(k - 1) + t * rows] = e[t / span_of_coefficient];
  }
}

void band_series(const Request& q, int& row_count) {
  check(q);
  // n starts at 2, so n0 = 2 still has one level.
  std::size_t n = 2;
  while (n < static_cast<std::size_t>(q.n0)) n *= 2;
  std::vector<float> c(n, 0.0f);
  std::copy_n(q.signal.begin(), q.n0, c.begin());
  const int last = last_kept_level(q, n);
  // The rows the window would fill; 0 when the first level already fails, and set to R below once
  // the rows run out.
  row_count = q.bands_per_level * (last - q.first_level + 1);
  if (q.code != kHaarCode) {
    int copy = q.code;
    PWTSET(copy);
  }
  pyramid_transform(c, static_cast<int>(n), q.code, 1);
  const LevelSplitter splitter(q.code);
  int k = 0;
  for (int j = q.first_level; j <= last && k < q.rows; ++j) {
    const std::size_t m = n >> j;
    const Series d(c.begin() + static_cast<std::ptrdiff_t>(m),
                   c.begin() + static_cast<std::ptrdiff_t>(2 * m));
    split_level(q.bands_per_level, d, splitter, [&](const Series& e) {
      // Bands past the R-th are computed but not written.
      if (k == q.rows) return;
      ++k;
      spread(q, e, j, k);
    });
    if (k == q.rows) row_count = q.rows;
  }
}

}  // namespace

// One band per level: the detail itself, spread over the columns as it stands.
void ORTWAVEPACKET1(std::span<const float> signal, int n0, int code, int first_level, int last_level,
                    int rows, int min_count, std::span<float> bands, int& row_count) {
  band_series({"ORTWAVEPACKET1", 1, signal, n0, code, first_level, last_level, rows, min_count, bands},
              row_count);
}

void ORTWAVEPACKET2(std::span<const float> signal, int n0, int code, int first_level, int last_level,
                    int rows, int min_count, std::span<float> bands, int& row_count) {
  band_series({"ORTWAVEPACKET2", 2, signal, n0, code, first_level, last_level, rows, min_count, bands},
              row_count);
}

void ORTWAVEPACKET4(std::span<const float> signal, int n0, int code, int first_level, int last_level,
                    int rows, int min_count, std::span<float> bands, int& row_count) {
  band_series({"ORTWAVEPACKET4", 4, signal, n0, code, first_level, last_level, rows, min_count, bands},
              row_count);
}

void ORTWAVEPACKET8(std::span<const float> signal, int n0, int code, int first_level, int last_level,
                    int rows, int min_count, std::span<float> bands, int& row_count) {
  band_series({"ORTWAVEPACKET8", 8, signal, n0, code, first_level, last_level, rows, min_count, bands},
              row_count);
}

}  // namespace libfile
