// Every message block the library writes, from real calls of the routines
// that write it, compared byte for byte with the texts in golden/.  Other
// programs parse these logs: a change of one byte here is a change of the
// library's interface.
//
#include <gtest/gtest.h>
#include <netcdf.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>
#include <functional>
#include <string>
#include <vector>

#include "foundation/child.hpp"
#include "messages/golden.hpp"
#include "store/store_files.hpp"
#include "support/support.hpp"
#include "vanta/core/internal/ncio.hpp"
#include "vanta/foundation/env.hpp"
#include "vanta/foundation/exit.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/foundation/units.hpp"
#include "vanta/geo/engine.hpp"
#include "vanta/geo/griddesc.hpp"
#include "vanta/geo/lambert.hpp"
#include "vanta/store/checks.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/open.hpp"
#include "vanta/store/read.hpp"
#include "vanta/store/report.hpp"
#include "vanta/store/write.hpp"

namespace vanta::test {

// Set by a case that needs the system clock to fail.
bool clock_fails = false;

}  // namespace vanta::test

// The system clock as the library reads it (the test program is linked with
// --wrap=time).
extern "C" std::time_t __real_time(std::time_t* t);
// Calls to time() are routed here by --wrap=time. While clock_fails is set it returns (time_t)-1,
// the failure value of time(), and leaves *t unwritten. Otherwise it forwards to the real clock.
extern "C" std::time_t __wrap_time(std::time_t* t) {
  if (vanta::test::clock_fails) return static_cast<std::time_t>(-1);
  return __real_time(t);
}

