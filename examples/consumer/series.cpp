// series: a modelling program's use of the installed vanta library.  It
// opens a gridded file by its logical name, prints the time series of one
// variable at one cell and layer (read with interp3 at every time step), and
// the grid cell that holds a longitude/latitude, found through the grid
// description file (GRIDDESC) entry of the file's grid.
//
//   series LOGICAL_NAME VARIABLE COLUMN ROW LAYER LONGITUDE LATITUDE
//
// The library's log goes to LOGFILE when it is set (standard output
// otherwise; its start-up banner goes to standard output in any case).  The
// results are the lines of standard output that do not begin with a blank:
//
//   file MODEL: grid SAMPLE_12KM, 40 x 30 cells, 6 layers, 13 steps of 020000 from 2015200:000000
//   O3 at column 12, row 9, layer 2 (ppbV):
//   2015200 000000 22.25
//   2015200 020000 22.45
//   ...
//   longitude -97.5, latitude 39.2: column 17, row 8 of SAMPLE_12KM (x -42955.0, y -88222.6)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <vanta/vanta.hpp>

namespace {

const std::string PROGNAME = vanta::pad("SERIES", vanta::NAMLEN3);

[[noreturn]] void fail(const std::string& message) { vanta::m3exit(PROGNAME, 0, 0, message, 2); }

// The projection families of gridded files: set-up from a coordinate-system
// name of the grid description file, then longitude/latitude to map
// coordinates in metres.
struct Family {
  int gdtyp;
  bool (*setup)(std::string& name, float& a, float& b, float& c, float& x, float& y);
  bool (*from_lonlat)(float lon, float lat, float& x, float& y);
};
constexpr Family FAMILIES[] = {
    {2, vanta::lambert, vanta::ll2lam},  // Lambert conformal conic
    {6, vanta::polste, vanta::ll2pol},   // polar stereographic
    {7, vanta::eqmerc, vanta::ll2eqm},   // equatorial Mercator
    {8, vanta::trmerc, vanta::ll2trm},   // transverse Mercator
    {9, vanta::albers, vanta::ll2alb},   // Albers conical equal-area
};

void print_series(const std::string& file, const std::string& variable, int col, int row, int layer) {
  const vanta::FileDescription& d = vanta::FDESC3;
  int v = 0;
  while (v < d.NVARS && vanta::trim(d.VNAME[v]) != variable) ++v;
  if (v == d.NVARS) fail("No variable " + variable + " in " + file);
  if (d.VTYPE[v] != vanta::M3REAL) fail(variable + " is not a REAL variable");
  if (col < 1 || col > d.NCOLS || row < 1 || row > d.NROWS || layer < 1 || layer > d.NLAYS)
    fail("The cell or layer is outside the grid of " + file);

  const int steps = d.TSTEP == 0 ? 1 : d.MXREC;
  std::printf("file %s: grid %s, %d x %d cells, %d layers, %d steps of %06d from %d:%06d\n", file.c_str(),
              std::string(vanta::trim(d.GDNAM)).c_str(), d.NCOLS, d.NROWS, d.NLAYS, steps, d.TSTEP, d.SDATE,
              d.STIME);
  std::printf("%s at column %d, row %d, layer %d (%s):\n", variable.c_str(), col, row, layer,
              std::string(vanta::trim(d.UNITS[v])).c_str());

  const int ncols = d.NCOLS, nrows = d.NROWS, nlays = d.NLAYS, tstep = d.TSTEP;
  std::vector<float> field(static_cast<std::size_t>(ncols) * nrows * nlays);
  int date = d.SDATE, time = d.STIME;
  for (int step = 0; step < steps; ++step) {
    if (!vanta::interp3(file, variable, PROGNAME, date, time, static_cast<int>(field.size()), field.data()))
      fail("Could not read " + variable + " from " + file);
    const std::size_t cell = (static_cast<std::size_t>(layer - 1) * nrows + (row - 1)) * ncols + (col - 1);
    std::printf("%07d %06d %.7g\n", date, time, field[cell]);
    vanta::nextime(date, time, tstep);
  }
}

void print_cell(const std::string& grid, float lon, float lat) {
  std::string cname;
  int ctype = 0, ncols = 0, nrows = 0, nthik = 0;
  double p_alp, p_bet, p_gam, xcent, ycent, xorig, yorig, xcell, ycell;
  if (!vanta::dscgrid(grid, cname, ctype, p_alp, p_bet, p_gam, xcent, ycent, xorig, yorig, xcell, ycell, ncols,
                      nrows, nthik))
    fail("No grid " + grid + " in the grid description file");

  float x = lon, y = lat;  // a longitude/latitude grid (type 1) needs no projection
  if (ctype != 1) {
    const Family* family = nullptr;
    for (const Family& f : FAMILIES)
      if (f.gdtyp == ctype) family = &f;
    if (!family) fail("No projection family for coordinate-system type " + std::to_string(ctype));
    float a, b, c, xc, yc;
    if (!family->setup(cname, a, b, c, xc, yc)) fail("Could not set up coordinate system " + cname);
    if (!family->from_lonlat(lon, lat, x, y)) fail("Could not convert the longitude/latitude");
  }
  const int col = static_cast<int>(std::floor((x - xorig) / xcell)) + 1;
  const int row = static_cast<int>(std::floor((y - yorig) / ycell)) + 1;
  const bool inside = col >= 1 && col <= ncols && row >= 1 && row <= nrows;
  std::printf("longitude %g, latitude %g: column %d, row %d %s %s (x %.1f, y %.1f)\n", lon, lat, col, row,
              inside ? "of" : "outside", grid.c_str(), x, y);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: series LOGICAL_NAME VARIABLE COLUMN ROW LAYER LONGITUDE LATITUDE\n");
    return 2;
  }
  const std::string file = argv[1], variable = argv[2];
  if (!vanta::open3(file, vanta::FSREAD3, PROGNAME)) fail("Could not open " + file);
  if (!vanta::desc3(file)) fail("Could not get the description of " + file);
  const std::string grid(vanta::trim(vanta::FDESC3.GDNAM));

  print_series(file, variable, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  print_cell(grid, std::strtof(argv[6], nullptr), std::strtof(argv[7], nullptr));
  std::fflush(stdout);
  vanta::m3exit(PROGNAME, 0, 0, "Successful completion of SERIES", 0);
}
