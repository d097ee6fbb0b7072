/*
 * Helpers for blank-padded fixed-width text and for message formatting. Trimming drops trailing
 * blanks only, and padding cuts or blank-fills to a width. printable() and quoted() escape control
 * bytes so a message line stays whole. The numeric formatters all go through strprintf(), which
 * measures the result with one vsnprintf pass and writes it with a second.
 */
#include "vanta/foundation/text.hpp"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace vanta {

std::string_view trim(std::string_view text) {
  return text.substr(0, trimmed_length(text));
}

std::size_t trimmed_length(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

int trimlen(std::string_view text) {
  const std::size_t n = trimmed_length(text);
  // An all-blank or empty text gives 1, not 0, so a caller slicing up to this position always gets
  // at least one character: "AB  " gives 2 and "   " gives 1.
  return n == 0 ? 1 : static_cast<int>(n);
}

std::string pad(std::string_view text, std::size_t width) {
  // substr accepts a width beyond the size and takes the whole text; resize then blank-fills, so
  // pad("AB", 4) is "AB  " and pad("ABCDEF", 4) is "ABCD".
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

void assign_field(std::string& field, std::string_view text) {
  // The width comes from the field's current size, so an empty field stays empty whatever the
  // text.
  field = pad(text, field.size());
}

bool same_text(std::string_view a, std::string_view b) {
  return trim(a) == trim(b);
}

bool is_blank(std::string_view text) { return trimmed_length(text) == 0; }

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

namespace {
bool control(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Tab is the one byte below 0x20 that is kept as it is.
  return (u < 0x20 && c != '\t') || u == 0x7F;
}
}  // namespace

std::string printable(std::string_view text) {
  std::size_t n = 0;
  // Each control byte grows to the four characters of "\xHH"; when the counted length equals the
  // size, nothing needs escaping and the text is returned unchanged.
  for (char c : text) n += control(c) ? 4 : 1;
  if (n == text.size()) return std::string(text);
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(n);
  for (char c : text) {
    if (!control(c)) {
      out += c;
      continue;
    }
    const auto u = static_cast<unsigned char>(c);
    out += "\\x";
    // The high nibble comes first, so byte 0x1B becomes "\x1B".
    out += HEX[u >> 4];
    out += HEX[u & 0xF];
  }
  return out;
}

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out += printable(text);
  out += '"';
  return out;
}

std::string right(long long value, int width) {
  return strprintf("%*lld", width, value);
}

std::string right_zero(long long value, int width, int digits) {
  // The precision sets the minimum digit count, so right_zero(-5, 6, 3) gives "  -005".
  return strprintf("%*.*lld", width, digits, value);
}

std::string strprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The sizing call consumes the argument list, so it works on a copy and the original is kept for
  // the real write.
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  // A zero or negative count (empty result or encoding error) leaves the result empty.
  if (n > 0) {
    // One extra byte holds the terminating NUL that vsnprintf always writes.
    std::vector<char> buf(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    out.assign(buf.data(), static_cast<std::size_t>(n));
  }
  va_end(args);
  return out;
}

}  // namespace vanta
