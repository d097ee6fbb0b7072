#include "vanta/foundation/internal/exact_digits.hpp"

#include <array>
#include <climits>
#include <cmath>
#include <cstring>

namespace vanta {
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

}  // namespace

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

}  // namespace vanta
