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

#include "vanta/geo/projection.hpp"
#include "vanta/geo/support.hpp"

namespace vanta {
namespace {

struct EquidistantConicConstants : ProjectionConstants {
  double A = 0, E = 0, ES = 0;
  double E0 = 0, E1 = 0, E2 = 0, E3 = 0;
  double LON0 = 0;
  double X0 = 0, Y0 = 0;
  double NS = 0;  // cone constant
  double GL = 0;  // m1 / NS + ML1: the radius of the equator over A
  double RH = 0;  // radius of the latitude of origin
};

void opposite_parallels_message() {
  engine_message({pj_error_title(8), " EQUAL LATITUDES FOR ST. PARALLELS ON OPPOSITE SIDES OF EQUATOR"});
}

}  // namespace

int equidistant_conic_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const Ellipsoid& el = setup.ellipsoid;
  EngineParams& p = setup.params;
  const double lat1 = pakrz0(p[2]);
  const double lat2 = pakrz0(p[3]);
  const bool two_parallels = p[8] != 0;
  if (std::fabs(lat1 + lat2) < EPSLN || (!two_parallels && std::fabs(lat1) < EPSLN)) {
    opposite_parallels_message();
    return 81;
  }
  auto& c = make_record<EquidistantConicConstants>(record);
  c.A = el.A;
  c.E = el.E;
  c.ES = el.ES;
  c.E0 = el.E0;
  c.E1 = el.E1;
  c.E2 = el.E2;
  c.E3 = el.E3;
  c.LON0 = pakrz0(p[4]);
  const double lat0 = pakrz0(p[5]);
  c.X0 = p[6];
  c.Y0 = p[7];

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

  if (listing_wanted()) {
    listing_line("0INITIALIZATION PARAMETERS (EQUIDISTANT CONIC PROJECTION)");
    listing_line(listing_length(" SEMI-MAJOR AXIS OF ELLIPSOID =", c.A));
    listing_line(" ECCENTRICITY SQUARED         =" + fmt_f(c.ES, 12, 9));
    if (two_parallels) {
      listing_line(listing_angle(" LATITUDE OF 1ST ST. PARALLEL = ", lat1));
      listing_line(listing_angle(" LATITUDE OF 2ND ST. PARALLEL = ", lat2));
    } else {
      listing_line(listing_angle(" LATITUDE OF ST. PARALLEL     = ", lat1));
    }
    listing_line(listing_angle(" LONGITUDE OF ORIGIN          = ", c.LON0));
    listing_line(listing_angle(" LATITUDE OF ORIGIN           = ", lat0));
    listing_line(listing_length(" FALSE EASTING                =", c.X0));
    listing_line(listing_length(" FALSE NORTHING               =", c.Y0));
  }
  p[0] = c.A;
  p[1] = c.ES;
  return 0;
}

int equidistant_conic_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out) {
  const auto& c = static_cast<const EquidistantConicConstants&>(record);
  const double ml = mlfnz0(c.E0, c.E1, c.E2, c.E3, in[1]);
  const double rho = c.A * (c.GL - ml);
  const double theta = c.NS * adjlz0(in[0] - c.LON0);
  out[0] = c.X0 + rho * std::sin(theta);
  out[1] = c.Y0 + c.RH - rho * std::cos(theta);
  return 0;
}

int equidistant_conic_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out) {
  const auto& c = static_cast<const EquidistantConicConstants&>(record);
  const double x = in[0] - c.X0;
  const double y = c.RH - in[1] + c.Y0;
  double rho = std::sqrt(x * x + y * y);
  double s = 1.0;
  if (c.NS < 0) {
    rho = -rho;
    s = -1.0;
  }
  const double theta = rho != 0 ? std::atan2(s * x, s * y) : 0.0;
  const double ml = c.GL - rho / c.A;
  const double lat = phi3z0(ml, c.E0, c.E1, c.E2, c.E3);
  if (engine_state().IERROR != 0) return 85;
  out[0] = adjlz0(theta / c.NS + c.LON0);
  out[1] = lat;
  return 0;
}

}  // namespace vanta
