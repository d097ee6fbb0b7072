// The latitude iterations.
#include "vanta/geo/internal/latitude.hpp"

#include <cmath>

#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/geo/internal/angles.hpp"
#include "vanta/geo/internal/series.hpp"

namespace vanta {

namespace {
// Step limit shared by the four iterations; when a limit is used up, the routine logs, sets phi to
// 0 and returns its own code (2, 1, 3 or 4).
constexpr int NIT = 15;

// With NIT printed three wide: " LATITUDE FAILED TO CONVERGE AFTER 15 ITERATIONS".
std::string not_converged() { return " LATITUDE FAILED TO CONVERGE AFTER" + fmt_i(NIT, 3) + " ITERATIONS"; }
}  // namespace

// Coefficients of the series from conformal to geodetic latitude, in powers of e squared up to
// e^8; for eccent 0 all four are 0, so phi stays chi.
ConformalSeries ConformalSeries::of(double eccent) {
  const double e2 = eccent * eccent, e4 = e2 * e2, e6 = e4 * e2, e8 = e4 * e4;
  ConformalSeries k;
  k.C2 = e2 / 2.0 + 5.0 * e4 / 24.0 + e6 / 12.0 + 13.0 * e8 / 360.0;
  k.C4 = 7.0 * e4 / 48.0 + 29.0 * e6 / 240.0 + 811.0 * e8 / 11520.0;
  k.C6 = 7.0 * e6 / 120.0 + 81.0 * e8 / 1120.0;
  k.C8 = 4279.0 * e8 / 161280.0;
  return k;
}

int phi2z0(double eccent, const ConformalSeries& k, double ts, double& phi, const EngineReport& report) {
  const double half_e = 0.5 * eccent;
  // The conformal latitude, chi = pi/2 - 2 atan(ts), would take the
  // iteration four or five steps; the series from it is within 1E-11
  // radians, so the first step already meets the tolerance.  The sines of
  // the multiples of chi come from ts without further calls: with u =
  // atan(ts), sin 2chi = sin 4u and cos 2chi = -cos 4u.  (Beyond 1E150, ts
  // squared would overflow; chi is the south pole there anyway.)
  phi = HALF_PI - 2.0 * std::atan(ts);
  if (std::fabs(ts) < 1.0E150) {
    // Worked case ts = 1: u = pi/4, so s2u = 1 and c2u = 0, giving s2 = 0 and c2 = 1; these match
    // chi = 0, where sin 2chi = 0 and cos 2chi = 1.
    const double t2 = ts * ts, d = 1.0 / (1.0 + t2);
    const double s2u = 2.0 * ts * d, c2u = (1.0 - t2) * d;
    const double s2 = 2.0 * s2u * c2u, c2 = s2u * s2u - c2u * c2u;
    const double s4 = 2.0 * s2 * c2, c4 = c2 * c2 - s2 * s2;
    // sin 6chi and sin 8chi come from the angle-addition and double-angle formulas applied to the
    // 2chi and 4chi values.
    const double s6 = s4 * c2 + c4 * s2, s8 = 2.0 * s4 * c4;
    phi += k.C2 * s2 + k.C4 * s4 + k.C6 * s6 + k.C8 * s8;
  }
  // Fixed-point step phi = pi/2 - 2 atan(ts ((1 - e sin phi)/(1 + e sin phi))^(e/2)); after the
  // series start, the first step usually changes phi by no more than EPSLN.
  for (int i = 0; i < NIT; ++i) {
    const double con = eccent * std::sin(phi);
    const double dphi =
        HALF_PI - 2.0 * std::atan(ts * std::pow((1.0 - con) / (1.0 + con), half_e)) - phi;
    phi += dphi;
    if (std::fabs(dphi) <= EPSLN) return 0;
  }
  report.message({engine_error_heading("PHI2Z0"), not_converged(),
                  " ECCENTRICITY =" + fmt_e(eccent, 25, 16) + "   TS =" + fmt_e(ts, 25, 16)});
  phi = 0;
  return 2;
}

int phi1z0(double eccent, double qs, double& phi, const EngineReport& report) {
  // Start from the sphere's answer asin(qs/2); when the eccentricity is below 1E-7 that start is
  // returned as it stands.
  phi = asinz0(0.5 * qs);
  if (eccent < 1.0E-7) return 0;
  const double es = eccent * eccent;
  for (int i = 0; i < NIT; ++i) {
    const double sinpi = std::sin(phi);
    const double cospi = std::cos(phi);
    const double con = eccent * sinpi;
    const double com = 1.0 - con * con;
    const double dphi = 0.5 * com * com / cospi *
                        (qs / (1.0 - es) - sinpi / com + 0.5 / eccent * std::log((1.0 - con) / (1.0 + con)));
    phi += dphi;
    if (std::fabs(dphi) <= EPSLN) return 0;
  }
  report.message({engine_error_heading("PHI1Z0"), not_converged(),
                  " ECCENTRICITY =" + fmt_e(eccent, 25, 16) + "   QS =" + fmt_e(qs, 25, 16)});
  phi = 0;
  return 1;
}

int phi3z0(double ml, double e0, double e1, double e2, double e3, double& phi, const EngineReport& report) {
  // Starting at ml, each step sets phi to (ml + e1 sin 2phi - e2 sin 4phi + e3 sin 6phi) / e0;
  // with e1 = e2 = e3 = 0 and e0 = 1 the first step is 0 and phi = ml.
  phi = ml;
  for (int i = 0; i < NIT; ++i) {
    const double dphi =
        (ml + e1 * std::sin(2.0 * phi) - e2 * std::sin(4.0 * phi) + e3 * std::sin(6.0 * phi)) / e0 - phi;
    phi += dphi;
    if (std::fabs(dphi) <= EPSLN) return 0;
  }
  report.message({engine_error_heading("PHI3Z0"), not_converged(), " ML =" + exp_field(ml) + "   E0 =" + exp_field(e0),
                  " E1 =" + exp_field(e1) + "   E2 =" + exp_field(e2) + "   E3 =" + exp_field(e3)});
  phi = 0;
  return 3;
}

int phi4z0(double es, double e0, double e1, double e2, double e3, double a, double b, double& c, double& phi,
           const EngineReport& report) {
  // A Newton iteration started at a; c is rewritten on every step as an output, not only read.
  phi = a;
  for (int i = 0; i < NIT; ++i) {
    const double sinphi = std::sin(phi);
    const double tanphi = std::tan(phi);
    c = tanphi * std::sqrt(1.0 - es * sinphi * sinphi);
    const double sin2ph = std::sin(2.0 * phi);
    const double ml = mlfnz0(e0, e1, e2, e3, phi);
    const double mlp = e0 - 2.0 * e1 * std::cos(2.0 * phi) + 4.0 * e2 * std::cos(4.0 * phi) -
                       6.0 * e3 * std::cos(6.0 * phi);
    const double con1 = 2.0 * ml + c * (ml * ml + b) - 2.0 * a * (c * ml + 1.0);
    const double con2 = es * sin2ph * (ml * ml + b - 2.0 * a * ml) / (2.0 * c);
    const double con3 = 2.0 * (a - ml) * (c * mlp - 2.0 / sin2ph) - 2.0 * mlp;
    const double dphi = con1 / (con2 + con3);
    phi += dphi;
    // On convergence c is recomputed from the final phi, so it matches the returned latitude
    // rather than the iterate before the last step.
    if (std::fabs(dphi) <= EPSLN) {
      const double s = std::sin(phi);
      c = std::tan(phi) * std::sqrt(1.0 - es * s * s);
      return 0;
    }
  }
  // The message shows c from the last iterate; phi is then cleared to 0.
  report.message({engine_error_heading("PHI4Z0"), not_converged(), " E0 =" + exp_field(e0) + "   E1 =" + exp_field(e1),
                  " E2 =" + exp_field(e2) + "   E3 =" + exp_field(e3),
                  " A =" + exp_field(a) + "   B =" + exp_field(b) + "   C =" + exp_field(c),
                  " ES =" + exp_field(es)});
  phi = 0;
  return 4;
}

}  // namespace vanta
