#include "vanta/foundation/fortran_io.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vanta/foundation/text.hpp"
#include "vanta/foundation/units.hpp"

namespace vanta {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool ends_value(char c) { return is_space(c) || c == ',' || c == '/'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool parse_int(std::string_view t, int& out) {
  std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
  if (i == t.size()) return false;
  for (std::size_t k = i; k < t.size(); ++k)
    if (!is_digit(t[k])) return false;
  long long v = 0;
  const char* first = t.data() + i;
  auto [p, ec] = std::from_chars(first, t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) return false;
  if (t[0] == '-') v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

bool is_word(std::string_view t, std::string_view word) {
  if (t.size() != word.size()) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = (t[i] >= 'a' && t[i] <= 'z') ? static_cast<char>(t[i] - 'a' + 'A') : t[i];
    if (c != word[i]) return false;
  }
  return true;
}

// Checks the Fortran real forms and writes them into `out` (room for
// t.size() + 1 characters) in the form from_chars and strtod read: digits
// with an optional point, an optional exponent introduced by E, D or Q (or
// by a bare sign), and the words INF, INFINITY and NAN; a leading plus sign
// is dropped.  Returns the length written, or 0 when the text is no real.
std::size_t normalise_real(std::string_view t, char* out) {
  std::size_t n = 0, i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    if (t[i] == '-') out[n++] = '-';
    ++i;
  }
  const std::string_view rest = t.substr(i);
  for (std::string_view word : {"INF", "INFINITY", "NAN"}) {
    if (is_word(rest, word)) {
      std::memcpy(out + n, word.data(), word.size());
      return n + word.size();
    }
  }
  int mantissa_digits = 0;
  while (i < t.size() && is_digit(t[i])) { out[n++] = t[i++]; ++mantissa_digits; }
  if (i < t.size() && t[i] == '.') {
    out[n++] = t[i++];
    while (i < t.size() && is_digit(t[i])) { out[n++] = t[i++]; ++mantissa_digits; }
  }
  if (mantissa_digits == 0) return 0;
  if (i == t.size()) return n;
  const char c = t[i];
  if (c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q') {
    ++i;
  } else if (c != '+' && c != '-') {
    return 0;
  }
  out[n++] = 'e';
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) out[n++] = t[i++];
  int exponent_digits = 0;
  while (i < t.size() && is_digit(t[i])) { out[n++] = t[i++]; ++exponent_digits; }
  return exponent_digits > 0 && i == t.size() ? n : 0;
}

// A scratch buffer of `size` characters: on the stack when it is small.
template <class F>
auto with_scratch(std::size_t size, F&& f) {
  if (size <= 512) {
    char small[512];
    return f(small);
  }
  std::string big(size, '\0');
  return f(big.data());
}

template <class Real>
bool parse_real(std::string_view t, Real& out) {
  return with_scratch(t.size() + 2, [&](char* text) {
    const std::size_t n = normalise_real(t, text);
    if (n == 0) return false;
    Real v;
    const auto [end, ec] = std::from_chars(text, text + n, v);
    if (ec == std::errc() && end == text + n) {
      out = v;
      return true;
    }
    // Out of range (or a word from_chars does not take): strtod decides,
    // so that a value too small for the type reads as zero or a subnormal
    // while one too large is an input error.
    text[n] = '\0';
    errno = 0;
    char* stop = nullptr;
    if constexpr (std::is_same_v<Real, float>)
      v = std::strtof(text, &stop);
    else
      v = std::strtod(text, &stop);
    if (stop != text + n) return false;
    if (errno == ERANGE && std::isinf(v)) return false;  // overflow is an input error
    out = v;
    return true;
  });
}

bool convert(std::string_view token, bool quoted, const ListTarget& target) {
  return std::visit(
      [&](auto* p) -> bool {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, std::string>) {
          p->assign(token);
          return true;
        } else if (quoted) {
          return false;
        } else if constexpr (std::is_same_v<T, int>) {
          return parse_int(token, *p);
        } else {
          return parse_real(token, *p);
        }
      },
      target);
}

