// model_mpi: a model decomposed into blocks that writes one gridded file
// from all of its processes through vanta.
//
//   MODEL_OUT=model.nc mpirun -np 4 ./model_mpi
//
// The processes split the grid into blocks of columns and rows; each one
// computes its block of a few hourly ozone steps and writes it with
// write3_window, all of them into the one file named by the logical name
// MODEL_OUT.  Then each reads its own block back at the half hours with
// interpx and rank 0 prints what the run wrote.  The Fortran program
// examples/mpi/model.f90 does the same and prints the same lines.
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "vanta/store/mpi.hpp"
#include "vanta/vanta.hpp"

namespace {

constexpr int NCOLS = 12, NROWS = 10, NLAYS = 3, NSTEPS = 4;
constexpr int SDATE = 2015200, STIME = 0, TSTEP = 10000;
const char* const FILE_NAME = "MODEL_OUT";
const std::string PROGNAME = vanta::pad("MODEL_MPI", vanta::NAMLEN3);

// Ozone of cell (c, r), layer l at hour h.
float ozone(int c, int r, int l, int h) { return 20.0f + c + 0.5f * r + 2.0f * l + 0.25f * h * h; }

[[noreturn]] void fail(const std::string& what) { vanta::m3exit(PROGNAME, 0, 0, what, 2); }

// First and last index (from 1) of part `i` of `n` nearly equal parts of
// 1..size.
void part(int size, int n, int i, int& first, int& last) {
  first = 1 + i * size / n;
  last = (i + 1) * size / n;
}

void describe() {
  vanta::FileDescription& d = vanta::FDESC3;
  d = vanta::FileDescription{};
  d.FTYPE = vanta::GRDDED3;
  d.SDATE = SDATE;
  d.STIME = STIME;
  d.TSTEP = TSTEP;
  d.NVARS = 1;
  d.NCOLS = NCOLS;
  d.NROWS = NROWS;
  d.NLAYS = NLAYS;
  d.NTHIK = 1;
  d.GDTYP = 2;  // Lambert conformal conic
  d.P_ALP = 33.0;
  d.P_BET = 45.0;
  d.P_GAM = -97.0;
  d.XCENT = -97.0;
  d.YCENT = 40.0;
  d.XORIG = -72000.0;
  d.YORIG = -60000.0;
  d.XCELL = d.YCELL = 12000.0;
  d.VGTYP = 2;
  d.VGTOP = 5000.0f;
  for (int k = 0; k <= NLAYS; ++k) d.VGLVLS[static_cast<std::size_t>(k)] = 1.0f - 0.1f * static_cast<float>(k);
  d.GDNAM = vanta::pad("MODEL_12KM", vanta::NAMLEN3);
  d.FDESC[0] = vanta::pad("Hourly ozone from the example model on many processes", vanta::DESCLEN3);
  d.VNAME[0] = vanta::pad("O3", vanta::NAMLEN3);
  d.UNITS[0] = vanta::pad("ppbV", vanta::NAMLEN3);
  d.VDESC[0] = vanta::pad("ozone", vanta::DESCLEN3);
  d.VTYPE[0] = vanta::M3REAL;
}

}  // namespace

int main(int argc, char** argv) {
  MPI_Init(&argc, &argv);
  int rank = 0, size = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &size);

  // 1. The processes share the library's files from here on.
  if (!vanta::init_mpi(MPI_COMM_WORLD)) fail("Could not share files among the processes");

  // 2. This process's block: a grid of px x py blocks as MPI proposes.
  int dims[2] = {0, 0};
  MPI_Dims_create(size, 2, dims);
  int col0, col1, row0, row1;
  part(NCOLS, dims[0], rank % dims[0], col0, col1);
  part(NROWS, dims[1], rank / dims[0], row0, row1);
  const int ncols = col1 - col0 + 1, nrows = row1 - row0 + 1;
  std::vector<float> block(static_cast<std::size_t>(ncols * nrows * NLAYS));

  // 3. Every process creates the file (collective), then writes its block
  //    of each step: the block packed columns fastest, then rows, then
  //    layers.
  describe();
  if (!vanta::open3(FILE_NAME, vanta::FSCREA3, PROGNAME)) fail("Could not create MODEL_OUT");
  int date = SDATE, time = STIME;
  for (int h = 0; h < NSTEPS; ++h) {
    std::size_t i = 0;
    for (int l = 1; l <= NLAYS; ++l)
      for (int r = row0; r <= row1; ++r)
        for (int c = col0; c <= col1; ++c) block[i++] = ozone(c, r, l, h);
    if (!vanta::write3_window(FILE_NAME, "O3", date, time, col0, col1, row0, row1, 1, NLAYS, block.data()))
      fail("Could not write O3");
    vanta::nextime(date, time, TSTEP);
  }

  // 4. Each process reads its block back at the half hours, interpolated
  //    between the two hours around them, and measures how far it is from
  //    the mean of the two hours.
  if (rank == 0)
    std::printf("MODEL_OUT: grid %dx%d cells, %d layers, %d steps written by %d blocks (%d x %d)\n", NCOLS, NROWS,
                NLAYS, NSTEPS, size, dims[0], dims[1]);
  for (int h = 0; h + 1 < NSTEPS; ++h) {
    date = SDATE;
    time = STIME;
    vanta::nextime(date, time, h * 10000 + 3000);
    if (!vanta::interpx(FILE_NAME, "O3", PROGNAME, col0, col1, row0, row1, 1, NLAYS, date, time, block.data()))
      fail("Could not read O3");
    double off = 0, sum = 0;
    std::size_t i = 0;
    for (int l = 1; l <= NLAYS; ++l)
      for (int r = row0; r <= row1; ++r)
        for (int c = col0; c <= col1; ++c) {
          const float v = block[i++];
          off = std::max(off, std::fabs(v - 0.5 * (ozone(c, r, l, h) + ozone(c, r, l, h + 1))));
          sum += v;
        }
    double largest = 0, total = 0;
    MPI_Reduce(&off, &largest, 1, MPI_DOUBLE, MPI_MAX, 0, MPI_COMM_WORLD);
    MPI_Reduce(&sum, &total, 1, MPI_DOUBLE, MPI_SUM, 0, MPI_COMM_WORLD);
    if (rank == 0)
      std::printf("  %d:%06d mean O3 %10.4f, largest error %10.4f\n", date, time, total / (NCOLS * NROWS * NLAYS),
                  largest);
  }

  // 5. Close the file and end the library's run, every process alike.
  if (!vanta::close3(FILE_NAME)) fail("Could not close MODEL_OUT");
  vanta::shut3();
  MPI_Finalize();
  return 0;
}
