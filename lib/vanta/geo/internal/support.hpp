// Support routines of the transformation engine: packed angles, the unit
// table, the spheroid table and set-up, the series and iteration helpers
// shared by the projections, and the engine's message and listing lines.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "vanta/foundation/fortran_io.hpp"
#include "vanta/geo/engine.hpp"
#include "vanta/geo/internal/engine.hpp"

namespace vanta {

struct ProjectionSetup;

inline constexpr double HALF_PI = 1.5707963267948966;
inline constexpr double PI = 3.141592653589793;
inline constexpr double TWO_PI = 6.283185307179586;
inline constexpr double EPSLN = 1.0E-10;
inline constexpr double SEC_TO_RAD = 4.848136811095359E-6;

// Packed angle +-DDDMMMSSS.SS to arc seconds / radians.  A field out of range
// (more than 360 degrees, 60 minutes or 60 seconds) writes "0ERROR PAKSZ0"
// and ends the process with status 16.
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

double adjlz0(double lon);
double msfnz0(double eccent, double sinphi, double cosphi);
double tsfnz0(double eccent, double phi, double sinphi);
double qsfnz0(double eccent, double sinphi);
double e0fnz0(double es);
double e1fnz0(double es);
double e2fnz0(double es);
double e3fnz0(double es);
double e4fnz0(double e);
double mlfnz0(double e0, double e1, double e2, double e3, double phi);
double asinz0(double x);

// Radius of the sphere-only projections: the current sphere radius, or the
// semi-major axis where the spheroid was given by two explicit axes (which
// leaves no sphere radius; a radius of 0 would collapse every point onto the
// false origin and make the inverses divide by 0).
double sphere_only_radius(const ProjectionSetup& setup);

// Latitude from TS (conformal projections) and from QS (equal-area); on
// failure they write their message and set the engine's error to 2 / 1.
double phi2z0(double eccent, double ts);
double phi1z0(double eccent, double qs);
// Latitude from the meridian distance ML (in units of the semi-major axis;
// equidistant projections); on failure it writes its message and sets the
// engine's error to 3.
double phi3z0(double ml, double e0, double e1, double e2, double e3);
// Latitude of the polyconic inverse from its terms A = (ML0 + y) / a and
// B = A^2 + (x / a)^2 by Newton's method; `c` receives
// sqrt(1 - ES sin^2 phi) tan phi of the result.  On failure it writes its
// message and sets the engine's error to 4.
double phi4z0(double es, double e0, double e1, double e2, double e3, double a, double b, double& c);

// Factor from unit `inunit` to `iounit`; status 0, 11 (a code outside 0..5)
// or 12 (no factor between the two).
void untfz0(int inunit, int iounit, double& factor, int& status);

// Fills E and the series terms E0..E4 of `el` from its ES.
void derive_spheroid_terms(Ellipsoid& el);

// Makes `code` the current spheroid (elements 1 and 2 of `params` describe
// it when the code is negative) and returns A and ES in elements 1 and 2.
void sphdz0(int& code, EngineParams& params);

// Lines of the set-up and projection messages (written when the engine's
// message flag is 0), of gtpz0's own messages (flag not 0), and of listings
// (print flag 0).  Lines are written as given, without indent.
void engine_message(std::initializer_list<std::string> lines);
void engine_own_message(std::initializer_list<std::string> lines);
bool listing_wanted();
void listing_line(const std::string& line);

// Listing fields: lengths "F12.2 METERS", angles "sign, D(3), M(3), S(F7.3)".
std::string listing_length(std::string_view label, double metres);
std::string listing_angle(std::string_view label, double radians, int width = 3);
// Exponent field with 16 decimals in 25 columns ("0.xxxxD+yy" form).
std::string exp_field(double value);

// "0ERROR PJnnZ0" for system n.
std::string pj_error_title(int system);

// What the records of the ellipsoidal projections share: the spheroid they
// were set up on and their false origin.  A record derives from it next to
// ProjectionConstants and keeps its own constants beside it.
struct EllipsoidalTerms {
  double A = 0, E = 0, ES = 0;
  double E0 = 0, E1 = 0, E2 = 0, E3 = 0, E4 = 0;
  double X0 = 0, Y0 = 0;  // false easting and northing, metres

  // A, E, ES and the series terms of `el`.
  void take_spheroid(const Ellipsoid& el);
  // False easting and northing from parameter elements 7 and 8.
  void take_false_origin(const EngineParams& p);
  // Hands A and ES back in elements 1 and 2, as a set-up must.
  void report(EngineParams& p) const;
};

// Listing lines shared by the set-ups: the semi-major axis and eccentricity
// squared of the ellipsoid, and the false easting and northing.
void list_spheroid(double a, double es);
void list_false_origin(double x0, double y0);
// The conics' lines of two standard parallels, and of the origin (central
// meridian and latitude of origin) of the conics and the polyconic.
void list_standard_parallels(double lat1, double lat2);
void list_origin(double lon0, double lat0);

// Message of the conic set-ups (system n) given two standard parallels
// symmetric about the equator.
void opposite_parallels_message(int system);

// Polar coordinates on a cone of constant `ns` of the point (x, y) taken
// from the apex: `rho` carries the sign of `ns`, `theta` is 0 at the apex.
void conic_polar(double x, double y, double ns, double& rho, double& theta);

}  // namespace vanta
