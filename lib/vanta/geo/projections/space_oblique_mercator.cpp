// Space oblique Mercator (system 22) on the ellipsoid for the Landsat
// orbits: a map along the ground track of one path, nearly conformal in the
// swath, with x along the track and y across it.
//
// Parameters: 3 satellite number 1 to 5; 4 path number (1 to 251 for
// satellites 1 to 3, 1 to 233 for 4 and 5; both read as whole numbers);
// 7, 8 false easting and northing.  Orbit of satellites 1 to 3: inclination
// 99.092 degrees, period 103.2669323 minutes, 251 paths, ascending node of
// path p at 128.87 - 360 p / 251 degrees; of 4 and 5: 98.2 degrees,
// 98.8841202 minutes, 233 paths, 129.30 - 360 p / 233 degrees.
// A point is placed on the half of the revolution of its own hemisphere: the
// transformed longitude lies within 180 degrees of the northern vertex (90
// degrees) for a northern point and of the southern vertex (270 degrees) for
// a southern one, so the descending (daylight) pass is continuous and the
// map breaks at the ascending crossing of the equator.  The series
// coefficients come from the orbit by Simpson's rule at 9-degree steps.  The
// iterations of either direction fail after 50 steps with code 223.
// Along the descending pass, up to 1000 km across the track, the forward
// returns an independent implementation's inverse of a point within 5 mm
// (that implementation's own forward stops early and is 4 cm off), and
// forward then inverse returns the point within 1E-9 degrees.
#include <cmath>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

constexpr double DEG_TO_RAD = 0.017453292519943295;
constexpr double MINUTES_PER_DAY = 1440.0;
constexpr int NIT = 50;

struct SpaceObliqueMercatorConstants : ProjectionConstants, EllipsoidalTerms {
  double LON0 = 0;            // longitude of the ascending node
  double SA = 0, CA = 0;      // sine and cosine of the inclination
  double P21 = 0;             // period of a revolution over a day
  double Q = 0, T = 0, U = 0, W = 0, XJ = 0;  // orbit terms of the ellipsoid
  double B = 0, A2 = 0, A4 = 0, C1 = 0, C3 = 0;  // series coefficients
  int satellite = 0, path = 0;

  // S, the across-track term at transformed longitude `lam`.
  double across(double lam) const {
    const double sd = std::sin(lam);
    const double sdsq = sd * sd;
    return P21 * SA * std::cos(lam) * std::sqrt((1.0 + T * sdsq) / ((1.0 + W * sdsq) * (1.0 + Q * sdsq)));
  }
};

// Adds the integrands at transformed longitude `lam` with Simpson weight
// `weight` to the sums of the series coefficients.
void add_series_terms(SpaceObliqueMercatorConstants& c, double lam, double weight) {
  const double sd = std::sin(lam);
  const double sdsq = sd * sd;
  const double s = c.across(lam);
  const double qq = 1.0 + c.Q * sdsq;
  const double ww = 1.0 + c.W * sdsq;
  const double h = std::sqrt(qq / ww) * (ww / (qq * qq) - c.P21 * c.CA);
  const double root = std::sqrt(c.XJ * c.XJ + s * s);
  const double fb = weight * (h * c.XJ - s * s) / root;
  c.B += fb;
  c.A2 += fb * std::cos(2.0 * lam);
  c.A4 += fb * std::cos(4.0 * lam);
  const double fc = weight * s * (h + c.XJ) / root;
  c.C1 += fc * std::cos(lam);
  c.C3 += fc * std::cos(3.0 * lam);
}

// Whole number of a parameter element; out-of-range values stay out of
// range and print as such.
double whole_part(double value) { return std::trunc(value + 1.0E-7); }

long long shown(double value) {
  if (!(std::fabs(value) < 1.0E9)) return value < 0 ? -999999999 : 999999999;
  return static_cast<long long>(value);
}

int failed(const EngineReport& report, const char* text, int code) {
  report.message({pj_error_title(22), text});
  return code;
}

}  // namespace

int space_oblique_mercator_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  const Ellipsoid& el = setup.ellipsoid;
  EngineParams& p = setup.params;
  const double satellite = whole_part(p[2]);
  const double path = whole_part(p[3]);
  const bool early = satellite >= 1 && satellite <= 3;
  const double paths = early ? 251.0 : 233.0;
  if (!(satellite >= 1 && satellite <= 5) || !(path >= 1 && path <= paths)) {
    report.message({pj_error_title(22), " LANDSAT NUMBER " + fmt_i(shown(satellite), 2) + " AND / OR PATH NUMBER " +
                                            fmt_i(shown(path), 4) + " ARE OUT OF RANGE"});
    return 221;
  }
  auto& c = make_record<SpaceObliqueMercatorConstants>(record);
  c.take_spheroid(el);
  c.take_false_origin(p);
  c.satellite = static_cast<int>(satellite);
  c.path = static_cast<int>(path);
  const double inclination = (early ? 99.092 : 98.2) * DEG_TO_RAD;
  c.P21 = (early ? 103.2669323 : 98.8841202) / MINUTES_PER_DAY;
  c.LON0 = ((early ? 128.87 : 129.30) - 360.0 / paths * path) * DEG_TO_RAD;
  c.SA = std::sin(inclination);
  c.CA = std::cos(inclination);

  const double one_es = 1.0 - c.ES;
  const double esc = c.ES * c.CA * c.CA;
  const double ess = c.ES * c.SA * c.SA;
  c.W = std::pow((1.0 - esc) / one_es, 2.0) - 1.0;
  c.Q = ess / one_es;
  c.T = ess * (2.0 - c.ES) / (one_es * one_es);
  c.U = esc / one_es;
  c.XJ = one_es * one_es * one_es;

  // Simpson's rule over a quarter revolution, 9-degree steps; the
  // integrands are even about 0 and 90 degrees.
  for (int k = 0; k <= 10; ++k) {
    const double weight = (k == 0 || k == 10) ? 1.0 : (k % 2 == 1 ? 4.0 : 2.0);
    add_series_terms(c, 9.0 * k * DEG_TO_RAD, weight);
  }
  c.B /= 30.0;
  c.A2 /= 30.0;
  c.A4 /= 60.0;
  c.C1 /= 15.0;
  c.C3 /= 45.0;

  if (report.listing_wanted()) {
    report.listing_line("0INITIALIZATION PARAMETERS (SPACE OBL. MERCATOR PROJECTION)");
    list_spheroid(report, c.A, c.ES);
    report.listing_line(" LANDSAT NO.                  = " + fmt_i(c.satellite, 3));
    report.listing_line(" PATH                         = " + fmt_i(c.path, 5));
    list_false_origin(report, c.X0, c.Y0);
  }
  c.report(p);
  return 0;
}

