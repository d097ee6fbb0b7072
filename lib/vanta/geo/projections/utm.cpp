// Universal transverse Mercator (system 1): a transverse Mercator set-up
// for zones 1 to 60 (negative for the southern hemisphere), scale 0.9996,
// central meridian 6*zone - 183 degrees, false easting 500 km and false
// northing 0 (10000 km in the south).  Zone 0 takes the zone of the point in
// element 1 (a longitude in radians; element 2 negative for the south); a
// non-finite element 1 (no point) leaves zone 0, an illegal zone.
// UTM keeps a record of its own, so a transverse Mercator set-up between
// two UTM conversions does not change UTM's constants.
#include <cmath>
#include <cstdlib>

#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/transverse_mercator.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

struct UtmConstants : TransverseMercatorConstants {
  // UTM's element 1 carries the point of zone 0, not a set-up value.
  bool stale(const EngineParams& /*params*/) const override { return false; }
};

constexpr double UTM_SCALE = 0.9996;

}  // namespace

int utm_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  EngineParams& p = setup.params;
  int zone = setup.zone;
  if (zone == 0 && std::isfinite(p[0])) {
    // Brought into [-180, 180] first: the zone rule below holds there, and
    // beyond it gives zones of the wrong hemisphere.
    const double lon = adjlz0(p[0]) * 57.29577951308232;
    zone = (static_cast<int>((lon + 2.777777777777778E-9) / 6.0) + 30) % 60 + (lon >= 0 ? 1 : 0);
    if (p[1] < 0) zone = -zone;
  }
  if (zone == 0 || std::abs(zone) > 60) {
    report.message({pj_error_title(1), " ILLEGAL ZONE NO. : " + fmt_i(zone, 10)});
    return 11;
  }
  // Elements 14 and 15 nearly always hold the spheroid of the set-up.
  Ellipsoid el = setup.ellipsoid;
  if (el.A != p[13] || el.ES != p[14]) {
    el.A = p[13];
    el.ES = p[14];
    derive_spheroid_terms(el);
  }
  const double lon0 = (6.0 * std::abs(zone) - 183.0) * 0.0174532925199433;
  const double y0 = zone < 0 ? 10000000.0 : 0.0;
  auto& c = make_record<UtmConstants>(record);
  fill_transverse_mercator(c, el, UTM_SCALE, lon0, 0.0, 500000.0, y0);
  if (report.listing_wanted()) {
    report.listing_line("0INITIALIZATION PARAMETERS (U T M PROJECTION)");
    report.listing_line(" ZONE = " + fmt_i(zone, 3));
    report.listing_line(listing_length(" SEMI-MAJOR AXIS OF ELLIPSOID = ", c.A));
    report.listing_line(" ECCENTRICITY SQUARED         = " + fmt_f(c.ES, 18, 15));
    report.listing_line(" SCALE FACTOR AT C. MERIDIAN  = " + fmt_f(c.KS0, 9, 6));
    report.listing_line(listing_angle(" LONGITUDE OF CENTRAL MERIDIAN= ", c.LON0));
    report.listing_line(listing_length(" FALSE EASTING                = ", c.X0));
    report.listing_line(listing_length(" FALSE NORTHING               = ", c.Y0));
  }
  setup.zone = zone;
  return 0;
}

int utm_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                const EngineReport& report) {
  return transverse_mercator_forward(record, in, out, report);
}

int utm_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                const EngineReport& report) {
  return transverse_mercator_inverse(record, in, out, report);
}

}  // namespace vanta
