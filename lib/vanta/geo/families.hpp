// What the projection families' set-ups and conversions share: the family
// table, the engine sides and the engine call.
#pragma once

#include <string>
#include <string_view>

#include "vanta/geo/engine.hpp"
#include "vanta/geo/lambert.hpp"

namespace vanta::families {

enum class Family { Lambert, Polar, TransverseMercator, EquatorialMercator, Albers };

// Engine system and zone counter of a family.
int engine_system(Family f);
int& zone_counter(Family f);
bool is_set_up(Family f);

// One side of an engine call.
struct Side {
  int system = 0;
  int zone = 0;
  int unit = 4;
  EngineParams params{};
};

Side geographic();
Side utm(int zone);
// The family's saved values in elements 3 to 8 and its counter as zone.
Side family(Family f);

// Calls the engine with the current sphere and the log as message unit;
// returns the engine's status.
int run_engine(Side in, Side out, double x, double y, double& u, double& v);

// The warning text for an engine status (clamped to 1..9).
std::string_view engine_status_text(int status);

}  // namespace vanta::families
