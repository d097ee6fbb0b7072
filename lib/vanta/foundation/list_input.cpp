// Free-format ("list-directed") reading of values, from a unit or a text.
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/scratch.hpp"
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
  const ApiGuard api_guard;
  return ListParser<UnitLines>(UnitLines{unit}).run(targets);
}

ListResult read_list(int unit, std::initializer_list<ListTarget> targets) {
  const ApiGuard api_guard;
  return read_list(unit, std::span<const ListTarget>(targets.begin(), targets.size()));
}

ListResult read_list(std::string_view text, std::span<const ListTarget> targets) {
  const ApiGuard api_guard;
  return ListParser<TextLines>(TextLines{text}).run(targets);
}

ListResult read_list(std::string_view text, std::initializer_list<ListTarget> targets) {
  const ApiGuard api_guard;
  return read_list(text, std::span<const ListTarget>(targets.begin(), targets.size()));
}

}  // namespace vanta
