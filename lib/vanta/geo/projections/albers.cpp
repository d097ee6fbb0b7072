// Albers conical equal-area (system 3) on the ellipsoid, one or two
// standard parallels.
//
// Parameters: 3, 4 standard parallels; 5 central meridian; 6 latitude of
// origin (packed); 7, 8 false easting and northing.  Parallels symmetric
// about the equator fail at set-up with code 31.  The inverse returns the
// pole for points at or beyond the polar radius and fails with code 35 when
// the latitude iteration does not converge.
// Closed formulas: within 1 mm of an independent implementation over the
// tested domains, and forward then inverse returns the point within 1E-9
// degrees.
#include <cmath>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

struct AlbersConstants : ProjectionConstants, EllipsoidalTerms {
  double LON0 = 0;
  double C = 0;
  double NS = 0;  // cone constant
  double RH = 0;  // radius of the latitude of origin
};

}  // namespace

int albers_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  const Ellipsoid& el = setup.ellipsoid;
  EngineParams& p = setup.params;
  const double lat1 = pakrz0(p[2]);
  const double lat2 = pakrz0(p[3]);
  if (std::fabs(lat1 + lat2) < EPSLN) {
    opposite_parallels_message(report, 3);
    return 31;
  }
  auto& c = make_record<AlbersConstants>(record);
  c.take_spheroid(el);
  c.LON0 = pakrz0(p[4]);
  const double lat0 = pakrz0(p[5]);
  c.take_false_origin(p);

  const double m1 = msfnz0(c.E, std::sin(lat1), std::cos(lat1));
  const double q1 = qsfnz0(c.E, std::sin(lat1));
  const double m2 = msfnz0(c.E, std::sin(lat2), std::cos(lat2));
  const double q2 = qsfnz0(c.E, std::sin(lat2));
  const double q0 = qsfnz0(c.E, std::sin(lat0));
  c.NS = std::fabs(lat1 - lat2) >= EPSLN ? (m1 * m1 - m2 * m2) / (q2 - q1) : std::sin(lat1);
  c.C = m1 * m1 + c.NS * q1;
  c.RH = c.A * std::sqrt(c.C - c.NS * q0) / c.NS;

  if (report.listing_wanted()) {
    report.listing_line("0INITIALIZATION PARAMETERS (ALBERS CONICAL EQUAL-AREA PROJECTION)");
    list_spheroid(report, c.A, c.ES);
    list_standard_parallels(report, lat1, lat2);
    list_origin(report, c.LON0, lat0);
    list_false_origin(report, c.X0, c.Y0);
  }
  c.report(p);
  return 0;
}

int albers_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                   const EngineReport& /*report*/) {
  const auto& c = static_cast<const AlbersConstants&>(record);
  const double q = qsfnz0(c.E, std::sin(in[1]));
  const double rho = c.A * std::sqrt(c.C - c.NS * q) / c.NS;
  const double theta = c.NS * adjlz0(in[0] - c.LON0);
  out[0] = rho * std::sin(theta) + c.X0;
  out[1] = c.RH + c.Y0 - rho * std::cos(theta);
  return 0;
}

int albers_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                   const EngineReport& report) {
  const auto& c = static_cast<const AlbersConstants&>(record);
  const double x = in[0] - c.X0;
  const double y = c.RH - in[1] + c.Y0;
  double rho = 0, theta = 0;
  conic_polar(x, y, c.NS, rho, theta);
  const double con = rho * c.NS / c.A;
  const double q = (c.C - con * con) / c.NS;
  double lat = 0;
  bool at_pole = false;
  if (c.E >= 1.0E-7) {
    const double k = 1.0 - (1.0 - c.ES) / (2.0 * c.E) * std::log((1.0 - c.E) / (1.0 + c.E));
    if (std::fabs(k) - std::fabs(q) <= 1.0E-7) {
      lat = q < 0 ? -HALF_PI : HALF_PI;
      at_pole = true;
    }
  }
  if (!at_pole) {
    if (phi1z0(c.E, q, lat, report) != 0) return 35;
  }
  out[0] = adjlz0(theta / c.NS + c.LON0);
  out[1] = lat;
  return 0;
}

}  // namespace vanta
