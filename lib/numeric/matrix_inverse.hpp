// Inverse of a real square matrix by Gauss-Jordan elimination with column
// interchanges.
#pragma once

#include <span>

namespace libfile {

// Matrices are n x n, stored column by column (docs/design.md, "Conventions").

// Inverts a in place.
// a: n * n values (in: the matrix; out: its inverse, or the partly
//    transformed state on a degenerate matrix).
// n (in/out): the order; on return the number of elimination steps completed,
//    equal to the order on success. A step fails when its row holds only exact
//    zeros from the diagonal on; then n = step - 1, the columns stay interchanged
//    and the line "ATTENSION: MATRIX DEGENERATES !" is written. A negative order
//    makes n = 0 with that line; an order of 0 does nothing.
// columns (work): n values; entry j holds the original number of the column
//    standing in column j (the identity again after a success).
// Pivot search along the row, largest magnitude, ties to the leftmost column.
// Reciprocal, products and sums in double; every element stored in single.
// When a finite matrix makes a stored element leave the normal single range
// (rows of far apart scales), the elimination is run again from the given
// matrix in double's exponent range with the same single-precision roundings,
// and the result rounded to single: row i scaled by 2^e scales column i of the
// inverse by 2^-e exactly. Every other matrix keeps the single-precision run.
// This takes a copy of the matrix at each call.
// An order above 2^30 and arrays too short for n are refused with FatalError.
void INVRSM(std::span<float> a, int& n, std::span<int> columns);

// Writes the inverse of a into inverse by INVRSM on a work copy; a and n are
// not changed. inverse may be the same array as a. On a degenerate matrix the
// partly transformed copy is delivered and the console line is the only sign.
// An order above 2^30 and arrays too short are refused with FatalError.
void MATRINV(int n, std::span<const float> a, std::span<float> inverse);

}  // namespace libfile
