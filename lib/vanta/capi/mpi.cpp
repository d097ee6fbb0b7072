// The C API's entry for files shared by the processes of an MPI run.
#include "vanta/capi/internal/boundary.hpp"
#include "vanta/store/mpi.hpp"
#include "vanta/vanta_mpi.h"

using vanta::capi::guarded;

extern "C" {

int vanta_init_mpi(MPI_Comm comm) {
  return guarded("vanta_init_mpi", 0, [&] { return vanta::init_mpi(comm) ? 1 : 0; });
}

int vanta_init_mpi_fortran(MPI_Fint comm) {
  return guarded("vanta_init_mpi_fortran", 0, [&] { return vanta::init_mpi(MPI_Comm_f2c(comm)) ? 1 : 0; });
}

}  // extern "C"
