/*
 * Opens the log on first need and writes the library's messages to it. The log goes to one of
 * three places: the file named by LOGFILE (with the process's suffix), standard output when that
 * variable is unset or empty, or, after m3exit() closed the log, the same file again with new
 * lines added at its end. init3() opens the log, writes the banner, reads the scenario lines and
 * the execution id, records the run's date and time, and then runs the start-up hooks of every
 * layer. Message routines open the log lazily through ensure_log(), write indented or composed
 * lines, flush, and keep a capped copy of the text for recent_messages(). m3exit() runs the
 * shutdown hooks, writes the exit block, closes every pool unit and remembers the log's path.
 */
#include "vanta/foundation/log.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/env.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/foundation/internal/data_library.hpp"
#include "vanta/foundation/internal/exit.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/units.hpp"
#include "vanta/version.hpp"

namespace vanta {
namespace {

// Five blanks put before each banner line and each indented message line.
constexpr std::string_view INDENT = "     ";
constexpr std::string_view VERSION_TEXT = "$Id: @(#) vanta library version 3.1 $";

// Seventeen lines: notice_lines() hands them out as they stand, while notice_text() pads them to
// full width for the banner.
constexpr std::array<std::string_view, 17> NOTICE = {
    "",
    "vanta: a library of gridded environmental data files, and the",
    "programs firegrid (gridding of satellite fire detections) and",
    "trackprobe (sampling model output along observation tracks),",
    "for air-quality modelling work.",
    "It keeps gridded files in one netCDF layout shared with other",
    "modelling programs, and provides the modelling calendar, a log,",
    "grid descriptions and cartographic transformations.",
    "Built on the netCDF-C library and the C++ standard library; it",
    "comes WITHOUT ANY WARRANTY of fitness for any purpose.",
    "",
    "The terms under which it may be used and shared are set out in",
    "",
    "the README file at the top of the vanta source tree.",
    "",
    "Release vanta-" VANTA_VERSION_STRING " of " VANTA_RELEASE_DATE,
    "",
};

// Full-width (64-character) copies of the notice lines.
const std::array<std::string, 17>& notice_text() {
  // Built once, on the first call, from NOTICE; pad() brings each line to 64 characters.
  static const std::array<std::string, 17> lines = [] {
    std::array<std::string, 17> out;
    for (std::size_t i = 0; i < NOTICE.size(); ++i) out[i] = pad(NOTICE[i], 64);
    return out;
  }();
  return lines;
}

// Every line goes out whole and readable: control bytes of the texts it
// shows are escaped.
void write_log(std::string_view line) {
  LibraryState& st = library_state();
  // printable() escapes control bytes so that a line always ends up as one readable line. There is
  // no flush here: callers flush once, after the whole block.
  unit_write_line(st.LOGUNIT3, printable(line));
}

void flush_log() { unit_flush(library_state().LOGUNIT3); }

// A negative unit means no log is open. The caller's name only appears in the report if the open
// fails.
void ensure_log(std::string_view caller) {
  if (library_state().LOGUNIT3 < 0) initlog3(caller);
}

void indented(std::string_view text) {
  std::string line(INDENT);
  line += trim(text);
  write_log(line);
}

// Takes the first `width` characters; a shorter text is returned unchanged.
std::string cut(std::string_view text, std::size_t width) {
  return std::string(text.substr(0, width));
}

// The log file cannot be opened: report on standard output, where a person
// running the program looks, and on standard error, which a batch script
// keeps apart from the program's output; then stop.
[[noreturn]] void log_open_failure(std::string_view caller, int unit, int iostat,
                                   std::string_view path) {
  const std::string report = strprintf(
      "\n     ***  ERROR in %s/INITLOG3  ***\n     Error opening log file on unit%10d\n"
      "     I/O STATUS =%10d\n     File: %s\n\n",
      std::string(trim(caller)).c_str(), unit, iostat, std::string(trim(path)).c_str());
  for (std::FILE* stream : {stdout, stderr}) {
    std::fputs(report.c_str(), stream);
    std::fflush(stream);
  }
  // The run stops with status 2, so the caller never sees a log unit that failed to open.
  end_run(2);
}

// Builds an INIT3 warning with the failed action, the status in a field three wide, and the file
// name as it was read.
Block scenario_warning(std::string_view what, int status, const std::string& path512) {
  return routine_warning("INIT3",
                         {"Error " + std::string(what) + " scenario file.  Error number" + fmt_i(status, 3),
                          "File: " + path512});
}

// Reads the scenario lines; a file that cannot be opened or read is a
// warning, and start-up goes on.
Outcome read_scenario() {
  LibraryState& st = library_state();
  // nameval() fills this 512-character blank buffer; trimming it gives the file name.
  std::string path(512, ' ');
  nameval("SCENFILE", path);
  const std::string file(trim(path));
  struct stat info;
  // An unset SCENFILE or a file that does not exist is not an error: nothing is read, and the
  // scenario lines keep their values.
  if (file.empty() || ::stat(file.c_str(), &info) != 0) return {};
  const int unit = junit();
  int status = unit_open(unit, file, {UnitStatus::Old, UnitAction::Read, true});
  if (status != 0) {
    unit_close(unit);
    return Outcome().add(scenario_warning("opening", status, path));
  }
  Outcome outcome;
  std::string line;
  // At most MAXDESC3 lines are read. A shorter file leaves the later lines as they were.
  for (std::size_t i = 0; i < st.SCENLINES3.size(); ++i) {
    status = unit_read_line(unit, line);
    // A negative status is end of file and ends the loop quietly; a positive one is a read error
    // and becomes a warning.
    if (status < 0) break;
    if (status > 0) {
      outcome.add(scenario_warning("reading", status, path));
      break;
    }
    st.SCENLINES3[i] = pad(line, DESCLEN3);
  }
  unit_close(unit);
  return outcome;
}

void read_execution_id() {
  LibraryState& st = library_state();
  std::string value(DESCLEN3, ' ');
  nameval("EXECUTION_ID", value);
  // As with LOGFILE below, an unset variable comes back as its own name.
  if (same_text(value, "EXECUTION_ID")) {
    // The execution id becomes QMARK3, and the missing variable is reported in the log.
    st.EXECID3 = pad(QMARK3, DESCLEN3);
    m3msg2("Missing environment variable EXECUTION_ID");
  } else {
    st.EXECID3 = value;
    // Written as it stands: an empty value keeps the blank after the colon.
    write_log(std::string(INDENT) + "EXECUTION_ID: " + std::string(trim(value)));
  }
}

// Starts out default-constructed. init3() calls its start and version functions only when they are
// set.
DataLibrary& installed_data_library() {
  static DataLibrary library;
  return library;
}

}  // namespace

// Replaces the installed library; only calls that come later, such as init3(), use the new one.
void install_data_library(const DataLibrary& library) { installed_data_library() = library; }

const DataLibrary& data_library() { return installed_data_library(); }

LibraryState& library_state() {
  static LibraryState state;
  return state;
}

std::span<const std::string_view> notice_lines() { return NOTICE; }

// Returns the open log unit without doing anything else. Otherwise it opens, in order of
// preference, the file m3exit() closed, standard output, or the LOGFILE file.
int initlog3(std::string_view caller) {
  const ApiGuard api_guard;
  LibraryState& st = library_state();
  if (st.LOGUNIT3 >= 0) return st.LOGUNIT3;
  // The log file of this process that m3exit() closed goes on at its end.
  if (!st.LOG_TO_CONTINUE.empty()) {
    const int unit = junit();
    const int iostat = unit_open(unit, st.LOG_TO_CONTINUE, {UnitStatus::Old, UnitAction::Write, true, true});
    if (iostat != 0) log_open_failure(caller, unit, iostat, st.LOG_TO_CONTINUE);
    // Cleared so that if the log is closed again later, it is reopened through LOGFILE.
    st.LOG_TO_CONTINUE.clear();
    st.LOGUNIT3 = unit;
    return unit;
  }
  std::string path(512, ' ');
  nameval("LOGFILE", path);
  const std::string named(trim(path));
  // Not set, or set to nothing: the log is standard output.
  if (same_text(path, "LOGFILE") || named.empty()) {
    st.LOGSTDOUT3 = true;
    st.LOGUNIT3 = STDOUT_UNIT;
    return st.LOGUNIT3;
  }
  st.LOGSTDOUT3 = false;
  // Example: LOGFILE=run.log on MPI process 3 gives run.log.3. /dev/null never gets the suffix.
  const std::string file = named == "/dev/null" ? named : named + st.LOG_SUFFIX;
  const int unit = junit();
  // /dev/null already exists, so it is opened with status Unknown; every other name is opened with
  // status New.
  const UnitStatus status = file == "/dev/null" ? UnitStatus::Unknown : UnitStatus::New;
  const int iostat = unit_open(unit, file, {status, UnitAction::Write, true});
  if (iostat != 0) log_open_failure(caller, unit, iostat, file);
  st.LOGUNIT3 = unit;
  return unit;
}

int init3() {
  const ApiGuard api_guard;
  LibraryState& st = library_state();
  // Later calls return the log unit and write no second banner.
  if (st.INITDONE3) return st.LOGUNIT3;
  st.LOGUNIT3 = initlog3("INIT3");

  const DataLibrary& data = data_library();
  if (data.start) data.start();
  // The data library's version text is cut to 80 characters and is empty when it gives no version
  // function.
  const std::string nc_version = cut(data.version ? data.version() : std::string(), 80);
  st.VERSION3 = pad(VERSION_TEXT, DESCLEN3);
  const std::string mxvars = "Version with PARMS3/PARAMETER::MXVARS3=" + fmt_i(MXVARS3, 5);
  const std::string version_line = std::string(INDENT) + std::string(trim(st.VERSION3));
  const std::string netcdf_line = std::string(INDENT) + "netCDF version " + std::string(trim(nc_version));
  const std::string one_blank = std::string(INDENT) + " ";

  for (const std::string& line : notice_text()) write_log(std::string(INDENT) + line);
  write_log(version_line);
  write_log(std::string(INDENT) + mxvars);
  write_log(netcdf_line);
  write_log(one_blank);
  // The banner's copy on standard output is for a person at a terminal; a
  // host that takes the log's lines has its own place for them.
  if (!st.LOGSTDOUT3 && !log_sink_state().sink) {
    for (const std::string& line : notice_text()) unit_write_line(STDOUT_UNIT, std::string(INDENT) + line);
    unit_write_line(STDOUT_UNIT, version_line);
    unit_write_line(STDOUT_UNIT, netcdf_line);
    unit_write_line(STDOUT_UNIT, one_blank);
    unit_flush(STDOUT_UNIT);
  }
  write_log(one_blank);

  read_scenario().write();
  read_execution_id();
  // The date is YYYYDDD and the time HHMMSS, both in UTC. They are set before the hooks run, so
  // the hooks can use them.
  getdttime(st.RUNDATE3, st.RUNTIME3);
  lifecycle::run_startup();
  // A negative NSLOTS3 means shut3() has run. It is noted in the log, then set back to 0 below.
  if (st.NSLOTS3 < 0) {
    write_log("");
    write_log(std::string(INDENT) + "INIT3() called subsequent to SHUT3()");
    write_log("");
  }
  flush_log();
  forget_messages();  // the start-up's lines are no failure's reason
  st.INITDONE3 = true;
  st.NSLOTS3 = 0;
  return st.LOGUNIT3;
}

// Searches from the last pool unit down to the first and returns the first one not open. If every
// unit is open, a report goes to standard output and the run stops with status 2.
int junit() {
  const ApiGuard api_guard;
  for (int unit = LAST_POOL_UNIT; unit >= FIRST_POOL_UNIT; --unit)
    if (!unit_is_open(unit)) return unit;
  std::printf("\n\n\n");
  std::printf(" *** ERROR ABORT IN ROUTINE JUNIT ***\n");
  std::printf("     NO MORE UNIT NUMBERS AVAILABLE FOR I/O\n");
  std::printf("     First POSIX-approved unit:%4d\n", FIRST_POOL_UNIT);
  std::printf("     Last  POSIX-approved unit:%4d\n", LAST_POOL_UNIT);
  std::printf("\n\n");
  std::fflush(stdout);
  end_run(2);
}

// Example: 31,539,661 seconds after the epoch gives 365 whole days and 3661 seconds. The days fill
// 1970, leaving day 0 of 1971, so the date is 1971001; the seconds give 1*10000 + 1*100 + 1 =
// 10101.
void getdttime(int& date, int& time) {
  const ApiGuard api_guard;
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) end_run(2);
  long long secs = static_cast<long long>(now);
  long long days = secs / 86400;
  const long long of_day = secs % 86400;
  time = static_cast<int>(of_day / 3600 * 10000 + (of_day / 60 % 60) * 100 + of_day % 60);
  int year = 1970;
  while (days >= year_length(year)) {
    days -= year_length(year);
    ++year;
  }
  date = year * 1000 + static_cast<int>(days) + 1;
}

