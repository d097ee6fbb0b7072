// The current earth figure of every projection conversion: one of the 22
// standard spheres and spheroids (codes 0 to 21) or a figure given by its
// axes (a negative code of its own for each such choice).  Chosen once from
// VANTA_ISPH by initspheres(), or by a program with setsphere().
#pragma once

#include <array>
#include <string>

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

// Names of the standard figures, blank-padded to 40 characters.
const std::array<std::string, 22>& sphere_names();

// Chooses the figure from VANTA_ISPH on the first call ("8" when unset: GRS
// 1980); later calls return true at once.  A value in (-0.5, 21.5) is a
// standard code and must be a whole number; any other value is a major axis
// (or sphere radius) in metres, optionally followed by the minor axis or the
// eccentricity squared.
bool initspheres();

// The same choice from two values; the environment is then never read.
bool setsphere(double& first, double& second);

// The current figure: code, and the two values into element 1 and 2 of
// both pairs.  Always true.
bool spheredat(int& code, double* first_pair, double* second_pair);


}  // namespace vanta
