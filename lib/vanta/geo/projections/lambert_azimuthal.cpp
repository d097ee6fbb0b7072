// Lambert azimuthal equal-area (system 11) on the sphere, any aspect.
//
// Parameters: 5, 6 longitude and latitude of the centre (packed); 7, 8
// false easting and northing.  The antipode of the centre spreads into the
// bounding circle of radius 2R and has no single image (code 113); the
// inverse refuses points outside that circle (code 115).
#include <cmath>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/azimuthal.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

struct LambertAzimuthalConstants : AzimuthalConstants {};

}  // namespace

int lambert_azimuthal_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  auto& c = make_record<LambertAzimuthalConstants>(record);
  fill_azimuthal(c, setup);
  list_azimuthal(report, c, "LAMBERT AZIMUTHAL EQUAL-AREA");
  return 0;
}

int lambert_azimuthal_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                              const EngineReport& report) {
  const auto& c = static_cast<const LambertAzimuthalConstants&>(record);
  const AzimuthalView v = azimuthal_view(c, in);
  // Near the antipode the direction, and so the point, is lost in rounding.
  if (std::fabs(v.cos_c + 1.0) <= EPSLN) {
    report.message({" POINT PROJECTS INTO A CIRCLE OF RADIUS =" + fmt_f(2.0 * c.R, 12, 2) + " METERS"});
    return 113;
  }
  azimuthal_place(c, v, std::sqrt(2.0 / (1.0 + v.cos_c)), out);
  return 0;
}

int lambert_azimuthal_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                              const EngineReport& report) {
  const auto& c = static_cast<const LambertAzimuthalConstants&>(record);
  const double x = in[0] - c.X0;
  const double y = in[1] - c.Y0;
  const double rho = std::hypot(x, y);
  const double half = rho / (2.0 * c.R);  // sine of half the angular distance
  if (half > 1.0 + EPSLN) {
    report.message({pj_error_title(11), " INPUT DATA ERROR"});
    return 115;
  }
  const double z = 2.0 * asinz0(half);
  azimuthal_point(c, x, y, rho, std::sin(z), std::cos(z), out);
  return 0;
}

}  // namespace vanta
