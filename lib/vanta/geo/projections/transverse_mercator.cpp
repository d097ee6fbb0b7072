// Transverse Mercator (system 9) on the ellipsoid by the series in powers of
// the longitude difference, and on a sphere (E < 1.0E-5) by the closed
// formulas.  Measured against the exact ellipsoidal projection on GRS 1980:
// within 1 mm up to 4 degrees from the central meridian, 1.2 cm at 6
// degrees; forward then inverse returns the point within 1E-9 degrees up to
// 2 degrees from the central meridian (2E-8 degrees at 3.5).
//
// Parameters: 3 scale factor at the central meridian (a plain number; 0
// maps every point to the false origin); 5 central meridian; 6 latitude of
// origin (packed); 7, 8 false easting and northing.  On the sphere a point
// 90 degrees from the central meridian on the equator fails with code 93;
// the inverse footpoint iteration fails with code 95.
#include "vanta/geo/internal/transverse_mercator.hpp"

#include <algorithm>
#include <cmath>

#include "vanta/foundation/internal/failure.hpp"
#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {

void fill_transverse_mercator(TransverseMercatorConstants& c, const Ellipsoid& el, double scale,
                              double lon0, double lat0, double x0, double y0) {
  c.take_spheroid(el);
  c.KS0 = scale;
  c.LON0 = lon0;
  c.LAT0 = lat0;
  c.X0 = x0;
  c.Y0 = y0;
  c.ML0 = c.A * mlfnz0(c.E0, c.E1, c.E2, c.E3, lat0);
  c.sphere = c.E < 1.0E-5;
  c.ESP = c.sphere ? c.ES : c.ES / (1.0 - c.ES);
  const double root = std::sqrt(1.0 - c.ES);
  const double e1 = (1.0 - root) / (1.0 + root);
  const double e2 = e1 * e1, e3 = e2 * e1, e4 = e2 * e2;
  c.FP1 = 1.5 * e1 - 27.0 / 32.0 * e3;
  c.FP2 = 21.0 / 16.0 * e2 - 55.0 / 32.0 * e4;
  c.FP3 = 151.0 / 96.0 * e3;
  c.FP4 = 1097.0 / 512.0 * e4;
}

int transverse_mercator_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  EngineParams& p = setup.params;
  auto& c = make_record<TransverseMercatorConstants>(record);
  c.element1 = p[0];
  fill_transverse_mercator(c, setup.ellipsoid, p[2], pakrz0(p[4]), pakrz0(p[5]), p[6], p[7]);
  if (report.listing_wanted()) {
    report.listing_line("0INITIALIZATION PARAMETERS (TRANSVERSE MERCATOR PROJECTION)");
    list_spheroid(report, c.A, c.ES);
    report.listing_line(" SCALE FACTOR AT C. MERIDIAN  =" + fmt_f(c.KS0, 9, 6));
    report.listing_line(listing_angle(" LONGITUDE OF C. MERIDIAN     = ", c.LON0));
    report.listing_line(listing_angle(" LATITUDE OF ORIGIN           = ", c.LAT0));
    list_false_origin(report, c.X0, c.Y0);
  }
  c.report(p);
  return 0;
}

int transverse_mercator_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                                const EngineReport& report) {
  const auto& c = static_cast<const TransverseMercatorConstants&>(record);
  const double lat = in[1];
  const double dlon = adjlz0(in[0] - c.LON0);
  const double sinphi = std::sin(lat), cosphi = std::cos(lat);
  if (c.sphere) {
    const double b = cosphi * std::sin(dlon);
    if (std::fabs(std::fabs(b) - 1.0) <= EPSLN) {
      report.message({pj_error_title(9), " POINT PROJECTS INTO INFINITY"});
      return 93;
    }
    out[0] = 0.5 * c.A * c.KS0 * std::log((1.0 + b) / (1.0 - b)) + c.X0;
    double con = std::acos(std::clamp(cosphi * std::cos(dlon) / std::sqrt(1.0 - b * b), -1.0, 1.0));
    if (lat < 0) con = -con;
    out[1] = c.A * c.KS0 * (con - c.LAT0) + c.Y0;
    return 0;
  }
  const double al = cosphi * dlon;
  const double als = al * al;
  const double cc = c.ESP * cosphi * cosphi;
  // The tangent and the meridian distance's multiple-angle sines from the
  // sine and cosine already at hand, rather than four more calls.
  const double tq = sinphi / cosphi;
  const double t = tq * tq;
  const double n = c.A / std::sqrt(1.0 - c.ES * sinphi * sinphi);
  const double s2 = 2.0 * sinphi * cosphi, c2 = (cosphi - sinphi) * (cosphi + sinphi);
  const double s4 = 2.0 * s2 * c2, s6 = s2 * (3.0 - 4.0 * s2 * s2);
  const double ml = c.A * (c.E0 * lat - c.E1 * s2 + c.E2 * s4 - c.E3 * s6);
  out[0] = c.KS0 * n * al *
               (1.0 + als / 6.0 * (1.0 - t + cc + als / 20.0 * (5.0 - 18.0 * t + t * t + 72.0 * cc - 58.0 * c.ESP))) +
           c.X0;
  out[1] = c.KS0 * (ml - c.ML0 +
                    n * tq *
                        (als * (0.5 + als / 24.0 *
                                          (5.0 - t + 9.0 * cc + 4.0 * cc * cc +
                                           als / 30.0 * (61.0 - 58.0 * t + t * t + 600.0 * cc - 330.0 * c.ESP))))) +
           c.Y0;
  return 0;
}

