// Fixed-width number fields built from printf's digits, and a deterministic
// sweep of values that are hard to print: exact rounding ties, values at the
// edge of a field's width, negative zero, subnormals, the missing value.
// The sweep compares vanta's fields with these, value by value; the test
// suite runs a sample of it and the benchmark script a longer run.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vanta/foundation/fortran_io.hpp"

namespace vanta::test::oracle {

inline std::string fit(std::string text, int w) {
  if (static_cast<int>(text.size()) > w) {
    // The zero before the point is optional when room is short.
    const std::size_t zero = (text[0] == '-') ? 1 : 0;
    if (text.size() > zero + 1 && text[zero] == '0' && text[zero + 1] == '.') text.erase(zero, 1);
  }
  if (static_cast<int>(text.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

// I w: printf's integer.
inline std::string ref_i(long long value, int w) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld", value);
  return fit(buf, w);
}

// F w.d: printf's %.df (with the point kept for d = 0).
inline std::string ref_f(double value, int w, int d) {
  char buf[400];
  std::snprintf(buf, sizeof buf, d == 0 ? "%#.*f" : "%.*f", d, value);
  return fit(buf, w);
}

// E w.d: printf's d significant digits d.ddde+xx, written 0.dddd with the
// exponent one higher; E and two exponent digits, or three digits without E.
inline std::string ref_e(double value, int w, int d) {
  std::string text = std::signbit(value) && value != 0.0 ? "-0." : "0.";
  int exponent = 0;
  if (value == 0.0) {
    text.append(static_cast<std::size_t>(d), '0');
  } else {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", d - 1, std::fabs(value));
    const char* e = std::strchr(buf, 'e');
    for (const char* p = buf; p < e; ++p)
      if (*p != '.') text += *p;
    exponent = std::atoi(e + 1) + 1;
  }
  const int mag = std::abs(exponent);
  if (mag > 999) return std::string(static_cast<std::size_t>(w), '*');
  char exp[8];
  std::snprintf(exp, sizeof exp, mag <= 99 ? "E%c%02d" : "%c%03d", exponent < 0 ? '-' : '+', mag);
  return fit(text + exp, w);
}

struct Field {
  char kind;  // I, F, E
  int w, d;
};

// The fields compared for every value: trackprobe's table cells (I2, I3,
// I6, I7, F10.4, F12.4, E12.4) and shapes that reach the other branches.
inline const std::vector<Field>& fields() {
  static const std::vector<Field> all = {
      {'I', 2, 0},  {'I', 3, 0},   {'I', 6, 0},  {'I', 7, 0},   {'F', 10, 4}, {'F', 12, 4}, {'F', 8, 2},
      {'F', 5, 0},  {'F', 6, 4},   {'F', 30, 12}, {'E', 12, 4}, {'E', 10, 3}, {'E', 9, 4},  {'E', 8, 1},
      {'E', 24, 15},
  };
  return all;
}

inline std::uint64_t splitmix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Value number i of the sweep (the same for every run).
inline double value(std::uint64_t i) {
  std::uint64_t state = i * 0x2545F4914F6CDD1DULL + 17;
  const std::uint64_t r = splitmix(state), s = splitmix(state);
  const double sign = (s & 1) ? -1.0 : 1.0;
  switch (i % 9) {
    case 0: {  // any finite single-precision value, as the table's values are
      float f;
      std::uint32_t bits = static_cast<std::uint32_t>(r);
      if (((bits >> 23) & 0xFF) == 0xFF) bits &= ~(1u << 30);
      std::memcpy(&f, &bits, sizeof f);
      return f;
    }
    case 1: {  // any finite double
      double x;
      std::uint64_t bits = r;
      if (((bits >> 52) & 0x7FF) == 0x7FF) bits &= ~(1ULL << 62);
      std::memcpy(&x, &bits, sizeof x);
      return x;
    }
    case 2:  // decimal values of table-like magnitudes
      return sign * static_cast<double>(r % 100000000) * std::pow(10.0, static_cast<int>(s >> 8) % 25 - 14);
    case 3:  // exact ties at 4 and 2 decimals and at the point: n + k/32, n + k/8, n + 1/2
      return sign * (static_cast<double>(r % 200000) + static_cast<double>(2 * (s >> 8) % 32 + 1) /
                                                              (s & 2 ? 32.0 : (s & 4 ? 8.0 : 2.0)));
    case 4:  // exact ties at 4 significant digits: 5 digits ending in 5, times powers of two and ten
      return sign * static_cast<double>(10005 + 10 * (r % 9000)) *
             ((s & 2) ? std::ldexp(1.0, static_cast<int>(s >> 8) % 40 - 20)
                      : std::pow(10.0, static_cast<int>(s >> 8) % 16));
    case 5: {  // at the edge of a field: 10^k less or more a few units in the last place
      const double edge = std::pow(10.0, static_cast<int>(r % 24) - 6);
      const double near = std::nextafter(edge, (s & 2) ? 0.0 : INFINITY);
      const double half = edge - 0.5 * std::pow(10.0, -static_cast<int>((s >> 8) % 5));
      return sign * ((s & 4) ? near : half);
    }
    case 6: {  // small and special values
      const double special[] = {0.0, -0.0, -9.999e36f, 9.999e36f, 5e-324, -5e-324, 1e-5, -1e-5, -4e-5,
                                -5e-5, 0.99995, -0.99995, 99999.99995, -9999.99995, 1e100, 9.9995e99, 1e-100};
      return special[r % (sizeof special / sizeof special[0])] * ((s & 2) ? 1.0 : -1.0);
    }
    case 7:  // integers at the edge of the integer fields
      return sign * static_cast<double>(static_cast<long long>(r % 24) * ((s >> 8) % 2 ? 1 : 999) + 
                                         static_cast<long long>((s >> 16) % 3) * 9999 - 1);
    default:  // binary fractions of all sizes
      return sign * std::ldexp(static_cast<double>(r % (1ULL << 30)), static_cast<int>(s >> 8) % 80 - 60);
  }
}

// vanta's field for `f`, written through the no-allocation writer, checked
// to fill exactly w characters.
inline std::string vanta_field(const Field& f, double v) {
  char buf[64];
  std::memset(buf, '#', sizeof buf);
  char* end = buf;
  switch (f.kind) {
    case 'I': end = put_i(buf, static_cast<long long>(v), f.w); break;
    case 'F': end = put_f(buf, v, f.w, f.d); break;
    default: end = put_e(buf, v, f.w, f.d); break;
  }
  if (end != buf + f.w || buf[f.w] != '#') return "<wrong width>";
  return std::string(buf, static_cast<std::size_t>(f.w));
}

inline std::string printf_field(const Field& f, double v) {
  switch (f.kind) {
    case 'I': return ref_i(static_cast<long long>(v), f.w);
    case 'F': return ref_f(v, f.w, f.d);
    default: return ref_e(v, f.w, f.d);
  }
}

// Compares every field for values first .. first + count - 1; returns the
// number of differences and describes the first few in `report`.
inline long sweep(std::uint64_t first, std::uint64_t count, std::string& report) {
  long differences = 0;
  for (std::uint64_t i = first; i < first + count; ++i) {
    const double v = value(i);
    for (const Field& f : fields()) {
      // Integer fields take whole values within 64 bits.
      if (f.kind == 'I' && !(std::fabs(v) < 9e18)) continue;
      const std::string want = printf_field(f, v), got = vanta_field(f, v);
      if (want == got) continue;
      if (++differences <= 10) {
        char line[160];
        std::snprintf(line, sizeof line, "value %a (%.17g) %c%d.%d: printf \"%s\", vanta \"%s\"\n", v, v, f.kind,
                      f.w, f.d, want.c_str(), got.c_str());
        report += line;
      }
    }
  }
  return differences;
}

}  // namespace vanta::test::oracle
