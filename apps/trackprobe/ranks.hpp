// trackprobe under mpirun: the records split into one chunk per rank, as
// --jobs splits them (chunks.hpp).  Rank 0 sets the run up, samples the
// first chunk itself and joins the other ranks' outputs into its own
// standard output, log and table; the other ranks write theirs to the
// chunk files.  A run not started by mpirun, or a build without MPI, is
// one process as before.
#pragma once

#include <vector>

#include "chunks.hpp"
#include "jobs.hpp"
#include "trackprobe.hpp"

namespace trackprobe {

// Starts MPI when mpirun started this process (in a build with MPI) and
// gives its rank; the number of ranks, 1 otherwise.
int start_ranks(int& rank);

// Rank `rank` > 0: receives its chunk from rank 0, sends its standard
// output, standard error and log to the chunk's files, and fills `a` for
// run_chunk(); false when the rank has no records to sample.  Its exit
// status goes to rank 0 when it ends, however it ends.
bool receive_chunk(int rank, ChunkArguments& a);

// Rank 0, with the table's header written and the observation file at its
// first record on `observations`: samples the records on `ranks` ranks and
// joins their outputs as --jobs does, onto the log on `log_unit`.  Returns
// the exit status of the first chunk that failed (0 when none did), with
// `tally` summed over all records and `per_rank` the tally of each rank
// that ended normally.
int sample_on_ranks(const Settings& s, int observations, int ranks, int log_unit, Tally& tally,
                    std::vector<Tally>& per_rank);

// The summary's line for one rank, written to the log; the caller writes
// it to standard error as well.
std::string rank_summary(int rank, const Tally& t);

}  // namespace trackprobe