// Lines of a unit.
struct UnitLines {
  int unit;
  int next(std::string& line) { return unit_read_line(unit, line); }
  long number() const { return unit_lines_read(unit); }
};

// One text taken as the only line.
struct TextLines {
  std::string_view text;
  bool given = false;
  int next(std::string& line) {
    if (given) return IOSTAT_END;
    given = true;
    line.assign(text);
    return 0;
  }
  long number() const { return 1; }
};

template <class Lines>
class ListParser {
 public:
  explicit ListParser(Lines lines) : lines_(lines) {}

  ListResult run(std::span<const ListTarget> targets) {
    ListResult r;
    std::size_t next = 0;
    bool after_value = false;  // a value was read and its separator not yet seen
    while (next < targets.size()) {
      const int status = skip_blanks();
      if (status != 0) return finish(r, status, next);
      if (r.first_line == 0) r.first_line = lines_.number();
      const char c = line_[pos_];
      if (c == '/') return finish(r, 0, next);
      if (c == ',') {
        ++pos_;
        if (!after_value) ++next;  // null value: the target keeps its value
        after_value = false;
        continue;
      }
      std::string_view token;
      bool quoted = false;
      if (c == '\'' || c == '"') {
        quoted = true;
        const std::size_t start = pos_;
        if (!std::holds_alternative<std::string*>(targets[next])) {
          // A number is never looked for beyond its line: an unclosed quote
          // there must not take the lines after it.
          if (!read_quoted_on_line(c)) {
            r.bad_text = line_.substr(start);
            pos_ = line_.size();
            return finish(r, 1, next);
          }
        } else if (const int status = read_quoted(c); status != 0) {
          // The input ended inside the text (or could not be read).
          if (status == IOSTAT_END) r.bad_text = first_line_of_text_;
          return finish(r, status == IOSTAT_END ? 1 : status, next);
        }
        token = text_;
      } else {
        const std::size_t start = pos_;
        while (pos_ < line_.size() && !ends_value(line_[pos_])) ++pos_;
        token = std::string_view(line_).substr(start, pos_ - start);
      }
      // r*value and r* (r null values)
      std::size_t repeat = 1;
      if (!quoted) {
        const auto star = token.find('*');
        int count = 0;
        if (star != std::string_view::npos && star > 0 && parse_int(token.substr(0, star), count) && count > 0 &&
            token[0] != '+' && token[0] != '-') {
          repeat = static_cast<std::size_t>(count);
          token.remove_prefix(star + 1);
          if (token.empty()) {
            next += repeat;
            after_value = true;
            continue;
          }
        }
      }
      for (std::size_t k = 0; k < repeat && next < targets.size(); ++k, ++next) {
        if (!convert(token, quoted, targets[next])) {
          r.bad_text = std::string(token);
          return finish(r, 1, next);
        }
      }
      after_value = true;
    }
    return finish(r, 0, targets.size());
  }

 private:
  ListResult& finish(ListResult& r, int status, std::size_t filled) {
    r.status = status;
    r.values_read = static_cast<int>(filled);
    r.line = lines_.number();
    return r;
  }

  // Moves to the next non-blank character, reading lines as needed.
  int skip_blanks() {
    for (;;) {
      while (have_line_ && pos_ < line_.size() && is_space(line_[pos_])) ++pos_;
      if (have_line_ && pos_ < line_.size()) return 0;
      const int status = lines_.next(line_);
      if (status != 0) return status;
      have_line_ = true;
      pos_ = 0;
    }
  }

  // The quoted text starting at pos_ into text_; a doubled quote stands for
  // one.  False when the line ends first.
  bool quoted_part(char quote) {
    while (pos_ < line_.size()) {
      const char c = line_[pos_++];
      if (c == quote) {
        if (pos_ < line_.size() && line_[pos_] == quote) {
          text_.push_back(quote);
          ++pos_;
          continue;
        }
        return true;
      }
      text_.push_back(c);
    }
    return false;
  }

