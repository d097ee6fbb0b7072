// Grid descriptions through the C API.
#include <string>

#include "vanta/capi/internal/boundary.hpp"
#include "vanta/geo/griddesc.hpp"
#include "vanta/vanta.h"

using vanta::capi::guarded;
using vanta::capi::text_in;

extern "C" {

// A null grid gives 0, and a null gname counts as an empty name. The result is built in a local
// record, so *grid is left untouched on any failure. CNAME comes back blank-padded or cut, with no
// NUL.
int vanta_dscgrid(const char* gname, struct vanta_grid* grid) {
  return guarded("vanta_dscgrid", 0, [&] {
    if (!grid) return 0;
    vanta_grid g{};
    std::string cname;
    if (!vanta::dscgrid(text_in(gname), cname, g.CTYPE, g.P_ALP, g.P_BET, g.P_GAM, g.XCENT, g.YCENT, g.XORIG,
                        g.YORIG, g.XCELL, g.YCELL, g.NCOLS, g.NROWS, g.NTHIK))
      return 0;
    vanta::capi::field_out(g.CNAME, sizeof g.CNAME, cname);
    *grid = g;
    return 1;
  });
}

}  // extern "C"