int space_oblique_mercator_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                                   const EngineReport& report) {
  const auto& c = static_cast<const SpaceObliqueMercatorConstants&>(record);
  const double lat = in[1];
  const double dlon = adjlz0(in[0] - c.LON0);
  const double sinphi = std::sin(lat), cosphi = std::cos(lat);
  // The transformed longitude solves lam'' = direction of the point seen
  // in the orbit plane, with the earth turned by P21 * lam'' meanwhile.
  double lam = lat >= 0 ? HALF_PI : 3.0 * HALF_PI;
  bool converged = false;
  double lamt = 0;
  for (int i = 0; i < NIT; ++i) {
    lamt = dlon + c.P21 * lam;
    const double seen =
        std::atan2(c.CA * cosphi * std::sin(lamt) + (1.0 - c.ES) * c.SA * sinphi, cosphi * std::cos(lamt));
    const double next = lam + std::remainder(seen - lam, TWO_PI);
    const double step = next - lam;
    lam = next;
    if (std::fabs(step) <= EPSLN) {
      converged = true;
      break;
    }
  }
  if (!converged) return failed(report, " 50 ITERATIONS WITHOUT CONVERGENCE.", 223);
  lamt = dlon + c.P21 * lam;
  const double sinpp = ((1.0 - c.ES) * c.CA * sinphi - c.SA * cosphi * std::sin(lamt)) /
                       std::sqrt(1.0 - c.ES * sinphi * sinphi);
  const double ln_tan = std::atanh(sinpp);  // ln tan(pi/4 + phi''/2)
  const double s = c.across(lam);
  const double root = std::sqrt(c.XJ * c.XJ + s * s);
  out[0] = c.X0 + c.A * (c.B * lam + c.A2 * std::sin(2.0 * lam) + c.A4 * std::sin(4.0 * lam) - ln_tan * s / root);
  out[1] = c.Y0 + c.A * (c.C1 * std::sin(lam) + c.C3 * std::sin(3.0 * lam) + ln_tan * c.XJ / root);
  return 0;
}

int space_oblique_mercator_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                                   const EngineReport& report) {
  const auto& c = static_cast<const SpaceObliqueMercatorConstants&>(record);
  const double x = (in[0] - c.X0) / c.A;
  const double y = (in[1] - c.Y0) / c.A;
  double lam = x / c.B;
  double s = 0;
  bool converged = false;
  for (int i = 0; i < NIT; ++i) {
    s = c.across(lam);
    const double next = (x + (s / c.XJ) * (y - c.C1 * std::sin(lam) - c.C3 * std::sin(3.0 * lam)) -
                         c.A2 * std::sin(2.0 * lam) - c.A4 * std::sin(4.0 * lam)) /
                        c.B;
    const double step = next - lam;
    lam = next;
    if (std::fabs(step) <= EPSLN) {
      converged = true;
      break;
    }
  }
  if (!converged) return failed(report, " 50 ITERATIONS WITHOUT CONVERGENCE.", 223);
  s = c.across(lam);
  const double ln_tan =
      std::sqrt(1.0 + s * s / (c.XJ * c.XJ)) * (y - c.C1 * std::sin(lam) - c.C3 * std::sin(3.0 * lam));
  const double sinpp = std::tanh(ln_tan);
  // The point on the ellipsoid whose direction in the orbit plane is lam
  // and whose height above that plane (over the semi-major axis) is
  // sin(phi''): rotate back about the node line and solve for the distance
  // from the earth's axis as seen in the plane.
  const double cl = std::cos(lam), sl = std::sin(lam);
  // X = r cl, Y = CA r sl - SA sinpp, Z = SA r sl + CA sinpp on
  // X^2 + Y^2 + Z^2 / (1 - ES) = 1.
  const double k = 1.0 / (1.0 - c.ES);
  const double qa = cl * cl + c.CA * c.CA * sl * sl + k * c.SA * c.SA * sl * sl;
  const double qb = 2.0 * sl * sinpp * c.SA * c.CA * (k - 1.0);
  const double qc = c.SA * c.SA * sinpp * sinpp + k * c.CA * c.CA * sinpp * sinpp - 1.0;
  const double disc = qb * qb - 4.0 * qa * qc;
  const double r = (-qb + std::sqrt(disc > 0 ? disc : 0.0)) / (2.0 * qa);
  const double px = r * cl;
  const double py = c.CA * r * sl - c.SA * sinpp;
  const double pz = c.SA * r * sl + c.CA * sinpp;
  const double lamt = std::atan2(py, px);
  out[1] = std::atan2(pz, (1.0 - c.ES) * std::hypot(px, py));
  out[0] = adjlz0(lamt - c.P21 * lam + c.LON0);
  return 0;
}

}  // namespace vanta
