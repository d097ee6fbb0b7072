// How the engine reaches its projections: one row per reference system with
// its set-up and its forward and inverse routines.  Each projection lives in
// one source file under projections/ and is listed once in registry.cpp.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "vanta/geo/engine.hpp"
#include "vanta/geo/internal/engine.hpp"

namespace vanta {

// What a set-up works from.  `params` is the engine's working copy; a
// successful set-up writes A and ES (or the sphere radius) into elements 1
// and 2.  `zone` may be replaced (UTM zone 0 takes the zone of a point).
struct ProjectionSetup {
  int system = 0;
  int zone = 0;
  EngineParams& params;
  const Ellipsoid& ellipsoid;
  double sphere_radius = 0;
};

// Set-up: fills `record` and returns 0 or an error code.
using SetupFn = int (*)(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
// Forward (geographic radians to metres) or inverse; returns 0 or a code.
using PointFn = int (*)(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);

struct ProjectionEntry {
  int system;
  std::string_view name;
  SetupFn setup;
  PointFn forward;
  PointFn inverse;
  int forward_not_set;  // codes for a routine called before its set-up
  int inverse_not_set;
};

// The registered projections; nullptr for a system without one.
const ProjectionEntry* find_projection(int system);
std::span<const ProjectionEntry> projection_registry();

// Record of the expected type, or nullptr.
template <class Record>
Record& make_record(std::unique_ptr<ProjectionConstants>& slot) {
  auto fresh = std::make_unique<Record>();
  Record& ref = *fresh;
  slot = std::move(fresh);
  return ref;
}

}  // namespace vanta
