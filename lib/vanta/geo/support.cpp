/*
 * Converts packed degrees-minutes-seconds angles (degrees × 1000000 + minutes × 1000 + seconds) to
 * seconds, radians and printable fields, and back. It loads spheroids from the tables into
 * engine_state() and caches their eccentricity series terms. It also supplies the series and
 * iterations the projections use to recover a latitude, the unit-factor lookup, and the message
 * and parameter-listing writers. sphdz0 fills the shared ellipsoid and calls
 * derive_spheroid_terms, whose cached terms EllipsoidalTerms::take_spheroid then copies. A failed
 * latitude iteration writes a message, sets IERROR and returns 0, while a packed angle with a bad
 * field ends the process.
 */
#include "vanta/geo/internal/support.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/exit.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/foundation/units.hpp"
#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/engine.hpp"

namespace vanta {
namespace {

// Semi-major and semi-minor axes of the standard spheroids, metres.
constexpr std::array<double, 22> AXIS = {
    6378206.4, 6378249.145, 6377397.155, 6378157.5, 6378388.0, 6378135.0,
    6377276.3452, 6378145.0, 6378137.0, 6377563.396, 6377304.063, 6377340.189,
    6378137.0, 6378155.0, 6378160.0, 6378245.0, 6378270.0, 6378166.0,
    6378150.0, 6370997.0, 6370000.0, 6371200.0};
// Indexed like AXIS. The last three entries equal their AXIS values, so those codes give ES 0, and
// table_entry then uses the axis itself as the sphere radius.
constexpr std::array<double, 22> BXIS = {
    6356583.8, 6356514.86955, 6356078.96284, 6356772.2, 6356911.94613, 6356750.519915,
    6356075.4133, 6356759.769356, 6356752.31414, 6356256.91, 6356103.039, 6356034.448,
    6356752.314245, 6356773.3205, 6356774.719, 6356863.0188, 6356794.343479, 6356784.283666,
    6356768.337303, 6370997.0, 6370000.0, 6371200.0};

// Radius the sphere-only projections use on a standard ellipsoid.
constexpr double NOMINAL_RADIUS = 6370000.0;

// Unit factors: a value in the row's unit times the factor gives the
// column's unit; 0 marks a pair without a factor.
constexpr double FACTRS[6][6] = {
    {1.0, 0.0, 0.0, 206264.8062470963, 57.29577951308231, 0.0},
    {0.0, 1.0, 0.3048006096012192, 0.0, 0.0, 1.000002000004},
    {0.0, 3.280833333333333, 1.0, 0.0, 0.0, 3.280839895013124},
    {4.84813681109536E-6, 0.0, 0.0, 1.0, 0.0002777777777777778, 0.0},
    {0.0174532925199433, 0.0, 0.0, 3600.0, 1.0, 0.0},
    {0.0, 0.999998, 0.3048, 0.0, 0.0, 1.0}};

// Writes every line to the unit and flushes once, after the last line.
void write_lines(int unit, std::initializer_list<std::string> lines) {
  for (const std::string& line : lines) unit_write_line(unit, line);
  unit_flush(unit);
}

// The fields of a packed angle.
struct PackedFields {
  // All three fields are non-negative, since they are taken from the angle's absolute value.
  double degs, mins, secs;
};

// The +0.0001 keeps a quotient that rounding left just below a whole number from losing a unit.
// For example, 45030015.5 gives degs 45 and rest 30015.5, then mins 30, and secs 15.5 is left.
PackedFields packed_fields(double ang) {
  const double a = std::fabs(ang);
  const double degs = std::trunc(a / 1000000.0 + 0.0001);
  const double rest = a - 1000000.0 * degs;
  const double mins = std::trunc(rest / 1000.0 + 0.0001);
  return {degs, mins, rest - 1000.0 * mins};
}

// Written so that a NaN field fails too.
bool fields_in_range(const PackedFields& f) { return f.degs <= 360.0 && f.mins <= 60.0 && f.secs <= 60.0; }

// The checks of a packed angle; a bad field ends the process.
double packed_seconds(double ang) {
  const PackedFields f = packed_fields(ang);
  // The field limits are inclusive, so 360 degrees or 60 minutes or seconds pass. The message goes
  // to IPELUN whatever IPEMSG says, and all C streams are flushed before end_run(16).
  if (!fields_in_range(f)) {
    const int unit = engine_state().IPELUN;
    write_lines(unit, {engine_error_heading("PAKSZ0"), " ILLEGAL DMS FIELD =" + fmt_f(ang, 15, 3)});
    std::fflush(nullptr);
    end_run(16);
  }
  // For 45030015.5 this is 162000 + 1800 + 15.5 = 163815.5 seconds, and the sign of the packed
  // value is put back afterwards.
  const double seconds = 3600.0 * f.degs + 60.0 * f.mins + f.secs;
  return ang < 0 ? -seconds : seconds;
}

}  // namespace

// Runs the same field checks as paksz0 and pakrz0 without ending the run, so a caller can test an
// angle before converting it.
bool packed_angle_valid(double ang) { return fields_in_range(packed_fields(ang)); }

double paksz0(double ang) { return packed_seconds(ang); }

double pakrz0(double ang) { return packed_seconds(ang) * SEC_TO_RAD; }

// Repacks an angle written as degrees × 10000 + minutes × 100 + seconds. For 1234530.5 it takes
// degs 123, fmod gives 4530.5, so mins is 45 and secs 30.5, and the result is 123045030.5. No
// field is range-checked.
double pakcz0(double ang) {
  const double a = std::fabs(ang);
  const double degs = std::trunc(a / 10000.0 + 0.001);
  const double mins = std::trunc(std::fmod(a, 10000.0) / 100.0 + 0.001);
  const double secs = std::fmod(std::fmod(a, 10000.0), 100.0);
  const double packed = degs * 1000000.0 + mins * 1000.0 + secs;
  return ang < 0 ? -packed : packed;
}

// Splits a packed angle into sign and fields without range checks. Seconds are narrowed to float,
// and a negative zero gets the blank sign.
void pakdz0(double ang, char& sign, int& degs, int& mins, float& secs) {
  sign = ang < 0 ? '-' : ' ';
  double con = std::fabs(ang);
  degs = static_cast<int>(con / 1000000.0 + 0.0001);
  con -= degs * 1000000.0;
  mins = static_cast<int>(con / 1000.0 + 0.0001);
  secs = static_cast<float>(con - mins * 1000.0);
}

// Inverse of pakdz0: any sign other than '-' gives a positive angle.
double dmspz0(char sign, int degs, int mins, float secs) {
  const double packed = degs * 1000000.0 + mins * 1000.0 + secs;
  return sign == '-' ? -packed : packed;
}

// Converts radians to arcseconds, then to fields rounded for printing with three decimals of
// seconds.
void raddz0(double rad, char& sign, int& degs, int& mins, float& secs) {
  double t = std::fabs(rad) * 206264.806247;
  // Amounts below 0.00005 arcseconds are treated as zero and get a blank sign, so no negative zero
  // is printed.
  sign = (rad < 0 && t >= 0.00005) ? '-' : ' ';
  if (t < 0.00005) t = 0;
  degs = static_cast<int>((t + 0.0001) / 3600.0);
  t -= 3600.0 * degs;
  if (t < 0.00005) t = 0;
  mins = static_cast<int>((t + 0.0001) / 60.0);
  double s = t - 60.0 * mins;
  if (s < 0.00005) s = 0;  // no "-0.000" from rounding
  // Seconds that would print as 60.000 carry into the minutes, and 60 minutes carry into the
  // degrees. For t = 3659.9997, degs is 1, t becomes 59.9997, mins is 0, and the carry then gives
  // 1 degree 1 minute 0.000 seconds.
  if (s >= 59.9995) {
    s = 0;
    if (++mins == 60) {
      mins = 0;
      ++degs;
    }
  }
  secs = static_cast<float>(s);
}

// Packs decimal degrees without rounding. trunc works toward zero, so every field of a negative
// angle is negative and the sum stays consistent: 45.5 gives 45030000 and -45.5 gives -45030000.
double pack_degrees(double degrees) {
  const double d = std::trunc(degrees);
  const double m = (degrees - d) * 60.0;
  const double whole_m = std::trunc(m);
  const double s = (m - whole_m) * 60.0;
  return (d * 1000.0 + whole_m) * 1000.0 + s;
}

double adjlz0(double lon) {
  // A few steps cover every longitude difference a projection forms; far
  // larger values (and infinities) are reduced at once.
  for (int step = 0; step < 8 && std::fabs(lon) > PI; ++step) lon += lon < 0 ? TWO_PI : -TWO_PI;
  // std::remainder returns a value within [-pi, pi], and a NaN passes both steps unchanged.
  if (std::fabs(lon) > PI && std::isfinite(lon)) {
    lon = std::remainder(lon, TWO_PI);
  }
  return lon;
}

// Returns cos(phi) / sqrt(1 - e² sin²(phi)).
double msfnz0(double eccent, double sinphi, double cosphi) {
  const double con = eccent * sinphi;
  return cosphi / std::sqrt(1.0 - con * con);
}

// Returns tan((pi/2 - phi)/2) divided by ((1 - e sin phi)/(1 + e sin phi)) raised to the power
// e/2. phi2z0 inverts this.
double tsfnz0(double eccent, double phi, double sinphi) {
  const double con = eccent * sinphi;
  const double com = 0.5 * eccent;
  return std::tan(0.5 * (HALF_PI - phi)) / std::pow((1.0 - con) / (1.0 + con), com);
}

// Below an eccentricity of 1E-7, the sphere's value 2 sin(phi) is returned, which also keeps the
// division by eccent out of the formula. phi1z0 inverts the general form.
double qsfnz0(double eccent, double sinphi) {
  if (eccent < 1.0E-7) return 2.0 * sinphi;
  const double con = eccent * sinphi;
  return (1.0 - eccent * eccent) *
         (sinphi / (1.0 - con * con) - (0.5 / eccent) * std::log((1.0 - con) / (1.0 + con)));
}

// e0fnz0 to e3fnz0 give the coefficients of the meridian-distance series in mlfnz0 and phi3z0, and
// derive_spheroid_terms caches them per ES.
double e0fnz0(double es) { return 1.0 - 0.25 * es * (1.0 + es / 16.0 * (3.0 + 1.25 * es)); }
double e1fnz0(double es) { return 0.375 * es * (1.0 + 0.25 * es * (1.0 + 0.46875 * es)); }
double e2fnz0(double es) { return 0.05859375 * es * es * (1.0 + 0.75 * es); }
double e3fnz0(double es) { return es * es * es * (35.0 / 3072.0); }
// For e = 0 both powers are 1, so the result is 1.
double e4fnz0(double e) {
  return std::sqrt(std::pow(1.0 + e, 1.0 + e) * std::pow(1.0 - e, 1.0 - e));
}

// The series for meridian distance in units of the semi-major axis. phi3z0 and phi4z0 both rely on
// it.
double mlfnz0(double e0, double e1, double e2, double e3, double phi) {
  return e0 * phi - e1 * std::sin(2.0 * phi) + e2 * std::sin(4.0 * phi) - e3 * std::sin(6.0 * phi);
}

// Clamps to [-1, 1], so an argument that rounding left just past ±1 gives ±pi/2 instead of NaN.
double asinz0(double x) {
  if (x > 1.0) x = 1.0;
  if (x < -1.0) x = -1.0;
  return std::asin(x);
}

// Uses the set-up's sphere radius when it is positive, else the semi-major axis, which is what
// sphdz0's radius 0 leads to.
double sphere_only_radius(const ProjectionSetup& setup) {
  return setup.sphere_radius > 0 ? setup.sphere_radius : setup.ellipsoid.A;
}

namespace {

// Coefficients of the series that gives the latitude from the conformal
// latitude chi, phi = chi + C2 sin 2chi + C4 sin 4chi + C6 sin 6chi +
// C8 sin 8chi, in powers of the eccentricity squared up to e^8; the terms
// left out are of the order of e^10 (below 1E-11 radians on the earth's
// spheroids).  Kept for the last eccentricity.
struct ConformalSeries {
  // No eccentricity is negative, so the first call always computes the coefficients.
  double eccent = -1;  // none yet
  double C2 = 0, C4 = 0, C6 = 0, C8 = 0;
};

// A single function-static cache, recomputed whenever the eccentricity differs from the previous
// call's.
const ConformalSeries& conformal_series(double eccent) {
  static ConformalSeries k;
  if (k.eccent != eccent) {
    const double e2 = eccent * eccent, e4 = e2 * e2, e6 = e4 * e2, e8 = e4 * e4;
    k.eccent = eccent;
    k.C2 = e2 / 2.0 + 5.0 * e4 / 24.0 + e6 / 12.0 + 13.0 * e8 / 360.0;
    k.C4 = 7.0 * e4 / 48.0 + 29.0 * e6 / 240.0 + 811.0 * e8 / 11520.0;
    k.C6 = 7.0 * e6 / 120.0 + 81.0 * e8 / 1120.0;
    k.C8 = 4279.0 * e8 / 161280.0;
  }
  return k;
}

}  // namespace

double phi2z0(double eccent, double ts) {
  constexpr int NIT = 15;
  const double half_e = 0.5 * eccent;
  // The conformal latitude, chi = pi/2 - 2 atan(ts), would take the
  // iteration four or five steps; the series from it is within 1E-11
  // radians, so the first step already meets the tolerance.  The sines of
  // the multiples of chi come from ts without further calls: with u =
  // atan(ts), sin 2chi = sin 4u and cos 2chi = -cos 4u.  (Beyond 1E150, ts
  // squared would overflow; chi is the south pole there anyway.)
  double phi = HALF_PI - 2.0 * std::atan(ts);
  // Outside this range, phi keeps the plain atan starting value.
  if (std::fabs(ts) < 1.0E150) {
    const ConformalSeries& k = conformal_series(eccent);
    const double t2 = ts * ts, d = 1.0 / (1.0 + t2);
    // With u = atan(ts), d is cos² u, so s2u and c2u are sin 2u and cos 2u. s2 and c2 are then sin
    // 2chi and cos 2chi, and angle addition gives the sines of 4chi, 6chi and 8chi.
    const double s2u = 2.0 * ts * d, c2u = (1.0 - t2) * d;
    const double s2 = 2.0 * s2u * c2u, c2 = s2u * s2u - c2u * c2u;
    const double s4 = 2.0 * s2 * c2, c4 = c2 * c2 - s2 * s2;
    const double s6 = s4 * c2 + c4 * s2, s8 = 2.0 * s4 * c4;
    phi += k.C2 * s2 + k.C4 * s4 + k.C6 * s6 + k.C8 * s8;
  }
  // Each step recomputes phi from the exact formula with the previous latitude in the eccentricity
  // factor, and stops once a step is within EPSLN.
  for (int i = 0; i < NIT; ++i) {
    const double con = eccent * std::sin(phi);
    const double dphi =
        HALF_PI - 2.0 * std::atan(ts * std::pow((1.0 - con) / (1.0 + con), half_e)) - phi;
    phi += dphi;
    if (std::fabs(dphi) <= EPSLN) return phi;
  }
  engine_message({engine_error_heading("PHI2Z0"),
                  " LATITUDE FAILED TO CONVERGE AFTER" + fmt_i(NIT, 3) + " ITERATIONS",
                  " ECCENTRICITY =" + fmt_e(eccent, 25, 16) + "   TS =" + fmt_e(ts, 25, 16)});
  // Code 2 marks this routine's failure, where phi1z0, phi3z0 and phi4z0 use 1, 3 and 4. The 0
  // returned is not a valid latitude.
  engine_state().IERROR = 2;
  return 0;
}

// Inverse of qsfnz0: starts from the sphere's latitude asin(qs/2) and returns that start at once
// when the eccentricity is below 1E-7. Otherwise it applies up to 15 correction steps, sets IERROR
// 1 and returns 0 when they do not converge.
double phi1z0(double eccent, double qs) {
  constexpr int NIT = 15;
  double phi = asinz0(0.5 * qs);
  if (eccent < 1.0E-7) return phi;
  const double es = eccent * eccent;
  for (int i = 0; i < NIT; ++i) {
    const double sinpi = std::sin(phi);
    const double cospi = std::cos(phi);
    const double con = eccent * sinpi;
    const double com = 1.0 - con * con;
    const double dphi = 0.5 * com * com / cospi *
                        (qs / (1.0 - es) - sinpi / com + 0.5 / eccent * std::log((1.0 - con) / (1.0 + con)));
    phi += dphi;
    if (std::fabs(dphi) <= EPSLN) return phi;
  }
  engine_message({engine_error_heading("PHI1Z0"),
                  " LATITUDE FAILED TO CONVERGE AFTER" + fmt_i(NIT, 3) + " ITERATIONS",
                  " ECCENTRICITY =" + fmt_e(eccent, 25, 16) + "   QS =" + fmt_e(qs, 25, 16)});
  engine_state().IERROR = 1;
  return 0;
}

// Inverse of mlfnz0 by fixed-point iteration: the series is solved for the phi in its first term,
// starting from ml itself. Failure sets IERROR 3.
double phi3z0(double ml, double e0, double e1, double e2, double e3) {
  constexpr int NIT = 15;
  double phi = ml;
  for (int i = 0; i < NIT; ++i) {
    const double dphi =
        (ml + e1 * std::sin(2.0 * phi) - e2 * std::sin(4.0 * phi) + e3 * std::sin(6.0 * phi)) / e0 - phi;
    phi += dphi;
    if (std::fabs(dphi) <= EPSLN) return phi;
  }
  engine_message({engine_error_heading("PHI3Z0"),
                  " LATITUDE FAILED TO CONVERGE AFTER" + fmt_i(NIT, 3) + " ITERATIONS",
                  " ML =" + exp_field(ml) + "   E0 =" + exp_field(e0),
                  " E1 =" + exp_field(e1) + "   E2 =" + exp_field(e2) + "   E3 =" + exp_field(e3)});
  engine_state().IERROR = 3;
  return 0;
}

// Iterates from phi = a, keeping c equal to tan(phi) · sqrt(1 - es sin²(phi)) at every step.
// Failure sets IERROR 4, returns 0 and leaves c at the last step's value.
double phi4z0(double es, double e0, double e1, double e2, double e3, double a, double b, double& c) {
  constexpr int NIT = 15;
  double phi = a;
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
    if (std::fabs(dphi) <= EPSLN) {
      const double s = std::sin(phi);
      // Recomputed, so the returned c matches the latitude returned rather than the one before the
      // last step.
      c = std::tan(phi) * std::sqrt(1.0 - es * s * s);
      return phi;
    }
  }
  engine_message({engine_error_heading("PHI4Z0"),
                  " LATITUDE FAILED TO CONVERGE AFTER" + fmt_i(NIT, 3) + " ITERATIONS",
                  " E0 =" + exp_field(e0) + "   E1 =" + exp_field(e1),
                  " E2 =" + exp_field(e2) + "   E3 =" + exp_field(e3),
                  " A =" + exp_field(a) + "   B =" + exp_field(b) + "   C =" + exp_field(c),
                  " ES =" + exp_field(es)});
  engine_state().IERROR = 4;
  return 0;
}

