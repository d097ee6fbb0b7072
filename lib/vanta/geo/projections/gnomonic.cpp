// Gnomonic (system 13) on the sphere, any aspect: great circles are
// straight lines.
//
// Parameters: 5, 6 longitude and latitude of the centre (packed); 7, 8
// false easting and northing.  Only the hemisphere around the centre can
// be shown: a point 90 degrees or more from it projects into infinity
// (code 133).
#include <cmath>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/azimuthal.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

struct GnomonicConstants : AzimuthalConstants {};

}  // namespace

int gnomonic_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  auto& c = make_record<GnomonicConstants>(record);
  fill_azimuthal(c, setup);
  list_azimuthal(report, c, "GNOMONIC");
  return 0;
}

int gnomonic_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                     const EngineReport& report) {
  const auto& c = static_cast<const GnomonicConstants&>(record);
  const AzimuthalView v = azimuthal_view(c, in);
  // Within rounding of 90 degrees the image is as good as infinitely far.
  if (v.cos_c <= EPSLN) {
    report.message({" POINT PROJECTS INTO INFINITY"});
    return 133;
  }
  azimuthal_place(c, v, 1.0 / v.cos_c, out);
  return 0;
}

int gnomonic_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                     const EngineReport& /*report*/) {
  const auto& c = static_cast<const GnomonicConstants&>(record);
  const double x = in[0] - c.X0;
  const double y = in[1] - c.Y0;
  const double rho = std::hypot(x, y);
  const double z = std::atan(rho / c.R);
  azimuthal_point(c, x, y, rho, std::sin(z), std::cos(z), out);
  return 0;
}

}  // namespace vanta
