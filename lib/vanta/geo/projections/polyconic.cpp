// Polyconic (system 7, the American polyconic) on the ellipsoid: every
// parallel is the arc of its own tangent cone, true to scale, and the
// central meridian is true to scale.
//
// Parameters: 5 central meridian; 6 latitude of origin (packed); 7, 8 false
// easting and northing.  The equator maps to a straight line and the poles
// to points on the central meridian.  The inverse finds the latitude by
// Newton's method (phi4z0); a point far outside the map makes it fail with
// code 74.  The meridian distance is the engine's four-term series; up to
// 60 degrees from the central meridian, at every latitude, the results are
// within 1.1 mm of an independent implementation with a longer series, and
// forward then inverse returns the point within 1E-9 degrees.
#include <cmath>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

struct PolyconicConstants : ProjectionConstants, EllipsoidalTerms {
  double LON0 = 0, LAT0 = 0;
  double ML0 = 0;  // meridian distance of the latitude of origin, metres
};

}  // namespace

int polyconic_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  const Ellipsoid& el = setup.ellipsoid;
  EngineParams& p = setup.params;
  auto& c = make_record<PolyconicConstants>(record);
  c.take_spheroid(el);
  c.LON0 = pakrz0(p[4]);
  c.LAT0 = pakrz0(p[5]);
  c.take_false_origin(p);
  c.ML0 = c.A * mlfnz0(c.E0, c.E1, c.E2, c.E3, c.LAT0);
  if (report.listing_wanted()) {
    report.listing_line("0INITIALIZATION PARAMETERS (POLYCONIC PROJECTION)");
    list_spheroid(report, c.A, c.ES);
    list_origin(report, c.LON0, c.LAT0);
    list_false_origin(report, c.X0, c.Y0);
  }
  c.report(p);
  return 0;
}

int polyconic_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& /*report*/) {
  const auto& c = static_cast<const PolyconicConstants&>(record);
  const double dlon = adjlz0(in[0] - c.LON0);
  const double lat = in[1];
  if (std::fabs(lat) <= EPSLN) {
    // The equator is the straight line through the origin's meridian foot.
    out[0] = c.X0 + c.A * dlon;
    out[1] = c.Y0 - c.ML0;
    return 0;
  }
  const double sinphi = std::sin(lat);
  const double ml = c.A * mlfnz0(c.E0, c.E1, c.E2, c.E3, lat);
  // N cot(phi): the radius of the parallel's cone; cos(phi) / sin(phi)
  // keeps the poles finite.
  const double ncot = c.A * std::cos(lat) / (sinphi * std::sqrt(1.0 - c.ES * sinphi * sinphi));
  const double arc = dlon * sinphi;
  out[0] = c.X0 + ncot * std::sin(arc);
  out[1] = c.Y0 + ml - c.ML0 + ncot * (1.0 - std::cos(arc));
  return 0;
}

int polyconic_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report) {
  const auto& c = static_cast<const PolyconicConstants&>(record);
  const double x = in[0] - c.X0;
  const double y = in[1] - c.Y0;
  const double al = (c.ML0 + y) / c.A;
  if (std::fabs(al) <= EPSLN) {
    out[0] = adjlz0(x / c.A + c.LON0);
    out[1] = 0;
    return 0;
  }
  const double b = al * al + (x / c.A) * (x / c.A);
  double cterm = 0;
  double lat = 0;
  if (phi4z0(c.ES, c.E0, c.E1, c.E2, c.E3, al, b, cterm, lat, report) != 0) return 74;
  out[1] = lat;
  out[0] = adjlz0(asinz0(x * cterm / c.A) / std::sin(lat) + c.LON0);
  return 0;
}

}  // namespace vanta
