// Equirectangular (system 17) on the sphere: equally spaced meridians and
// parallels, true to scale along the meridians and along two parallels
// symmetric about the equator.
//
// Parameters: 5 central meridian; 6 latitude of true scale (packed); 7, 8
// false easting and northing.  The inverse refuses a northing beyond the
// poles (code 174).
#include <algorithm>
#include <cmath>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/world.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

struct EquirectangularConstants : WorldConstants {
  double LAT1 = 0;  // latitude of true scale
  double cos_lat1 = 1;
};

}  // namespace

int equirectangular_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  auto& c = make_record<EquirectangularConstants>(record);
  fill_world(c, setup);
  c.LAT1 = pakrz0(setup.params[5]);
  c.cos_lat1 = std::cos(c.LAT1);
  if (report.listing_wanted()) {
    report.listing_line("0INITIALIZATION PARAMETERS (EQUIRECTANGULAR PROJECTION)");
    report.listing_line(listing_length(" RADIUS OF SPHERE             =", c.R));
    report.listing_line(listing_angle(" LATITUDE OF TRUE SCALE       = ", c.LAT1, 2));
    report.listing_line(listing_angle(" LONGITUDE OF CENTRAL MERIDIAN= ", c.LON0));
    list_false_origin(report, c.X0, c.Y0);
  }
  return 0;
}

int equirectangular_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                            const EngineReport& /*report*/) {
  const auto& c = static_cast<const EquirectangularConstants&>(record);
  out[0] = c.X0 + c.R * adjlz0(in[0] - c.LON0) * c.cos_lat1;
  out[1] = c.Y0 + c.R * in[1];
  return 0;
}

int equirectangular_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                            const EngineReport& report) {
  const auto& c = static_cast<const EquirectangularConstants&>(record);
  const double lat = (in[1] - c.Y0) / c.R;
  if (std::fabs(lat) > HALF_PI + EPSLN) {
    report.message({pj_error_title(17), " INPUT DATA ERROR"});
    return 174;
  }
  out[1] = std::clamp(lat, -HALF_PI, HALF_PI);
  out[0] = adjlz0(c.LON0 + (in[0] - c.X0) / (c.R * c.cos_lat1));
  return 0;
}

}  // namespace vanta