// A failed write's status is returned ahead of the flush's status.
int log_line(std::string_view line) {
  ensure_log("M3MSG2");
  const int unit = library_state().LOGUNIT3;
  const int written = unit_write_line(unit, printable(line));
  const int flushed = unit_flush(unit);
  return written != 0 ? written : flushed;
}

namespace {

// The text recent_messages() returns.
std::string& recent() {
  static std::string text;
  return text;
}

// The remembered text is kept at or under 64 KiB.
constexpr std::size_t RECENT_LIMIT = 64 * 1024;

// Blank lines are skipped and leading blanks are stripped. When the text grows past the limit,
// whole lines are dropped from the front up to the first line end that leaves RECENT_LIMIT or
// less; if there is no such line end, everything is dropped.
void remember(const std::vector<std::string>& lines) {
  std::string& text = recent();
  for (const std::string& line : lines) {
    const std::string_view trimmed = trim(line);
    const std::size_t start = trimmed.find_first_not_of(' ');
    if (start == std::string_view::npos) continue;
    text.append(printable(trimmed.substr(start))).push_back('\n');
  }
  if (text.size() > RECENT_LIMIT) {
    const std::size_t cut_at = text.find('\n', text.size() - RECENT_LIMIT);
    text.erase(0, cut_at == std::string::npos ? text.size() : cut_at + 1);
  }
}

}  // namespace

