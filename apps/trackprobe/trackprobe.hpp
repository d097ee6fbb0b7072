// The stages of a trackprobe run, built as a library that the program and
// the Python module link: one sampler, run as a process or inside a host.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/output.hpp"
#include "vanta/core/parms.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/text.hpp"

namespace trackprobe {

// The program's name in the log and in warnings: a 16-character field.
inline const std::string PROGNAME = vanta::pad("probe_3d", vanta::NAMLEN3);

// A failure that ends the run.  The program has written `message` where
// its users look for it (standard output or error) and ends with `status`;
// a host gets it as the failure of run().
struct Stop {
  int status = 2;
  std::string message;
};

// Ends the run with `status` after a failure has been reported: throws
// Stop, which the program's main() turns into its exit status.
[[noreturn]] void quit(int status, std::string message = {});

// A process that runs the sampler in itself (the Python module) instead of
// the program: where the lines go that the program writes to its standard
// output and to the table file.
struct Host {
  std::function<void(std::string_view line)> progress;  // progress lines, without their newline
  std::function<void(const char* bytes, std::size_t size)> table;  // the table's bytes, in order
};

// The host of the run under way, or nullptr in the program.
const Host* host();

// Ends the run with status 2 after one line "trackprobe: " + message on
// standard error (in a host, the message goes with the Stop alone).
[[noreturn]] void abnormal_end(const std::string& message);

// Settings from the environment.
struct Settings {
  std::string gname;        // grid name in the grid description file (20 characters)
  std::string input_name;   // logical name of the observation file (120 characters)
  std::string output_name;  // logical name of the output table (120 characters)
  int nobs = 0;             // observed values per record
  int nlays = 0;            // model layers taken from the meteorology file
  int tzone = 0;            // hours to subtract from UTC for the local standard time
  int aglopt = 0;           // 1: heights above ground; otherwise above sea level
};

struct Observation {
  int jday = 0;  // YYYYDDD, local standard time
  int utc = 0;   // seconds since 00:00 UTC
  float lat = 0, lon = 0, height = 0;
  std::vector<float> obs;
  long first_line = 0, last_line = 0;  // lines of the observation file the record took
  bool incomplete = false;             // the file ended inside this record (it was dropped)
};

// Why a record read is not sampled.
enum class Skip {
  none,
  outside,   // its cell lies outside the grid
  position,  // the projection cannot convert its position (a latitude beyond a pole, NaN)
  utc,       // its UTC is outside 0..86399
  jday,      // its JDAY is not a date
};

// Where and when an observation samples the model.
struct Placement {
  int sdate = 0, stime = 0;  // sampling date and whole hour
  float local_time = 0;      // hours
  int col = 0, row = 0;      // cell holding the observation
  int ncols = 0, nrows = 0;  // the grid's size
  Skip skip = Skip::none;
  float height_agl = 0;
  int layer = 1;
};

// The records that are warned about once in a run, at the first of them,
// and counted in the summary.
enum class Once { run_on, position, time };

// One chunk's run of a run split into chunks (chunks.hpp).
class ChunkRun;

// What a run did, for the summary at its end.
struct Tally {
  long read = 0;         // complete observation records
  long used = 0;         // records sampled into the table
  long outside = 0;      // records outside the grid: no table line
  long position = 0;     // records whose position the projection cannot convert: no table line
  long time = 0;         // records whose UTC or JDAY is not valid: no table line
  long run_on = 0;       // records that took more than one line
  long missing = 0;      // table values written as missing (block cells beyond the model's grid)
  bool incomplete = false;  // a record cut short by the end of the file was dropped
};

// The output table.  Lines are built in place in a buffer of at least
// BUFFER_SIZE bytes that goes to the file in one write when it is full.
// The table is written under its partial name beside the final one, locked
// against a second run, and renamed over the final name only when it is
// complete and closed: a run that fails or is killed leaves the earlier
// table as it was (or none).  A failed write or close ends the run with
// status 2 and a line on standard error.
class Table {
 public:
  static constexpr std::size_t BUFFER_SIZE = std::size_t{1} << 20;

