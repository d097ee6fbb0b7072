// Projection set-ups as objects.  Each reference system has one row in the
// registry with its set-up and its forward and inverse routines (each
// projection lives in one source file under projections/ and is listed once
// in registry.cpp); a set-up makes a record of the projection's derived
// constants, which a Projection holds and no later set-up changes.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "vanta/geo/engine.hpp"
#include "vanta/geo/internal/report.hpp"
#include "vanta/geo/internal/spheroid.hpp"

namespace vanta {

// Derived constants of one projection set-up.  Each projection defines its
// own record; `stale` tells a kept set-up that the parameters call for a
// new one even though the zone number is unchanged.
struct ProjectionConstants {
  virtual ~ProjectionConstants() = default;
  // True when `params` call for a new set-up (by default never).
  virtual bool stale(const EngineParams& /*params*/) const { return false; }
};

// The state plane zone files of system 2, as gtpz0 names them.
struct StatePlaneFiles {
  int unit27 = 0, unit83 = 0;  // units of the NAD 1927 and NAD 1983 zone files
  int record_length = 0;       // their record length in bytes
  std::string path27, path83;  // their paths
};

// What a set-up works from.  `params` is the working copy; a successful
// set-up writes A and ES (or the sphere radius) into elements 1 and 2.
// `zone` may be replaced (UTM zone 0 takes the zone of a point).  The state
// plane set-up reads its datum from the spheroid code and its zone record
// from `zone_files` (none: it fails).
struct ProjectionSetup {
  int system = 0;
  int zone = 0;
  EngineParams& params;
  const Ellipsoid& ellipsoid;
  double sphere_radius = 0;
  const EngineReport& report;
  int spheroid = 0;
  const StatePlaneFiles* zone_files = nullptr;
};

// Set-up: fills `record` and returns 0 or an error code.
using SetupFn = int (*)(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
// Forward (geographic radians to metres) or inverse; returns 0 or a code,
// its failure message written to `report`.
using PointFn = int (*)(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                        const EngineReport& report);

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

// A fresh record of the projection's type in `slot`.
template <class Record>
Record& make_record(std::unique_ptr<ProjectionConstants>& slot) {
  auto fresh = std::make_unique<Record>();
  Record& ref = *fresh;
  slot = std::move(fresh);
  return ref;
}

// Radius of the sphere-only projections: the current sphere radius, or the
// semi-major axis where the spheroid was given by two explicit axes (which
// leaves no sphere radius; a radius of 0 would collapse every point onto the
// false origin and make the inverses divide by 0).
double sphere_only_radius(const ProjectionSetup& setup);

// One set-up of one system: its constants, shared by the copies of the
// object and never changed, so that any number of conversions may use it at
// once.
class Projection {
 public:
  // Sets `setup.system` up (the engine's pjinit without its cache): 0, or
  // an error code with its message written and the object left empty.
  int set_up(ProjectionSetup& setup);

  bool ready() const { return record_ != nullptr; }
  int system() const { return entry_ ? entry_->system : 0; }
  // The zone it was set up for (0 when empty).
  int zone() const { return zone_; }
  const ProjectionConstants* record() const { return record_.get(); }

  // Geographic radians to metres, and back; 0 or a code.  An empty object
  // of a registered system reports that it was not set up.
  int forward(int system, const EnginePoint& in, EnginePoint& out, const EngineReport& report) const {
    if (!record_ || entry_->system != system) return not_set(system, false, report);
    return entry_->forward(*record_, in, out, report);
  }
  int inverse(int system, const EnginePoint& in, EnginePoint& out, const EngineReport& report) const {
    if (!record_ || entry_->system != system) return not_set(system, true, report);
    return entry_->inverse(*record_, in, out, report);
  }

  void reset() { *this = Projection{}; }

 private:
  // The message and code of a routine of `system` called without its
  // set-up.
  static int not_set(int system, bool inverse, const EngineReport& report);

  const ProjectionEntry* entry_ = nullptr;
  std::shared_ptr<const ProjectionConstants> record_;
  int zone_ = 0;
};

// The one current set-up of a system that a run of conversions keeps: a
// new one is due when none is held, for another zone, on another spheroid
// code, or when the held record asks for one.
class SetupSlot {
 public:
  // True when a set-up for `zone` on spheroid `sphere` from `params` is due.
  bool due(int zone, int sphere, const EngineParams& params) const {
    const int current = projection_.zone();
    if (current == 0 || zone != current || sphere != sphere_) return true;
    return projection_.record()->stale(params);
  }
  // Makes a new set-up for `setup`'s system and zone on spheroid `sphere`
  // (on failure the slot is left empty).  0 or a code.
  int renew(ProjectionSetup& setup, int sphere);
  const Projection& projection() const { return projection_; }
  // Forgets the held set-up (the engine's toggle back to 0).
  void clear() { projection_.reset(); }

 private:

  Projection projection_;
  int sphere_ = 0;
};

}  // namespace vanta
