// The ranks of an MPI run: the chunks shared out from rank 0 and the exit
// statuses gathered back to it.
#include "ranks.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "vanta/vanta.hpp"

#if VANTA_MPI
#include <mpi.h>
#endif

namespace trackprobe {

std::string rank_summary(int rank, const Tally& t) {
  const std::string text = "rank " + std::to_string(rank) + ": " + std::to_string(t.read) +
                           " observation records read, " + std::to_string(t.used) + " used";
  vanta::m3mesg(text);
  return text;
}

#if VANTA_MPI

namespace {

// Whether mpirun (Open MPI's, or a PMIx or PMI launcher) started this
// process.  A plain run never starts MPI.
bool launched_by_mpirun() {
  for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK"})
    if (std::getenv(name)) return true;
  return false;
}

int world_rank() {
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  return rank;
}

// At the exit of a rank, however it ends: a rank > 0 sends its exit status
// to rank 0, which waits for every rank's after its own chunk, and leaves
// the failure to rank 0 to report; rank 0 leaving before it has them (its
// set-up or its chunk failed) ends every rank with its status.  A run on
// one rank only finalizes MPI.
void at_exit(int status, void*) {
  int initialized = 0, finalized = 0;
  MPI_Initialized(&initialized);
  MPI_Finalized(&finalized);
  if (!initialized || finalized) return;
  std::fflush(nullptr);
  int size = 1;
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  if (world_rank() == 0) {
    if (status != 0 && size > 1) MPI_Abort(MPI_COMM_WORLD, status);
    MPI_Finalize();
    return;
  }
  MPI_Gather(&status, 1, MPI_INT, nullptr, 0, MPI_INT, 0, MPI_COMM_WORLD);
  MPI_Finalize();
  if (status != 0) {
    std::fflush(nullptr);
    ::_exit(0);  // rank 0 ends the run with this status
  }
}

// The chunks, the folder of their files and the table's partial file, as
// rank 0 sends them: text, one item a line.
std::string plan_text(const std::vector<Chunk>& chunks, const std::string& dir, const std::string& table,
                      long long per_record) {
  std::ostringstream text;
  text << dir << '\n' << table << '\n' << per_record << '\n' << chunks.size() << '\n';
  for (const Chunk& c : chunks) text << c.first_line << ' ' << c.records << ' ' << c.used << ' ' << c.offset << '\n';
  return text.str();
}

void broadcast(std::string& text) {
  long long size = static_cast<long long>(text.size());
  MPI_Bcast(&size, 1, MPI_LONG_LONG, 0, MPI_COMM_WORLD);
  text.resize(static_cast<std::size_t>(size));
  MPI_Bcast(text.data(), static_cast<int>(size), MPI_CHAR, 0, MPI_COMM_WORLD);
}

void redirect(int fd, const std::string& path) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0 || ::dup2(file, fd) < 0) {
    std::fprintf(stderr, "trackprobe: cannot write \"%s\": %s\n", path.c_str(), std::strerror(errno));
    quit(2);
  }
  ::close(file);
}

}  // namespace

int start_ranks(int& rank) {
  rank = 0;
  if (!launched_by_mpirun()) return 1;
  MPI_Init(nullptr, nullptr);
  ::on_exit(at_exit, nullptr);
  int size = 1;
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  rank = world_rank();
  return size;
}

bool receive_chunk(int rank, ChunkArguments& a) {
  std::string text;
  broadcast(text);
  std::istringstream plan(text);
  std::size_t count = 0;
  std::getline(plan, a.dir);
  std::getline(plan, a.table);
  long long per_record = 0;
  plan >> per_record >> count;
  if (static_cast<std::size_t>(rank) >= count) return false;
  for (int k = 0; k <= rank; ++k)
    plan >> a.chunk.first_line >> a.chunk.records >> a.chunk.used >> a.chunk.offset;
  a.index = rank;
  a.bytes = a.chunk.used * per_record;
  const ChunkFiles f(a.dir, rank);
  ::setenv("LOGFILE", f.log.c_str(), 1);
  std::fflush(nullptr);
  redirect(STDOUT_FILENO, f.out);
  redirect(STDERR_FILENO, f.err);
  return true;
}

int sample_on_ranks(const Settings& s, int observations, int ranks, int log_unit, Tally& tally,
                    std::vector<Tally>& per_rank) {
  std::vector<Chunk> chunks = split_observations(input_path(s), s, ranks);
  if (chunks.empty()) chunks.push_back(Chunk{});
  const std::string dir = make_parts_folder(s);
  const std::string table_file = place_chunks(s, chunks);
  const long long per_record = record_table_bytes(s);
  std::string plan = plan_text(chunks, dir, table_file, per_record);
  broadcast(plan);

  // The first chunk, here: its lines go straight to this run's outputs.
  const Chunk& first = chunks.front();
  ChunkRun(dir, 0).skip_to(observations, first);
  const Tally own = process(observations, s, first.records);
  table().flush();
  int status = 0;
  if (first.offset >= 0 && table().bytes() != first.offset + first.used * per_record) {
    std::fprintf(stderr, "trackprobe: chunk 0 wrote %lld bytes of table lines where %lld were reckoned\n",
                 table().bytes() - first.offset, first.used * per_record);
    status = 2;
  }

  std::vector<int> statuses(static_cast<std::size_t>(ranks), 0);
  MPI_Gather(&status, 1, MPI_INT, statuses.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
  MPI_Finalize();
  if (status != 0) return status;

  const int n = static_cast<int>(chunks.size());
  int failed = 1;
  while (failed < n && statuses[static_cast<std::size_t>(failed)] == 0) ++failed;
  const Joined joined = join_chunks(dir, failed < n ? failed + 1 : n, log_unit, failed == n, 1, own);
  remove_parts();
  tally = joined.tally;
  per_rank.assign(1, own);
  per_rank.insert(per_rank.end(), joined.ended.begin(), joined.ended.end());
  if (failed < n) return statuses[static_cast<std::size_t>(failed)];
  per_rank.resize(static_cast<std::size_t>(ranks));  // ranks left without records read none
  return 0;
}

#else

int start_ranks(int& rank) {
  rank = 0;
  return 1;
}

bool receive_chunk(int, ChunkArguments&) { return false; }

int sample_on_ranks(const Settings& s, int observations, int, int, Tally& tally, std::vector<Tally>& per_rank) {
  tally = process(observations, s);
  per_rank.assign(1, tally);
  return 0;
}

#endif

}  // namespace trackprobe
