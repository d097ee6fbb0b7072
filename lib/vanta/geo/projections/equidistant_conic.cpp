// Equidistant conic (system 8) on the ellipsoid, with one standard parallel
// or two: the meridians are true to scale and so are the standard parallels.
//
// Parameters: 3 first standard parallel; 4 second standard parallel; 5
// central meridian; 6 latitude of origin (packed); 7, 8 false easting and
// northing; 9 the form: 0 one standard parallel (element 3), otherwise two.
// Elements 3 and 4 symmetric about the equator fail at set-up with code 81
// in either form, and so does a single standard parallel on the equator,
// whose cone would be a plane (no cone constant).  The inverse latitude
// iteration (phi3z0) fails with code 85.
// The meridian distance is the engine's four-term series, whose difference
// from a longer series enters the cone constant: over the whole globe the
// results are within 4 mm of an independent implementation with the longer
// series, and forward then inverse returns the point within 1E-9 degrees.
#include <cmath>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

struct EquidistantConicConstants : ProjectionConstants, EllipsoidalTerms {
  double LON0 = 0;
  double NS = 0;  // cone constant
  double GL = 0;  // m1 / NS + ML1: the radius of the equator over A
  double RH = 0;  // radius of the latitude of origin
};

}  // namespace

int equidistant_conic_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  const Ellipsoid& el = setup.ellipsoid;
  EngineParams& p = setup.params;
  const double lat1 = pakrz0(p[2]);
  const double lat2 = pakrz0(p[3]);
  const bool two_parallels = p[8] != 0;
  if (std::fabs(lat1 + lat2) < EPSLN || (!two_parallels && std::fabs(lat1) < EPSLN)) {
    opposite_parallels_message(report, 8);
    return 81;
  }
  auto& c = make_record<EquidistantConicConstants>(record);
  c.take_spheroid(el);
  c.LON0 = pakrz0(p[4]);
  const double lat0 = pakrz0(p[5]);
  c.take_false_origin(p);

  const double m1 = msfnz0(c.E, std::sin(lat1), std::cos(lat1));
  const double ml1 = mlfnz0(c.E0, c.E1, c.E2, c.E3, lat1);
  c.NS = std::sin(lat1);
  if (two_parallels && std::fabs(lat1 - lat2) >= EPSLN) {
    const double m2 = msfnz0(c.E, std::sin(lat2), std::cos(lat2));
    const double ml2 = mlfnz0(c.E0, c.E1, c.E2, c.E3, lat2);
    c.NS = (m1 - m2) / (ml2 - ml1);
  }
  c.GL = m1 / c.NS + ml1;
  c.RH = c.A * (c.GL - mlfnz0(c.E0, c.E1, c.E2, c.E3, lat0));

  if (report.listing_wanted()) {
    report.listing_line("0INITIALIZATION PARAMETERS (EQUIDISTANT CONIC PROJECTION)");
    list_spheroid(report, c.A, c.ES);
    if (two_parallels) {
      list_standard_parallels(report, lat1, lat2);
    } else {
      report.listing_line(listing_angle(" LATITUDE OF ST. PARALLEL     = ", lat1));
    }
    list_origin(report, c.LON0, lat0);
    list_false_origin(report, c.X0, c.Y0);
  }
  c.report(p);
  return 0;
}

int equidistant_conic_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                              const EngineReport& /*report*/) {
  const auto& c = static_cast<const EquidistantConicConstants&>(record);
  const double ml = mlfnz0(c.E0, c.E1, c.E2, c.E3, in[1]);
  const double rho = c.A * (c.GL - ml);
  const double theta = c.NS * adjlz0(in[0] - c.LON0);
  out[0] = c.X0 + rho * std::sin(theta);
  out[1] = c.Y0 + c.RH - rho * std::cos(theta);
  return 0;
}

int equidistant_conic_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                              const EngineReport& report) {
  const auto& c = static_cast<const EquidistantConicConstants&>(record);
  const double x = in[0] - c.X0;
  const double y = c.RH - in[1] + c.Y0;
  double rho = 0, theta = 0;
  conic_polar(x, y, c.NS, rho, theta);
  const double ml = c.GL - rho / c.A;
  double lat = 0;
  if (phi3z0(ml, c.E0, c.E1, c.E2, c.E3, lat, report) != 0) return 85;
  out[0] = adjlz0(theta / c.NS + c.LON0);
  out[1] = lat;
  return 0;
}

}  // namespace vanta
