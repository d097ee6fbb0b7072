// General vertical near-side perspective (system 15) on the sphere: the
// globe seen from a point at a finite height above the centre.
//
// Parameters: 3 height of the perspective point above the sphere, metres;
// 5, 6 longitude and latitude of the centre (packed); 7, 8 false easting
// and northing.  Points beyond the horizon of the perspective point cannot
// be projected (code 153); the inverse refuses points outside the image of
// the horizon (code 155).  A perspective point on or below the surface
// sees no point at all.
#include <algorithm>
#include <cmath>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/azimuthal.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

struct PerspectiveConstants : AzimuthalConstants {
  double P = 1;  // distance of the perspective point from the centre of the sphere, in radii
};

}  // namespace

int perspective_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  auto& c = make_record<PerspectiveConstants>(record);
  const double height = setup.params[2];
  fill_azimuthal(c, setup);
  c.P = height / c.R + 1.0;
  list_azimuthal(report, c, "GENERAL VERTICAL NEAR-SIDE PERSPECTIVE",
                 {" HEIGHT OF PERSPECTIVE POINT", listing_length(" ABOVE SPHERE                 =", height)});
  return 0;
}

int perspective_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                        const EngineReport& report) {
  const auto& c = static_cast<const PerspectiveConstants&>(record);
  const AzimuthalView v = azimuthal_view(c, in);
  // Beyond the horizon; with P <= 1 even the centre (which would give 0/0).
  if (c.P <= 1.0 || v.cos_c < 1.0 / c.P) {
    report.message({" POINT CANNOT BE PROJECTED"});
    return 153;
  }
  azimuthal_place(c, v, (c.P - 1.0) / (c.P - v.cos_c), out);
  return 0;
}

int perspective_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                        const EngineReport& report) {
  const auto& c = static_cast<const PerspectiveConstants&>(record);
  const double x = in[0] - c.X0;
  const double y = in[1] - c.Y0;
  const double rho = std::hypot(x, y);
  if (rho <= EPSLN) {
    out = {c.LON0, c.LAT0};
    return 0;
  }
  const double r = rho / c.R;
  const double con = c.P - 1.0;
  const double com = c.P + 1.0;
  const double under = 1.0 - r * r * com / con;
  if (con <= 0 || under < 0) {
    report.message({pj_error_title(15), " INPUT DATA ERROR"});
    return 155;
  }
  const double sin_c = std::min((c.P - std::sqrt(under)) / (con / r + r / con), 1.0);
  azimuthal_point(c, x, y, rho, sin_c, std::sqrt(1.0 - sin_c * sin_c), out);
  return 0;
}

}  // namespace vanta
