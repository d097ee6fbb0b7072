// cellwindow: one variable of a gridded file at one cell and around it.
//
//   cellwindow LOGICAL_NAME VARIABLE DATE TIME COLUMN ROW
//
// Opens the file by its logical name, prints its description, the
// variable's value in every layer of the cell at DATE:TIME (YYYYDDD and
// HHMMSS, interpolated in time between the file's steps), then the 3 x 3
// cells around the cell in layer 1, read as a window, and closes the file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <vanta/vanta.hpp>

namespace {

const std::string PROGNAME = vanta::pad("CELLWINDOW", vanta::NAMLEN3);

// Ends the run through the library: files closed, the reason in the log.
[[noreturn]] void fail(const std::string& message, int date = 0, int time = 0) {
  vanta::m3exit(PROGNAME, date, time, message, 2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: cellwindow LOGICAL_NAME VARIABLE DATE TIME COLUMN ROW\n");
    return 2;
  }
  const std::string file = argv[1], variable = argv[2];
  const int date = std::atoi(argv[3]), time = std::atoi(argv[4]);
  const int col = std::atoi(argv[5]), row = std::atoi(argv[6]);

  // 1. Open by logical name: the environment variable `file` holds the path.
  if (!vanta::open3(file, vanta::FSREAD3, PROGNAME)) fail("Could not open " + file);

  // 2. Describe: desc3() fills the one description record, FDESC3.  Keep
  //    what is needed: the next desc3() call overwrites the record.
  if (!vanta::desc3(file)) fail("Could not describe " + file);
  const vanta::FileDescription& d = vanta::FDESC3;
  const int ncols = d.NCOLS, nrows = d.NROWS, nlays = d.NLAYS;
  int v = 0;
  while (v < d.NVARS && vanta::trim(d.VNAME[v]) != variable) ++v;
  if (v == d.NVARS) fail("No variable " + variable + " in " + file);
  if (d.VTYPE[v] != vanta::M3REAL) fail(variable + " is not a REAL variable");
  if (col < 1 || col > ncols || row < 1 || row > nrows) fail("The cell lies outside the grid of " + file);
  std::printf("%s: grid \"%s\", %d x %d cells, %d layers, %d steps of %06d from %d:%06d\n", file.c_str(),
              std::string(vanta::trim(d.GDNAM)).c_str(), ncols, nrows, nlays, d.MXREC, d.TSTEP, d.SDATE, d.STIME);

  // 3. Read with interpolation: every layer of the whole grid at date:time,
  //    columns varying fastest, then rows, then layers.
  std::vector<float> grid(static_cast<std::size_t>(ncols) * nrows * nlays);
  if (!vanta::interp3(file, variable, PROGNAME, date, time, static_cast<int>(grid.size()), grid.data()))
    fail("Could not read " + variable + " from " + file, date, time);
  std::printf("%s (%s) at column %d, row %d, %d:%06d:\n", variable.c_str(),
              std::string(vanta::trim(d.UNITS[v])).c_str(), col, row, date, time);
  for (int layer = 1; layer <= nlays; ++layer) {
    const std::size_t at = (static_cast<std::size_t>(layer - 1) * nrows + (row - 1)) * ncols + (col - 1);
    std::printf("  layer %d: %g\n", layer, grid[at]);
  }

  // 4. A window: only the cells around this one in layer 1, cut to the grid.
  const int c0 = std::max(1, col - 1), c1 = std::min(ncols, col + 1);
  const int r0 = std::max(1, row - 1), r1 = std::min(nrows, row + 1);
  const int width = c1 - c0 + 1;
  std::vector<float> window(static_cast<std::size_t>(width) * (r1 - r0 + 1));
  if (!vanta::interpx(file, variable, PROGNAME, c0, c1, r0, r1, 1, 1, date, time, window.data()))
    fail("Could not read a window of " + variable + " from " + file, date, time);
  std::printf("layer 1, columns %d to %d, north to south:\n", c0, c1);
  for (int r = r1; r >= r0; --r) {
    std::printf("  row %d:", r);
    for (int c = c0; c <= c1; ++c) std::printf(" %g", window[static_cast<std::size_t>((r - r0) * width + (c - c0))]);
    std::printf("\n");
  }
  std::fflush(stdout);

  // 5. Close the file, and end the run through the library's exit routine,
  //    which writes the closing lines to the log.
  if (!vanta::close3(file)) fail("Could not close " + file);
  vanta::m3exit(PROGNAME, 0, 0, "cellwindow done", 0);
}
