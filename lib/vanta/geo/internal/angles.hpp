// Angles of the engine: the constants, packed degrees-minutes-seconds
// (+-DDDMMMSSS.SS) to seconds or radians and back, the listings' sign,
// degrees, minutes and seconds, and longitudes brought into [-pi, pi].
#pragma once

namespace vanta {

inline constexpr double HALF_PI = 1.5707963267948966;
inline constexpr double PI = 3.141592653589793;
inline constexpr double TWO_PI = 6.283185307179586;
inline constexpr double EPSLN = 1.0E-10;
inline constexpr double SEC_TO_RAD = 4.848136811095359E-6;

// Packed angle +-DDDMMMSSS.SS to arc seconds / radians.  A field out of range
// (more than 360 degrees, 60 minutes or 60 seconds) writes "0ERROR PAKSZ0"
// on the message unit and ends the process with status 16.
double paksz0(double ang);
double pakrz0(double ang);
// DDDMMSS.SS (state plane records) to packed.
double pakcz0(double ang);
// Packed angle to its parts and back.
void pakdz0(double ang, char& sign, int& degs, int& mins, float& secs);
double dmspz0(char sign, int degs, int mins, float secs);
// Radians to sign, degrees, minutes, seconds for listings.
void raddz0(double rad, char& sign, int& degs, int& mins, float& secs);

// Degrees as a packed angle: whole degrees, minutes, seconds.
double pack_degrees(double degrees);

// A longitude brought into [-pi, pi].
double adjlz0(double lon);

}  // namespace vanta
