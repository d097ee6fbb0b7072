// A run split into chunks: contiguous parts of the observation records,
// each sampled by a process of its own, whose outputs are joined in input
// order into what one process writes: the same table bytes, standard
// output and log lines of the records in order, one summary over all
// records, and the status and messages of the first chunk that fails.
//
// The split, a chunk's run and the join do not depend on how the chunks'
// processes are started: jobs.cpp starts them on this machine, and another
// launcher (MPI ranks) can use the same three pieces.
#pragma once

#include <string>
#include <vector>

#include "trackprobe.hpp"

namespace trackprobe {

// One contiguous part of the observation records.
struct Chunk {
  long first_line = 2;  // the line of the observation file its first record begins on
  long records = -1;    // records it takes; negative: to the end of the file
  long used = 0;        // of those, records inside the grid (the table lines they write)
  // Where its table lines go: at `offset` of the table's partial file, or
  // (offset -1) to a part file of its own that the join copies.
  long long offset = -1;
};

// Splits the records of the observation file at `path` (a header line, then
// records of 5 + numberobs values) into at most `parts` chunks of about
// equal numbers of records, in order, each with its records inside the
// grid (placed as the run places them, without reading the model).
// Counting stops at the first record that cannot be read: the last chunk
// runs to the end of the file and meets it as one process would.
std::vector<Chunk> split_observations(const std::string& path, const Settings& s, int parts);

// The files one chunk's run leaves in the folder of the run's parts.
struct ChunkFiles {
  ChunkFiles(const std::string& dir, int index);
  std::string table;   // its table lines
  std::string out;     // its standard output
  std::string err;     // its standard error
  std::string log;     // its log
  std::string marks;   // where its records' lines begin in out and log, and its once-per-run warnings
  std::string result;  // its tally, written when it ends normally
};

// A chunk's run in this process, whose log and standard output are the
// files of its ChunkFiles.
class ChunkRun {
 public:
  ChunkRun(const std::string& dir, int index) : files_(dir, index) {}
  const ChunkFiles& files() const { return files_; }

  // Reads lines of the observation file on `unit` (its header read) up to
  // the chunk's first record.
  void skip_to(int unit, const Chunk& chunk) const;
  // The records' lines begin here: what the set-up wrote before is left
  // out of the join.
  void mark();
  // Gives a once-per-run warning, noting where its lines lie in the log:
  // the join leaves it out when an earlier chunk gave it already.
  template <class Warn>
  void warned_once(Once kind, Warn&& warn) {
    const long begin = log_size();
    warn();
    note(kind, begin, log_size());
  }
  // The chunk's tally, at its normal end.
  void finish(const Tally& tally) const;

 private:
  long log_size() const;
  void note(Once kind, long begin, long end) const;
  ChunkFiles files_;
};

// Copies the file at `path` from byte `from` on to descriptor `fd` (a file
// that does not exist holds nothing); false when a write failed.
bool copy_part(const std::string& path, long from, int fd);

// What the join found.
struct Joined {
  Tally tally;                // summed over the chunks that ended normally
  int chunks = 0;             // chunks joined
  std::vector<Tally> ended;   // the tally of each chunk joined that ended normally, in order
};

// Joins the outputs of chunks `first` .. `count` - 1 in order: standard
// output and standard error to the process's own, the log lines to the log
// on unit `log_unit`, and with `tables` (every chunk ended normally) the
// table lines to the run's table.  The chunks before `first` were sampled
// by this process itself, with the tally `before`: it is part of the sum,
// and the once-per-run warnings it gave are not given again.
Joined join_chunks(const std::string& dir, int count, int log_unit, bool tables, int first = 0,
                   const Tally& before = {});

}  // namespace trackprobe
