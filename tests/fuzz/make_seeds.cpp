// Writes the seed files of the two file-opening targets: a small gridded
// file of two variables and two hourly steps, as netCDF and as native
// binary.  Usage: make_seeds DIR (writes DIR/netcdf_open/grid.nc and
// DIR/binary_open/grid.bin).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vanta/vanta.hpp"

namespace {

// Fills the shared FDESC3 before each open3 call; assigning a default FileDescription first clears
// anything left from the earlier seed.
void describe() {
  using namespace vanta;
  FileDescription& d = FDESC3;
  d = FileDescription{};
  d.FTYPE = GRDDED3;
  d.SDATE = 2011196;
  d.STIME = 0;
  d.TSTEP = 10000;
  d.NVARS = 2;
  // Two layers, so VGLVLS below takes NLAYS + 1 = 3 values.
  d.NLAYS = 2;
  d.NROWS = 3;
  d.NCOLS = 4;
  d.NTHIK = 1;
  d.GDTYP = 2;  // Lambert
  d.P_ALP = 33.0;
  d.P_BET = 45.0;
  d.P_GAM = -97.0;
  d.XCENT = -97.0;
  d.YCENT = 40.0;
  d.XORIG = -24000.0;
  d.YORIG = -18000.0;
  d.XCELL = 12000.0;
  d.YCELL = 12000.0;
  d.VGTYP = 2;  // sigma-P
  d.VGTOP = 5000.0f;
  d.VGLVLS[0] = 1.0f;
  d.VGLVLS[1] = 0.9f;
  d.VGLVLS[2] = 0.8f;
  d.GDNAM = pad("SEEDGRID", NAMLEN3);
  d.FDESC[0] = pad("fuzz seed", DESCLEN3);
  for (int v = 0; v < 2; ++v) {
    d.VNAME[static_cast<std::size_t>(v)] = pad(v == 0 ? "O3" : "NO2", NAMLEN3);
    d.UNITS[static_cast<std::size_t>(v)] = pad("ppmV", NAMLEN3);
    d.VDESC[static_cast<std::size_t>(v)] = pad("seed variable", DESCLEN3);
    d.VTYPE[static_cast<std::size_t>(v)] = M3REAL;
  }
}

bool write_seed(const std::string& logical, const std::string& path) {
  using namespace vanta;
  std::remove(path.c_str());
  // The logical name reaches open3, write3 and close3 through the environment and is mapped here
  // to the seed path.
  setenv(logical.c_str(), path.c_str(), 1);
  describe();
  if (!open3(logical, FSNEW3, "SEEDS")) return false;
  // One step of all variables: NCOLS 4 × NROWS 3 × NLAYS 2 × NVARS 2 = 48 values.
  std::vector<float> values(4 * 3 * 2 * 2);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = 0.01f * static_cast<float>(i);
  // Times 0 and 10000 are STIME and STIME + TSTEP, the file's two hourly steps.
  for (int step = 0; step < 2; ++step)
    if (!write3(logical, "ALL", 2011196, step * 10000, values.data())) return false;
  return close3(logical);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::string bin = dir + "/binary_open/grid.bin";
  // write_seed removes its own path, which for the binary seed carries the BIN: prefix, so the
  // plain file is removed here.
  std::remove(bin.c_str());
  const bool ok = write_seed("SEED_NC", dir + "/netcdf_open/grid.nc") && write_seed("SEED_BIN", "BIN:" + bin);
  // Runs after both seeds, or after the first failure, since && skips the second seed.
  vanta::shut3();
  return ok ? 0 : 1;
}