  // A quoted text that must close on its own line: false when it does not.
  bool read_quoted_on_line(char quote) {
    text_.clear();
    ++pos_;
    return quoted_part(quote);
  }

  // A quoted text left open at the end of a line goes on at the start of the
  // next (the line end is not part of it); the input ending first is
  // reported with the text's first line.
  int read_quoted(char quote) {
    text_.clear();
    first_line_of_text_.clear();
    const std::size_t start = pos_++;
    if (quoted_part(quote)) return 0;
    first_line_of_text_ = line_.substr(start);
    for (;;) {
      const int status = lines_.next(line_);
      if (status != 0) return status;
      pos_ = 0;
      if (quoted_part(quote)) {
        first_line_of_text_.clear();
        return 0;
      }
    }
  }

  Lines lines_;
  std::string line_;
  std::string text_;                // the last quoted text read
  std::string first_line_of_text_;  // a quoted text's first line while it stays open
  std::size_t pos_ = 0;
  bool have_line_ = false;
};

}  // namespace

ListResult read_list(int unit, std::span<const ListTarget> targets) {
  return ListParser<UnitLines>(UnitLines{unit}).run(targets);
}

ListResult read_list(int unit, std::initializer_list<ListTarget> targets) {
  return read_list(unit, std::span<const ListTarget>(targets.begin(), targets.size()));
}

ListResult read_list(std::string_view text, std::span<const ListTarget> targets) {
  return ListParser<TextLines>(TextLines{text}).run(targets);
}

ListResult read_list(std::string_view text, std::initializer_list<ListTarget> targets) {
  return read_list(text, std::span<const ListTarget>(targets.begin(), targets.size()));
}

// ---------------------------------------------------------------- output --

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

using u128 = unsigned __int128;

// 10^0 .. 10^38, every one exact.
const std::array<u128, 39>& powers_of_ten() {
  static const std::array<u128, 39> table = [] {
    std::array<u128, 39> t{};
    t[0] = 1;
    for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
    return t;
  }();
  return table;
}

