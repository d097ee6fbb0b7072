// Free-format ("list-directed") output lines and the shortest texts of
// real numbers.
#include <charconv>
#include <cmath>

#include "vanta/foundation/fortran_io.hpp"

#include "vanta/foundation/internal/api_lock.hpp"

namespace vanta {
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
  const ApiGuard api_guard;
  char buf[64];
  return std::string(buf, shortest_text(value, buf));
}

std::string shortest(float value) {
  const ApiGuard api_guard;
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
