// Orthographic (system 14) on the sphere, any aspect: the globe seen from
// infinitely far away.
//
// Parameters: 5, 6 longitude and latitude of the centre (packed); 7, 8
// false easting and northing.  Points on the far side of the globe cannot
// be projected (code 143); the inverse refuses points outside the circle of
// radius R (code 145) and returns points of the near side.
#include <algorithm>
#include <cmath>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/azimuthal.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

struct OrthographicConstants : AzimuthalConstants {};

}  // namespace

int orthographic_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  auto& c = make_record<OrthographicConstants>(record);
  fill_azimuthal(c, setup);
  list_azimuthal(report, c, "ORTHOGRAPHIC");
  return 0;
}

int orthographic_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                         const EngineReport& report) {
  const auto& c = static_cast<const OrthographicConstants&>(record);
  const AzimuthalView v = azimuthal_view(c, in);
  // The horizon itself is shown.
  if (v.cos_c < -EPSLN) {
    report.message({" POINT CANNOT BE PROJECTED"});
    return 143;
  }
  azimuthal_place(c, v, 1.0, out);
  return 0;
}

int orthographic_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                         const EngineReport& report) {
  const auto& c = static_cast<const OrthographicConstants&>(record);
  const double x = in[0] - c.X0;
  const double y = in[1] - c.Y0;
  const double rho = std::hypot(x, y);
  if (rho / c.R > 1.0 + EPSLN) {
    report.message({pj_error_title(14), " INPUT DATA ERROR"});
    return 145;
  }
  const double sin_c = std::min(rho / c.R, 1.0);
  azimuthal_point(c, x, y, rho, sin_c, std::sqrt(1.0 - sin_c * sin_c), out);
  return 0;
}

}  // namespace vanta
