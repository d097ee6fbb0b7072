// The grid cell of a point, as trackprobe places observations and vanta
// grid shows them.
#pragma once

#include <cmath>

namespace vanta::program {

// The cell of a point whose grid coordinate, less a half, is `centred`
// (X - 0.5, where cell i spans i <= X < i + 1): the nearest whole number,
// halves away from zero.  False for a point too far out for a cell number
// an int holds; no grid reaches it.
inline bool cell_number(float centred, int& cell) {
  if (!(std::fabs(centred) < 2.0e9f)) return false;
  cell = static_cast<int>(std::lround(centred));
  return true;
}

}  // namespace vanta::program