  // Opens the table named by the `output_data` setting, once the inputs
  // are known not to be it; in a host, the table goes to the host's sink.
  void open(const Settings& s);
  // Opens a chunk's part of the table: the table's partial file `path`
  // (held by the run that started the chunk) from byte `offset` on, or with
  // offset -1 a new file `path` of the chunk's own.  Messages name the
  // table of the `output_data` setting, as in a run of one process.
  void open_part(const std::string& path, long long offset, const Settings& s);
  // The partial file the table is written under ("" when it is written in
  // place: a device or a pipe).
  std::string partial_path() const;
  // Room for a line of at most `size` bytes; the line is ended by end_line().
  char* room(std::size_t size) {
    if (capacity_ - used_ < size + 1) make_room(size + 1);
    return buffer_.get() + used_;
  }
  void end_line(char* end) {
    *end++ = '\n';
    used_ = static_cast<std::size_t>(end - buffer_.get());
  }
  void write_line(std::string_view line);
  // Appends the lines of a chunk's part of the table (jobs).
  void append(const std::string& part);
  // Sends what the buffer holds to the file.
  void flush();
  // The end of a run that did not close the table (a failure): the partial
  // table is removed.
  void discard();
  // Flushes and closes the file and puts it at its final name: the end of
  // a run that wrote the whole table.
  void close();
  // The bytes given to the table so far.
  long long bytes() const { return written_ + static_cast<long long>(used_); }

 private:
  void make_room(std::size_t size);
  int send();
  [[noreturn]] void write_failed(int status);

  int fd() const;

  std::unique_ptr<vanta::program::Output> output_;
  int part_fd_ = -1;  // a chunk's part
  std::string path_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0, used_ = 0;
  long long written_ = 0;
};

// The one table of the run.
Table& table();

Settings read_settings();
int open_observations(const Settings& s);
// Refuses a table that is one of the run's inputs (status 2), before the
// table is opened.
void check_table_is_no_input(const Settings& s);
void open_model();
// Opens the layer-height and terrain files as the first read of a record
// does; quietly, as a failure is met again by that read.
void open_meteorology();
// The path of the observation file.
std::string input_path(const Settings& s);
// Describes the grid named by `gname`, sets its coordinate system up and
// checks that it places points as the concentration file's grid does.
void check_grid(const Settings& s);
void write_header(const Settings& s);

// Reads the next observation record as it stands, whatever it holds.
vanta::ListResult read_record(int unit, const Settings& s, Observation& o);
// Reads the next observation record; false at the end of the file.  A
// record that cannot be read ends the run.
bool read_observation(int unit, const Settings& s, Observation& o);

// Where and when a record samples the model, and whether it is skipped,
// with its progress lines on standard output when `progress`; the model is
// not read.
Placement locate(const Settings& s, const Observation& o, bool progress);
// locate(), the progress lines on standard output, and for a record inside
// the grid its layer from the model files.
Placement place(const Settings& s, const Observation& o);
// The bytes of table lines a record inside the grid writes.
long long record_table_bytes(const Settings& s);
// Writes the 25 x NVARS lines of an observation inside the grid; returns the
// number of values written as missing.
long sample(const Settings& s, const Observation& o, const Placement& p);

// Ends the run through the exit routine; the partial table is removed and
// an earlier table at the final name stays as it was.
[[noreturn]] void end_run(int jdate, int jtime, const std::string& message, int status);

// The record loop: every record read, placed and, inside the grid, sampled;
// `limit` records at most (all when negative).  A chunk's run notes its
// once-per-run warnings in `chunk`.
Tally process(int observations, const Settings& s, long limit = -1, ChunkRun* chunk = nullptr);

// The end-of-run summary, written to the log; the caller writes it to
// standard error as well.
std::string summary(const Tally& t);

// Reads the observation file's header line; a file without one ends the
// run (abnormal_end()).
void skip_header(int observations);

// Samples the records after the header line on unit `observations` into the
// open table and returns their tally: the program's way of running them
// (chunks in processes of its own, jobs.hpp) in place of process().
using Records = std::function<Tally(int observations, const Settings& s)>;

// A whole run from the settings in the environment to the closed table:
// every stage above in order, with `host` (nullptr: the program's standard
// output and table file), the records sampled by `records` (empty:
// process() in this process).  Returns the summary line; a failure throws
// Stop or, through m3exit(), ends the process or throws what the installed
// exit handler throws.  Every run starts afresh: the grid, the model
// file's description and the terrain read by an earlier run in the same
// process are forgotten.
std::string run(const Host* host, const Records& records = {});

// The message of the failure that ended the last run through end_run():
// what the exit paragraph says.
const std::string& end_run_message();

// Lets go of what the last run opened in the library: the observation
// file's unit and the model files, so that a host's next run opens them
// afresh under what their logical names then say.  After a run that ended
// through the exit routine, which shut the file store down, only the unit
// is closed (`store_open` false).
void release(bool store_open);

}  // namespace trackprobe
