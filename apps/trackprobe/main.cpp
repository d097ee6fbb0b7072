/*
 * Entry point of trackprobe, which runs in one of three roles. Started as `--chunk` by run_chunks,
 * it samples one chunk and leaves its files for the join. As an MPI rank other than 0, it samples
 * the chunk it receives. Otherwise it is the main run: `run` opens the files and calls the Records
 * callback, which samples the records on MPI ranks, in `--jobs` chunk processes or in this process
 * alone, and the summary then goes to standard error. Failures raised as Stop have already been
 * reported and only give their status.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chunks.hpp"
#include "common/program.hpp"
#include "jobs.hpp"
#include "ranks.hpp"
#include "trackprobe.hpp"
#include "vanta/vanta.hpp"
#include "vanta/foundation/units.hpp"

namespace {

using namespace trackprobe;

// Printed for the usage request by handle_arguments.
constexpr const char* USAGE =
    "usage: trackprobe [--jobs N]\n"
    "\n"
    "Samples a model's 3-D concentrations along a list of observations into a\n"
    "comma-separated table.  Settings come from the environment:\n"
    "  gname        grid name in the grid description file (GRIDDESC)\n"
    "  input_data   logical name of the observation file: a header line, then\n"
    "               records JDAY UTC-seconds LAT LONG HEIGHT OBS1 .. OBSn\n"
    "  output_data  logical name of the output table\n"
    "  numberobs    number of observed values per record (n)\n"
    "  nlayers      number of model layers to search\n"
    "  tzone        hours to subtract from UTC for the local standard time\n"
    "  aglopt       1: heights above ground; otherwise above sea level\n"
    "Model files (logical names): vora_conc (concentrations), metcro_3d\n"
    "(layer-top heights ZF), gridcro_2d (terrain height HT).  The log goes to\n"
    "LOGFILE when set.\n"
    "\n"
    "The grid named by gname must place points as the grid of vora_conc does\n"
    "(projection, origin and cell size; its size may differ): otherwise the run\n"
    "ends with status 2 before the table's first line.  tzone must lie in\n"
    "-24..24 (status 2).\n"
    "\n"
    "The table is written as TABLE.part beside its final name, locked against a\n"
    "second run (which is refused with status 2, naming the process that holds\n"
    "it), and renamed to its name only when it is complete: a run that fails or\n"
    "is killed leaves the earlier table as it was, or none.  A table that names\n"
    "one of the run's input files is refused (status 2) before anything is\n"
    "written.  Observed values are written F12.4, or E12.4 where F12.4 would\n"
    "show fewer than three significant digits.\n"
    "\n"
    "Records are sampled at the UTC date of their local date JDAY.  Records\n"
    "whose UTC lies outside 0..86399, whose JDAY is not a date, or whose\n"
    "position the projection cannot convert are skipped with one warning in the\n"
    "log each (naming the first record's line).  At the end one line on\n"
    "standard error and in the log counts the records read, used and skipped\n"
    "(outside the grid, and for the reasons above when there are any), the\n"
    "records that ran on past their line (numberobs larger than the line holds)\n"
    "and the values written as missing.\n"
    "\n"
    "--jobs N samples the records with N processes at once (default: the\n"
    "processors available; 1: one process), each taking a contiguous chunk of\n"
    "the records.  The table is byte for byte that of one process; standard\n"
    "output and the log hold every chunk's lines in input order, and a failing\n"
    "chunk ends the run with its status and messages as one process would.\n"
    "\n"
    "Started by mpirun (mpirun -np N trackprobe, in a build with MPI), the\n"
    "records are split the same way into one chunk per rank: rank 0 writes the\n"
    "table, standard output and log of one process, and the summary is followed\n"
    "by one line per rank counting the records it read and used.  --jobs is\n"
    "then left aside.\n"
    "\n"
    "Reads keep the model steps they use in memory, up to VANTA_STEP_CACHE MiB\n"
    "(default 512); records need not be sorted by time.\n";

// A chunk's run, started by run_chunks() of another trackprobe process.
int run_chunk(const ChunkArguments& a) {
  // A chunk repeats the one-process set-up (settings, files, model and grid check), so its
  // failures show the same messages and statuses.
  const Settings settings = read_settings();
  const int observations = open_observations(settings);
  open_model();
  check_grid(settings);
  ChunkRun run(a.dir, a.index);
  // With an offset, the chunk writes into the shared partial table at its reckoned place;
  // otherwise it writes its own table file for the join to append.
  table().open_part(a.chunk.offset >= 0 ? a.table : run.files().table, a.chunk.offset, settings);
  skip_header(observations);
  run.skip_to(observations, a.chunk);
  // Files the first chunk opens at its first record are open already in
  // the later ones, so that the joined log reports them once.
  if (a.index > 0) open_meteorology();
  // Marking after the set-up keeps the set-up's log and output lines, which every chunk repeats,
  // out of the join.
  run.mark();
  // The chunk's record count limits the records processed, and -1 reads to the end. Passing `run`
  // lets once-per-run warnings note their log spans.
  const Tally tally = process(observations, settings, a.chunk.records, &run);
  table().flush();
  if (a.chunk.offset >= 0 && table().bytes() != a.bytes) {
    // Its lines would overlap the next chunk's or leave a gap.
    std::fprintf(stderr, "trackprobe: chunk %d wrote %lld bytes of table lines where %lld were reckoned\n", a.index,
                 table().bytes(), a.bytes);
    return 2;
  }
  // The result is written only after the table is closed, because its presence tells join_chunks
  // the chunk ended normally.
  table().close();
  run.finish(tally);
  // A failed write to standard output makes the chunk's status 2.
  return vanta::program::standard_output_written("trackprobe") ? 0 : 2;
}

// A chunk's run with its exit status, however it ends.
int chunk_status(const ChunkArguments& a) {
  try {
    return run_chunk(a);
  } catch (const Stop& stop) {
    return stop.status;  // already reported where the failure was found
  }
}

// The number of --jobs N (or --jobs=N); 0 when there is none.
int jobs_argument(int& argc, char**& argv) {
  // `--jobs` is recognized only as the first argument, as `--jobs N` or `--jobs=N`.
  if (argc < 2) return 0;
  std::string text;
  int used = 0;
  if (std::strcmp(argv[1], "--jobs") == 0 && argc >= 3) {
    text = argv[2];
    used = 2;
  } else if (std::strncmp(argv[1], "--jobs=", 7) == 0) {
    text = argv[1] + 7;
    used = 1;
  } else if (std::strcmp(argv[1], "--jobs") == 0) {
    // `--jobs` with nothing after it falls through to the error below.
    text = "";
    used = 1;
  } else {
    return 0;
  }
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  // strtol stops at the first non-digit, so `*end` catches trailing text. Values outside 1..1024
  // end the run with status 2.
  if (text.empty() || *end != '\0' || n < 1 || n > 1024) {
    std::fprintf(stderr, "trackprobe: --jobs needs a number of processes from 1 to 1024, not \"%s\"\n", text.c_str());
    std::exit(2);
  }
  // The consumed arguments are removed, so handle_arguments sees only the rest.
  argc -= used;
  argv += used;
  return static_cast<int>(n);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace trackprobe;
  // A chunk's process is recognized before `--jobs` and the usual arguments are handled.
  if (argc >= 2 && std::strcmp(argv[1], "--chunk") == 0) {
    ChunkArguments a;
    if (!parse_chunk_arguments(argc, argv, a)) {
      std::fprintf(stderr,
                   "trackprobe: --chunk INDEX FIRST-LINE RECORDS FOLDER [TABLE OFFSET BYTES] (for trackprobe's own use)\n");
      return 2;
    }
    return chunk_status(a);
  }
  int jobs = jobs_argument(argc, argv);
  char* program = argv[0];
  argv[0] = program;
  // A status of 0 or more means handle_arguments ended the run itself, for example after printing
  // usage.
  if (const int status = vanta::program::handle_arguments(argc, argv, "trackprobe", USAGE); status >= 0)
    return status;
  int rank = 0;
  const int ranks = start_ranks(rank);
  if (rank > 0) {
    ChunkArguments a;
    // A rank that receives no chunk has nothing to sample and ends with 0.
    return receive_chunk(rank, a) ? chunk_status(a) : 0;
  }
  // Without `--jobs`, a single process splits over the processors available; under MPI with
  // several ranks, the ranks take the place of jobs.
  if (jobs == 0) jobs = ranks > 1 ? 1 : processors_available();
  // The records on the ranks of an MPI run, or with more than one job in
  // chunks, each sampled by a process of this program.
  std::vector<Tally> per_rank;
  const Records records = [&](int observations, const Settings& settings) {
    Tally tally;
    if (ranks > 1) {
      if (const int status = sample_on_ranks(settings, observations, ranks, vanta::init3(), tally, per_rank);
          status != 0) {
        std::fflush(stdout);
        quit(status);
      }
      return tally;
    }
    const std::vector<Chunk> chunks =
        jobs > 1 ? split_observations(input_path(settings), settings, jobs) : std::vector<Chunk>{};
    // When the split yields at most one chunk, or the file cannot be read ahead, this process
    // samples everything itself.
    if (chunks.size() <= 1) return process(observations, settings);
    // vanta::init3() is passed as the log unit the joined log lines are written to.
    if (const int status = run_chunks(settings, chunks, vanta::init3(), tally); status != 0) {
      std::fflush(stdout);
      quit(status);  // the partial table goes at the exit
    }
    return tally;
  };
  std::string line;
  try {
    // `run` returns the summary line, printed only after the standard output check.
    line = run(nullptr, records);
  } catch (const Stop& stop) {
    return stop.status;  // already reported where the failure was found
  }
  std::vector<std::string> rank_lines;
  for (std::size_t k = 0; k < per_rank.size(); ++k) rank_lines.push_back(rank_summary(static_cast<int>(k), per_rank[k]));
  // Progress lines that could not be written are a failure of the run too.
  if (!vanta::program::standard_output_written("trackprobe")) return 2;
  // The summary comes first, then one line per MPI rank; per_rank stays empty outside an MPI run.
  std::fprintf(stderr, "trackprobe: %s\n", line.c_str());
  for (const std::string& r : rank_lines) std::fprintf(stderr, "trackprobe: %s\n", r.c_str());
  return 0;
}
