// The engine's work between two set-ups: one point from the input system
// through geographic radians to the output system, with the unit factors
// on both sides.  gtpz0 runs it on the set-ups it keeps per system, each
// projection family on its own, and a Transform on the two it holds.
#pragma once

#include <cmath>

#include "vanta/geo/engine.hpp"
#include "vanta/geo/internal/angles.hpp"
#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/report.hpp"
#include "vanta/geo/internal/spheroid.hpp"

namespace vanta {

// Internal unit of each system: radians for geographic, metres otherwise.
inline int system_unit(int system) { return system == 0 ? 0 : 2; }

// Systems whose set-up takes its spheroid from the spheroid code.  UTM does
// so as well: it must run on the spheroid the caller names.
inline bool takes_spheroid(int system) { return system == 1 || system > 2; }

// UTM set-ups read A and ES from elements 14 and 15.
void utm_spheroid_elements(const Ellipsoid& el, EngineParams& params);

// The input side of UTM: the spheroid from the code, without touching
// elements 1 and 2, which carry the point whose zone zone 0 takes
// (longitude in radians; a negative latitude picks the south).  With a
// negative code those elements are the spheroid's axes, and element 1 = 0
// marks no point: zone 0 then has no point to take its zone from, which
// the set-up refuses as an illegal zone.  Other zones set the elements to
// a point of the zone (packed degrees; the set-up does not read them).
// Returns sphdz0's status.
int utm_input_elements(CurrentSpheroid& spheroid, int& sphere, int zone, EngineParams& params,
                       const EngineReport& report);

// The inverse half: `work` (metres) to geographic radians through the
// input projection, the longitude brought into [-pi, pi].  0 or a code.
int inverse_half(const Projection& in, int system, EnginePoint& work, const EngineReport& report);

// The failures of the two checks below: gtpz0's own message, and
// ENGINE_BAD_POINT.
int outside_geographic_domain(const EnginePoint& p, const EngineReport& report);
int result_not_finite(const EngineReport& report);

// 0 for a geographic point the forward projections can work with (finite,
// the latitude within the poles; a degree value of exactly 90 converts to
// a hair above pi/2), else ENGINE_BAD_POINT with gtpz0's own message.
inline int check_geographic(const EnginePoint& p, const EngineReport& report) {
  if (std::isfinite(p[0]) && std::fabs(p[1]) <= HALF_PI + EPSLN) return 0;
  return outside_geographic_domain(p, report);
}

// 0 for a finite result, else ENGINE_BAD_POINT with gtpz0's own message.
inline int check_result(double x, double y, const EngineReport& report) {
  return std::isfinite(x) && std::isfinite(y) ? 0 : result_not_finite(report);
}

// A cached zone that holds nothing (no set-up, or a failed one).
inline constexpr int NONE_CACHED = 99999;

// One side of a conversion: its system, zone, unit and working copy of the
// parameters, and the slot that keeps its set-up.  `cached_zone`, where
// given, is forgotten on a failed set-up, so that the next call with the
// same side sets it up again.
struct ConversionSide {
  int system = 0;
  int zone = 0;
  int unit = 0;
  EngineParams params{};
  SetupSlot* slot = nullptr;
  int* cached_zone = nullptr;
};

// What a conversion works with besides its two sides.
struct ConversionContext {
  CurrentSpheroid& spheroid;
  const EngineReport& report;
  const StatePlaneFiles* zone_files = nullptr;
};

// How a conversion ended: its status, and whether a projection routine
// took the point (a failure before that meets every point alike).
struct ConversionResult {
  int status = 0;
  bool at_point = false;
};

// Converts `crdin` after the checks of the systems and units: the legal
// unit of a state plane zone, the unit factors, the shortcut for the same
// system and zone, the inverse half with its set-up, and the forward half
// with its set-up.  `crdio` receives the point (unchanged on a failure
// before the result).
ConversionResult convert_point(const EnginePoint& crdin, ConversionSide& in, ConversionSide& out, int inspher,
                               const ConversionContext& context, EnginePoint& crdio);

// Records `result` as the process's last outcome (engine_outcome()).
inline void record_outcome(const ConversionResult& result) {
  EngineSettings& st = engine_settings();
  st.last_status = result.status;
  st.last_failed_in_setup = result.status != 0 && (!result.at_point || result.status == ENGINE_BAD_SPHEROID);
}

}  // namespace vanta
