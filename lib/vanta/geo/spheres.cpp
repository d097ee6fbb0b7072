/*
 * Holds the process-wide earth figure and chooses it, either once from the VANTA_ISPH environment
 * value or from two values a program passes in. Both paths go through choose_figure. It treats a
 * whole number in (-0.5, 21.5) as a standard code and any other value as axes, logs the choice,
 * and stores the code and both values in the shared SphereState. NCALLS both marks that the
 * environment is settled and numbers the custom figures: each axes choice gets the incremented
 * count, negated, as its code. spheredat only reads the state back.
 */
#include "vanta/geo/spheres.hpp"

#include <cmath>
#include <cstdlib>

#include "vanta/foundation/env.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/geo/internal/spheres.hpp"

namespace vanta {

// As a function-local static, the state exists on first use whatever the static initialisation
// order.
SphereState& sphere_state() {
  static SphereState state;
  return state;
}

namespace {
// A Geo-layer lifecycle reset puts back the default state: code 8, zero axes and NCALLS 0, so the
// environment is read again.
const lifecycle::Registration registration{{lifecycle::Layer::Geo, [] { sphere_state() = SphereState{}; }}};
}  // namespace

const std::array<std::string, 22>& sphere_names() {
  const ApiGuard api_guard;
  // The names are built once, on the first call, each padded to 40 characters.
  static const std::array<std::string, 22> names = [] {
    const char* raw[22] = {"Clarke 1866",
                           "Clarke 1880",
                           "Bessel",
                           "New International 1967",
                           "International 1909",
                           "WGS 72",
                           "Everest",
                           "WGS 66",
                           "GRS 1980",
                           "Airy",
                           "Modified Everest",
                           "Modified Airy",
                           "WGS 84",
                           "Southeast Asia",
                           "Australian National",
                           "Krassovsky",
                           "Hough",
                           "Mercury 1960",
                           "Modified Mercury 1968",
                           "Normal Sphere, R_Earth=6370997",
                           "Normal Sphere (MM5 & WRF-ARW) R=6370000",
                           "Normal Sphere (WRF-NMM) R=6371200"};
    std::array<std::string, 22> padded;
    for (std::size_t i = 0; i < padded.size(); ++i) padded[i] = pad(raw[i], 40);
    return padded;
  }();
  return names;
}

namespace {

struct Prefixes {
  const char* sphere;
  const char* major;
  const char* minor;
};

constexpr Prefixes INIT_PREFIXES = {"INITSPHERES:  input sphere ", "INITSPHERES:  major axis",
                                    "INITSPHERES:  minor axis/eccentricity^2"};
constexpr Prefixes SET_PREFIXES = {"SETSPHERE:  sphere ", "SETSPHERE:  major axis",
                                   "SETSPHERE:  minor axis/eccentricity^2"};

// A value in 25 columns with one digit before the point, 16 after it and
// the exponent letter D (1P,D25.16).
std::string axis_field(double value) {
  // NaN and infinities are written as words in the 25-column field instead of digits.
  if (!std::isfinite(value)) return fmt_a(std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity"), 25);
  std::string text = strprintf("%.16E", value);
  const std::size_t e = text.find('E');
  const int exponent = std::atoi(text.c_str() + e + 1);
  const std::string mantissa = text.substr(0, e);
  const std::string exp_digits = strprintf("%+03d", exponent);
  // Two-digit exponents take a D: 6378137 gives "6.3781370000000000D+06". Three-digit exponents
  // drop the letter and keep a sign and three digits, as in "1.0000000000000000+100".
  text = std::abs(exponent) > 99 ? mantissa + strprintf("%+04d", exponent) : mantissa + "D" + exp_digits;
  return fmt_a(text, 25);
}

// The choice shared by initspheres and setsphere.
bool choose_figure(double v, double w, const Prefixes& prefixes) {
  SphereState& st = sphere_state();
  int code = 0;
  if (v > -0.5 && v < 21.5) {
    // Rounds half away from zero. For example, -0.4 becomes -0.0, which is code 0.
    const double n = v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
    const double small = static_cast<double>(1.0E-5f);
    const double tolerance = static_cast<double>(1.0E-10f);
    // v is accepted only within a relative tolerance of the rounded value. For v=8.0001, 1e-8 is
    // below about 128·1e-10, so it becomes code 8. For v=8.001, 1e-6 is above that bound, so it is
    // rejected. Both limits are float literals widened to double.
    if ((v - n) * (v - n) > (v * v + small + n * n) * tolerance) {
      m3msg2("Bad standard input sphere-number");
      return false;
    }
    code = static_cast<int>(n);
    m3msg2(std::string(prefixes.sphere) + sphere_names()[static_cast<std::size_t>(code)]);
  } else {
    // After initspheres has set NCALLS to 1, the first axes choice increments it to 2 and gets
    // code -2.
    code = -(++st.NCALLS);
    m3msg2(std::string(prefixes.major) + " " + axis_field(v));
    m3msg2(std::string(prefixes.minor) + " " + axis_field(w));
  }
  // The state is written only after an accepted choice, so a rejected code leaves the earlier
  // figure in place.
  st.ISPH = code;
  st.AXISMAJ = v;
  st.AXISMIN = w;
  return true;
}

}  // namespace

bool initspheres() {
  const ApiGuard api_guard;
  SphereState& st = sphere_state();
  // Once NCALLS is 1 or more, after any earlier initspheres or successful setsphere, the
  // environment is never read again.
  if (st.NCALLS >= 1) return true;
  // NCALLS is counted before the parse, so a rejected environment value still marks the
  // environment as settled, and later calls return true.
  ++st.NCALLS;
  std::string value(256, ' ');
  int status = 0;
  envstr("VANTA_ISPH", "Input sphere for LAM2LL, etc.", "8", value, status);
  double v = 8.0, w = 0.0;
  if (status == 0) {
    // The first blank-separated word is v, and anything non-blank after it is w. "6378137
    // 6356752.3" gives both axes, and an all-blank value keeps v=8.
    const std::size_t first = value.find_first_not_of(' ');
    if (first != std::string::npos) {
      const std::size_t end = value.find(' ', first);
      const std::string head = value.substr(first, end == std::string::npos ? std::string::npos : end - first);
      v = str2dble(head);
      const std::string rest = end == std::string::npos ? std::string() : value.substr(end);
      w = is_blank(rest) ? 0.0 : str2dble(rest);
    }
  }
  return choose_figure(v, w, INIT_PREFIXES);
}

bool setsphere(double& first, double& second) {
  const ApiGuard api_guard;
  if (!choose_figure(first, second, SET_PREFIXES)) return false;
  // NCALLS is counted only on success, which also stops a later initspheres from reading the
  // environment.
  ++sphere_state().NCALLS;
  return true;
}

bool spheredat(int& code, double* first_pair, double* second_pair) {
  const ApiGuard api_guard;
  const SphereState& st = sphere_state();
  code = st.ISPH;
  first_pair[0] = st.AXISMAJ;
  first_pair[1] = st.AXISMIN;
  // Both pairs get the same two values.
  second_pair[0] = st.AXISMAJ;
  second_pair[1] = st.AXISMIN;
  return true;
}

}  // namespace vanta
