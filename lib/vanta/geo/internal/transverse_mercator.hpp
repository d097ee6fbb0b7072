// Transverse Mercator constants, shared with UTM, which is a transverse
// Mercator set-up of its own (scale 0.9996, its zone's central meridian)
// kept in a record of its own.
#pragma once

#include "vanta/geo/engine.hpp"
#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {

struct TransverseMercatorConstants : ProjectionConstants, EllipsoidalTerms {
  double ESP = 0;  // second eccentricity squared (ES on the sphere)
  double KS0 = 0;   // scale factor at the central meridian
  double LON0 = 0;  // central meridian
  double LAT0 = 0;  // latitude of origin
  double ML0 = 0;        // meridian distance of LAT0
  double FP1 = 0, FP2 = 0, FP3 = 0, FP4 = 0;  // footpoint latitude series, first guess of the inverse
  bool sphere = false;   // sphere formulas (E < 1.0E-5)
  double element1 = 0;   // parameter element 1 of the set-up

  // A new element 1 (other than 0) calls for a new set-up.
  bool stale(const EngineParams& params) const override {
    return params[0] != 0 && params[0] != element1;
  }
};

// Fills `c` from the current spheroid and the given values (radians,
// metres).
void fill_transverse_mercator(TransverseMercatorConstants& c, const Ellipsoid& el, double scale,
                              double lon0, double lat0, double x0, double y0);

int transverse_mercator_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                                const EngineReport& report);
int transverse_mercator_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                                const EngineReport& report);

}  // namespace vanta
