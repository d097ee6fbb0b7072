// Lambert conformal conic (system 4) on the ellipsoid: one or two standard
// parallels, the cone touching or cutting the ellipsoid there.
//
// Parameters: 3, 4 standard parallels; 5 central meridian; 6 latitude of
// origin (packed angles); 7, 8 false easting and northing (metres).
// Forward: geographic radians to metres; the pole on the cone's side maps
// to the apex (X0, RH + Y0), the other pole fails with code 44.  Inverse:
// metres to radians through the latitude iteration (code 46 when it fails).
// Longitude differences are reduced to [-pi, pi] first.
// Closed formulas: within 1 mm of an independent implementation over the
// tested domains, and forward then inverse returns the point within 1E-9
// degrees.
#include <cmath>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

struct LambertConformalConstants : ProjectionConstants, EllipsoidalTerms {
  double LON0 = 0;  // central meridian
  double F = 0;
  double NS = 0;  // cone constant
  double RH = 0;  // radius of the latitude of origin
};

}  // namespace

int lambert_conformal_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  const Ellipsoid& el = setup.ellipsoid;
  EngineParams& p = setup.params;
  const double lat1 = pakrz0(p[2]);
  const double lat2 = pakrz0(p[3]);
  if (std::fabs(lat1 + lat2) < EPSLN) {
    opposite_parallels_message(report, 4);
    return 41;
  }
  auto& c = make_record<LambertConformalConstants>(record);
  c.take_spheroid(el);
  c.LON0 = pakrz0(p[4]);
  const double lat0 = pakrz0(p[5]);
  c.take_false_origin(p);

  const double m1 = msfnz0(c.E, std::sin(lat1), std::cos(lat1));
  const double t1 = tsfnz0(c.E, lat1, std::sin(lat1));
  const double m2 = msfnz0(c.E, std::sin(lat2), std::cos(lat2));
  const double t2 = tsfnz0(c.E, lat2, std::sin(lat2));
  const double t0 = tsfnz0(c.E, lat0, std::sin(lat0));
  c.NS = std::fabs(lat1 - lat2) >= EPSLN ? std::log(m1 / m2) / std::log(t1 / t2) : std::sin(lat1);
  c.F = m1 / (c.NS * std::pow(t1, c.NS));
  c.RH = c.A * c.F * std::pow(t0, c.NS);

  if (report.listing_wanted()) {
    report.listing_line("0INITIALIZATION PARAMETERS (LAMBERT CONFORMAL CONIC PROJECTION)");
    list_spheroid(report, c.A, c.ES);
    list_standard_parallels(report, lat1, lat2);
    list_origin(report, c.LON0, lat0);
    list_false_origin(report, c.X0, c.Y0);
  }
  c.report(p);
  return 0;
}

int lambert_conformal_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                              const EngineReport& report) {
  const auto& c = static_cast<const LambertConformalConstants&>(record);
  const double lon = in[0], lat = in[1];
  double rho = 0;
  if (std::fabs(std::fabs(lat) - HALF_PI) <= EPSLN) {
    if (lat * c.NS <= 0) {
      report.message({pj_error_title(4), " POINT CANNOT BE PROJECTED"});
      return 44;
    }
  } else {
    rho = c.A * c.F * std::pow(tsfnz0(c.E, lat, std::sin(lat)), c.NS);
  }
  const double theta = c.NS * adjlz0(lon - c.LON0);
  out[0] = rho * std::sin(theta) + c.X0;
  out[1] = c.RH + c.Y0 - rho * std::cos(theta);
  return 0;
}

int lambert_conformal_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                              const EngineReport& report) {
  const auto& c = static_cast<const LambertConformalConstants&>(record);
  const double dx = in[0] - c.X0;
  const double dy = c.RH - (in[1] - c.Y0);
  double rho = 0, theta = 0;
  conic_polar(dx, dy, c.NS, rho, theta);
  double lat = -HALF_PI;
  if (rho != 0 || c.NS > 0) {
    const double t = std::pow(rho / (c.A * c.F), 1.0 / c.NS);
    if (phi2z0(c.E, c.conformal, t, lat, report) != 0) return 46;
  }
  out[0] = adjlz0(theta / c.NS + c.LON0);
  out[1] = lat;
  return 0;
}

}  // namespace vanta
