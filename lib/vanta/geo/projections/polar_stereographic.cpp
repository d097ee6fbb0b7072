// Polar stereographic (system 6) on the ellipsoid, north or south aspect.
//
// Parameters: 5 longitude of the meridian along the Y axis; 6 latitude of
// true scale (packed; its sign chooses the pole, exactly +-90 degrees puts
// true scale at the pole); 7, 8 false easting and northing.  The inverse
// latitude iteration fails with code 64.
// Closed formulas: within 1 mm of an independent implementation over the
// tested domains, and forward then inverse returns the point within 1E-9
// degrees.
#include <cmath>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

struct PolarStereographicConstants : ProjectionConstants, EllipsoidalTerms {
  double LON0 = 0;  // meridian along the Y axis
  double FAC = 1;     // +1 north, -1 south
  bool at_pole = true;  // true scale at the pole (IND 0)
  double MCS = 0, TCS = 0;
};

}  // namespace

int polar_stereographic_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  const Ellipsoid& el = setup.ellipsoid;
  EngineParams& p = setup.params;
  auto& c = make_record<PolarStereographicConstants>(record);
  c.take_spheroid(el);
  c.LON0 = pakrz0(p[4]);
  const double latc = pakrz0(p[5]);
  c.take_false_origin(p);
  c.FAC = p[5] >= 0 ? 1.0 : -1.0;
  c.at_pole = std::fabs(p[5]) == 90000000.0;
  if (!c.at_pole) {
    const double lat = c.FAC * latc;
    c.MCS = msfnz0(c.E, std::sin(lat), std::cos(lat));
    c.TCS = tsfnz0(c.E, lat, std::sin(lat));
  }
  if (report.listing_wanted()) {
    report.listing_line("0INITIALIZATION PARAMETERS (POLAR STEREOGRAPHIC PROJECTION)");
    list_spheroid(report, c.A, c.ES);
    report.listing_line(listing_angle(" LONGITUDE OF Y-AXIS          = ", c.LON0));
    report.listing_line(listing_angle(" LATITUDE OF TRUE SCALE       = ", latc));
    list_false_origin(report, c.X0, c.Y0);
  }
  c.report(p);
  return 0;
}

int polar_stereographic_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                                const EngineReport& /*report*/) {
  const auto& c = static_cast<const PolarStereographicConstants&>(record);
  const double dlon = adjlz0(in[0] - c.LON0);
  const double lat = c.FAC * in[1];
  const double ts = tsfnz0(c.E, lat, std::sin(lat));
  const double rho = c.at_pole ? 2.0 * c.A * ts / c.E4 : c.A * c.MCS * ts / c.TCS;
  out[0] = c.FAC * rho * std::sin(c.FAC * dlon) + c.X0;
  out[1] = c.Y0 - c.FAC * rho * std::cos(c.FAC * dlon);
  return 0;
}

int polar_stereographic_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                                const EngineReport& report) {
  const auto& c = static_cast<const PolarStereographicConstants&>(record);
  const double x = c.FAC * (in[0] - c.X0);
  const double y = c.FAC * (in[1] - c.Y0);
  const double rho = std::sqrt(x * x + y * y);
  const double ts = c.at_pole ? rho * c.E4 / (2.0 * c.A) : rho * c.TCS / (c.A * c.MCS);
  double phi = 0;
  if (phi2z0(c.E, c.conformal, ts, phi, report) != 0) return 64;
  const double lat = c.FAC * phi;
  out[1] = lat;
  out[0] = rho == 0 ? c.FAC * c.LON0 : adjlz0(c.FAC * std::atan2(x, -y) + c.LON0);
  return 0;
}

}  // namespace vanta