// m3msg2() and m3mesg() differ only in the caller name used if opening the log fails.
void m3msg2(std::string_view message) {
  const ApiGuard api_guard;
  ensure_log("M3MSG2");
  indented(message);
  flush_log();
  remember({std::string(message)});
}

void m3mesg(std::string_view message) {
  const ApiGuard api_guard;
  ensure_log("M3MSG2/M3MESG");
  indented(message);
  flush_log();
  remember({std::string(message)});
}

// Writes at most min(nlines, lines.size()) lines, and none when nlines is 0 or negative. These
// lines are not remembered.
void m3parag(int nlines, std::span<const std::string> lines) {
  const ApiGuard api_guard;
  ensure_log("M3MSG2/M3PARAG");
  const std::size_t n = nlines <= 0 ? 0 : std::min(lines.size(), static_cast<std::size_t>(nlines));
  for (std::size_t i = 0; i < n; ++i) indented(lines[i]);
  flush_log();
}

// The prompt is written without a line end, and the answer keeps its incoming width. End of input
// ends the run with status 1. A read error leaves the answer blank and is reported through iostat.
// An answer that contains '!' comes back blank.
void m3prompt(std::string_view prompt, std::string& answer, int& iostat) {
  const ApiGuard api_guard;
  ensure_log("M3MSG2/M3PROMPT");
  unit_write_text(library_state().LOGUNIT3, std::string(INDENT) + std::string(trim(prompt)));
  flush_log();
  const std::size_t width = answer.size();
  answer.assign(width, ' ');
  std::string line;
  iostat = unit_read_line(STDIN_UNIT, line);
  if (iostat < 0) m3exit("M3PROMPT", 0, 0, "END-OF-FILE encountered", 1);
  if (iostat > 0) return;
  answer = pad(line, width);
  if (answer.find('!') != std::string::npos) answer.assign(width, ' ');
}

