// Miller cylindrical (system 18) on the sphere: a Mercator with the
// latitudes scaled by 0.8, so that the poles can be shown.
//
// Parameters: 5 central meridian (packed); 7, 8 false easting and
// northing.  Every point projects and every point has an inverse.
#include <cmath>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/world.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

struct MillerConstants : WorldConstants {};

constexpr double QUARTER_PI = 0.7853981633974483;

}  // namespace

int miller_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  auto& c = make_record<MillerConstants>(record);
  fill_world(c, setup);
  list_world(report, c, "MILLER CYLINDRICAL");
  return 0;
}

int miller_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                   const EngineReport& /*report*/) {
  const auto& c = static_cast<const MillerConstants&>(record);
  out[0] = c.X0 + c.R * adjlz0(in[0] - c.LON0);
  out[1] = c.Y0 + c.R * 1.25 * std::log(std::tan(QUARTER_PI + 0.4 * in[1]));
  return 0;
}

int miller_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                   const EngineReport& /*report*/) {
  const auto& c = static_cast<const MillerConstants&>(record);
  out[0] = adjlz0(c.LON0 + (in[0] - c.X0) / c.R);
  out[1] = 2.5 * std::atan(std::exp(0.8 * (in[1] - c.Y0) / c.R)) - 2.5 * QUARTER_PI;
  return 0;
}

}  // namespace vanta
