// The MPI entry: the store's files shared by the processes of a
// communicator.
#include "vanta/store/mpi.hpp"

#include <string>

#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/storage/internal/communicator.hpp"

namespace vanta {

bool init_mpi(MPI_Comm comm) {
  const ApiGuard api_guard;
  LibraryState& st = library_state();
  int running = 0;
  MPI_Initialized(&running);
  // A log file not yet opened is rank 0's; the other processes write
  // theirs beside it.
  if (running && comm != MPI_COMM_NULL && !st.INITDONE3 && st.LOGUNIT3 < 0) {
    int rank = 0;
    MPI_Comm_rank(comm, &rank);
    if (rank != 0) st.LOG_SUFFIX = "." + std::to_string(rank);
  }
  init3();
  if (!set_parallel_comm(comm)) return false;
  // One run: every process stamps what it creates with rank 0's start.
  if (comm != MPI_COMM_NULL) {
    int stamp[2] = {st.RUNDATE3, st.RUNTIME3};
    MPI_Bcast(stamp, 2, MPI_INT, 0, parallel_comm());
    st.RUNDATE3 = stamp[0];
    st.RUNTIME3 = stamp[1];
  }
  return true;
}

}  // namespace vanta