// Codes outside 0 to 5 give status 11. A pair whose table entry is 0, such as 1 to 3, gives status
// 12. Both failures leave factor untouched and write their message only when IPEMSG is nonzero.
void untfz0(int inunit, int iounit, double& factor, int& status) {
  if (inunit < 0 || inunit > 5 || iounit < 0 || iounit > 5) {
    engine_own_message({" ILLEGAL SOURCE OR TARGET UNIT CODE = " + fmt_i(inunit, 6) + " / " + fmt_i(iounit, 6)});
    status = 11;
    return;
  }
  const double f = FACTRS[inunit][iounit];
  if (f == 0.0) {
    engine_own_message({" INCONSISTENT UNIT CODES = " + fmt_i(inunit, 6) + " / " + fmt_i(iounit, 6)});
    status = 12;
    return;
  }
  factor = f;
  status = 0;
}

void derive_spheroid_terms(Ellipsoid& el) {
  // Every conversion sets its spheroid again, nearly always the one it
  // already has: the terms of the last eccentricity are kept.
  SeriesTerms& terms = engine_state().series;
  // Recomputes only when ES differs from the cached one, so a NaN ES is recomputed every time. The
  // ellipsoid always receives the cached terms.
  if (terms.ES != el.ES) {
    terms.ES = el.ES;
    terms.E = std::sqrt(el.ES);
    terms.E0 = e0fnz0(el.ES);
    terms.E1 = e1fnz0(el.ES);
    terms.E2 = e2fnz0(el.ES);
    terms.E3 = e3fnz0(el.ES);
    terms.E4 = e4fnz0(terms.E);
  }
  el.E = terms.E;
  el.E0 = terms.E0;
  el.E1 = terms.E1;
  el.E2 = terms.E2;
  el.E3 = terms.E3;
  el.E4 = terms.E4;
}

