// Azimuthal equidistant (system 12) on the sphere, any aspect: distances
// and directions from the centre are true.
//
// Parameters: 5, 6 longitude and latitude of the centre (packed); 7, 8
// false easting and northing.  The antipode of the centre spreads into the
// bounding circle of radius pi*R and has no single image (code 123); the
// inverse refuses points outside that circle (code 125).
#include <cmath>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/azimuthal.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

struct AzimuthalEquidistantConstants : AzimuthalConstants {};

}  // namespace

int azimuthal_equidistant_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  auto& c = make_record<AzimuthalEquidistantConstants>(record);
  fill_azimuthal(c, setup);
  list_azimuthal(report, c, "AZIMUTHAL EQUIDISTANT");
  return 0;
}

int azimuthal_equidistant_forward(const ProjectionConstants& record, const EnginePoint& in,
                                  EnginePoint& out, const EngineReport& report) {
  const auto& c = static_cast<const AzimuthalEquidistantConstants&>(record);
  const AzimuthalView v = azimuthal_view(c, in);
  double k = 1.0;  // at the centre
  if (std::fabs(v.cos_c + 1.0) <= EPSLN) {
    report.message({" POINT PROJECTS INTO CIRCLE OF RADIUS =" + fmt_f(PI * c.R, 12, 2) + " METERS"});
    return 123;
  }
  if (std::fabs(v.cos_c - 1.0) > EPSLN) {
    const double z = std::acos(v.cos_c);
    k = z / std::sin(z);
  }
  azimuthal_place(c, v, k, out);
  return 0;
}

int azimuthal_equidistant_inverse(const ProjectionConstants& record, const EnginePoint& in,
                                  EnginePoint& out, const EngineReport& report) {
  const auto& c = static_cast<const AzimuthalEquidistantConstants&>(record);
  const double x = in[0] - c.X0;
  const double y = in[1] - c.Y0;
  const double rho = std::hypot(x, y);
  if (rho > PI * c.R * (1.0 + EPSLN)) {
    report.message({pj_error_title(12), " INPUT DATA ERROR"});
    return 125;
  }
  const double z = rho / c.R;
  azimuthal_point(c, x, y, rho, std::sin(z), std::cos(z), out);
  return 0;
}

}  // namespace vanta
