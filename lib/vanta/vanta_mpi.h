/** \file vanta/vanta_mpi.h
 * The C API's entry for files shared by the processes of an MPI run (a
 * library built with VANTA_MPI); it includes mpi.h, which <vanta/vanta.h>
 * does not.
 * \ingroup capi
 */
#ifndef VANTA_VANTA_MPI_H
#define VANTA_VANTA_MPI_H

#include <mpi.h>

#ifdef __cplusplus
extern "C" {
#endif

/** \addtogroup capi
 * @{ */

/** Made by every process of `comm` after MPI_Init: from then on the netCDF
 * files named by paths without a kind prefix are shared by those processes
 * and opened, created, written (vanta_write3(), vanta_write3_window()),
 * read (vanta_interp3(), vanta_interpx()) and closed by all of them at
 * once, each call made by every process in the same order.  Made before
 * any other call, it leaves the log file (LOGFILE) to rank 0 and gives
 * process N its own, LOGFILE.N.  MPI_COMM_NULL makes files each process's
 * own again.  1 on success. */
int vanta_init_mpi(MPI_Comm comm);

/** The same with a Fortran communicator handle (MPI_Fint), for bindings. */
int vanta_init_mpi_fortran(MPI_Fint comm);

/** @} */

#ifdef __cplusplus
}
#endif

#endif