// Negative codes take a user figure from the absolute values of params[0] and params[1]. Codes 0
// to 21 load the tables, and higher codes are reset to 0 with IERROR set. Either way, params[0]
// and params[1] come back as the resulting A and ES.
void sphdz0(int& code, EngineParams& params) {
  EngineState& st = engine_state();
  Ellipsoid& el = st.ellipsoid;
  const auto table_entry = [&](int k) {
    el.A = AXIS[static_cast<std::size_t>(k)];
    const double b = BXIS[static_cast<std::size_t>(k)] / el.A;
    el.ES = 1.0 - b * b;
    st.sphere_radius = el.ES == 0.0 ? el.A : NOMINAL_RADIUS;
  };
  if (code < 0) {
    // NONE makes the next standard code reload its table entry, since this ellipsoid no longer
    // holds it.
    st.ellipsoid_code = EngineState::NONE;
    const double p1 = std::fabs(params[0]);
    const double p2 = std::fabs(params[1]);
    if (p1 > 0 && p2 > 0) {
      el.A = p1;
      // A second value up to 1 is taken as ES, and a larger one as the semi-minor axis. For
      // example, 6378137 and 6356752.314 give ES = 1 - 0.99664719² ≈ 0.00669438.
      el.ES = p2 <= 1.0 ? p2 : 1.0 - (p2 / p1) * (p2 / p1);
      // A radius of 0 sends sphere-only projections to the semi-major axis, through
      // sphere_only_radius.
      st.sphere_radius = 0;
    } else if (p1 > 0) {
      el.A = p1;
      el.ES = 0;
      st.sphere_radius = p1;
    } else if (p2 > 0) {
      table_entry(0);
      st.sphere_radius = 0;
    } else {
      table_entry(0);
    }
  } else if (code > 21 || code != st.ellipsoid_code) {
    // (Every conversion sets its spheroid again, nearly always the one the
    // last standard code left in place.)
    if (code > 21) {
      // code is passed by reference, so the caller also sees the reset to 0.
      engine_message({engine_error_heading("SPHDZ0:  SPHEROID CODE OF") + fmt_i(code, 5) + " RESET TO 0"});
      st.IERROR = ENGINE_BAD_SPHEROID;
      code = 0;
    }
    table_entry(code);
    st.ellipsoid_code = code;
  }
  derive_spheroid_terms(el);
  params[0] = el.A;
  params[1] = el.ES;
}

