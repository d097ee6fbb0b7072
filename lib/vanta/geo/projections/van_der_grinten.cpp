// Van der Grinten I (system 19) on the sphere: the whole world in a
// circle, neither conformal nor equal-area.
//
// Parameters: 5 central meridian (packed); 7, 8 false easting and
// northing.  The forward uses the published formulas multiplied out where
// they cancel.  The inverse solves the cubic of the projection in closed
// form (trigonometric solution) and polishes the latitude where that loses
// digits; it refuses points outside the circle that bounds the world (code
// 194).  Within 0.01 mm of the published formulas evaluated exactly, and
// forward then inverse returns the point within 1E-9 degrees.
#include <algorithm>
#include <cmath>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/world.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

struct VanDerGrintenConstants : WorldConstants {};

// Offsets from the false origin, for the northern hemisphere, of a point
// `dlon` from the central meridian whose auxiliary angle is `theta`
// (arcsine of the latitude over a quarter circle), on a sphere of radius `r`.
EnginePoint north_offsets(double r, double dlon, double theta) {
  const double pir = PI * r;
  // The central meridian, where the general terms are 0/0.
  if (std::fabs(dlon) <= EPSLN) return {0.0, pir * std::tan(0.5 * theta)};
  const double a = 0.5 * std::fabs(PI / dlon - dlon / PI);
  const double a2 = a * a;
  const double sin_t = std::sin(theta);
  // sin + cos - 1 without the loss of digits near the equator (where
  // cos - 1 is small) and near the poles (where sin - 1 is).
  const double co = std::sin(0.25 * PI - 0.5 * theta);  // 1 - sin = 2 co^2
  double sum = 0;
  if (theta < 0.25 * PI) {
    const double half = std::sin(0.5 * theta);  // 1 - cos = 2 half^2
    sum = sin_t - 2.0 * half * half;
  } else {
    sum = std::cos(theta) - 2.0 * co * co;
  }
  const double g = std::cos(theta) / sum;
  const double p = g * (2.0 / sin_t - 1.0);
  const double p2 = p * p;
  // The published x and y are each a difference of nearly equal terms near
  // the equator and near the central meridian (where P and A grow without
  // bound); they are used here in forms multiplied out by the conjugates,
  // which are equal to them but keep the digits.  S is the radicand both
  // share, without its terms in A^4, which cancel.
  const double s = std::sqrt(std::max(0.0, a2 * (p2 + 1.0 - 2.0 * g) + p2 - g * g));
  const double p_minus_g = 4.0 * g * co * co / sin_t;  // g * (2/sin - 2)
  const double x =
      p2 >= g ? pir * p_minus_g * (p + g) / (p * s + a * (p2 - g)) : pir * (a * (g - p2) + p * s) / (p2 + a2);
  const double y = pir * std::fabs((2.0 * g - 1.0) * a2 + g * g) / (p * (a2 + g) + a * s);
  return {dlon < 0 ? -x : x, y};
}

// Offsets of a point `dlon` from the central meridian at latitude `lat`.
EnginePoint offsets(double r, double dlon, double lat) {
  // The equator is straight and true to scale.
  if (std::fabs(lat) <= EPSLN) return {r * dlon, 0.0};
  // At the poles every meridian meets the central one.
  if (std::fabs(std::fabs(lat) - HALF_PI) <= EPSLN) dlon = 0;
  const EnginePoint xy = north_offsets(r, dlon, asinz0(std::fabs(2.0 * lat / PI)));
  return {xy[0], lat >= 0 ? xy[1] : -xy[1]};
}

}  // namespace

int van_der_grinten_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  auto& c = make_record<VanDerGrintenConstants>(record);
  fill_world(c, setup);
  list_world(report, c, "VAN DER GRINTEN I");
  return 0;
}

int van_der_grinten_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                            const EngineReport& /*report*/) {
  const auto& c = static_cast<const VanDerGrintenConstants&>(record);
  const EnginePoint xy = offsets(c.R, adjlz0(in[0] - c.LON0), in[1]);
  out = {c.X0 + xy[0], c.Y0 + xy[1]};
  return 0;
}

int van_der_grinten_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                            const EngineReport& report) {
  const auto& c = static_cast<const VanDerGrintenConstants&>(record);
  const double pir = PI * c.R;
  const double xx = (in[0] - c.X0) / pir;
  const double yy = (in[1] - c.Y0) / pir;
  const double xs = xx * xx;
  const double ys = yy * yy;
  const double xys = xs + ys;
  // The world fills the circle of radius pi*R; outside it the cubic still
  // has roots, but they belong to no point.
  if (xys > 1.0 + 1.0E-9) {
    report.message({pj_error_title(19), " INPUT DATA ERROR"});
    return 194;
  }
  // The equator (and the origin, where the cubic degenerates).
  if (yy == 0) {
    out = {adjlz0(c.LON0 + PI * xx), 0.0};
    return 0;
  }
  // pi*(X^2 + Y^2 - 1 + sqrt(D))/(2X), written without the difference of
  // nearly equal terms near the central meridian.
  const double dlon =
      xx == 0 ? 0.0 : TWO_PI * xx / (std::sqrt(1.0 + 2.0 * (xs - ys) + xys * xys) + 1.0 - xys);
  const double c1 = -std::fabs(yy) * (1.0 + xys);
  const double c2 = c1 - 2.0 * ys + xs;
  const double c3 = -2.0 * c1 + 1.0 + 2.0 * ys + xys * xys;
  const double d = ys / c3 + (2.0 * c2 * c2 * c2 / (c3 * c3 * c3) - 9.0 * c1 * c2 / (c3 * c3)) / 27.0;
  const double a1 = (c1 - c2 * c2 / (3.0 * c3)) / c3;
  const double m1 = 2.0 * std::sqrt(-a1 / 3.0);
  const double con = std::clamp(3.0 * d / (a1 * m1), -1.0, 1.0);
  const double th1 = std::acos(con) / 3.0;
  const double lat = std::min(HALF_PI, PI * (-m1 * std::cos(th1 + PI / 3.0) - c2 / (3.0 * c3)));
  // Where two roots of the cubic meet (at the equator and at the poles) its
  // solution keeps only half the digits.  Newton steps on the forward
  // northing at the found longitude restore them; they run on the auxiliary
  // angle, in which the northing has a finite slope up to the poles.
  const double want = std::fabs(yy) * pir;
  double phi = want / c.R;  // within EPSLN of the equator, which the forward flattens
  if (want > EPSLN * c.R) {
    // Start from the cubic's root, or where it has lost every digit, from
    // the equator's scale.
    double theta = lat > 0 ? asinz0(2.0 * lat / PI) : 2.0 * phi / PI;
    for (int step = 0; step < 8; ++step) {
      constexpr double H = 1.0E-7;
      const double hi = std::min(theta + H, HALF_PI);
      const double slope = (north_offsets(c.R, dlon, hi)[1] - north_offsets(c.R, dlon, hi - H)[1]) / H;
      const double delta = (want - north_offsets(c.R, dlon, theta)[1]) / slope;
      theta = std::clamp(theta + delta, 0.5 * theta, HALF_PI);
      if (std::fabs(delta) <= 1.0E-15) break;
    }
    phi = HALF_PI * std::sin(theta);
  }
  out[1] = yy >= 0 ? phi : -phi;
  out[0] = adjlz0(c.LON0 + dlon);
  return 0;
}

}  // namespace vanta
