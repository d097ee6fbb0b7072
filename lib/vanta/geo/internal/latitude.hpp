// The latitude iterations of the inverse projections.  Each returns 0 and
// the latitude, or, when it does not converge, writes its message to the
// report, leaves 0 as the latitude and returns its code: 2 phi2z0, 1 phi1z0,
// 3 phi3z0, 4 phi4z0.
#pragma once

#include "vanta/geo/internal/report.hpp"

namespace vanta {

// Coefficients of the series that gives the latitude from the conformal
// latitude chi, phi = chi + C2 sin 2chi + C4 sin 4chi + C6 sin 6chi +
// C8 sin 8chi, in powers of the eccentricity squared up to e^8; the terms
// left out are of the order of e^10 (below 1E-11 radians on the earth's
// spheroids).  A projection works them out at its set-up.
struct ConformalSeries {
  double C2 = 0, C4 = 0, C6 = 0, C8 = 0;
  static ConformalSeries of(double eccent);
};

// Latitude from TS (conformal projections; `k` the series of `eccent`).
int phi2z0(double eccent, const ConformalSeries& k, double ts, double& phi, const EngineReport& report);
// Latitude from QS (equal-area projections).
int phi1z0(double eccent, double qs, double& phi, const EngineReport& report);
// Latitude from the meridian distance ML (in units of the semi-major axis;
// equidistant projections).
int phi3z0(double ml, double e0, double e1, double e2, double e3, double& phi, const EngineReport& report);
// Latitude of the polyconic inverse from its terms A = (ML0 + y) / a and
// B = A^2 + (x / a)^2 by Newton's method; `c` receives
// sqrt(1 - ES sin^2 phi) tan phi of the result.
int phi4z0(double es, double e0, double e1, double e2, double e3, double a, double b, double& c, double& phi,
           const EngineReport& report);

}  // namespace vanta
