// The engine's units: 0 radians, 1 U.S. survey feet, 2 metres, 3 arc
// seconds, 4 degrees, 5 international feet (6, the legal unit of a state
// plane zone, is resolved before a factor is asked for).
#pragma once

#include "vanta/geo/internal/report.hpp"

namespace vanta {

// Factor from unit `inunit` to `iounit`; status 0, 11 (a code outside 0..5)
// or 12 (no factor between the two), with gtpz0's own message.
void untfz0(int inunit, int iounit, double& factor, int& status,
            const EngineReport& report = EngineReport::process());

}  // namespace vanta
