// Oblique Mercator (system 20, Hotine) on the ellipsoid: a conformal
// cylinder touching along a great circle of the aposphere, the central
// line, given by two points on it or by its azimuth at the centre.  x runs
// along the central line and y across it, from the central line's crossing
// of the aposphere's equator (the natural origin).
//
// Parameters: 3 scale factor on the central line (a plain number); 6
// latitude of the centre (packed); 7, 8 false easting and northing; 13 the
// form: 0 two points (9 longitude, 10 latitude of the first, 11 and 12 of
// the second), otherwise the azimuth form (4 azimuth of the central line
// east of north, 5 longitude of the centre).  Set-up checks: two points of
// distinct latitude, the first neither on the equator nor at a pole, the
// centre not at a pole (code 202); in the azimuth form the centre neither on
// the equator nor at a pole (code 201).  Points 90 degrees from the central
// line project into infinity (code 205).  The inverse latitude iteration
// fails with the phi2z0 code 2.
// Closed formulas: within 1 mm of an independent implementation over the
// tested domains, and forward then inverse returns the point within 1E-9
// degrees.
#include <cmath>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

struct ObliqueMercatorConstants : ProjectionConstants, EllipsoidalTerms {
  double BL = 0;    // B: the aposphere's exponent
  double AL = 0;    // A: radius of the aposphere times the scale, metres
  double EL = 0;    // E: the isometric constant of the centre
  double LON0 = 0;  // longitude of the natural origin
  double SINGAM = 0, COSGAM = 0;  // central line's azimuth at the natural origin on the aposphere
  double SINALF = 0, COSALF = 0;  // azimuth of the central line at the centre
};

bool near_pole(double lat) { return !(std::fabs(std::fabs(lat) - HALF_PI) > EPSLN); }
bool near_equator(double lat) { return !(std::fabs(lat) > EPSLN); }

int input_error(const EngineReport& report, int code) {
  report.message({pj_error_title(20), " INPUT DATA ERROR"});
  return code;
}

}  // namespace

int oblique_mercator_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  const Ellipsoid& el = setup.ellipsoid;
  EngineParams& p = setup.params;
  const double scale = p[2];
  const double lat0 = pakrz0(p[5]);
  const bool two_point = p[12] == 0;
  double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0, azimuth = 0, lonc = 0;
  if (two_point) {
    lon1 = pakrz0(p[8]);
    lat1 = pakrz0(p[9]);
    lon2 = pakrz0(p[10]);
    lat2 = pakrz0(p[11]);
    if (!(std::fabs(lat1 - lat2) > EPSLN) || near_equator(lat1) || near_pole(lat1) || near_pole(lat0)) {
      return input_error(report, 202);
    }
  } else {
    azimuth = pakrz0(p[3]);
    lonc = pakrz0(p[4]);
    if (near_equator(lat0) || near_pole(lat0)) return input_error(report, 201);
  }

  auto& c = make_record<ObliqueMercatorConstants>(record);
  c.take_spheroid(el);
  c.take_false_origin(p);
  const double sinp0 = std::sin(lat0), cosp0 = std::cos(lat0);
  const double con = 1.0 - c.ES * sinp0 * sinp0;
  const double com = std::sqrt(1.0 - c.ES);
  c.BL = std::sqrt(1.0 + c.ES * std::pow(cosp0, 4.0) / (1.0 - c.ES));
  c.AL = c.A * c.BL * scale * com / con;
  const double ts0 = tsfnz0(c.E, lat0, sinp0);
  const double d = c.BL * com / (cosp0 * std::sqrt(con));
  // D below 1 only by rounding at the centre of a sphere-like figure.
  const double root = d * d > 1.0 ? std::sqrt(d * d - 1.0) : 0.0;
  const double f = d + (lat0 < 0 ? -root : root);
  c.EL = f * std::pow(ts0, c.BL);

  double gamma = 0;
  if (two_point) {
    const double h = std::pow(tsfnz0(c.E, lat1, std::sin(lat1)), c.BL);
    const double l = std::pow(tsfnz0(c.E, lat2, std::sin(lat2)), c.BL);
    const double f1 = c.EL / h;
    const double g = 0.5 * (f1 - 1.0 / f1);
    const double j = (c.EL * c.EL - l * h) / (c.EL * c.EL + l * h);
    const double pp = (l - h) / (l + h);
    // The two points on the same side of the antimeridian.
    const double dlon = lon1 - lon2;
    if (dlon < -PI) lon2 -= TWO_PI;
    if (dlon > PI) lon2 += TWO_PI;
    c.LON0 = adjlz0(0.5 * (lon1 + lon2) - std::atan(j * std::tan(0.5 * c.BL * (lon1 - lon2)) / pp) / c.BL);
    gamma = std::atan(std::sin(c.BL * adjlz0(lon1 - c.LON0)) / g);
    const double alpha = asinz0(d * std::sin(gamma));
    c.SINALF = std::sin(alpha);
    c.COSALF = std::cos(alpha);
  } else {
    const double g = 0.5 * (f - 1.0 / f);
    gamma = asinz0(std::sin(azimuth) / d);
    c.LON0 = lonc - asinz0(g * std::tan(gamma)) / c.BL;
    c.SINALF = std::sin(azimuth);
    c.COSALF = std::cos(azimuth);
  }
  c.SINGAM = std::sin(gamma);
  c.COSGAM = std::cos(gamma);

  if (report.listing_wanted()) {
    report.listing_line("0INITIALIZATION PARAMETERS (OBLIQUE MERCATOR 'HOTINE' PROJECTION)");
    list_spheroid(report, c.A, c.ES);
    report.listing_line(" SCALE AT CENTER              =" + fmt_f(scale, 12, 9));
    if (two_point) {
      report.listing_line(listing_angle(" LONGITUDE OF 1ST POINT       = ", lon1));
      report.listing_line(listing_angle(" LATITUDE OF 1ST POINT        = ", lat1));
      report.listing_line(listing_angle(" LONGITUDE OF 2ND POINT       = ", lon2));
      report.listing_line(listing_angle(" LATITUDE OF 2ND POINT        = ", lat2));
    } else {
      report.listing_line(listing_angle(" AZIMUTH OF CENTRAL LINE      = ", azimuth));
      report.listing_line(listing_angle(" LONGITUDE OF ORIGIN          = ", lonc));
    }
    report.listing_line(listing_angle(" LATITUDE OF ORIGIN           = ", lat0));
    list_false_origin(report, c.X0, c.Y0);
  }
  c.report(p);
  return 0;
}

