// The number field of the description checks' messages.
#pragma once

#include <string>

namespace vanta::detail {

// A real in the checks' 14-column general field with 7 significant digits:
// fixed notation for magnitudes from 0.1 to below 1e7 (four blanks where the
// exponent would be), otherwise d.ddddddE+xx right-aligned.
std::string general_field(double value);

}  // namespace vanta::detail
