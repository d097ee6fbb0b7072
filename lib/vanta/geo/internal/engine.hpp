// The engine's process-wide state: the current spheroid and its series
// terms, the set-up of every system, the caches of the last conversion.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "vanta/geo/engine.hpp"

namespace vanta {

// The current spheroid and its series terms.
struct Ellipsoid {
  double A = 0;   // semi-major axis, metres
  double E = 0;   // eccentricity
  double ES = 0;  // eccentricity squared
  double E0 = 0, E1 = 0, E2 = 0, E3 = 0, E4 = 0;  // series terms: E0..E3 meridian distance, E4 polar
};

// The series terms last worked out for an eccentricity: every conversion
// sets the spheroid again, nearly always to the one it already has.
struct SeriesTerms {
  double ES = -1;  // none yet (no eccentricity squared is negative)
  double E = 0, E0 = 0, E1 = 0, E2 = 0, E3 = 0, E4 = 0;  // its eccentricity and series terms
};

// Derived constants of one projection set-up.  Each projection defines its
// own record; `stale` tells the engine that the parameters call for a new
// set-up even though the zone number is unchanged.
struct ProjectionConstants {
  virtual ~ProjectionConstants() = default;
  // True when `params` call for a new set-up (by default never).
  virtual bool stale(const EngineParams& /*params*/) const { return false; }
};

// Inputs of the state plane set-up, kept as given.
struct StatePlaneFiles {
  int spheroid = 0;            // spheroid code: the datum
  int unit27 = 0, unit83 = 0;  // units of the NAD 1927 and NAD 1983 zone files
  int record_length = 0;       // their record length in bytes
  std::string path27, path83;  // their paths
};

// All process-wide state of the engine.
struct EngineState {
  // Message and listing settings of the last call.
  int IPEMSG = 0;  // `ipr`: which messages are written
  int IPELUN = 6;  // unit of the messages
  int IPPARM = 1;  // `jpr`: 0 lists the parameters of every set-up
  int IPPLUN = 6;  // unit of the listings
  int ISYS = 0;    // system being worked on
  int IERROR = 0;  // error code of the last set-up or projection step
  // Per system (1..23) the zone it is set up for; 0 = not set up.
  std::array<int, ENGINE_MAXSYS + 1> SWITCH{};
  Ellipsoid ellipsoid;        // the current spheroid
  int ellipsoid_code = NONE;  // the standard spheroid `ellipsoid` holds, if any
  SeriesTerms series;         // the series terms last worked out
  double sphere_radius = 0;  // radius of the sphere-only projections
  StatePlaneFiles spcs;      // inputs of the state plane set-up
  // Per system the constants of its last set-up.
  std::array<std::unique_ptr<ProjectionConstants>, ENGINE_MAXSYS + 1> records;
  // Caches of the last set-up on each side.
  static constexpr int NONE = 99999;          // nothing set up yet
  int INSP = NONE, INPJ = NONE, INZN = NONE;  // input side: spheroid, system, zone
  EngineParams PDIN{};                        // input side: parameters
  int IOSP = NONE, IOPJ = NONE, IOZN = NONE;  // output side: spheroid, system, zone
  EngineParams PDIO{};                        // output side: parameters
  long ITER = 0;                              // conversions so far
  bool JFLAG = false;  // default spheroid set
  // Outcome of the last gtpz0 call (engine_outcome()): its status; whether
  // it failed before a projection routine took the point; the text of the
  // last message the engine composed, whether or not it was written.
  int last_status = 0;
  bool last_failed_in_setup = false;
  std::string last_message;
};

// The engine's process-wide state.
EngineState& engine_state();

}  // namespace vanta
