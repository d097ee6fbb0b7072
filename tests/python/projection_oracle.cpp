// The library's own projection of a grid's coordinate system for the Python
// tests: the family of GDTYP set up from the five values as the grid holds
// them, then each longitude/latitude converted, one "X Y" line each into
// the file OUT (9 significant digits: the family's points are single
// precision).
//   projection_oracle OUT GDTYP P_ALP P_BET P_GAM XCENT YCENT LON LAT...
#include <cstdio>
#include <cstdlib>

#include "vanta/vanta.hpp"

namespace {

using Setup = bool (*)(float, float, float, float, float);
using Convert = bool (*)(float, float, float&, float&);

struct Family {
  int gdtyp;
  Setup setup;
  Convert forward;
};

constexpr Family FAMILIES[] = {{2, vanta::setlam, vanta::ll2lam},
                               {6, vanta::setpol, vanta::ll2pol},
                               {7, vanta::seteqm, vanta::ll2eqm},
                               {8, vanta::settrm, vanta::ll2trm},
                               {9, vanta::setalb, vanta::ll2alb}};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 8 || (argc - 8) % 2 != 0) {
    std::fprintf(stderr, "usage: projection_oracle OUT GDTYP P_ALP P_BET P_GAM XCENT YCENT LON LAT...\n");
    return 2;
  }
  const int gdtyp = std::atoi(argv[2]);
  float v[5];
  for (int i = 0; i < 5; ++i) v[i] = std::strtof(argv[3 + i], nullptr);
  for (const Family& f : FAMILIES) {
    if (f.gdtyp != gdtyp) continue;
    if (!f.setup(v[0], v[1], v[2], v[3], v[4])) return 1;
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) return 2;
    for (int i = 8; i < argc; i += 2) {
      float x = 0, y = 0;
      if (!f.forward(std::strtof(argv[i], nullptr), std::strtof(argv[i + 1], nullptr), x, y)) return 1;
      std::fprintf(out, "%.9g %.9g\n", x, y);
    }
    return std::fclose(out) == 0 ? 0 : 2;
  }
  std::fprintf(stderr, "projection_oracle: no projection family for GDTYP %d\n", gdtyp);
  return 2;
}
