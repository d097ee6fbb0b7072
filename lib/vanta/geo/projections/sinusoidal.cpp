// Sinusoidal (system 16) on the sphere: equal-area, parallels true to
// scale, the central meridian straight.
//
// Parameters: 5 central meridian (packed); 7, 8 false easting and
// northing.  The inverse refuses a northing beyond the poles (code 164).
#include <algorithm>
#include <cmath>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/world.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

struct SinusoidalConstants : WorldConstants {};

}  // namespace

int sinusoidal_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  auto& c = make_record<SinusoidalConstants>(record);
  fill_world(c, setup);
  list_world(report, c, "SINUSOIDAL");
  return 0;
}

int sinusoidal_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                       const EngineReport& /*report*/) {
  const auto& c = static_cast<const SinusoidalConstants&>(record);
  out[0] = c.X0 + c.R * adjlz0(in[0] - c.LON0) * std::cos(in[1]);
  out[1] = c.Y0 + c.R * in[1];
  return 0;
}

int sinusoidal_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                       const EngineReport& report) {
  const auto& c = static_cast<const SinusoidalConstants&>(record);
  const double lat = (in[1] - c.Y0) / c.R;
  // The poles themselves may come back a rounding step beyond pi/2.
  if (std::fabs(lat) > HALF_PI + EPSLN) {
    report.message({pj_error_title(16), " INPUT DATA ERROR"});
    return 164;
  }
  out[1] = std::clamp(lat, -HALF_PI, HALF_PI);
  // At a pole every longitude is the same point.
  out[0] =
      HALF_PI - std::fabs(lat) <= EPSLN ? c.LON0 : adjlz0(c.LON0 + (in[0] - c.X0) / (c.R * std::cos(lat)));
  return 0;
}

}  // namespace vanta
