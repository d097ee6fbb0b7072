// The grid-description reader on a mutated GRIDDESC file, followed by the
// set-up and a conversion of the Lambert projection it describes, as
// trackprobe uses them.
#include <cmath>
#include <cstdlib>
#include <string>

#include "harness.hpp"
#include "vanta/vanta.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  static const std::string path = fuzz::scratch("GRIDDESC");
  setenv("GRIDDESC", path.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::write_file(std::getenv("GRIDDESC"), data, size);
  fuzz::reset();
  for (const char* gname : {"SAMPLE_12KM", "TESTGRID", "M_36_2001"}) {
    std::string cname(vanta::NAMLEN3, ' ');
    int ctype = 0, ncols = 0, nrows = 0, nthik = 0;
    double p_alp, p_bet, p_gam, xcent, ycent, xorig, yorig, xcell, ycell;
    if (!vanta::dscgrid(gname, cname, ctype, p_alp, p_bet, p_gam, xcent, ycent, xorig, yorig, xcell, ycell, ncols,
                        nrows, nthik))
      continue;
    if (!vanta::dscoord(cname, ctype, p_alp, p_bet, p_gam, xcent, ycent)) continue;
    // An angle beyond 360 degrees stops the process by design when the
    // conversion packs it (status 16); the program tests cover that stop.
    bool packable = true;
    for (double angle : {p_alp, p_bet, p_gam, ycent}) packable = packable && std::fabs(angle) <= 360.0;
    if (!packable) continue;
    float a, b, c, x, y;
    if (!vanta::lambert(cname, a, b, c, x, y)) continue;
    float px = 0, py = 0;
    (void)vanta::ll2lam(-97.0f, 40.0f, px, py);
  }
  return 0;
}
