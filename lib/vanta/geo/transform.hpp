// Coordinate transformations as objects: a Transform holds the set-ups of
// its two sides (system, zone, parameters, spheroid) with their derived
// constants, made once when it is constructed, and converts points from
// the input system to the output system through geographic coordinates,
// as gtpz0 does.  Several Transforms, of the same system or not, live side
// by side: none changes another's constants, and none touches the set-ups
// that gtpz0 and the projection families keep.
//
// Systems, zones and 15-element parameter arrays are those of gtpz0
// (engine.hpp), angles in the arrays packed degrees-minutes-seconds.
// Geographic coordinates (system 0) are longitude and latitude in degrees,
// projected ones metres.  Statuses are gtpz0's codes.  Unlike gtpz0, which
// takes a system and zone it meets again for the set-up it holds, both
// sides are set up from their own parameters: the same system and zone
// with other parameters is a conversion between two set-ups, and only the
// same set-up on both sides converts units alone.
//
// Messages: a Transform writes no message and no parameter listing, and
// does not change engine_outcome(); its statuses tell what failed.  One
// condition still ends the run, as in gtpz0: a packed angle with a field
// out of range (see packed_angle_valid()) met while the object is
// constructed goes through the library's exit path (a host's exit handler,
// set_exit_handler(), may throw instead, out of the constructor).
//
// Threads: forward() reads only its own object, so any number of threads
// may convert at once, through the same Transform or through different
// ones; constructing, copying and destroying Transforms may run in
// several threads too.  Assigning to a Transform while another thread uses
// it is not safe.
#pragma once

#include <memory>

#include "vanta/geo/engine.hpp"

namespace vanta {

// One converted point: its coordinates and the engine's status for it (0,
// or a failure code, when x and y are not numbers).
struct TransformedPoint {
  double x = 0, y = 0;  // the point in the output system
  int status = 0;       // 0, or gtpz0's status for the point
};

// The conversion from one projection set-up to another.  Copies share the
// constants of the set-ups, which never change (copying is cheap); a moved
// Transform is copied.
class Transform {
 public:
  // Sets both sides up on spheroid code `spheroid` (0 to 21 a standard
  // figure; negative, the axes in elements 1 and 2 of each side's
  // parameters).  A failed set-up is kept as setup_status().  Differences
  // from gtpz0: a spheroid code above 21 is refused with status 999 (gtpz0
  // converts on Clarke 1866 and reports 999 with each point); state plane
  // zones (system 2), whose records only gtpz0 names the files of, fail
  // with status 21; UTM output in zone 0 takes each point's zone, with a
  // set-up for every point.
  Transform(int in_system, int in_zone, const EngineParams& in_params, int out_system, int out_zone,
            const EngineParams& out_params, int spheroid);

  // Converts one point (degrees or metres).  A failed set-up makes every
  // point fail with its status.
  TransformedPoint forward(double x, double y) const;

  // 0, or the status of the failed set-up.
  int setup_status() const;

  // Copies share the set-ups' constants.
  Transform(const Transform& other) = default;
  // Takes the other's set-ups.
  Transform& operator=(const Transform& other) = default;
  ~Transform();

  // What a Transform holds (defined where it is made).
  struct Plan;

 private:
  std::shared_ptr<const Plan> plan_;
};

}  // namespace vanta
