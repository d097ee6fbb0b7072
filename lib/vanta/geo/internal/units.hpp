// The engine's units: 0 radians, 1 U.S. survey feet, 2 metres, 3 arc
// seconds, 4 degrees, 5 international feet (6, the legal unit of a state
// plane zone, is resolved before a factor is asked for).
#pragma once

#include "vanta/geo/internal/report.hpp"

namespace vanta {

// Unit factors: a value in the row's unit times the factor gives the
// column's unit; 0 marks a pair without a factor.
inline constexpr double FACTRS[6][6] = {
    {1.0, 0.0, 0.0, 206264.8062470963, 57.29577951308231, 0.0},
    {0.0, 1.0, 0.3048006096012192, 0.0, 0.0, 1.000002000004},
    {0.0, 3.280833333333333, 1.0, 0.0, 0.0, 3.280839895013124},
    {4.84813681109536E-6, 0.0, 0.0, 1.0, 0.0002777777777777778, 0.0},
    {0.0174532925199433, 0.0, 0.0, 3600.0, 1.0, 0.0},
    {0.0, 0.999998, 0.3048, 0.0, 0.0, 1.0}};

// The failure of untfz0: its message and status.
int unit_pair_failure(int inunit, int iounit, const EngineReport& report);

// Factor from unit `inunit` to `iounit`; status 0, 11 (a code outside 0..5)
// or 12 (no factor between the two), with gtpz0's own message.  (Every
// conversion asks twice, nearly always for a pair that has a factor.)
inline void untfz0(int inunit, int iounit, double& factor, int& status,
                   const EngineReport& report = EngineReport::process()) {
  if (inunit >= 0 && inunit <= 5 && iounit >= 0 && iounit <= 5 && FACTRS[inunit][iounit] != 0.0) {
    factor = FACTRS[inunit][iounit];
    status = 0;
    return;
  }
  status = unit_pair_failure(inunit, iounit, report);
}

}  // namespace vanta
