// The cartographic transformation engine: one point at a time between
// geographic coordinates and the map projections (reference systems), or
// between two projections, on a chosen spheroid, with unit conversion on both
// sides.  A conversion runs in two halves: the inverse of the input system to
// geographic radians, then the forward of the output system.
//
// Reference systems: 0 geographic, 1 UTM, 2 state plane, 3 Albers conical
// equal-area, 4 Lambert conformal conic, 5 Mercator, 6 polar stereographic,
// 7 polyconic, 8 equidistant conic, 9 transverse Mercator, 10 stereographic,
// 11 Lambert azimuthal equal-area, 12 azimuthal equidistant, 13 gnomonic,
// 14 orthographic, 15 general vertical near-side perspective, 16 sinusoidal,
// 17 equirectangular, 18 Miller cylindrical, 19 Van der Grinten I, 20 oblique
// Mercator (Hotine), 21 Robinson, 22 space oblique Mercator, 23 modified
// stereographic conformal (Alaska).  Systems without a registered projection
// fail at set-up with code 10*N+1 and the message "PROJECTION NOT AVAILABLE".
//
// Units: 0 radians, 1 U.S. survey feet, 2 metres, 3 arc seconds, 4 degrees,
// 5 international feet, 6 the legal unit of a state plane zone.
//
// Angles in the parameter arrays are packed degrees-minutes-seconds
// (sign * (D*1000000 + M*1000 + S)); elements 1 and 2 describe the spheroid
// when the spheroid code is negative.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace vanta {

inline constexpr int ENGINE_NPARMS = 15;  // values of a parameter array
inline constexpr int ENGINE_MAXSYS = 23;  // highest reference system code
using EngineParams = std::array<double, ENGINE_NPARMS>;  // a projection's parameter array
using EnginePoint = std::array<double, 2>;                // x and y, or longitude and latitude

// Status codes of gtpz0 beyond the projections' own 10*N+k codes.
inline constexpr int ENGINE_BAD_INSYS = 1;
inline constexpr int ENGINE_BAD_IOSYS = 2;
inline constexpr int ENGINE_BAD_INUNIT = 3;
inline constexpr int ENGINE_BAD_IOUNIT = 4;
inline constexpr int ENGINE_INCONSISTENT_IN = 5;
inline constexpr int ENGINE_INCONSISTENT_OUT = 6;
inline constexpr int ENGINE_BAD_INZONE = 7;
inline constexpr int ENGINE_BAD_IOZONE = 8;
inline constexpr int ENGINE_BAD_SPHEROID = 999;

// Converts one point.  `ipr` not 0 writes the engine's own messages (bad
// codes, units, zones); 0 writes the set-up and projection messages.  `jpr`
// 0 writes a parameter listing at every set-up.  Messages go to unit
// `lemsg`, listings to unit `lparm`.  State plane zones (system 2) are read
// from the NAD 1927 file `fn27` on unit `ln27` or the NAD 1983 file `fn83` on
// unit `ln83`, records of `length` bytes (projections/state_plane.hpp).
// `iflg` receives 0 or an error code.
// Neither parameter array is changed.
void gtpz0(const EnginePoint& crdin, int insys, int inzone, const EngineParams& tparin, int inunit,
           int inspher, int ipr, int jpr, int lemsg, int lparm, EnginePoint& crdio, int iosys,
           int iozone, const EngineParams& tpario, int iounit, int ln27, int ln83,
           std::string_view fn27, std::string_view fn83, int length, int& iflg);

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
  Ellipsoid ellipsoid;       // the current spheroid
  SeriesTerms series;        // the series terms last worked out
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
};

// The engine's process-wide state.
EngineState& engine_state();


}  // namespace vanta