void m3flush(int unit) {
  const ApiGuard api_guard;
  unit_flush(unit);
}


// The final line end is dropped, so the text ends with the last message.
std::string recent_messages() {
  const ApiGuard api_guard;
  std::string text = recent();
  if (!text.empty()) text.pop_back();
  return text;
}

void forget_messages() {
  const ApiGuard api_guard;
  recent().clear();
}

LogSinkState& log_sink_state() {
  static LogSinkState state;
  return state;
}

// Drops any partial line that was meant for the previous sink.
void set_log_sink(LogSink sink, void* context) {
  const ApiGuard api_guard;
  LogSinkState& s = log_sink_state();
  s.sink = sink;
  s.context = context;
  s.pending.clear();
}

// Pieces build up in `pending` until a line end, and then go to the sink as one line.
bool to_log_sink(int unit, std::string_view text, bool line_end) {
  LogSinkState& s = log_sink_state();
  if (!s.sink || unit != library_state().LOGUNIT3) return false;
  s.pending.append(text);
  if (line_end) {
    // A moved-from string's contents are unspecified, so it is cleared to start the next line
    // empty.
    const std::string line = std::move(s.pending);
    s.pending.clear();
    s.sink(line, s.context);
  }
  return true;
}

void write_block(const Block& block) {
  // The caller name each form's message routine gives when it opens the log.
  const bool paragraph = block.form == BlockForm::Warning || block.form == BlockForm::Exit;
  write_block(block, paragraph ? "M3MSG2/M3PARAG" : "M3MSG2");
}

