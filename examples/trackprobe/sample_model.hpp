// The sample model dataset of the trackprobe example: a Lambert conformal
// grid, hourly concentrations, layer-top heights and terrain, all given by
// simple formulas so that a sampled value can be worked out by hand.
#pragma once

#include <array>
#include <string_view>

namespace sample {

inline constexpr int NCOLS = 40, NROWS = 30, NLAYS = 6;
inline constexpr int SDATE = 2015200, STIME = 0;
// Concentrations every two hours, meteorology every hour, over one day.
inline constexpr int CONC_TSTEP = 20000, CONC_NSTEPS = 13;
inline constexpr int MET_TSTEP = 10000, MET_NSTEPS = 25;
inline constexpr double XCELL = 12000.0, XORIG = -240000.0, YORIG = -180000.0;
// Coordinate system: standard parallels 33 and 45, central meridian -97,
// projection centre (-97, 40).
inline constexpr double P_ALP = 33.0, P_BET = 45.0, P_GAM = -97.0, XCENT = -97.0, YCENT = 40.0;
inline constexpr std::array<std::string_view, 3> SPECIES = {"O3", "NO2", "CO"};

// Concentration of species v (0-based) at cell (c, r), layer l (1-based) and
// hour h after the start; linear in time, so that values between the
// two-hourly steps follow the same formula.
inline double conc(int v, int c, int r, int l, double h) {
  return 10.0 * (v + 1) + 0.5 * c + 0.25 * r + 2.0 * l + 0.1 * h;
}

// Height of the top of layer l above ground, metres.
inline double zf(int c, int r, int l, double h) { return 100.0 * l * l + 0.5 * c + 0.25 * r + 1.0 * h; }

// Terrain height above sea level, metres.
inline double ht(int c, int r) { return 10.0 * c + 5.0 * r; }

}  // namespace sample