namespace vanta::test {
namespace {

// ------------------------------------------------------------- foundation

TEST(GoldenLog, MessageRoutines) {
  // Case must come first: it sets up the silent standard output, a fresh folder, no EXECUTION_ID,
  // a SCENFILE that does not exist and a fresh library, so that every later call logs into that
  // folder's file.
  Case c;
  // The trailing blanks are part of the text, so the golden file records how the routine treats
  // them.
  m3msg2("a plain line   ");
  m3mesg("a message line");
  const std::vector<std::string> lines = {"first line of a paragraph  ", "second", "not written"};
  // A count of 2 with three entries: only the first two are asked for, and the third is labelled
  // so the golden text would show it if it were written.
  m3parag(2, lines);
  m3warn("CALLER", 0, 0, "an undated warning");
  m3warn("CALLER", 2019185, 120000, "a dated warning");
  // A 300-character text checks how an over-long warning is laid out in its block.
  m3warn("CALLER", 0, 10000, std::string(300, 'w'));
  m3err("CALLER", 2019185, 0, "an error that is not fatal", false);
  m3warnc("CCALLER", 0, 0, "a warning from C");
  m3errc("CCALLER", 0, 0, "an error from C", false);
  m3mesgc("a message from C");
  // A blank-padded file name, a file number and a real netCDF error code, as the store would pass
  // them.
  m3abort("CONC_FILE       ", 65536, NC_ENOTVAR, "Error reading variable O3");
  // A control byte inside the text, so the golden file shows what the log makes of it.
  m3msg2("control \x01 byte");
  perror("a perror message");
  // Replaces the folder, netCDF version and file ids with placeholders, then compares with
  // golden/message_routines.txt, or rewrites that file when VANTA_UPDATE_GOLDEN=1.
  c.expect("message_routines");
}

// The start-up block with an execution id and an unreadable scenario file, then a shutdown and a
// second start-up in the same log.
TEST(GoldenLog, StartUp) {
  Case c;
  // This overrides the unset EXECUTION_ID that Case installed. The ScopedEnv objects restore the
  // variables in reverse order when the test ends.
  ScopedEnv id("EXECUTION_ID", "run-42");
  ScopedEnv scen("SCENFILE", "/");  // a folder: opens, but cannot be read
  init3();
  // Between the two init3() calls, shut3() must succeed so that the second start-up is a new run
  // and not a repeat.
  EXPECT_TRUE(shut3());
  init3();
  c.expect("start_up");
}

TEST(GoldenLog, EnvironmentReaders) {
  Case c;
  ScopedEnv empty("G_EMPTY", "");
  ScopedEnv yes("G_YES", ".true.");
  ScopedEnv bad("G_BAD", "maybe");
  ScopedEnv number("G_INT", "42");
  ScopedEnv real("G_REAL", "2.5e3");
  ScopedEnv text("G_TEXT", "some text");
  ScopedEnv list("G_LIST", "LIST:A,B,C");
  ScopedEnv missing("G_FILE", c.dir.file("missing.txt"));
  int status = 0;
  // Each reader is given an unset name, an empty value, a well-formed value and a malformed one.
  // The same status variable is overwritten by every call and is never checked: only the log text
  // matters.
  for (const char* name : {"G_UNSET", "G_EMPTY", "G_YES", "G_BAD"}) envyn(name, "a yes/no setting", true, status);
  for (const char* name : {"G_UNSET", "G_EMPTY", "G_INT", "G_BAD"}) envint(name, "an integer setting", 7, status);
  for (const char* name : {"G_UNSET", "G_EMPTY", "G_REAL", "G_BAD"}) envreal(name, "a real setting", 1.5f, status);
  for (const char* name : {"G_UNSET", "G_EMPTY", "G_REAL", "G_BAD"}) envdble(name, "a double setting", 0.25, status);
  for (const char* name : {"G_UNSET", "G_EMPTY", "G_TEXT"}) {
    // A 16-blank buffer, so envstr fills a fixed-width field.
    std::string value(16, ' ');
    envstr(name, "a text setting", "default", value, status);
  }
  envync("G_UNSET", "a yes/no setting from C", false, &status);
  envintc("G_BAD", "an integer setting from C", 3, &status);
  int count = 0;
  std::vector<std::string> entries(2);
  // A list of three entries with room for only two.
  strlist("G_LIST", "a list", 2, count, entries);
  str2dble("not a number");
  // The file named by G_FILE does not exist.
  getefile("G_FILE", true, true, "GOLDEN");
  // rmfile is given the case's folder, not a file.
  rmfile(c.dir.path().string());
  c.expect("environment_readers");
}

// ----------------------------------------------------- ends of the process

struct ExitRow {
  // The name also serves as the golden file name for the row.
  const char* name;
  std::function<void()> body;
  // Text fed to the child's standard input, empty by default.
  std::string input = {};
};

// What a child that ends the run leaves: its exit status, its standard
// output and the log.
struct ChildRecord {
  // Stays -1 unless the child's run supplies a status.
  int status = -1;
  std::string out, log;
  // The layout of an exit golden file: the status line, then the standard output, then the log,
  // each under its own marker.
  std::string text() const {
    return "exit status " + std::to_string(status) + "\n--- standard output\n" + out + "--- log\n" + log;
  }
};

// Runs the body in a child process, then reads the log file the child left at the case's log path.
ChildRecord child_record(const Case& c, const std::function<void()>& body, const std::string& input = {}) {
  const ChildRun run = run_in_child(body, input);
  return {run.status, run.out, read_file(c.lib.log_path())};
}

// A host's own exception, and the two kinds of handler a host installs:
// one that throws it, one that returns (the library then throws
// ExitRequested).
struct HostExit {
  // Carries the status the library handed to the host's handler.
  int status;
};
// The context is the caller's counter of handler calls. Throwing lets the host unwind out of the
// library.
void throwing_handler(int status, void* context) {
  *static_cast<int*>(context) += 1;
  throw HostExit{status};
}
// Records 1000 + status so the caller can tell that the handler saw exactly the status the library
// then reports.
void returning_handler(int status, void* context) { *static_cast<int*>(context) = 1000 + status; }

// Runs `body` under a handler that throws: the child ends with 64 + the
// status it caught (9 when nothing was caught).
std::function<void()> caught_by_host(const std::function<void()>& body) {
  // The child's exit code encodes the outcome. It is 64 + status when the handler ran exactly
  // once, 8 when the handler ran more or fewer times, and 9 when the body returned without ending
  // the run. For example, a caught status 3 gives 67.
  return [body] {
    int calls = 0;
    set_exit_handler(throwing_handler, &calls);
    try {
      body();
    } catch (const HostExit& e) {
      // _exit skips the stdio flush, so buffered standard output is flushed by hand. Without this
      // the captured output would differ from the default way.
      std::fflush(nullptr);
      ::_exit(calls == 1 ? 64 + e.status : 8);
    }
    ::_exit(9);
  };
}

// The same under a handler that returns.
std::function<void()> requested_of_library(const std::function<void()>& body) {
  // The same exit-code scheme, but the status comes from ExitRequested. It counts only if it
  // matches what the returning handler recorded.
  return [body] {
    int seen = 0;
    set_exit_handler(returning_handler, &seen);
    try {
      body();
    } catch (const ExitRequested& e) {
      std::fflush(nullptr);
      ::_exit(seen == 1000 + e.status() ? 64 + e.status() : 8);
    }
    ::_exit(9);
  };
}

// Each way the library ends the process: by default the process ends with
// the status; under a host's handler the same report is written, byte for
// byte, and the host's caller catches the status instead.
TEST(GoldenLog, EndsOfTheProcess) {
  // One row per way the library ends a run. Each row's golden text is the default way's result.
  const ExitRow rows[] = {
      {"exit_normal", [] { m3exit("PROG", 0, 0, "all done", 0); }},
      {"exit_abort_dated", [] { m3exit("PROG", 2019185, 120000, std::string(300, 'z'), 3); }},
      {"exit_fatal_error", [] {
         init3();
         m3err("PROG", 0, 10000, "a fatal error", true);
       }},
      {"exit_end_of_input", [] {
         // One line of input: the first prompt reads "yes" and the second meets the end of input.
         std::string answer(8, ' ');
         int status = 0;
         m3prompt("Answer? ", answer, status);
         m3prompt("Again? ", answer, status);
       },
       "yes\n"},
      {"exit_failed_shutdown", [] {
         describe(GRDDED3, 1, 1, 2, 3);
         // Ending with 9 here marks in the golden status that the set-up itself failed.
         if (!open3("OUTFILE", FSNEW3, "PROG")) std::exit(9);
         // The next nc_close fails, so the shutdown inside m3exit meets a file that will not
         // close.
         nc::fail_next("nc_close", NC_EIO);
         m3exit("PROG", 0, 0, "with a file that will not close", 0);
       }},
      {"exit_no_free_unit", [] {
         // Takes units 10 through 99 so that junit() finds none of them free.
         for (int unit = 10; unit <= 99; ++unit)
           if (unit_open(unit, "/dev/null", {UnitStatus::Old, UnitAction::Read, true}) != 0) std::exit(9);
         junit();
       }},
      {"exit_bad_packed_angle", [] {
         const int unit = init3();
         EnginePoint out{};
         int status = 0;
         EngineParams p{};
         // Packed DDDMMMSSS angles: 33000000 is 33°00'00", and the value below packs 61 minutes,
         // an invalid field.
         p[2] = 33000000.0;
         p[3] = 45061000.0;  // 61 minutes
         p[4] = -97000000.0;
         p[5] = 40000000.0;
         gtpz0({-97, 40}, 0, 0, EngineParams{}, 4, 8, 1, 1, unit, unit, out, 4, 77, p, 2, 0, 0, "", "", 0, status);
       }},
      {"exit_log_exists", [] { m3msg2("x"); }},
      {"exit_clock_unreadable", [] {
         // Set inside the child's body, so the next init3() reads a failing clock.
         test::clock_fails = true;
         init3();
       }},
  };
  for (const ExitRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::optional<ChildRecord> expected;
    // The ways are 0 for the default ending, 1 for a host handler that throws and 2 for a handler
    // that returns. Each way gets its own fresh Case, so the logs do not mix.
    for (int way = 0; way < 3; ++way) {
      Case c;
      ScopedEnv out("OUTFILE", c.dir.file("out.nc"));
      // For this row a log file already exists before the library starts.
      if (std::string(row.name) == "exit_log_exists") write_file(c.lib.log_path(), "an older log\n");
      const auto body = way == 0 ? row.body : way == 1 ? caught_by_host(row.body) : requested_of_library(row.body);
      ChildRecord record = child_record(c, body, row.input);
      // Both texts are normalised before comparison, because each way runs in a different
      // temporary folder.
      record.out = normalised(record.out, c.dir);
      record.log = normalised(record.log, c.dir);
      if (way == 0) {
        expect_golden(row.name, record.text());
        expected = record;
        continue;
      }
      // The host ways must end with 64 + the default status, for example 64 for exit_normal, and
      // must leave the same output and log byte for byte.
      EXPECT_EQ(record.status, 64 + expected->status) << "way " << way;
      EXPECT_EQ(record.out, expected->out) << "way " << way;
      EXPECT_EQ(record.log, expected->log) << "way " << way;
    }
  }
}

// Installs a handler for the object's lifetime.
class ScopedExitHandler {
 public:
  ScopedExitHandler(ExitHandler handler, void* context) { set_exit_handler(handler, context); }
  // Resetting to nullptr restores the default ending for later tests in the same process.
  ~ScopedExitHandler() { set_exit_handler(nullptr); }
  ScopedExitHandler(const ScopedExitHandler&) = delete;
  ScopedExitHandler& operator=(const ScopedExitHandler&) = delete;
};

// After a host took the end of a run over, the library starts a new run on
// the next call, and the log goes on in the same file: the first run's
// lines, then the second's, each once.
TEST(GoldenLog, TheLibraryGoesOnAfterAHostTookTheExitOver) {
  Case c;
  ScopedEnv out("OUTFILE", c.dir.file("out.nc"));
  int calls = 0;
  // Every ending of a run in this test goes through throwing_handler and increments calls.
  ScopedExitHandler handler(throwing_handler, &calls);
  describe(GRDDED3, 1, 1, 2, 3);
  ASSERT_TRUE(open3("OUTFILE", FSNEW3, "PROG"));
  const std::vector<float> values = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(write3("OUTFILE", "V1", 2019185, 0, values.data()));
  try {
    m3exit("PROG", 0, 0, "first run done", 0);
  } catch (const HostExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  // The first library call after the host took the exit over. It starts the second run in the same
  // log file.
  m3msg2("between the runs");
  ASSERT_TRUE(open3("OUTFILE", FSREAD3, "PROG"));
  std::vector<float> back(6, 0.0f);
  // The file written in the first run reads back whole in the second.
  ASSERT_TRUE(interp3("OUTFILE", "V1", "PROG", 2019185, 0, 6, back.data()));
  EXPECT_EQ(back, values);
  EXPECT_THROW(m3err("PROG", 0, 0, "second run fails", true), HostExit);
  // One handler call per run: the normal exit and then the fatal error.
  EXPECT_EQ(calls, 2);
  c.expect("exit_then_go_on");
}

// ------------------------------------------------------------- the store

TEST(GoldenLog, OpenReportsAndStoreFailures) {
  Case c;
  ScopedEnv id("EXECUTION_ID", "run-42");
  ScopedEnv out("OUTFILE", c.dir.file("out.nc"));
  ScopedEnv bad("BADFILE", c.dir.file("bad.nc"));
  describe(GRDDED3, 2, 1, 2, 3);
  ASSERT_TRUE(open3("OUTFILE", FSNEW3, "TESTPROG"));
  const std::vector<float> values(6, 1.0f);
  EXPECT_TRUE(write3("OUTFILE", "V1", 2019185, 0, values.data()));
  // Only the write of V2 fails; V1 was already written.
  nc::fail_next("nc_put_vara_float", NC_EIO);
  EXPECT_FALSE(write3("OUTFILE", "V2", 2019185, 0, values.data()));
  EXPECT_TRUE(close3("OUTFILE"));
  // A second close of a file already closed fails.
  EXPECT_FALSE(close3("OUTFILE"));

  ASSERT_TRUE(open3("OUTFILE", FSREAD3, "TESTPROG"));
  EXPECT_TRUE(desc3("OUTFILE"));
  nc::fail_next("nc_close", NC_EIO);
  // The close fails once. The retry below succeeds, which shows the file stayed registered after
  // the failure.
  EXPECT_FALSE(close3("OUTFILE"));
  EXPECT_TRUE(close3("OUTFILE"));

  // An existing file whose header differs from the caller's description.
  describe(GRDDED3, 2, 1, 2, 4);
  // A cell size that differs from the file's header, so opening the existing file for unknown
  // status is refused.
  FDESC3.XCELL = 4000.0;
  EXPECT_FALSE(open3("OUTFILE", FSUNKN3, "TESTPROG"));

  // The execution id cannot be read.
  ASSERT_TRUE(open3("OUTFILE", FSREAD3, "TESTPROG"));
  nc::fail_next("nc_inq_attlen", NC_ENOTATT);
  // The log line for an open file is written while reading its execution id fails.
  opnlog3(name2fid("OUTFILE"), c.dir.file("out.nc"), FSREAD3);

  // Creations that are abandoned.
  describe(GRDDED3, 2, 1, 2, 3);
  // With the second variable's type set to 3, the creation is expected to fail.
  FDESC3.VTYPE[1] = 3;
  EXPECT_FALSE(open3("BADFILE", FSNEW3, "TESTPROG"));
  describe(9, 1, 1, 2, 3);
  EXPECT_FALSE(open3("BADFILE", FSNEW3, "TESTPROG"));
  describe(GRDDED3, 1, 1, 2, 3);
  nc::fail_next("nc_put_att_text", NC_ENOMEM, 1, 11);
  EXPECT_FALSE(open3("BADFILE", FSNEW3, "TESTPROG"));
  // A file that already exists and is not netCDF.
  write_file(c.dir.file("bad.nc"), "not netCDF");
  EXPECT_FALSE(open3("BADFILE", FSNEW3, "TESTPROG"));

  // Shutdown with a file that will not close.
  nc::fail_next("nc_close", NC_EIO);
  EXPECT_FALSE(shut3());
  // Drops any injected failure that was not used, so it cannot reach the shutdown of later tests.
  nc::clear_failures();
  c.expect("store");
}

// Every way a write, a flag write or a description fails or warns, on the
// netCDF, buffered and dictionary kinds.
TEST(GoldenLog, WritesFlagsAndDescriptions) {
  Case c;
  // A malformed yes/no value for the log-write setting.
  ScopedEnv log_write("VANTA_LOG_WRITE", "maybe");
  ScopedEnv out("OUTFILE", c.dir.file("out.nc"));
  ScopedEnv ids("IDFILE", c.dir.file("ids.nc"));
  // A logical value with a " -v" suffix after the path.
  ScopedEnv fresh("VOLFILE", c.dir.file("vol.nc") + " -v");
  ScopedEnv buffered("SCRATCH", "BUFFERED");
  ScopedEnv dict("DICT1", c.dir.file("dict1.nc"));
  const std::vector<float> values(64, 1.0f);
  const int flag[2] = {2019185, 0};

  describe(GRDDED3, 2, 1, 2, 3);
  ASSERT_TRUE(open3("OUTFILE", FSNEW3, "TESTPROG"));
  const int fid = name2fid("OUTFILE");
  EXPECT_FALSE(write3("NOFILE", "V1", 2019185, 0, values.data()));
  // The name is longer than 16 characters.
  EXPECT_FALSE(write3("OUTFILE", "A_NAME_LONGER_THAN_16", 2019185, 0, values.data()));
  EXPECT_FALSE(write3("OUTFILE", "V9", 2019185, 0, values.data()));
  // A date that does not match the file's time steps.
  EXPECT_FALSE(write3("OUTFILE", "V1", 2019184, 0, values.data()));
  nc::fail_next("nc_put_vara_float", NC_EIO);
  EXPECT_FALSE(write3("OUTFILE", ALLVAR3, 2019185, 0, values.data()));
  nc::fail_next("nc_put_vara_int", NC_EIO);
  EXPECT_FALSE(write3("OUTFILE", "V1", 2019185, 10000, values.data()));
  EXPECT_TRUE(write3("OUTFILE", ALLVAR3, 2019185, 20000, values.data()));
  // A flag write for variable 0 with a one-step flag.
  EXPECT_FALSE(wrtflag(fid, 0, flag, 1));

  EXPECT_FALSE(desc3("NOFILE"));
  nc::fail_next("nc_inq_attlen", NC_ENOTATT);
  EXPECT_TRUE(desc3("OUTFILE"));
  nc::fail_next("nc_get_att_text", NC_ENOTATT, 1, 1);
  EXPECT_FALSE(desc3("OUTFILE"));
  EXPECT_TRUE(close3("OUTFILE"));
  ASSERT_TRUE(open3("OUTFILE", FSREAD3, "TESTPROG"));
  // Writes to a file opened read-only fail.
  EXPECT_FALSE(write3("OUTFILE", "V1", 2019185, 0, values.data()));

  describe(IDDATA3, 1, 1, 4, 1);
  ASSERT_TRUE(open3("IDFILE", FSNEW3, "TESTPROG"));
  EXPECT_FALSE(write3("IDFILE", "V1", 2019185, 0, values.data()));
  nc::fail_next("nc_put_vara_int", NC_EIO);
  EXPECT_FALSE(write3("IDFILE", ALLVAR3, 2019185, 0, values.data()));

  describe(GRDDED3, 1, 1, 2, 3);
  ASSERT_TRUE(open3("VOLFILE", FSNEW3, "TESTPROG"));
  nc::fail_next("nc_sync", NC_EIO);
  EXPECT_FALSE(write3("VOLFILE", ALLVAR3, 2019185, 0, values.data()));
  // The extra arguments aim the injected sync failure at a later call than the plain form above.
  nc::fail_next("nc_sync", NC_EIO, 1, 1);
  EXPECT_FALSE(write3("VOLFILE", ALLVAR3, 2019185, 0, values.data()));
  nc::fail_next("nc_sync", NC_EIO);
  EXPECT_FALSE(desc3("VOLFILE"));

  describe(GRDDED3, 2, 1, 2, 3);
  // An integer variable in the buffered kind.
  FDESC3.VTYPE[0] = M3INT;
  ASSERT_TRUE(open3("SCRATCH", FSNEW3, "TESTPROG"));
  EXPECT_FALSE(write3("SCRATCH", ALLVAR3, 2019185, 0, values.data()));
  EXPECT_FALSE(wrtflag(name2fid("SCRATCH"), 1, flag, 1));
  EXPECT_TRUE(desc3("SCRATCH"));

  describe(DCTNRY3, 1, 1, 1, 1);
  ASSERT_TRUE(open3("DICT1", FSCREA3, "TESTPROG"));
  describe(GRDDED3, 1, 1, 4, 5);
  EXPECT_TRUE(write3("DICT1", "A", 0, 0, nullptr));
  // The same dictionary entry written twice: both writes succeed.
  EXPECT_TRUE(write3("DICT1", "A", 0, 0, nullptr));

  // A header attribute of the wrong type, after a missing one.
  EXPECT_TRUE(close3("OUTFILE"));
  int ncid = 0;
  ASSERT_EQ(nc_open(c.dir.file("out.nc").c_str(), NC_WRITE, &ncid), NC_NOERR);
  ASSERT_EQ(nc_redef(ncid), NC_NOERR);
  // WDATE is rewritten as text, so reading the header later meets an attribute of the wrong type.
  ASSERT_EQ(nc_put_att_text(ncid, NC_GLOBAL, "WDATE", 4, "late"), NC_NOERR);
  ASSERT_EQ(nc_close(ncid), NC_NOERR);
  ASSERT_TRUE(open3("OUTFILE", FSREAD3, "TESTPROG"));
  // The first attribute-length query reports a missing attribute, before the wrong type is met.
  nc::fail_next("nc_inq_attlen", NC_ENOTATT);
  EXPECT_FALSE(desc3("OUTFILE"));
  nc::clear_failures();
  c.expect("writes_flags_and_descriptions");
}

// write3_window(): the checks it shares with write3(), bounds outside the
// grid, a failed write of the window's values or flags, a file type and a
// storage kind that take no windows, and the log lines of windows written.
TEST(GoldenLog, WindowWrites) {
  Case c;
  ScopedEnv out("OUTFILE", c.dir.file("out.nc"));
  ScopedEnv ids("IDFILE", c.dir.file("ids.nc"));
  ScopedEnv buffered("SCRATCH", "BUFFERED");
  const std::vector<float> values(64, 1.0f);

  describe(GRDDED3, 2, 2, 3, 4);
  ASSERT_TRUE(open3("OUTFILE", FSNEW3, "TESTPROG"));
  EXPECT_FALSE(write3_window("NOFILE", "V1", 2019185, 0, 1, 2, 1, 2, 1, 1, values.data()));
  EXPECT_FALSE(write3_window("OUTFILE", "V9", 2019185, 0, 1, 2, 1, 2, 1, 1, values.data()));
  // Bounds that start at 0 and reach past the grid's columns.
  EXPECT_FALSE(write3_window("OUTFILE", "V1", 2019185, 0, 0, 5, 2, 1, 1, 3, values.data()));
  nc::fail_next("nc_put_vara_float", NC_EIO);
  EXPECT_FALSE(write3_window("OUTFILE", "V1", 2019185, 0, 2, 3, 1, 2, 1, 2, values.data()));
  nc::fail_next("nc_put_vara_int", NC_EIO);
  EXPECT_FALSE(write3_window("OUTFILE", ALLVAR3, 2019185, 10000, 2, 3, 1, 2, 1, 2, values.data()));
  // Windows that succeed, one over all variables and one over a single cell of V2.
  EXPECT_TRUE(write3_window("OUTFILE", ALLVAR3, 2019185, 20000, 1, 4, 1, 3, 1, 2, values.data()));
  EXPECT_TRUE(write3_window("OUTFILE", "V2", 2019185, 20000, 2, 2, 3, 3, 2, 2, values.data()));
  EXPECT_TRUE(close3("OUTFILE"));
  ASSERT_TRUE(open3("OUTFILE", FSREAD3, "TESTPROG"));
  // A window write to a file opened read-only fails.
  EXPECT_FALSE(write3_window("OUTFILE", "V1", 2019185, 0, 1, 2, 1, 2, 1, 1, values.data()));

  describe(IDDATA3, 1, 1, 1, 4);
  ASSERT_TRUE(open3("IDFILE", FSNEW3, "TESTPROG"));
  // The id-data file type takes no windows.
  EXPECT_FALSE(write3_window("IDFILE", "V1", 2019185, 0, 1, 1, 1, 1, 1, 1, values.data()));

  describe(GRDDED3, 1, 1, 2, 3);
  ASSERT_TRUE(open3("SCRATCH", FSNEW3, "TESTPROG"));
  // The buffered storage kind takes no windows.
  EXPECT_FALSE(write3_window("SCRATCH", "V1", 2019185, 0, 1, 3, 1, 2, 1, 1, values.data()));
  nc::clear_failures();
  c.expect("window_writes");
}

// ------------------------------------------------------ the storage kinds

TEST(GoldenLog, StorageKinds) {
  Case c;
  ScopedEnv buffered("SCRATCH", "BUFFERED");
  ScopedEnv dict("DICT1", c.dir.file("dict1.nc"));
  describe(IDDATA3, 1, 1, 2, 3);
  // The buffered kind refuses this file type.
  EXPECT_FALSE(open3("SCRATCH", FSNEW3, "TESTPROG"));
  describe(GRDDED3, 2, 1, 2, 3);
  FDESC3.VTYPE[1] = M3DBLE;
  // It also refuses a double-precision variable.
  EXPECT_FALSE(open3("SCRATCH", FSNEW3, "TESTPROG"));
  describe(GRDDED3, 1, 1, 2, 3);
  ASSERT_TRUE(open3("SCRATCH", FSNEW3, "TESTPROG"));
  const std::vector<float> values(6, 2.0f);
  EXPECT_TRUE(write3("SCRATCH", "V1", 2019185, 0, values.data()));
  // A second time step for the buffered file is expected to fail.
  EXPECT_FALSE(write3("SCRATCH", "V1", 2019185, 40000, values.data()));

  describe(DCTNRY3, 1, 1, 1, 1);
  ASSERT_TRUE(open3("DICT1", FSCREA3, "TESTPROG"));
  describe(GRDDED3, 1, 1, 4, 5);
  EXPECT_TRUE(write3("DICT1", "A", 0, 0, nullptr));
  // Marks the dictionary as full, so adding the entry NEW fails.
  open_file_table().slot(name2fid("DICT1")).MXREC = MXVARS3;
  EXPECT_FALSE(write3("DICT1", "NEW", 0, 0, nullptr));
  EXPECT_TRUE(close3("DICT1"));
  // The file is removed so that FSCREA3 creates it anew and reaches the injected nc_def_dim
  // failure.
  std::remove(c.dir.file("dict1.nc").c_str());
  describe(DCTNRY3, 1, 1, 1, 1);
  nc::fail_next("nc_def_dim", NC_EMAXDIMS);
  EXPECT_FALSE(open3("DICT1", FSCREA3, "TESTPROG"));
  nc::clear_failures();
  c.expect("storage_kinds");
}

// ------------------------------------------------------------------- geo

TEST(GoldenLog, GridsAndProjections) {
  Case c;
  ScopedEnv griddesc("GRIDDESC", c.dir.file("GRIDDESC"));
  // A GRIDDESC with one Lambert coordinate system and one grid on it, each section closed by a
  // blank name.
  write_file(c.dir.file("GRIDDESC"),
             "' '\n'LAM_40N97W'\n  2 33.0 45.0 -97.0 -97.0 40.0\n' '\n"
             "'GRID12'\n'LAM_40N97W' -2556000.0 -1728000.0 12000.0 12000.0 459 299 1\n' '\n");
  std::string cname(16, ' ');
  int ctype = 0, ncols = 0, nrows = 0, nthik = 0;
  double a = 0, b = 0, g = 0, xc = 0, yc = 0, xo = 0, yo = 0, dx = 0, dy = 0;
  EXPECT_FALSE(dscgrid("NO_SUCH_GRID", cname, ctype, a, b, g, xc, yc, xo, yo, dx, dy, ncols, nrows, nthik));
  float u = 0, v = 0;
  // A Lambert conversion before any projection was set up.
  EXPECT_FALSE(ll2lam(1, 2, u, v));
  std::string name = "NO_SUCH_COORD";
  float fa = 0, fb = 0, fc = 0, fx = 0, fy = 0;
  EXPECT_FALSE(lambert(name, fa, fb, fc, fx, fy));
  // The last angle is 95, and the call is expected to fail.
  EXPECT_FALSE(setlam(33, 45, -97, -97, 95));

  const int unit = init3();
  EnginePoint out{};
  int status = 0;
  EngineParams p{};
  p[2] = 33000000.0;
  p[3] = 45000000.0;
  p[4] = -97000000.0;
  p[5] = 40000000.0;
  // The engine is given the unit init3() returned for both of its message units, so its messages
  // land in the case's log.
  gtpz0({-97, 40}, 0, 0, EngineParams{}, 4, 22, 0, 1, unit, unit, out, 4, 72, p, 2, 0, 0, "", "", 0, status);
  gtpz0({-97, 40}, 0, 0, EngineParams{}, 4, 8, 0, 1, unit, unit, out, 4, 73, p, 0, 0, 0, "", "", 0, status);
  gtpz0({-97, 40}, 0, 0, EngineParams{}, 4, 8, 0, 0, unit, unit, out, 4, 74, EngineParams{}, 2, 0, 0, "", "", 0,
        status);
  c.expect("grids_and_projections");
}

}  // namespace
}  // namespace vanta::test