// The d significant digits (1 <= d <= 9) of |value| rounded as printf
// rounds (the exact binary value, ties to even), and the decimal exponent E
// with 10^(E-1) <= the rounded value < 10^E, in exact integer arithmetic.
// False for zero, subnormal values and magnitudes outside about 1e-18 to
// 1e38, which the caller formats another way.
bool exact_digits(double value, int d, std::uint64_t& digits, int& exponent) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased == 0 || biased == 0x7FF || d < 1 || d > 9) return false;
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int x = biased - 1075;  // |value| = m * 2^x
  const auto& ten = powers_of_ten();
  const u128 low = ten[static_cast<std::size_t>(d - 1)], high = ten[static_cast<std::size_t>(d)];
  // |value| lies in [2^k, 2^(k+1)), k = x + 52: the exponent is
  // floor(k log10(2)) + 1 or one more.  78913 / 2^18 is log10(2) closely
  // enough for every k of a double (the shift rounds toward minus infinity).
  int e = ((x + 52) * 78913 >> 18) + 1;
  // Which of the two, by the nearest double to 10^e (a wrong guess next to
  // a power of ten is put right below).
  static const std::array<double, 80> near_ten = [] {
    std::array<double, 80> t{};
    for (int i = 0; i < 80; ++i) t[static_cast<std::size_t>(i)] = std::pow(10.0, i - 40);
    return t;
  }();
  if (e >= -40 && e < 40 && std::fabs(value) >= near_ten[static_cast<std::size_t>(e + 40)]) ++e;
  // Values from single-precision data have 29 trailing zero bits, and then
  // the product fits in 64 bits.
  const int zeros = __builtin_ctzll(m);
  const std::uint64_t m_short = m >> zeros;
  const int x_short = x + zeros;
  static const std::array<std::uint64_t, 20> fits = [] {  // the largest m with m * 10^p in 64 bits
    std::array<std::uint64_t, 20> t{};
    std::uint64_t power = 1;
    for (std::size_t i = 0; i < t.size(); ++i, power *= 10) t[i] = UINT64_MAX / power;
    return t;
  }();
  for (int attempt = 0; attempt < 3; ++attempt) {
    // q = |value| * 10^(d-e) = num / den, exactly.
    const int p = d - e;
    u128 whole, rest, den;
    if (p >= 0 && p <= 19 && x_short < 0 && x_short > -64 && m_short <= fits[static_cast<std::size_t>(p)]) {
      const std::uint64_t num = m_short * static_cast<std::uint64_t>(ten[static_cast<std::size_t>(p)]);
      const int shift = -x_short;
      den = static_cast<u128>(1) << shift;
      whole = num >> shift;
      rest = num & ((std::uint64_t{1} << shift) - 1);
    } else if (p >= 0) {  // a power of two below: a shift
      if (x >= 0 || p > 22 || -x > 126) return false;
      const u128 num = static_cast<u128>(m) * ten[static_cast<std::size_t>(p)];
      den = static_cast<u128>(1) << -x;
      whole = num >> -x;
      rest = num & (den - 1);
    } else {
      u128 num;
      if (x >= 0) {
        if (x > 74 || -p > 38) return false;
        num = static_cast<u128>(m) << x;
        den = ten[static_cast<std::size_t>(-p)];
      } else {
        if (-p > 22) return false;
        num = m;
        den = ten[static_cast<std::size_t>(-p)] << -x;
      }
      whole = num / den;
      rest = num - whole * den;
    }
    if (whole < low) {
      --e;
      continue;
    }
    if (whole >= high) {
      ++e;
      continue;
    }
    u128 rounded = whole;
    if (2 * rest > den || (2 * rest == den && (whole & 1) != 0)) ++rounded;
    if (rounded == high) {  // 9.99..5 rounds up to the next power of ten
      rounded = low;
      ++e;
    }
    digits = static_cast<std::uint64_t>(rounded);
    exponent = e;
    return true;
  }
  return false;
}

}  // namespace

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
  return field(w, [&](char* out) { put_i(out, value, w, min_digits); });
}

std::string fmt_f(double value, int w, int d) {
  return field(w, [&](char* out) { put_f(out, value, w, d); });
}

std::string fmt_e(double value, int w, int d) {
  return field(w, [&](char* out) { put_e(out, value, w, d); });
}

std::string fmt_g(double value, int w, int d) {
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
  if (static_cast<int>(text.size()) >= w) return std::string(text.substr(0, static_cast<std::size_t>(w)));
  return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + std::string(text);
}

namespace {

// The shortest text that reads back as the same value, with ".0" added to
// a whole number so that it reads as a real; returns its length.
template <class Real>
std::size_t shortest_text(Real value, char (&buf)[64]) {
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf - 2, value);
  std::size_t n = ec == std::errc() ? static_cast<std::size_t>(p - buf) : 0;
  bool whole = std::isfinite(value);
  for (std::size_t i = 0; i < n && whole; ++i) whole = buf[i] != '.' && buf[i] != 'e';
  if (whole) {
    buf[n++] = '.';
    buf[n++] = '0';
  }
  return n;
}

}  // namespace

std::string shortest(double value) {
  char buf[64];
  return std::string(buf, shortest_text(value, buf));
}

std::string shortest(float value) {
  char buf[64];
  return std::string(buf, shortest_text(value, buf));
}

void ListLine::item(std::string_view text) {
  line_ += ' ';
  line_ += text;
}

ListLine& ListLine::operator<<(std::string_view text) {
  item(text);
  return *this;
}

ListLine& ListLine::operator<<(int value) { return *this << static_cast<long long>(value); }

ListLine& ListLine::operator<<(long long value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  item(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
  return *this;
}

ListLine& ListLine::operator<<(float value) {
  char buf[64];
  item(std::string_view(buf, shortest_text(value, buf)));
  return *this;
}

ListLine& ListLine::operator<<(double value) {
  char buf[64];
  item(std::string_view(buf, shortest_text(value, buf)));
  return *this;
}

}  // namespace vanta
