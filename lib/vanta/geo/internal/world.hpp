// Pieces shared by the whole-world projections on the sphere that are set
// by a central meridian (sinusoidal, equirectangular, Miller cylindrical,
// Van der Grinten I, Robinson): their constants and parameter listing.
#pragma once

#include <string_view>

#include "vanta/geo/engine.hpp"
#include "vanta/geo/internal/projection.hpp"

namespace vanta {

struct WorldConstants : ProjectionConstants {
  double R = 0;           // radius of the sphere
  double LON0 = 0;        // central meridian
  double X0 = 0, Y0 = 0;  // false easting, northing
};

// Fills the radius, the central meridian (element 5) and the false origin
// (elements 7, 8); writes the radius into element 1.
void fill_world(WorldConstants& c, ProjectionSetup& setup);

// The listing of a set-up: title, radius, central meridian, false origin.
void list_world(const EngineReport& report, const WorldConstants& c, std::string_view name);

}  // namespace vanta
