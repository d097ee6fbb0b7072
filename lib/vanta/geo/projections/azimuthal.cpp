/*
 * Shared helpers for the spherical azimuthal projections. Set-up calls fill_azimuthal to store the
 * radius, the centre (with its sine and cosine) and the false origin, then list_azimuthal to print
 * them. The forward path takes the point's direction and angular distance from azimuthal_view, and
 * the caller turns cos_c into its own radial scale k for azimuthal_place. The inverse path gives
 * azimuthal_point the sine and cosine of the angular distance derived from rho.
 */
#include "vanta/geo/internal/azimuthal.hpp"

#include <cmath>

#include "vanta/geo/internal/support.hpp"

namespace vanta {

void fill_azimuthal(AzimuthalConstants& c, ProjectionSetup& setup) {
  EngineParams& p = setup.params;
  c.R = sphere_only_radius(setup);
  c.LON0 = pakrz0(p[4]);
  c.LAT0 = pakrz0(p[5]);
  c.sin_p = std::sin(c.LAT0);
  c.cos_p = std::cos(c.LAT0);
  c.X0 = p[6];
  c.Y0 = p[7];
  // The sphere radius is written back into element 1 of the parameters.
  p[0] = c.R;
}

void list_azimuthal(const EngineReport& report, const AzimuthalConstants& c, std::string_view name,
                    const std::vector<std::string>& extra) {
  if (!report.listing_wanted()) return;
  report.listing_line("0INITIALIZATION PARAMETERS (" + std::string(name) + " PROJECTION)");
  report.listing_line(listing_length(" RADIUS OF SPHERE             =", c.R));
  for (const std::string& line : extra) report.listing_line(line);
  report.listing_line(listing_angle(" LONGITUDE OF CENTER          = ", c.LON0));
  report.listing_line(listing_angle(" LATITUDE  OF CENTER          = ", c.LAT0));
  list_false_origin(report, c.X0, c.Y0);
}

// cos_c is the cosine of the angular distance from the centre; east and north are that distance's
// sine times the unit direction. For example, the centre itself gives cos_c = 1 and east = north =
// 0.
AzimuthalView azimuthal_view(const AzimuthalConstants& c, const EnginePoint& geo) {
  const double dlon = adjlz0(geo[0] - c.LON0);
  const double sinphi = std::sin(geo[1]);
  const double cosphi = std::cos(geo[1]);
  const double coslon = std::cos(dlon);
  AzimuthalView v;
  v.cos_c = c.sin_p * sinphi + c.cos_p * cosphi * coslon;
  v.east = cosphi * std::sin(dlon);
  v.north = c.cos_p * sinphi - c.sin_p * cosphi * coslon;
  return v;
}

void azimuthal_place(const AzimuthalConstants& c, const AzimuthalView& v, double k, EnginePoint& out) {
  out[0] = c.X0 + c.R * k * v.east;
  out[1] = c.Y0 + c.R * k * v.north;
}

void azimuthal_point(const AzimuthalConstants& c, double x, double y, double rho, double sin_c, double cos_c,
                     EnginePoint& out) {
  // At the centre x/rho has no direction, so the centre is returned.
  if (rho <= EPSLN) {
    out = {c.LON0, c.LAT0};
    return;
  }
  // The point as a unit vector: x towards the centre's meridian at the
  // equator, y east, z north.  Its latitude from atan2 rather than from the
  // arcsine of z keeps the digits near the poles.
  const double east = x / rho;
  const double north = y / rho;
  const double px = cos_c * c.cos_p - sin_c * north * c.sin_p;
  const double py = sin_c * east;
  const double pz = cos_c * c.sin_p + sin_c * north * c.cos_p;
  out[1] = std::atan2(pz, std::hypot(px, py));
  out[0] = adjlz0(c.LON0 + std::atan2(py, px));
}

}  // namespace vanta
