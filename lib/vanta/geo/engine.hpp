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
// A geographic point no projection can take (not finite, or a latitude
// beyond a pole), or a result that is not a finite number.
inline constexpr int ENGINE_BAD_POINT = 9;
// A spheroid code above 21: the conversion is made on Clarke 1866 (code 0)
// and reported with this status.
inline constexpr int ENGINE_BAD_SPHEROID = 999;

// Converts one point.  `ipr` not 0 writes the engine's own messages (bad
// codes, units, zones); 0 writes the set-up and projection messages.  `jpr`
// 0 writes a parameter listing at every set-up.  Messages go to unit
// `lemsg`, listings to unit `lparm`.  State plane zones (system 2) are read
// from the NAD 1927 file `fn27` on unit `ln27` or the NAD 1983 file `fn83` on
// unit `ln83`, records of `length` bytes (ZONE_RECORD_BYTES at least).
// `iflg` receives 0 or an error code.
// Neither parameter array is changed.  gtpz0 keeps one set-up per system
// between calls, keyed by its zone number: the same system and zone with
// new parameters use the constants already made, until another zone or
// spheroid code calls for a new set-up.  The projection families
// (lambert.hpp) and Transform objects (transform.hpp) keep set-ups of their
// own, which gtpz0 neither uses nor changes.
void gtpz0(const EnginePoint& crdin, int insys, int inzone, const EngineParams& tparin, int inunit,
           int inspher, int ipr, int jpr, int lemsg, int lparm, EnginePoint& crdio, int iosys,
           int iozone, const EngineParams& tpario, int iounit, int ln27, int ln83,
           std::string_view fn27, std::string_view fn83, int length, int& iflg);

// How the last gtpz0 call ended: its status; whether it failed before a
// projection routine took the point (bad codes, units or zones, a set-up the
// parameters do not allow, a spheroid code above 21), which every point of
// the same conversion meets alike; and the text of the last message the
// engine composed (its lines after the title line, joined), whether or not
// it was written.
struct EngineOutcome {
  int status = 0;                // the call's status (iflg)
  bool failed_in_setup = false;  // it failed before a projection took the point
  std::string message;           // the last message composed
};

// The outcome of the last gtpz0 call in this process.
EngineOutcome engine_outcome();

// True when a packed angle (+-DDDMMMSSS.SS) has minutes and seconds below 60
// and degrees of at most 360: the engine stops the process on any other.
bool packed_angle_valid(double ang);

// Bytes of one zone record of a state plane zone file (system 2).
inline constexpr int ZONE_RECORD_BYTES = 108;



}  // namespace vanta
