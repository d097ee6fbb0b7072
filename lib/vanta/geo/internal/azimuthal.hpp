// Pieces shared by the azimuthal projections on the sphere (stereographic,
// Lambert azimuthal equal-area, azimuthal equidistant, gnomonic,
// orthographic, general vertical near-side perspective): their centre and
// false origin, their parameter listing, the position of a point as seen
// from the centre, and the point at a given angular distance and direction.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vanta/geo/engine.hpp"
#include "vanta/geo/internal/projection.hpp"

namespace vanta {

struct AzimuthalConstants : ProjectionConstants {
  double R = 0;                 // radius of the sphere
  double LON0 = 0, LAT0 = 0;    // centre
  double sin_p = 0, cos_p = 1;  // of the centre's latitude
  double X0 = 0, Y0 = 0;        // false easting, northing
};

// Fills the radius, the centre (elements 5, 6) and the false origin
// (elements 7, 8); writes the radius into element 1.
void fill_azimuthal(AzimuthalConstants& c, ProjectionSetup& setup);

// The listing of a set-up: title, radius, `extra` lines, centre, false
// origin.
void list_azimuthal(const EngineReport& report, const AzimuthalConstants& c, std::string_view name,
                    const std::vector<std::string>& extra = {});

// A point seen from the centre: the cosine of its angular distance, and the
// east and north terms whose direction is the azimuth (each a unit-sphere
// length: x = R * k * east, y = R * k * north for a radial scale k).
struct AzimuthalView {
  double cos_c = 1;
  double east = 0;
  double north = 0;
};
AzimuthalView azimuthal_view(const AzimuthalConstants& c, const EnginePoint& geo);

// Projected point from the view and the radial scale factor.
void azimuthal_place(const AzimuthalConstants& c, const AzimuthalView& v, double k, EnginePoint& out);

// Inverse: the point at angular distance c (given by its sine and cosine)
// from the centre, in the direction of the offsets (x, y) of length rho
// from the false origin.  The centre itself for rho 0.
void azimuthal_point(const AzimuthalConstants& c, double x, double y, double rho, double sin_c, double cos_c,
                     EnginePoint& out);

}  // namespace vanta