int transverse_mercator_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                                const EngineReport& report) {
  const auto& c = static_cast<const TransverseMercatorConstants&>(record);
  const double x = in[0] - c.X0;
  const double y = in[1] - c.Y0;
  if (c.sphere) {
    const double f = std::exp(x / (c.A * c.KS0));
    const double g = 0.5 * (f - 1.0 / f);
    const double h = c.LAT0 + y / (c.A * c.KS0);
    const double hc = std::cos(h);
    const double con = std::sqrt((1.0 - hc * hc) / (1.0 + g * g));
    double lat = asinz0(con);
    if (h < 0) lat = -lat;
    out[1] = lat;
    out[0] = (g == 0 && hc == 0) ? c.LON0 : adjlz0(std::atan2(g, hc) + c.LON0);
    return 0;
  }
  constexpr int NIT = 6;
  const double con = (c.ML0 + y / c.KS0) / c.A;
  // First guess: the footpoint latitude by its series in the rectifying
  // latitude, which leaves the iteration one or two steps.
  const double mu = con / c.E0;
  const double m2 = std::sin(2.0 * mu), n2 = std::cos(2.0 * mu);
  const double m4 = 2.0 * m2 * n2, n4 = 1.0 - 2.0 * m2 * m2;
  double phi = mu + c.FP1 * m2 + c.FP2 * m4 + c.FP3 * m2 * (3.0 - 4.0 * m2 * m2) + c.FP4 * 2.0 * m4 * n4;
  bool converged = false;
  for (int i = 0; i < NIT; ++i) {
    // sin 4phi and sin 6phi from sin 2phi and cos 2phi: one sine and cosine
    // per step instead of three sines.
    const double s2 = std::sin(2.0 * phi), c2 = std::cos(2.0 * phi);
    const double s4 = 2.0 * s2 * c2;
    const double s6 = s2 * (3.0 - 4.0 * s2 * s2);
    const double dphi = (con + c.E1 * s2 - c.E2 * s4 + c.E3 * s6) / c.E0 - phi;
    phi += dphi;
    if (std::fabs(dphi) <= EPSLN) {
      converged = true;
      break;
    }
  }
  if (!converged) {
    report.message({engine_error_heading("PI09Z0"),
                    " LATITUDE FAILED TO CONVERGE AFTER" + fmt_i(NIT, 3) + " ITERATIONS"});
    return 95;
  }
  if (std::fabs(phi) >= HALF_PI) {
    out[0] = c.LON0;
    out[1] = y < 0 ? -HALF_PI : HALF_PI;
    return 0;
  }
  const double sinphi = std::sin(phi), cosphi = std::cos(phi);
  const double tanphi = std::tan(phi);
  const double cc = c.ESP * cosphi * cosphi;
  const double cs = cc * cc;
  const double t = tanphi * tanphi;
  const double ts = t * t;
  const double w = 1.0 - c.ES * sinphi * sinphi;
  const double n = c.A / std::sqrt(w);
  const double r = n * (1.0 - c.ES) / w;
  const double d = x / (n * c.KS0);
  const double ds = d * d;
  out[1] = phi - (n * tanphi * ds / r) *
                     (0.5 - ds / 24.0 *
                                (5.0 + 3.0 * t + 10.0 * cc - 4.0 * cs - 9.0 * c.ESP -
                                 ds / 30.0 * (61.0 + 90.0 * t + 298.0 * cc + 45.0 * ts - 252.0 * c.ESP - 3.0 * cs)));
  out[0] = adjlz0(c.LON0 + d * (1.0 - ds / 6.0 *
                                          (1.0 + 2.0 * t + cc -
                                           ds / 20.0 * (5.0 - 2.0 * cc + 28.0 * t - 3.0 * cs + 8.0 * c.ESP + 24.0 * ts))) /
                               cosphi);
  return 0;
}

}  // namespace vanta