namespace {

// What a message says: its lines after the title line ("0ERROR PJ04Z0"
// and the like) that heads a message of several lines, joined.
void remember(std::initializer_list<std::string> lines) {
  // Keeps the lines after the first one when there are several, or the only line, joined by one
  // space each, with their leading blanks kept. For example, {"0ERROR PJ04Z0", " A", " B"} leaves
  // " A  B", and an empty list leaves empty text.
  std::string& text = engine_state().last_message;
  text.clear();
  const auto* line = lines.begin();
  if (lines.size() > 1) ++line;
  for (; line != lines.end(); ++line) text.append(text.empty() ? "" : " ").append(*line);
}

}  // namespace

// Always remembers the text, but writes it only when IPEMSG is 0. engine_own_message below writes
// under the opposite setting.
void engine_message(std::initializer_list<std::string> lines) {
  remember(lines);
  const EngineState& st = engine_state();
  if (st.IPEMSG == 0) write_lines(st.IPELUN, lines);
}

void engine_own_message(std::initializer_list<std::string> lines) {
  remember(lines);
  const EngineState& st = engine_state();
  if (st.IPEMSG != 0) write_lines(st.IPELUN, lines);
}

bool listing_wanted() { return engine_state().IPPARM == 0; }

// Flushes after every line, so the listing is complete up to the last line written.
void listing_line(const std::string& line) {
  const int unit = engine_state().IPPLUN;
  unit_write_line(unit, line);
  unit_flush(unit);
}

