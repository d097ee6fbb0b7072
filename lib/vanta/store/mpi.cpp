#include "vanta/store/mpi.hpp"

#include "vanta/foundation/log.hpp"
#include "vanta/storage/internal/communicator.hpp"

namespace vanta {

bool init_mpi(MPI_Comm comm) {
  init3();
  return set_parallel_comm(comm);
}

}  // namespace vanta
