// What the projection families' set-ups and conversions share: the family
// table, the engine sides and the engine call.
#pragma once

#include <string>
#include <string_view>

#include "vanta/geo/engine.hpp"
#include "vanta/geo/internal/conversion.hpp"
#include "vanta/geo/lambert.hpp"

namespace vanta {

// Saved state of every family.  Each set-up adds 5 to its family's zone
// counter, which is also the engine's zone number for the family; a family
// counts as set up once its counter has left its initial value (61 to 65).
// Angles are packed.
struct ProjectionFamilies {
  int LZONE = 61, PZONE = 62, TZONE = 63, EZONE = 64, AZONE = 65;     // zone counters
  double P_ALPL = 0, P_BETL = 0, P_GAML = 0, YCENTL = 0;              // Lambert set-up
  double P_BETP = 0, P_GAMP = 0, XCENTP = 0, YCENTP = 0;              // polar stereographic set-up
  double P_ALPT = 0, P_BETT = 0, P_GAMT = 0, XCENTT = 0, YCENTT = 0;  // transverse Mercator; P_BETT: scale factor
  double P_ALPE = 0, P_GAME = 0, XCENTE = 0, YCENTE = 0;              // equatorial Mercator set-up
  double P_ALPA = 0, P_BETA = 0, P_GAMA = 0, YCENTA = 0;              // Albers set-up
};

// The process-wide state of the families.
ProjectionFamilies& projection_families();

}  // namespace vanta

namespace vanta::families {

enum class Family { Lambert, Polar, TransverseMercator, EquatorialMercator, Albers };

// Engine system and zone counter of a family.
int engine_system(Family f);
int& zone_counter(Family f);
bool is_set_up(Family f);

// One side of a conversion, with the slot that keeps its set-up (none for
// geographic coordinates).
using Side = ConversionSide;

Side geographic();
Side utm(int zone);
// The family's saved values in elements 3 to 8 and its counter as zone.
Side family(Family f);

// Converts a point with the current sphere and the log as message unit, as
// gtpz0 would, on the families' own set-ups: each family keeps the set-up of
// its last set-up call, which no other family, no gtpz0 call and no
// Transform changes (UTM sides share one kept set-up of their own).
// Returns the engine's status, which engine_outcome() reports too.
int run_engine(Side in, Side out, double x, double y, double& u, double& v);

// The warning text for an engine status (clamped to 1..9).
std::string_view engine_status_text(int status);

}  // namespace vanta::families
