// Singular value decomposition of an M x N matrix in single precision:
// Householder reduction to a real, non-negative upper bidiagonal matrix,
// implicitly shifted QR sweeps, a selection sort of the singular values and
// the back transformation of the vectors, so that A = U diag(S) V^H.
//
// Arrays are stored column by column; element (i, j), counted from 1, of an
// array with leading dimension ld is at index (i - 1) + (j - 1) * ld.
//
//   a   L1 x L2 (in) columns 1..N the matrix (rows 1..M), columns N+1..N+P the
//       further columns. (out) columns 1..N the reduction data; rows 1..N of
//       each further column U^H times it in the order of S, rows N+1..M its
//       components along the left columns N+1..M.
//   l1  leading dimension of a and u; 1 <= N <= L1 and M <= L1.
//   l2  leading dimension of v, declared columns of a; N + P <= L2.
//   m   rows of the matrix, >= 0. With N > M the result is that of the
//       matrix extended by zero rows: rows M+1..N of columns 1..N of a are
//       neither read nor written, those of the further columns are output
//       only, and rows M+1..N of u serve as work space.
//   n   columns of the matrix, >= 1.
//   p   further columns, >= 0.
//   nl  left vectors wanted: 0 (u untouched) or N..L1; columns N+1..NL
//       complete the first N to orthonormal columns.
//   nr  right vectors wanted: 0 (v untouched) or N..L2.
//   s   (out) S(1..N): the singular values, non-negative, non-increasing; of
//       equal values the one first on the diagonal comes first.
//   u   (out) L1 x NL: the left singular vectors, column k for S(k).
//   v   (out) L2 x NR, rows 1..N: the right singular vectors.
//
// Counts or lengths outside these limits are refused with FatalError before
// anything is written; one above 2^30 (kMostElements) is refused first, by
// name. A singular value that does not settle within 75 sweeps ends the call
// with FatalError (the arrays then hold partial results); a not-a-number in
// the matrix ends it with MathDomainError.
//
// A column or row part counts as zero when its squared norm is at most 1.0E-20
// times the largest squared modulus of an element of the matrix, or at most
// 1.0E-20 where that modulus is 1 or more; the QR sweeps stop on elements at
// most 1.0E-6 times the largest d(k) + e(k) of the bidiagonal matrix.
//
// Where a single-precision intermediate would overflow (a squared norm, the
// first element or the factor of a reflection, the tolerance, the shift of a
// sweep and its first rotation), it is carried in double; so are the phase of
// a subnormal first element (its modulus rounded to single would cost it its
// unit length), the reflection factor of a further column that falls below
// the normal range, and a norm, the reflection built on it, or a rotation
// whose length falls below that range; a squared norm or the tolerance below
// it is rounded to 24 bits keeping its exponent. Every other result keeps the
// bits of the
// single-precision method. So finite matrices whose singular values lie within
// the single range (up to about 3.4e38) decompose, however far their elements
// spread; the matrix times 2^k gives S times 2^k, to rounding, for every k
// that keeps its elements normal and S(1) within that range; a singular value
// beyond it ends the call with MathDomainError, never with finite values. The
// first element of a reflection that exceeds the single range is left in a as
// an infinity. Where S(1) exceeds about 1e37, U and V may be off by a few units
// in the last place: their reflection factors fall below the normal range.
#pragma once

#include <complex>
#include <span>

namespace libfile {

void CSVD(std::span<std::complex<float>> a, int l1, int l2, int m, int n, int p, int nl, int nr,
          std::span<float> s, std::span<std::complex<float>> u, std::span<std::complex<float>> v);

// The same on real data: the phase factors are signs, no conjugates.
void RSVD(std::span<float> a, int l1, int l2, int m, int n, int p, int nl, int nr, std::span<float> s,
          std::span<float> u, std::span<float> v);

}  // namespace libfile
