// The description most tests start from: FDESC3 for the usual test grid,
// which each test then adjusts where its case differs.
#pragma once

#include <cstddef>
#include <string_view>

#include "vanta/foundation/text.hpp"
#include "vanta/core/fdesc.hpp"
#include "vanta/core/parms.hpp"

namespace vanta::test {

// Resets FDESC3 to a file of type `ftype` on the usual test grid: Lambert
// (33, 45, -97) centred on (-97, 40), 12 km cells from (-2556000,
// -1728000), named "TESTGRID"; hourly steps from 2019185:000000; sigma
// levels (top 5000) 1, 0.995, 0.990 ... down to boundary `nlays`.  No
// variables and no description lines.
inline FileDescription& describe_grid(int ftype, int ncols, int nrows, int nlays, int nthik = 1) {
  FileDescription& d = FDESC3;
  d = FileDescription{};
  d.FTYPE = ftype;
  d.SDATE = 2019185;
  d.STIME = 0;
  d.TSTEP = 10000;
  d.NCOLS = ncols;
  d.NROWS = nrows;
  d.NLAYS = nlays;
  d.NTHIK = nthik;
  d.GDTYP = 2;
  d.P_ALP = 33.0;
  d.P_BET = 45.0;
  d.P_GAM = -97.0;
  d.XCENT = -97.0;
  d.YCENT = 40.0;
  d.XORIG = -2556000.0;
  d.YORIG = -1728000.0;
  d.XCELL = 12000.0;
  d.YCELL = 12000.0;
  d.VGTYP = 7;
  d.VGTOP = 5000.0f;
  for (int k = 0; k <= nlays && k <= MAXLAYS3; ++k) {
    d.VGLVLS[static_cast<std::size_t>(k)] = 1.0f - 0.005f * static_cast<float>(k);
  }
  d.GDNAM = pad("TESTGRID", NAMLEN3);
  return d;
}

// Variable `v` (from 0) of FDESC3.
inline void describe_variable(int v, std::string_view name, std::string_view units, std::string_view text,
                              int type) {
  FileDescription& d = FDESC3;
  const std::size_t i = static_cast<std::size_t>(v);
  d.VNAME[i] = pad(name, NAMLEN3);
  d.UNITS[i] = pad(units, NAMLEN3);
  d.VDESC[i] = pad(text, DESCLEN3);
  d.VTYPE[i] = type;
}

}  // namespace vanta::test
