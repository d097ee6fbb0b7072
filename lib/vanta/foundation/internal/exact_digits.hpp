// The significant digits of a double as printf rounds them, in exact
// integer arithmetic: the fast path of the E fields.
#pragma once

#include <cstdint>

namespace vanta {

// The d significant digits (1 <= d <= 9) of |value| rounded as printf
// rounds (the exact binary value, ties to even), and the decimal exponent E
// with 10^(E-1) <= the rounded value < 10^E.  False for zero, subnormal
// values and magnitudes outside about 1e-18 to 1e38, which the caller
// formats another way.
bool exact_digits(double value, int d, std::uint64_t& digits, int& exponent);

}  // namespace vanta
