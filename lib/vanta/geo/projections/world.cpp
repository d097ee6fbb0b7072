/*
 * Computes the world projection's constants, a sphere radius, central meridian and false origin,
 * from the engine parameters, and prints them to the initialization listing only when a listing is
 * wanted.
 */
#include "vanta/geo/internal/world.hpp"

#include <string>

#include "vanta/geo/internal/support.hpp"

namespace vanta {

void fill_world(WorldConstants& c, ProjectionSetup& setup) {
  EngineParams& p = setup.params;
  c.R = sphere_only_radius(setup);
  c.LON0 = pakrz0(p[4]);
  c.X0 = p[6];
  c.Y0 = p[7];
  // Parameter 0 is overwritten with the radius actually chosen, so later readers of p see that
  // value and not the one given.
  p[0] = c.R;
}

void list_world(const EngineReport& report, const WorldConstants& c, std::string_view name) {
  if (!report.listing_wanted()) return;
  report.listing_line("0INITIALIZATION PARAMETERS (" + std::string(name) + " PROJECTION)");
  report.listing_line(listing_length(" RADIUS OF SPHERE             =", c.R));
  report.listing_line(listing_angle(" LONGITUDE OF C. MERIDIAN     = ", c.LON0));
  list_false_origin(report, c.X0, c.Y0);
}

}  // namespace vanta
