// The texts of the description checks' messages.
#include <cmath>
#include <cstdlib>

#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/store/internal/checks.hpp"

namespace vanta::detail {

// Builds the E field by hand so the exponent can carry `letter`: printf gives d digits after the
// point, the exponent is parsed back, and up to 99 it becomes letter, sign and two digits, beyond
// that sign and three digits with no letter. The result is right-aligned in w columns, or w
// asterisks when too long; for example 1234.5 with w 14 and d 6 gives "1.234500E+03" after two
// blanks.
std::string scaled_e(double value, int w, int d, char letter) {
  if (!std::isfinite(value)) return fmt_e(value, w, d);
  std::string text = strprintf("%.*E", d, value);
  const std::size_t e = text.find('E');
  const int exponent = std::atoi(text.c_str() + e + 1);
  const int mag = std::abs(exponent);
  std::string tail = mag <= 99 ? strprintf("%c%c%02d", letter, exponent < 0 ? '-' : '+', mag)
                               : strprintf("%c%03d", exponent < 0 ? '-' : '+', mag);
  text = text.substr(0, e) + tail;
  if (static_cast<int>(text.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

std::string trimmed(std::string_view text) { return std::string(trim(text)); }

std::string layout1(std::string_view label, long long value, std::string_view tail) {
  return std::string(label) + right(value, 10) + "  " + std::string(tail);
}
std::string layout2(std::string_view label, double value, std::string_view tail) {
  return std::string(label) + detail::general_field(value) + "  " + std::string(tail);
}
std::string layout3(std::string_view list, int later, int earlier, std::string_view name, std::string_view file) {
  return "Variable name " + std::string(list) + "(" + right(later, 5) + "  ) = " + quoted(trim(name)) +
         " duplicates " + std::string(list) + "(" + right(earlier, 5) + "  ) = " + quoted(trim(name)) +
         " in file " + quoted(trim(file));
}

std::string tail_for(std::string_view file) { return "for file " + quoted(trim(file)); }
std::string tail_in(std::string_view file) { return "in file " + quoted(trim(file)); }

// Always 14 columns. k is taken from the value already rounded to 7 digits, so 9999999.6 prints as
// 1.000000e+07, has k 8 and takes the E form. k from 0 to 7, values in [0.1, 1e7), gives fixed
// form with 7-k decimals plus four blanks: 123.4567 has k 3 and becomes "  123.4567    ". Zero
// takes the E form.
std::string general_field(double value) {
  if (!std::isfinite(value)) return fmt_e(value, 14, 6);
  int k = 0;  // decimal exponent of the value rounded to 7 digits: in [10^(k-1), 10^k)
  if (value != 0.0) {
    const std::string sci = strprintf("%.6e", std::fabs(value));
    k = std::atoi(sci.c_str() + sci.find('e') + 1) + 1;
  }
  if (value != 0.0 && k >= 0 && k <= 7) return fmt_f(value, 10, 7 - k) + "    ";
  return scaled_e(value, 14, 6, 'E');
}

}  // namespace vanta::detail
