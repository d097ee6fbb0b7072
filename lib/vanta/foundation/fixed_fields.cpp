// Fixed-width number fields (Iw, Fw.d, Ew.d, Gw.d, Aw), written into a
// caller's buffer or returned as strings.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/exact_digits.hpp"
#include "vanta/foundation/internal/scratch.hpp"
#include "vanta/foundation/text.hpp"

namespace vanta {
namespace {

char* fill(char* out, char c, long long n) {
  if (n <= 0) return out;
  std::memset(out, c, static_cast<std::size_t>(n));
  return out + n;
}

// `text` right-aligned in a field of `w` (> 0); asterisks when it is wider.
char* put_right(char* out, std::string_view text, int w) {
  if (static_cast<long long>(text.size()) > w) return fill(out, '*', w);
  out = fill(out, ' ', w - static_cast<long long>(text.size()));
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Infinity and NaN as Fortran writes them: the longest form that fits.
std::string_view non_finite(double value, int w) {
  if (std::isnan(value)) return "NaN";
  if (value < 0) return w >= 9 ? "-Infinity" : "-Inf";
  return w >= 8 ? "Infinity" : "Inf";
}

// The number `text` (n characters, writable) in a field of `w`: the optional
// zero before the point ("0.25" -> ".25") goes when the text is too wide
// with it.
char* put_number(char* out, char* text, std::size_t n, int w) {
  if (static_cast<long long>(n) > w) {
    const std::size_t zero = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (n > zero + 1 && text[zero] == '0' && text[zero + 1] == '.') {
      std::memmove(text + zero, text + zero + 1, n - zero - 1);
      --n;
    }
  }
  return put_right(out, std::string_view(text, n), w);
}

}  // namespace

char* put_i(char* out, long long value, int w, int min_digits) {
  const ApiGuard api_guard;
  if (w <= 0) return out;
  char digits[24];
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  const auto r = std::to_chars(digits, digits + sizeof digits, magnitude);
  const long long ndigits = r.ptr - digits;
  const long long zeros = std::max(0LL, static_cast<long long>(min_digits) - ndigits);
  const long long size = (value < 0 ? 1 : 0) + zeros + ndigits;
  if (size > w) return fill(out, '*', w);
  out = fill(out, ' ', w - size);
  if (value < 0) *out++ = '-';
  out = fill(out, '0', zeros);
  std::memcpy(out, digits, static_cast<std::size_t>(ndigits));
  return out + ndigits;
}

char* put_f(char* out, double value, int w, int d) {
  const ApiGuard api_guard;
  if (w <= 0) return out;
  if (!std::isfinite(value)) return put_right(out, non_finite(value, w), w);
  const bool keep_point = d == 0;  // F w.0 writes the point: "12."
  if (d < 0) d = 6;                // printf's precision when none is given
  // At most a sign, 309 digits before the point, the point and d decimals.
  return with_scratch(static_cast<std::size_t>(d) + 320, [&](char* text) {
    const auto r = std::to_chars(text, text + d + 318, value, std::chars_format::fixed, d);
    std::size_t n = static_cast<std::size_t>(r.ptr - text);
    if (keep_point) text[n++] = '.';
    return put_number(out, text, n, w);
  });
}


namespace {

// The exponent of an E field: E and two digits, or three digits without
// the E; false when it has more than three.
bool put_exponent(char* text, std::size_t& n, int exponent) {
  const int mag = std::abs(exponent);
  if (mag > 999) return false;
  if (mag <= 99) text[n++] = 'E';
  text[n++] = exponent < 0 ? '-' : '+';
  if (mag > 99) text[n++] = static_cast<char>('0' + mag / 100);
  text[n++] = static_cast<char>('0' + mag / 10 % 10);
  text[n++] = static_cast<char>('0' + mag % 10);
  return true;
}

}  // namespace

char* put_e(char* out, double value, int w, int d) {
  const ApiGuard api_guard;
  if (w <= 0) return out;
  if (!std::isfinite(value)) return put_right(out, non_finite(value, w), w);
  if (d < 1) return fill(out, '*', w);
  // Most values: up to 9 digits from exact integer arithmetic.
  std::uint64_t whole = 0;
  int exponent = 0;
  if (value != 0.0 && exact_digits(value, d, whole, exponent)) {
    // Written in place: [-]0.ddddE+xx, the zero dropped when room is short.
    const bool negative = value < 0;
    int size = (negative ? 1 : 0) + 2 + d + 4;
    const bool zero = size <= w;
    if (!zero) --size;
    if (size > w || std::abs(exponent) > 999) return fill(out, '*', w);
    out = fill(out, ' ', w - size);
    if (negative) *out++ = '-';
    if (zero) *out++ = '0';
    *out++ = '.';
    for (int i = d - 1; i >= 0; --i, whole /= 10) out[i] = static_cast<char>('0' + whole % 10);
    out += d;
    std::size_t n = 0;
    put_exponent(out, n, exponent);
    return out + n;
  }
  return with_scratch(2 * static_cast<std::size_t>(d) + 48, [&](char* text) {
    char* digits = text + d + 24;  // x.yyye+zzz, d significant digits
    std::size_t n = 0;
    if (std::signbit(value) && value != 0.0) text[n++] = '-';
    text[n++] = '0';
    text[n++] = '.';
    if (value == 0.0) {
      std::memset(text + n, '0', static_cast<std::size_t>(d));
      n += static_cast<std::size_t>(d);
    } else {
      // d significant digits, correctly rounded, as x.yyy, then shifted to
      // 0.xyyy with the exponent one higher.
      const auto r = std::to_chars(digits, digits + d + 20, std::fabs(value), std::chars_format::scientific, d - 1);
      const char* e = std::find(digits, r.ptr, 'e');
      for (const char* p = digits; p < e; ++p)
        if (*p != '.') text[n++] = *p;
      const char* q = e + 1;
      const bool negative = *q == '-';
      if (*q == '+' || *q == '-') ++q;
      for (; q < r.ptr; ++q) exponent = exponent * 10 + (*q - '0');
      exponent = (negative ? -exponent : exponent) + 1;
    }
    if (!put_exponent(text, n, exponent)) return fill(out, '*', w);
    return put_number(out, text, n, w);
  });
}

namespace {

template <class Put>
std::string field(int w, Put put) {
  std::string text(static_cast<std::size_t>(std::max(w, 0)), ' ');
  put(text.data());
  return text;
}

}  // namespace

std::string fmt_i(long long value, int w, int min_digits) {
  const ApiGuard api_guard;
  return field(w, [&](char* out) { put_i(out, value, w, min_digits); });
}

std::string fmt_f(double value, int w, int d) {
  const ApiGuard api_guard;
  return field(w, [&](char* out) { put_f(out, value, w, d); });
}

std::string fmt_e(double value, int w, int d) {
  const ApiGuard api_guard;
  return field(w, [&](char* out) { put_e(out, value, w, d); });
}

std::string fmt_g(double value, int w, int d) {
  const ApiGuard api_guard;
  if (!std::isfinite(value) || d < 1) return fmt_e(value, w, d);
  constexpr int n = 4;  // blanks standing in for the exponent field
  int k = 0;            // decimal exponent: value rounded to d digits is in [10^(k-1), 10^k)
  if (value != 0.0) {
    const std::string sci = strprintf("%.*e", d - 1, std::fabs(value));
    k = std::atoi(sci.c_str() + sci.find('e') + 1) + 1;
  }
  if (value == 0.0) return fmt_f(value, w - n, d - 1) + std::string(n, ' ');
  if (k >= 0 && k <= d) return fmt_f(value, w - n, d - k) + std::string(n, ' ');
  return fmt_e(value, w, d);
}

std::string fmt_a(std::string_view text, int w) {
  const ApiGuard api_guard;
  if (static_cast<int>(text.size()) >= w) return std::string(text.substr(0, static_cast<std::size_t>(w)));
  return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + std::string(text);
}

}  // namespace vanta
