// Mercator (system 5) on the ellipsoid, normal aspect, true scale along two
// parallels symmetric about the equator.
//
// Parameters: 5 central meridian; 6 latitude of true scale (packed); 7, 8
// false easting and northing.  The poles cannot be projected (code 53); the
// inverse latitude iteration fails with code 55.
// Closed formulas: within 1 mm of an independent implementation over the
// tested domains, and forward then inverse returns the point within 1E-9
// degrees.
#include <cmath>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

struct MercatorConstants : ProjectionConstants, EllipsoidalTerms {
  double LON0 = 0;
  double M1 = 0;  // scale term of the latitude of true scale
};

}  // namespace

int mercator_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  const Ellipsoid& el = setup.ellipsoid;
  EngineParams& p = setup.params;
  auto& c = make_record<MercatorConstants>(record);
  c.take_spheroid(el);
  c.LON0 = pakrz0(p[4]);
  const double lat1 = pakrz0(p[5]);
  c.take_false_origin(p);
  const double sinphi = std::sin(lat1);
  c.M1 = std::cos(lat1) / std::sqrt(1.0 - c.ES * sinphi * sinphi);
  if (report.listing_wanted()) {
    report.listing_line("0INITIALIZATION PARAMETERS (MERCATOR PROJECTION)");
    list_spheroid(report, c.A, c.ES);
    report.listing_line(listing_angle(" LATITUDE OF TRUE SCALE       = ", lat1));
    report.listing_line(listing_angle(" CENTRAL LONGITUDE            = ", c.LON0));
    list_false_origin(report, c.X0, c.Y0);
  }
  c.report(p);
  return 0;
}

int mercator_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                     const EngineReport& report) {
  const auto& c = static_cast<const MercatorConstants&>(record);
  const double lat = in[1];
  if (std::fabs(std::fabs(lat) - HALF_PI) <= EPSLN) {
    report.message({pj_error_title(5), " TRANSFORMATION CANNOT BE COMPUTED AT THE POLES"});
    return 53;
  }
  const double ts = tsfnz0(c.E, lat, std::sin(lat));
  out[0] = c.X0 + c.A * c.M1 * adjlz0(in[0] - c.LON0);
  out[1] = c.Y0 - c.A * c.M1 * std::log(ts);
  return 0;
}

int mercator_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                     const EngineReport& report) {
  const auto& c = static_cast<const MercatorConstants&>(record);
  const double ts = std::exp(-(in[1] - c.Y0) / (c.A * c.M1));
  double lat = 0;
  if (phi2z0(c.E, c.conformal, ts, lat, report) != 0) return 55;
  out[0] = adjlz0((in[0] - c.X0) / (c.A * c.M1) + c.LON0);
  out[1] = lat;
  return 0;
}

}  // namespace vanta
