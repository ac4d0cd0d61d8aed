// The one limit on the lengths, orders and counts the library's routines take.
//
// A routine refuses a length, order or count above kMostElements with a
// FatalError naming itself, before it changes anything. Within the limit,
// n + 1, 2n and (n + 1)/2 fit in int, so 1-based loops and positions never
// overflow; products of two sizes (a matrix's leading dimension times its
// columns) are formed in 64 bits. A routine that takes only powers of two
// keeps within it by that alone: the largest power of two in int is 2^30.
#pragma once

#include <cstdint>

namespace libfile {

inline constexpr int kMostElements = 1 << 30;

namespace detail {
[[noreturn]] void refuse_above_length_limit(const char* routine, const char* name, std::int64_t value);
}  // namespace detail

// Throws FatalError "Fatal error: <routine>: <name> = <value> is above 2^30"
// when value > kMostElements; returns otherwise. Inline: one comparison on the
// path that passes.
inline void refuse_beyond_length_limit(const char* routine, const char* name, std::int64_t value) {
  if (value > kMostElements) [[unlikely]]
    detail::refuse_above_length_limit(routine, name, value);
}

}  // namespace libfile
