// The current earth figure as chosen.
#pragma once

#include "vanta/geo/spheres.hpp"

namespace vanta {

// The current figure and how it was chosen.
struct SphereState {
  int ISPH = 8;          // code handed to the engine
  double AXISMAJ = 0;    // first value of the last successful choice
  double AXISMIN = 0;    // second value
  int NCALLS = 0;        // set-ups so far; 1 or more: the environment is settled
};

// The process-wide figure.
SphereState& sphere_state();

}  // namespace vanta
