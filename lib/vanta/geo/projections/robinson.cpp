// Robinson (system 21) on the sphere: a pseudocylindrical world map defined
// by a table of the lengths of the parallels and their distances from the
// equator at every 5 degrees of latitude, interpolated between.
//
// Parameters: 5 central meridian (packed); 7, 8 false easting and
// northing.  Between the tabled latitudes the values follow the quadratic
// (second-difference) interpolation centred on the tabled latitude below;
// each piece is solved exactly for the inverse.  A northing beyond the
// pole lines has no latitude (code 214).
#include <algorithm>
#include <array>
#include <cmath>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/world.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

struct RobinsonConstants : WorldConstants {};

// From -5 to 90 degrees in steps of 5 (the -5 row serves the interpolation
// around the equator).  Distances of the parallels from the equator, as
// fractions of the pole's.
constexpr std::array<double, 20> PR = {-0.062, 0.0,    0.062,  0.124,  0.186,  0.248,  0.310,
                                       0.372,  0.434,  0.4958, 0.5571, 0.6176, 0.6769, 0.7346,
                                       0.7903, 0.8435, 0.8936, 0.9394, 0.9761, 1.0};
// Lengths of the parallels relative to the equator's, times 0.9858.
constexpr std::array<double, 20> XLR = [] {
  std::array<double, 20> t = {0.9986, 1.0,    0.9986, 0.9954, 0.9900, 0.9822, 0.9730, 0.9600, 0.9427, 0.9216,
                              0.8962, 0.8679, 0.8350, 0.7986, 0.7597, 0.7186, 0.6732, 0.6213, 0.5722, 0.5322};
  for (double& v : t) v *= 0.9858;
  return t;
}();

constexpr double STEP = 5.0 * 0.017453292519943295;  // 5 degrees in radians
constexpr int LAST_PIECE = 17;                       // pieces 0..17 cover 0..90 degrees

// Quadratic interpolation in piece `n` (from latitude 5n to 5n+5 degrees)
// at fraction `f` of the piece: value at the piece's start plus first and
// second central differences.
double interpolate(const std::array<double, 20>& t, int n, double f) {
  const auto i = static_cast<std::size_t>(n);
  return t[i + 1] + f * (t[i + 2] - t[i]) / 2.0 + f * f * (t[i + 2] - 2.0 * t[i + 1] + t[i]) / 2.0;
}

// Piece and fraction of an absolute latitude.  A latitude on a tabled value
// falls at the end of the piece below (the two give the same value).
void locate(double abs_lat, int& n, double& f) {
  const double p = abs_lat / STEP;
  n = static_cast<int>(std::clamp(p - EPSLN, 0.0, static_cast<double>(LAST_PIECE)));
  f = p - n;
}

}  // namespace

int robinson_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  auto& c = make_record<RobinsonConstants>(record);
  fill_world(c, setup);
  list_world(report, c, "ROBINSON");
  return 0;
}

int robinson_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                     const EngineReport& /*report*/) {
  const auto& c = static_cast<const RobinsonConstants&>(record);
  const double dlon = adjlz0(in[0] - c.LON0);
  int n = 0;
  double f = 0;
  locate(std::fabs(in[1]), n, f);
  const double y = c.R * interpolate(PR, n, f) * HALF_PI;
  out[0] = c.X0 + c.R * interpolate(XLR, n, f) * dlon;
  out[1] = in[1] >= 0 ? c.Y0 + y : c.Y0 - y;
  return 0;
}

int robinson_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                     const EngineReport& report) {
  const auto& c = static_cast<const RobinsonConstants&>(record);
  const double yy = (in[1] - c.Y0) / (c.R * HALF_PI);
  const double target = std::fabs(yy);
  if (target > 1.0 + EPSLN) {
    report.message({pj_error_title(21), " TOO MANY ITERATIONS FOR INVERSE ROBINSON"});
    return 214;
  }
  // The piece whose range of distances holds the target (the distances
  // grow with latitude), then its quadratic solved for the fraction.
  int n = 0;
  while (n < LAST_PIECE && target > PR[static_cast<std::size_t>(n) + 2]) ++n;
  const auto i = static_cast<std::size_t>(n);
  const double b = (PR[i + 2] - PR[i]) / 2.0;
  const double a = (PR[i + 2] - 2.0 * PR[i + 1] + PR[i]) / 2.0;
  const double d = std::min(target, 1.0) - PR[i + 1];
  const double f = 2.0 * d / (b + std::sqrt(b * b + 4.0 * a * d));
  const double lat = (n + f) * STEP;
  out[1] = yy >= 0 ? lat : -lat;
  out[0] = adjlz0(c.LON0 + (in[0] - c.X0) / (c.R * interpolate(XLR, n, f)));
  return 0;
}

}  // namespace vanta
