// The process-default objects of gtpz0: the current spheroid, the one
// current set-up of each system (the engine's toggle: a set-up is kept
// until another zone or spheroid code asks for a new one), the caches of
// the last call's two sides, and the state plane files of the last call.
// The families of lambert.hpp and the Transform objects keep their own
// set-ups and never touch these.
#pragma once

#include <array>

#include "vanta/geo/engine.hpp"
#include "vanta/geo/internal/conversion.hpp"
#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/spheroid.hpp"

namespace vanta {

// The last set-up asked for on one side of gtpz0: spheroid, system, zone
// and parameters.  A side that changes has its unit tested.
struct SideCache {
  int sphere = NONE_CACHED, system = NONE_CACHED, zone = NONE_CACHED;
  EngineParams params{};

  // Tests the cache; a new side is remembered.  True when it changed.
  bool update(int new_sphere, int new_system, int new_zone, const EngineParams& new_params);
};

struct DefaultEngine {
  CurrentSpheroid spheroid;                                 // the current spheroid (sphdz0)
  std::array<SetupSlot, ENGINE_MAXSYS + 1> setups;          // per system its current set-up
  SideCache input, output;                                  // the last call's sides
  StatePlaneFiles zone_files;                               // the state plane files of the last call
  long ITER = 0;                                            // conversions so far
  bool JFLAG = false;                                       // default spheroid set
};

// gtpz0's objects.
DefaultEngine& default_engine();

}  // namespace vanta
