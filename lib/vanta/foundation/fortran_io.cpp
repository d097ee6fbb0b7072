#include "vanta/foundation/fortran_io.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "vanta/foundation/text.hpp"
#include "vanta/foundation/units.hpp"

namespace vanta {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool ends_value(char c) { return is_space(c) || c == ',' || c == '/'; }

// Lines come from a unit or from a single text.
using LineSource = std::function<int(std::string&)>;

bool parse_int(std::string_view t, int& out) {
  std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
  if (i == t.size()) return false;
  for (std::size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  long long v = 0;
  const char* first = t.data() + i;
  auto [p, ec] = std::from_chars(first, t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) return false;
  if (t[0] == '-') v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

// Checks the Fortran real forms and rewrites them for strtod: digits with an
// optional point, an optional exponent introduced by E, D or Q (or by a bare
// sign), and the words INF, INFINITY and NAN.
bool normalise_real(std::string_view t, std::string& out) {
  out.clear();
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) out.push_back(t[i++]);
  const std::string word = upper(t.substr(i));
  if (word == "INF" || word == "INFINITY" || word == "NAN") {
    out += word;
    return true;
  }
  int mantissa_digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') { out.push_back(t[i++]); ++mantissa_digits; }
  if (i < t.size() && t[i] == '.') {
    out.push_back(t[i++]);
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') { out.push_back(t[i++]); ++mantissa_digits; }
  }
  if (mantissa_digits == 0) return false;
  if (i == t.size()) return true;
  const char c = t[i];
  if (c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q') {
    ++i;
  } else if (c != '+' && c != '-') {
    return false;
  }
  out.push_back('e');
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) out.push_back(t[i++]);
  int exponent_digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') { out.push_back(t[i++]); ++exponent_digits; }
  return exponent_digits > 0 && i == t.size();
}

template <class Real>
bool parse_real(std::string_view t, Real& out) {
  std::string text;
  if (!normalise_real(t, text)) return false;
  errno = 0;
  char* end = nullptr;
  Real v;
  if constexpr (std::is_same_v<Real, float>)
    v = std::strtof(text.c_str(), &end);
  else
    v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return false;
  if (errno == ERANGE && std::isinf(v)) return false;  // overflow is an input error
  out = v;
  return true;
}

bool convert(std::string_view token, bool quoted, const ListTarget& target) {
  return std::visit(
      [&](auto* p) -> bool {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, std::string>) {
          *p = std::string(token);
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

class ListParser {
 public:
  ListParser(LineSource source, std::function<long()> line_no)
      : source_(std::move(source)), line_no_(std::move(line_no)) {}

  ListResult run(std::span<const ListTarget> targets) {
    ListResult r;
    std::size_t next = 0;
    bool after_value = false;  // a value was read and its separator not yet seen
    while (next < targets.size()) {
      const int status = skip_blanks();
      if (status != 0) return finish(r, status, next);
      const char c = line_[pos_];
      if (c == '/') return finish(r, 0, next);
      if (c == ',') {
        ++pos_;
        if (!after_value) ++next;  // null value: the target keeps its value
        after_value = false;
        continue;
      }
      std::string token;
      bool quoted = false;
      if (c == '\'' || c == '"') {
        quoted = true;
        const int status = read_quoted(c, token);
        if (status != 0) return finish(r, status, next);
      } else {
        const std::size_t start = pos_;
        while (pos_ < line_.size() && !ends_value(line_[pos_])) ++pos_;
        token = line_.substr(start, pos_ - start);
      }
      // r*value and r* (r null values)
      std::size_t repeat = 1;
      if (!quoted) {
        const auto star = token.find('*');
        int count = 0;
        if (star != std::string::npos && star > 0 && parse_int(token.substr(0, star), count) &&
            count > 0 && token[0] != '+' && token[0] != '-') {
          repeat = static_cast<std::size_t>(count);
          token.erase(0, star + 1);
          if (token.empty()) {
            next += repeat;
            after_value = true;
            continue;
          }
        }
      }
      for (std::size_t k = 0; k < repeat && next < targets.size(); ++k, ++next) {
        if (!convert(token, quoted, targets[next])) {
          r.bad_text = token;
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
    r.line = line_no_();
    return r;
  }

  // Moves to the next non-blank character, reading lines as needed.
  int skip_blanks() {
    for (;;) {
      while (have_line_ && pos_ < line_.size() && is_space(line_[pos_])) ++pos_;
      if (have_line_ && pos_ < line_.size()) return 0;
      const int status = source_(line_);
      if (status != 0) return status;
      have_line_ = true;
      pos_ = 0;
    }
  }

  // A quoted text; a doubled quote stands for one.  A text left open at the
  // end of a line goes on at the start of the next (the line end is not
  // part of it); the input ending first is the end of the input.
  int read_quoted(char quote, std::string& token) {
    ++pos_;
    for (;;) {
      while (pos_ < line_.size()) {
        const char c = line_[pos_++];
        if (c == quote) {
          if (pos_ < line_.size() && line_[pos_] == quote) {
            token.push_back(quote);
            ++pos_;
            continue;
          }
          return 0;
        }
        token.push_back(c);
      }
      const int status = source_(line_);
      if (status != 0) return status;
      pos_ = 0;
    }
  }

  LineSource source_;
  std::function<long()> line_no_;
  std::string line_;
  std::size_t pos_ = 0;
  bool have_line_ = false;
};

}  // namespace

ListResult read_list(int unit, std::span<const ListTarget> targets) {
  ListParser parser([unit](std::string& line) { return unit_read_line(unit, line); },
                    [unit] { return unit_lines_read(unit); });
  return parser.run(targets);
}

ListResult read_list(int unit, std::initializer_list<ListTarget> targets) {
  return read_list(unit, std::span<const ListTarget>(targets.begin(), targets.size()));
}

ListResult read_list(std::string_view text, std::span<const ListTarget> targets) {
  bool given = false;
  ListParser parser(
      [&](std::string& line) {
        if (given) return IOSTAT_END;
        given = true;
        line = std::string(text);
        return 0;
      },
      [] { return 1L; });
  return parser.run(targets);
}

ListResult read_list(std::string_view text, std::initializer_list<ListTarget> targets) {
  return read_list(text, std::span<const ListTarget>(targets.begin(), targets.size()));
}

// ---------------------------------------------------------------- output --

namespace {

std::string stars(int w) { return std::string(static_cast<std::size_t>(w > 0 ? w : 0), '*'); }

std::string fit_right(std::string text, int w) {
  if (static_cast<int>(text.size()) > w) return stars(w);
  return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

// Infinity and NaN as Fortran writes them: the longest form that fits.
std::string non_finite(double value, int w) {
  if (std::isnan(value)) return fit_right("NaN", w);
  const std::string sign = value < 0 ? "-" : "";
  if (static_cast<int>(sign.size()) + 8 <= w) return fit_right(sign + "Infinity", w);
  return fit_right(sign + "Inf", w);
}

// Drops the optional zero before the point ("0.25" -> ".25") when the text
// is too wide with it.
std::string drop_leading_zero(std::string text, int w) {
  if (static_cast<int>(text.size()) <= w) return text;
  const std::size_t zero = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (text.size() > zero + 1 && text[zero] == '0' && text[zero + 1] == '.') text.erase(zero, 1);
  return text;
}

}  // namespace

std::string fmt_i(long long value, int w, int min_digits) {
  if (value == 0 && min_digits == 0 && w > 0) return fit_right("0", w);
  return fit_right(strprintf("%.*lld", min_digits, value), w);
}

std::string fmt_f(double value, int w, int d) {
  if (!std::isfinite(value)) return non_finite(value, w);
  std::string text = strprintf(d == 0 ? "%#.*f" : "%.*f", d, value);
  return fit_right(drop_leading_zero(std::move(text), w), w);
}

std::string fmt_e(double value, int w, int d) {
  if (!std::isfinite(value)) return non_finite(value, w);
  if (d < 1) return stars(w);
  std::string mantissa;
  int exponent = 0;
  if (value == 0.0) {
    mantissa = "0." + std::string(static_cast<std::size_t>(d), '0');
  } else {
    // d significant digits, correctly rounded, as x.yyy then shifted to
    // 0.xyyy.  to_chars gives the digits printf's %.*e gives (both round
    // the exact binary value correctly) without its slow path; this is the
    // hot path of programs that write large tables.
    char sci[128];
    std::string wide;  // for more digits than the buffer holds
    std::string_view text;
    const auto r = std::to_chars(sci, sci + sizeof sci - 1, std::fabs(value), std::chars_format::scientific, d - 1);
    if (r.ec == std::errc{}) {
      *r.ptr = '\0';
      text = std::string_view(sci, static_cast<std::size_t>(r.ptr - sci));
    } else {
      wide = strprintf("%.*e", d - 1, std::fabs(value));
      text = wide;
    }
    const std::size_t e = text.find('e');
    mantissa.reserve(static_cast<std::size_t>(d) + 2);
    mantissa = "0.";
    for (char ch : text.substr(0, e))
      if (ch != '.') mantissa += ch;
    exponent = std::atoi(text.data() + e + 1) + 1;
  }
  std::string exp_text;
  const int mag = std::abs(exponent);
  const char sign = exponent < 0 ? '-' : '+';
  const char hundreds = static_cast<char>('0' + mag / 100), tens = static_cast<char>('0' + mag / 10 % 10),
             units = static_cast<char>('0' + mag % 10);
  if (mag <= 99)
    exp_text = {'E', sign, tens, units};
  else if (mag <= 999)
    exp_text = {sign, hundreds, tens, units};
  else
    return stars(w);
  std::string text = (std::signbit(value) && value != 0.0 ? "-" : "") + mantissa + exp_text;
  return fit_right(drop_leading_zero(std::move(text), w), w);
}

std::string fmt_g(double value, int w, int d) {
  if (!std::isfinite(value)) return non_finite(value, w);
  if (d < 1) return stars(w);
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

std::string shortest(double value) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, ec == std::errc() ? p : buf);
  if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string shortest(float value) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, ec == std::errc() ? p : buf);
  if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

void ListLine::item(std::string_view text) {
  line_ += ' ';
  line_ += text;
}

ListLine& ListLine::operator<<(std::string_view text) { item(text); return *this; }
ListLine& ListLine::operator<<(int value) { item(std::to_string(value)); return *this; }
ListLine& ListLine::operator<<(long long value) { item(std::to_string(value)); return *this; }
ListLine& ListLine::operator<<(float value) { item(shortest(value)); return *this; }
ListLine& ListLine::operator<<(double value) { item(shortest(value)); return *this; }

}  // namespace vanta