void write_block(const Block& block, std::string_view opener) {
  ensure_log(opener);
  const std::vector<std::string> lines = compose(block);
  for (const std::string& line : lines) write_log(line);
  flush_log();
  remember(lines);
}

void m3warn(std::string_view caller, int jdate, int jtime, std::string_view message) {
  const ApiGuard api_guard;
  write_block(warning(std::string(caller), jdate, jtime, std::string(message)));
}

void m3err(std::string_view caller, int jdate, int jtime, std::string_view message, bool fatal) {
  const ApiGuard api_guard;
  if (fatal) m3exit(caller, jdate, jtime, message, 2);
  m3warn(caller, jdate, jtime, message);
}

void m3exit(std::string_view caller, int jdate, int jtime, std::string_view message, int status) {
  const ApiGuard api_guard;
  // The shutdown hooks run first, so that a failure among them can be reported in the exit block.
  const bool shut = lifecycle::run_shutdown();
  write_block({.form = BlockForm::Exit,
               .routine = std::string(caller),
               .texts = {std::string(message)},
               .jdate = jdate,
               .jtime = jtime,
               .status = status,
               .shutdown_failed = !shut});
  std::fflush(stdout);
  LibraryState& st = library_state();
  // A log path is kept only when the log is a pool unit, not standard output.
  const std::string log_file = st.LOGUNIT3 >= FIRST_POOL_UNIT ? unit_path(st.LOGUNIT3) : std::string();
  for (int unit = FIRST_POOL_UNIT; unit <= LAST_POOL_UNIT; ++unit) {
    if (!unit_is_open(unit)) continue;
    const int rc = unit_close(unit);
    if (rc != 0) m3msg2("Error closing unit  " + fmt_i(unit, 4) + " status =" + fmt_i(rc, 10));
  }
  std::fflush(stdout);
  // The run is over.  Should a host's handler keep the process, the next
  // message finds the log closed and goes on at the end of the same file.
  if (!log_file.empty()) {
    // The next initlog3() reopens this file and writes at its end, instead of starting a new log.
    st.LOG_TO_CONTINUE = log_file;
    st.LOGUNIT3 = NOVALUE3;
  }
  end_run(status);
}

void m3abort(std::string_view fname, int /*fnum*/, int ierr, std::string_view message) {
  const ApiGuard api_guard;
  // Writes a block for a failure reported by the data library, built from the message, the error
  // code and the file name.
  write_block(data_library_failure(std::string(message), ierr, std::string(fname)));
}

void perror(std::string_view message) {
  const ApiGuard api_guard;
  // Starts the library first, so the message can be the first line a run writes after its banner.
  init3();
  write_log("");
  write_log(std::string(INDENT) + std::string(message));
  flush_log();
}

void flush() {
  const ApiGuard api_guard;
}

void m3errc(const char* caller, int jdate, int jtime, const char* message, bool fatal) {
  const ApiGuard api_guard;
  m3err(caller, jdate, jtime, message, fatal);
}

void m3warnc(const char* caller, int jdate, int jtime, const char* message) {
  const ApiGuard api_guard;
  m3warn(caller, jdate, jtime, message);
}

void m3mesgc(const char* message) {
  const ApiGuard api_guard;
  m3mesg(message);
}

namespace {

// Closes the pool units and restores every field to its default. The log unit goes back to
// NOVALUE3, so the next message opens the log again. The remembered messages and the log sink are
// left as they are.
void reset_library_state() {
  close_all_pool_units();
  std::fflush(stdout);
  library_state() = LibraryState{};
}

// Registered during static initialisation, on the Foundation layer, with a reset hook only.
const lifecycle::Registration registration{{lifecycle::Layer::Foundation, reset_library_state}};

}  // namespace

}  // namespace vanta
