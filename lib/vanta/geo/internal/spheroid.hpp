// Spheroids: the engine's table of 22 standard figures, a figure set from a
// spheroid code or from two axis values (sphdz0), its series terms, and
// what the records of the ellipsoidal projections keep of it.
#pragma once

#include "vanta/geo/engine.hpp"
#include "vanta/geo/internal/latitude.hpp"
#include "vanta/geo/internal/report.hpp"

namespace vanta {

// A spheroid and its series terms.
struct Ellipsoid {
  double A = 0;   // semi-major axis, metres
  double E = 0;   // eccentricity
  double ES = 0;  // eccentricity squared
  double E0 = 0, E1 = 0, E2 = 0, E3 = 0, E4 = 0;  // series terms: E0..E3 meridian distance, E4 polar
};

// Fills E and the series terms E0..E4 of `el` from its ES.
void derive_spheroid_terms(Ellipsoid& el);

// The current spheroid of a run of conversions, as sphdz0 sets it, with the
// radius of the sphere-only projections.  Every conversion sets its
// spheroid again, nearly always to the one it already has: the last
// standard code and the series terms of the last eccentricity are kept.
class CurrentSpheroid {
 public:
  // Makes `code` the current spheroid (elements 1 and 2 of `params`
  // describe it when the code is negative) and returns A and ES in elements
  // 1 and 2.  A code above 21 writes its message, is reset to 0 (Clarke
  // 1866) and returns ENGINE_BAD_SPHEROID; otherwise 0.
  int set(int& code, EngineParams& params, const EngineReport& report) {
    if (code >= 0 && code == code_) {  // the standard figure in place, with its terms
      params[0] = el_.A;
      params[1] = el_.ES;
      return 0;
    }
    return change(code, params, report);
  }

  const Ellipsoid& ellipsoid() const { return el_; }
  // The sphere radius (0 where the figure was given by two explicit axes).
  double sphere_radius() const { return sphere_radius_; }

 private:
  static constexpr int NONE = 99999;  // no standard code set yet
  int change(int& code, EngineParams& params, const EngineReport& report);
  void derive_terms();

  Ellipsoid el_;
  double sphere_radius_ = 0;
  int code_ = NONE;  // the standard code `el_` holds, if any
  // The series terms last worked out, for eccentricity squared `terms_es_`
  // (none yet: no eccentricity squared is negative).
  double terms_es_ = -1;
  Ellipsoid terms_;
};

// sphdz0: CurrentSpheroid::set on the current spheroid of gtpz0.
int sphdz0(int& code, EngineParams& params);

// What the records of the ellipsoidal projections share: the spheroid they
// were set up on and their false origin.  A record derives from it next to
// ProjectionConstants and keeps its own constants beside it.
struct EllipsoidalTerms {
  double A = 0, E = 0, ES = 0;
  double E0 = 0, E1 = 0, E2 = 0, E3 = 0, E4 = 0;
  ConformalSeries conformal;  // of E, for the conformal inverses
  double X0 = 0, Y0 = 0;      // false easting and northing, metres

  // A, E, ES and the series terms of `el`.
  void take_spheroid(const Ellipsoid& el);
  // False easting and northing from parameter elements 7 and 8.
  void take_false_origin(const EngineParams& p);
  // Hands A and ES back in elements 1 and 2, as a set-up must.
  void report(EngineParams& p) const;
};

}  // namespace vanta