int oblique_mercator_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                             const EngineReport& report) {
  const auto& c = static_cast<const ObliqueMercatorConstants&>(record);
  const double lat = in[1];
  const double dlon = adjlz0(in[0] - c.LON0);
  double u = 0, v = 0;
  if (near_pole(lat)) {
    // The poles lie on the aposphere's poles: finite, off the central line.
    const double sign = lat < 0 ? -1.0 : 1.0;
    v = c.AL / c.BL * std::log(std::tan(0.25 * PI - sign * 0.5 * std::asin(c.SINGAM)));
    u = c.AL * lat / c.BL;
  } else {
    const double q = c.EL / std::pow(tsfnz0(c.E, lat, std::sin(lat)), c.BL);
    const double s = 0.5 * (q - 1.0 / q);
    const double t = 0.5 * (q + 1.0 / q);
    const double vs = std::sin(c.BL * dlon);
    const double us = (-vs * c.COSGAM + s * c.SINGAM) / t;
    if (!(std::fabs(std::fabs(us) - 1.0) > EPSLN)) {
      report.message({pj_error_title(20), " POINT PROJECTS INTO INFINITY"});
      return 205;
    }
    v = 0.5 * c.AL * std::log((1.0 - us) / (1.0 + us)) / c.BL;
    u = c.AL * std::atan2(s * c.COSGAM + vs * c.SINGAM, std::cos(c.BL * dlon)) / c.BL;
  }
  out[0] = c.X0 + v * c.COSALF + u * c.SINALF;
  out[1] = c.Y0 + u * c.COSALF - v * c.SINALF;
  return 0;
}

int oblique_mercator_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                             const EngineReport& report) {
  const auto& c = static_cast<const ObliqueMercatorConstants&>(record);
  const double x = in[0] - c.X0;
  const double y = in[1] - c.Y0;
  const double v = x * c.COSALF - y * c.SINALF;
  const double u = y * c.COSALF + x * c.SINALF;
  const double q = std::exp(-c.BL * v / c.AL);
  const double s = 0.5 * (q - 1.0 / q);
  const double t = 0.5 * (q + 1.0 / q);
  const double vs = std::sin(c.BL * u / c.AL);
  const double us = (vs * c.COSGAM + s * c.SINGAM) / t;
  // Written so that a NaN goes on to fail in the latitude iteration.
  if (std::fabs(std::fabs(us) - 1.0) <= EPSLN) {
    out[0] = c.LON0;
    out[1] = us < 0 ? -HALF_PI : HALF_PI;
    return 0;
  }
  const double ts = std::pow(c.EL / std::sqrt((1.0 + us) / (1.0 - us)), 1.0 / c.BL);
  double lat = 0;
  if (const int rc = phi2z0(c.E, c.conformal, ts, lat, report); rc != 0) return rc;
  out[1] = lat;
  out[0] = adjlz0(c.LON0 - std::atan2(s * c.COSGAM - vs * c.SINGAM, std::cos(c.BL * u / c.AL)) / c.BL);
  return 0;
}

}  // namespace vanta
