// Forward fast Fourier transform, radix 2, in place.
//
// Positions are counted from 1 in these comments. Sign, scale and bin order
// are those of docs/design.md, "Conventions": unscaled, exponent sign minus,
//   X(k) = sum over n of x(n) exp(-2 pi i (n-1)(k-1) / N),
// bins left in transform order.
#pragma once

#include <cstddef>
#include <span>

namespace libfile {

// re, im: the real and imaginary parts, at least n values each (in/out).
// n: the length, a power of two of at least 2; n <= 0 leaves the arrays as they
// are; any other length is refused with FatalError.
// Twiddle factors follow the recurrence u := u * w in double precision from
// w = (cos t, sin t), t = -pi/le1 with pi the single-precision constant; every
// product and sum is carried in double, every stored element rounded to single.
// Memory kept between calls: one twiddle table shared by all lengths (1 MiB,
// detail::FASTF_bytes_kept()), made on the first call; stages beyond it make
// their factors as they go.
// Callers are one thread of control: no caller reaches FASTF from two threads.
void FASTF(std::span<float> re, std::span<float> im, int n);

namespace detail {
// FASTF with its butterflies run in vectors of `width` doubles (2, 4 or 8)
// instead of the widest the processor offers; the bits are the same. For
// tests. False, and the arrays untouched, when the processor lacks the width.
bool FASTF_with_width(std::span<float> re, std::span<float> im, int n, int width);
// The width FASTF runs in on this processor: 8, 4 or 2.
int FASTF_vector_width();
// The bytes FASTF keeps between calls, whatever lengths were transformed.
std::size_t FASTF_bytes_kept();
}  // namespace detail

}  // namespace libfile