std::string listing_length(std::string_view label, double metres) {
  return std::string(label) + fmt_f(metres, 12, 2) + " METERS";
}

// Degrees and minutes are printed in `width` columns each, and the seconds as rounded by raddz0
// with three decimals.
std::string listing_angle(std::string_view label, double radians, int width) {
  char sign = ' ';
  int degs = 0, mins = 0;
  float secs = 0;
  raddz0(radians, sign, degs, mins, secs);
  return std::string(label) + sign + fmt_i(degs, width) + fmt_i(mins, width) + fmt_f(secs, 7, 3);
}

std::string exp_field(double value) { return fmt_e(value, 25, 16); }

// The heading names the projection system in two zero-filled digits, as in PJ04Z0.
std::string pj_error_title(int system) { return engine_error_heading("PJ" + right_zero(system, 2, 2) + "Z0"); }

// The E to E4 terms are only current if derive_spheroid_terms has run for this ellipsoid, as
// sphdz0 does.
void EllipsoidalTerms::take_spheroid(const Ellipsoid& el) {
  A = el.A;
  E = el.E;
  ES = el.ES;
  E0 = el.E0;
  E1 = el.E1;
  E2 = el.E2;
  E3 = el.E3;
  E4 = el.E4;
}

// Elements 7 and 8 of the parameter array, at zero-based indices 6 and 7.
void EllipsoidalTerms::take_false_origin(const EngineParams& p) {
  X0 = p[6];
  Y0 = p[7];
}

