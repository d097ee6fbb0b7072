// Files shared by the processes of an MPI run (built with VANTA_MPI).
#pragma once

// MPI's C interface alone: the C++ bindings, removed from the standard,
// would need a library of their own.
#ifndef OMPI_SKIP_MPICXX
#define OMPI_SKIP_MPICXX 1
#endif
#ifndef MPICH_SKIP_MPICXX
#define MPICH_SKIP_MPICXX 1
#endif
#include <mpi.h>

namespace vanta {

// Made by every process of `comm` (after MPI_Init), so that from then on
// the netCDF files the store names by paths without a kind prefix are
// shared by those processes and written and read by all of them at once.
// open3(), close3(), shut3(), write3(), write3_window(), interp3() and
// interpx() on such files are collective: every process makes the same
// calls, in the same order, each with its own window.  Made before any
// other call of the library, it leaves the log file (LOGFILE) to rank 0
// and gives process N its own, LOGFILE.N; the processes stamp the files
// they create with rank 0's start of the run.  MPI_COMM_NULL makes files
// each process's own again.  False after a warning when MPI is not running
// or shared files are open.
bool init_mpi(MPI_Comm comm);

}  // namespace vanta
