// The texts of the description checks' messages: their number fields and
// the layouts their lines take.
#pragma once

#include <string>
#include <string_view>

namespace vanta::detail {

// A real in the checks' 14-column general field with 7 significant digits:
// fixed notation for magnitudes from 0.1 to below 1e7 (four blanks where the
// exponent would be), otherwise d.ddddddE+xx right-aligned.
std::string general_field(double value);

// d.ddd...E+xx with one digit before the point and `d` after, right-aligned
// in `w` columns; exponents beyond two digits drop the letter.
std::string scaled_e(double value, int w, int d, char letter);

std::string trimmed(std::string_view text);

// The four message layouts of the description checks: a label with an
// integer, a label with a real, a duplicated variable name.
std::string layout1(std::string_view label, long long value, std::string_view tail);
std::string layout2(std::string_view label, double value, std::string_view tail);
std::string layout3(std::string_view list, int later, int earlier, std::string_view name, std::string_view file);

// The endings "for file" and "in file" with the quoted name.
std::string tail_for(std::string_view file);
std::string tail_in(std::string_view file);

}  // namespace vanta::detail
