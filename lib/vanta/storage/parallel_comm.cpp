// The communicator of parallel files.
#include <string>

#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/storage/internal/communicator.hpp"

namespace vanta {
namespace {

// The single communicator of shared files, held in a function-local static; MPI_COMM_NULL means
// each process has its own files.
MPI_Comm& held() {
  static MPI_Comm comm = MPI_COMM_NULL;
  return comm;
}

// Looks for any in-use slot among 1 to MAXFILES3 whose NCID3 marks a file shared through MPIFILE3.
bool parallel_files_open() {
  OpenFileTable& t = open_file_table();
  for (int fid = 1; fid <= MAXFILES3; ++fid)
    if (t.slot(fid).in_use() && t.slot(fid).NCID3 == MPIFILE3) return true;
  return false;
}

}  // namespace

// Whether paths without a kind prefix name files shared by the processes
// of the communicator (the table of kinds asks).
bool parallel_files() { return held() != MPI_COMM_NULL; }

MPI_Comm parallel_comm() { return held(); }

// Refuses outside MPI's lifetime or while shared files are open. Otherwise it frees any
// communicator held before and keeps a duplicate of comm, so the caller's own communicator stays
// the caller's. MPI_COMM_NULL turns sharing off.
bool set_parallel_comm(MPI_Comm comm) {
  int running = 0, ended = 0;
  MPI_Initialized(&running);
  MPI_Finalized(&ended);
  if (!running || ended) {
    m3warn("INIT_MPI", 0, 0, "MPI is not running: files stay those of this process alone");
    return false;
  }
  if (parallel_files_open()) {
    m3warn("INIT_MPI", 0, 0, "Files shared by the processes are open: close them before changing the communicator");
    return false;
  }
  if (held() != MPI_COMM_NULL) MPI_Comm_free(&held());
  if (comm == MPI_COMM_NULL) {
    m3msg2("Files are those of this process alone");
    return true;
  }
  MPI_Comm_dup(comm, &held());
  m3msg2("Files are shared by " + std::to_string(parallel_size()) + " processes; this is rank " +
         std::to_string(parallel_rank()));
  return true;
}

// Without a communicator this process is rank 0.
int parallel_rank() {
  int rank = 0;
  if (held() != MPI_COMM_NULL) MPI_Comm_rank(held(), &rank);
  return rank;
}

// Without a communicator the size is 1.
int parallel_size() {
  int size = 1;
  if (held() != MPI_COMM_NULL) MPI_Comm_size(held(), &size);
  return size;
}

// Logical AND of ok over all ranks; every rank of the communicator must call it, and without one
// it returns ok.
bool all_agree(bool ok) {
  int mine = ok ? 1 : 0, all = mine;
  if (held() != MPI_COMM_NULL) MPI_Allreduce(&mine, &all, 1, MPI_INT, MPI_LAND, held());
  return all != 0;
}

// Every rank gets rank 0's value; without a communicator the value comes back unchanged.
int from_root(int value) {
  if (held() != MPI_COMM_NULL) MPI_Bcast(&value, 1, MPI_INT, 0, held());
  return value;
}

}  // namespace vanta
