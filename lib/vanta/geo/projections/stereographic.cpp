// Stereographic (system 10) on the sphere, any aspect, true scale at the
// centre.
//
// Parameters: 5, 6 longitude and latitude of the centre (packed); 7, 8
// false easting and northing.  The antipode of the centre projects into
// infinity (code 103).
#include <cmath>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/azimuthal.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

struct StereographicConstants : AzimuthalConstants {};

}  // namespace

int stereographic_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  auto& c = make_record<StereographicConstants>(record);
  fill_azimuthal(c, setup);
  list_azimuthal(report, c, "STEREOGRAPHIC");
  return 0;
}

int stereographic_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                          const EngineReport& report) {
  const auto& c = static_cast<const StereographicConstants&>(record);
  const AzimuthalView v = azimuthal_view(c, in);
  if (std::fabs(v.cos_c + 1.0) <= EPSLN) {
    report.message({pj_error_title(10), " POINT PROJECTS INTO INFINITY"});
    return 103;
  }
  azimuthal_place(c, v, 2.0 / (1.0 + v.cos_c), out);
  return 0;
}

int stereographic_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                          const EngineReport& /*report*/) {
  const auto& c = static_cast<const StereographicConstants&>(record);
  const double x = in[0] - c.X0;
  const double y = in[1] - c.Y0;
  const double rho = std::hypot(x, y);
  const double z = 2.0 * std::atan(rho / (2.0 * c.R));
  azimuthal_point(c, x, y, rho, std::sin(z), std::cos(z), out);
  return 0;
}

}  // namespace vanta
