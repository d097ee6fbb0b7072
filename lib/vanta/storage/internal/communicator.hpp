// The processes that share parallel files: the communicator set by
// init_mpi(), and the few collective answers the parallel kind needs.
#pragma once

#include <mpi.h>

namespace vanta {

// The library's own duplicate of the communicator given to init_mpi(), so
// that its collective calls never meet the caller's messages;
// MPI_COMM_NULL while files are not shared.
MPI_Comm parallel_comm();

// Takes a duplicate of `comm` (collective over it), or with MPI_COMM_NULL
// lets go of the one held; false after a log line when MPI is not running
// or files of the parallel kind are open.
bool set_parallel_comm(MPI_Comm comm);

// This process's rank and the number of processes (0 and 1 without a
// communicator).
int parallel_rank();
int parallel_size();

// True on every process when `ok` is true on all of them.
bool all_agree(bool ok);

// Rank 0's `value`, on every process.
int from_root(int value);

}  // namespace vanta
