// Write bandwidth of large gridded steps from the processes of an MPI run:
//
//   mpirun -np N parallel_write MODE DIR [COLS ROWS LAYERS STEPS]
//
// MODE window: every process writes its strip of rows of each step with
//              write3_window into one shared file (init_mpi);
//      serial: rank 0 alone writes each whole step with write3, the library
//              not shared (run it on one process);
//      raw:    the same bytes through PnetCDF directly (one variable of
//              the same shape, the same alignment, collective writes of
//              the same strips): the floor.
// Each process's strip is filled before the clock starts; the time runs
// from the open to the close (the data flushed to the kernel).  Rank 0
// prints one line: mode, processes, megabytes, seconds, MB/s.
#include <mpi.h>
#include <pnetcdf.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vanta/store/mpi.hpp"
#include "vanta/vanta.hpp"

namespace {

constexpr int SDATE = 2015200, TSTEP = 10000;
const std::string PROGNAME = vanta::pad("BENCH_MPI", vanta::NAMLEN3);

int ncols = 400, nrows = 300, nlays = 35, nsteps = 4;

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "parallel_write: %s failed\n", what);
  MPI_Abort(MPI_COMM_WORLD, 1);
}

void describe() {
  vanta::FileDescription& d = vanta::FDESC3;
  d = vanta::FileDescription{};
  d.FTYPE = vanta::GRDDED3;
  d.SDATE = SDATE;
  d.TSTEP = TSTEP;
  d.NVARS = 1;
  d.NCOLS = ncols;
  d.NROWS = nrows;
  d.NLAYS = nlays;
  d.NTHIK = 1;
  d.GDTYP = 1;
  d.XCELL = d.YCELL = 0.1;
  d.VGTYP = 2;
  d.VGTOP = 5000.0f;
  for (int k = 0; k <= nlays; ++k) d.VGLVLS[static_cast<std::size_t>(k)] = 1.0f - 0.02f * static_cast<float>(k);
  d.GDNAM = vanta::pad("BENCH", vanta::NAMLEN3);
  d.VNAME[0] = vanta::pad("O3", vanta::NAMLEN3);
  d.UNITS[0] = vanta::pad("ppbV", vanta::NAMLEN3);
  d.VDESC[0] = vanta::pad("ozone", vanta::DESCLEN3);
  d.VTYPE[0] = vanta::M3REAL;
}

}  // namespace

int main(int argc, char** argv) {
  MPI_Init(&argc, &argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: parallel_write window|serial|raw DIR [COLS ROWS LAYERS STEPS]\n");
    MPI_Abort(MPI_COMM_WORLD, 2);
  }
  const std::string mode = argv[1], path = std::string(argv[2]) + "/bench_" + mode + ".nc";
  if (argc >= 7) {
    ncols = std::atoi(argv[3]);
    nrows = std::atoi(argv[4]);
    nlays = std::atoi(argv[5]);
    nsteps = std::atoi(argv[6]);
  }
  int rank = 0, size = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  const int row0 = 1 + rank * nrows / size, row1 = (rank + 1) * nrows / size;
  const bool whole = mode == "serial";
  if (whole && size != 1) {
    std::fprintf(stderr, "parallel_write: serial runs on one process\n");
    MPI_Abort(MPI_COMM_WORLD, 2);
  }
  const std::size_t values = static_cast<std::size_t>(ncols) * (whole ? nrows : row1 - row0 + 1) * nlays;
  std::vector<float> data(values);
  for (std::size_t i = 0; i < values; ++i) data[i] = static_cast<float>(i % 1000) * 0.5f;
  if (rank == 0) std::remove(path.c_str());
  setenv("BENCH_OUT", path.c_str(), 1);
  setenv("VANTA_LOG_WRITE", "N", 1);
  if (mode == "window") check(vanta::init_mpi(MPI_COMM_WORLD), "init_mpi");
  else vanta::init3();
  describe();
  MPI_Barrier(MPI_COMM_WORLD);

  const double start = MPI_Wtime();
  if (mode == "raw") {
    int ncid = -1, dims[4], var = -1;
    check(ncmpi_create(MPI_COMM_WORLD, path.c_str(), NC_CLOBBER, MPI_INFO_NULL, &ncid) == NC_NOERR, "create");
    ncmpi_def_dim(ncid, "TSTEP", NC_UNLIMITED, &dims[0]);
    ncmpi_def_dim(ncid, "LAY", nlays, &dims[1]);
    ncmpi_def_dim(ncid, "ROW", nrows, &dims[2]);
    ncmpi_def_dim(ncid, "COL", ncols, &dims[3]);
    ncmpi_def_var(ncid, "O3", NC_FLOAT, 4, dims, &var);
    ncmpi_set_fill(ncid, NC_FILL, nullptr);
    check(ncmpi__enddef(ncid, 0, 4, 0, 4) == NC_NOERR, "enddef");
    for (int s = 0; s < nsteps; ++s) {
      const MPI_Offset st[4] = {s, 0, row0 - 1, 0}, ct[4] = {1, nlays, row1 - row0 + 1, ncols};
      check(ncmpi_put_vara_float_all(ncid, var, st, ct, data.data()) == NC_NOERR, "put");
    }
    check(ncmpi_close(ncid) == NC_NOERR, "close");
  } else {
    check(vanta::open3("BENCH_OUT", vanta::FSNEW3, PROGNAME), "open3");
    int date = SDATE, time = 0;
    for (int s = 0; s < nsteps; ++s) {
      check(whole ? vanta::write3("BENCH_OUT", "O3", date, time, data.data())
                  : vanta::write3_window("BENCH_OUT", "O3", date, time, 1, ncols, row0, row1, 1, nlays, data.data()),
            "write");
      vanta::nextime(date, time, TSTEP);
    }
    check(vanta::close3("BENCH_OUT"), "close3");
  }
  const double seconds = MPI_Wtime() - start;
  double slowest = 0;
  MPI_Reduce(&seconds, &slowest, 1, MPI_DOUBLE, MPI_MAX, 0, MPI_COMM_WORLD);
  const double mb = 4.0 * ncols * nrows * nlays * nsteps / 1e6;
  if (rank == 0) std::printf("%s %d %.1f MB %.3f s %.0f MB/s\n", mode.c_str(), size, mb, slowest, mb / slowest);
  if (rank == 0) std::remove(path.c_str());
  MPI_Finalize();
  return 0;
}
