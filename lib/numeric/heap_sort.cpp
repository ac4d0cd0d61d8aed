/*
 * Sorts arrays ascending in place by heap sort. One generic heap_sort runs over an accessor: Keys
 * for keys alone, or KeysWithCompanion, whose exchanges also swap the int32 companion. heap_sort
 * sifts up each position 2..n to build a max-heap, then exchanges the root with the last position
 * and sifts down what remains. Each public routine checks its count against the length limit and
 * the span sizes before wrapping the spans.
 */
#include "numeric/heap_sort.hpp"

#include <string>
#include <type_traits>

#include "numeric/length_limit.hpp"
#include "runtime/termination.hpp"

namespace libfile {

namespace {

// A count of zero or less passes, as does any size that reaches the count; for example, count 5 on
// a 4-element array throws and names the routine.
void require_length(const char* routine, std::size_t size, int count) {
  if (count > 0 && size < static_cast<std::size_t>(count)) {
    throw FatalError(std::string("Fatal error: ") + routine + ": " + std::to_string(count) +
                     " positions asked of an array of " + std::to_string(size));
  }
}

// Keys alone, or keys with a companion; `exchange(p, q)` swaps 1-based positions.
template <class Key>
struct Keys {
  std::span<Key> keys;
  // Position p maps to index p - 1. Nothing is bounds-checked here, so the callers rely on
  // require_length having run first.
  Key& at(int p) const { return keys[static_cast<std::size_t>(p - 1)]; }
  void exchange(int p, int q) const { SWAP(at(p), at(q)); }
};

template <class Key>
struct KeysWithCompanion {
  std::span<Key> keys;
  std::span<std::int32_t> companion;
  Key& at(int p) const { return keys[static_cast<std::size_t>(p - 1)]; }
  std::int32_t& mate(int p) const { return companion[static_cast<std::size_t>(p - 1)]; }
  void exchange(int p, int q) const {
    if constexpr (std::is_same_v<Key, float>) {
      MSWAP(at(p), at(q), mate(p), mate(q));
    } else {
      MSWAP8(at(p), at(q), mate(p), mate(q));
    }
  }
};

template <class Heap>
void sift_up(const Heap& heap, int i) {
  while (i != 1) {
    const int p = i / 2;
    // A key equal to its parent stops the climb, so equal keys are not exchanged. A not-a-number
    // makes this test false and keeps being exchanged until it reaches the root.
    if (heap.at(i) <= heap.at(p)) return;
    heap.exchange(p, i);
    i = p;
  }
}

template <class Heap>
void sift_down(const Heap& heap, int m) {
  int p = 1;
  int j = 2;
  while (j <= m) {
    // The test j < m keeps j + 1 within the heap. The larger child is chosen so that the key moved
    // up is not smaller than its sibling.
    if (j < m && heap.at(j + 1) > heap.at(j)) ++j;
    if (heap.at(p) >= heap.at(j)) return;
    heap.exchange(p, j);
    p = j;
    // 2j > m exactly when j > m/2; testing first keeps 2j within 32 bits.
    if (j > m / 2) return;
    j = 2 * j;
  }
}

template <class Heap>
void heap_sort(const Heap& heap, int n) {
  // Example with keys 1 3 2: sift_up(2) gives 3 1 2 and sift_up(3) leaves it. Then exchange(1,3)
  // and sift_down(2) give 2 1 3, and exchange(1,2) gives 1 2 3.
  for (int i = 2; i <= n; ++i) sift_up(heap, i);
  for (int i = n; i >= 2; --i) {
    heap.exchange(1, i);
    sift_down(heap, i - 1);
  }
}

}  // namespace

void SWAP(float& a, float& b) {
  const float t = a;
  a = b;
  b = t;
}

void MSWAP(float& a, float& b, std::int32_t& ia, std::int32_t& ib) {
  SWAP(a, b);
  const std::int32_t t = ia;
  ia = ib;
  ib = t;
}

// SWAP takes floats, so the double keys are exchanged here directly.
void MSWAP8(double& a, double& b, std::int32_t& ia, std::int32_t& ib) {
  const double t = a;
  a = b;
  b = t;
  const std::int32_t s = ia;
  ia = ib;
  ib = s;
}

void UP(std::span<float> keys, int i) {
  refuse_beyond_length_limit("UP", "i", i);
  require_length("UP", keys.size(), i);
  // With i below 1, sift_up would never reach position 1 and would read position 0, outside the
  // span, so such an i is ignored.
  if (i >= 1) sift_up(Keys<float>{keys}, i);
}

void DOWN(std::span<float> keys, int m) {
  refuse_beyond_length_limit("DOWN", "m", m);
  require_length("DOWN", keys.size(), m);
  // No guard is needed here: sift_down starts with j = 2, so any m below 2 leaves its loop
  // unentered.
  sift_down(Keys<float>{keys}, m);
}

void TREEUP(std::span<float> keys, int n) {
  refuse_beyond_length_limit("TREEUP", "n", n);
  require_length("TREEUP", keys.size(), n);
  heap_sort(Keys<float>{keys}, n);
}

void MUP(std::span<float> keys, std::span<std::int32_t> companion, int i) {
  refuse_beyond_length_limit("MUP", "i", i);
  require_length("MUP", keys.size(), i);
  require_length("MUP", companion.size(), i);
  if (i >= 1) sift_up(KeysWithCompanion<float>{keys, companion}, i);
}

void MDOWN(std::span<float> keys, std::span<std::int32_t> companion, int m) {
  refuse_beyond_length_limit("MDOWN", "m", m);
  require_length("MDOWN", keys.size(), m);
  require_length("MDOWN", companion.size(), m);
  sift_down(KeysWithCompanion<float>{keys, companion}, m);
}

void MTREEUP(std::span<float> keys, std::span<std::int32_t> companion, int n) {
  refuse_beyond_length_limit("MTREEUP", "n", n);
  require_length("MTREEUP", keys.size(), n);
  require_length("MTREEUP", companion.size(), n);
  heap_sort(KeysWithCompanion<float>{keys, companion}, n);
}

void MUP8(std::span<double> keys, std::span<std::int32_t> companion, int i) {
  refuse_beyond_length_limit("MUP8", "i", i);
  require_length("MUP8", keys.size(), i);
  require_length("MUP8", companion.size(), i);
  if (i >= 1) sift_up(KeysWithCompanion<double>{keys, companion}, i);
}

void MDOWN8(std::span<double> keys, std::span<std::int32_t> companion, int m) {
  refuse_beyond_length_limit("MDOWN8", "m", m);
  require_length("MDOWN8", keys.size(), m);
  require_length("MDOWN8", companion.size(), m);
  sift_down(KeysWithCompanion<double>{keys, companion}, m);
}

void MTREEUP8(std::span<double> keys, std::span<std::int32_t> companion, int n) {
  refuse_beyond_length_limit("MTREEUP8", "n", n);
  require_length("MTREEUP8", keys.size(), n);
  require_length("MTREEUP8", companion.size(), n);
  heap_sort(KeysWithCompanion<double>{keys, companion}, n);
}

}  // namespace libfile
