// What the projections share: angles, series, the latitude iterations,
// spheroids, and their messages and listings.
#pragma once

#include "vanta/foundation/fortran_io.hpp"
#include "vanta/geo/engine.hpp"
#include "vanta/geo/internal/angles.hpp"
#include "vanta/geo/internal/latitude.hpp"
#include "vanta/geo/internal/report.hpp"
#include "vanta/geo/internal/series.hpp"
#include "vanta/geo/internal/spheroid.hpp"

namespace vanta {

struct ProjectionSetup;

}  // namespace vanta