// Writes the figure back into the first two elements, as sphdz0 does.
void EllipsoidalTerms::report(EngineParams& p) const {
  p[0] = A;
  p[1] = ES;
}

void list_spheroid(double a, double es) {
  listing_line(listing_length(" SEMI-MAJOR AXIS OF ELLIPSOID =", a));
  listing_line(" ECCENTRICITY SQUARED         =" + fmt_f(es, 12, 9));
}

void list_false_origin(double x0, double y0) {
  listing_line(listing_length(" FALSE EASTING                =", x0));
  listing_line(listing_length(" FALSE NORTHING               =", y0));
}

void list_standard_parallels(double lat1, double lat2) {
  listing_line(listing_angle(" LATITUDE OF 1ST ST. PARALLEL = ", lat1));
  listing_line(listing_angle(" LATITUDE OF 2ND ST. PARALLEL = ", lat2));
}

void list_origin(double lon0, double lat0) {
  listing_line(listing_angle(" LONGITUDE OF ORIGIN          = ", lon0));
  listing_line(listing_angle(" LATITUDE OF ORIGIN           = ", lat0));
}

void opposite_parallels_message(int system) {
  engine_message({pj_error_title(system), " EQUAL LATITUDES FOR ST. PARALLELS ON OPPOSITE SIDES OF EQUATOR"});
}

// For a negative cone constant, rho and both coordinates are negated, so theta is measured the
// same way on either sheet. At the origin theta is 0.
void conic_polar(double x, double y, double ns, double& rho, double& theta) {
  rho = std::sqrt(x * x + y * y);
  double s = 1.0;
  if (ns < 0) {
    rho = -rho;
    s = -1.0;
  }
  theta = rho != 0 ? std::atan2(s * x, s * y) : 0.0;
}

}  // namespace vanta
