// The log: where it goes, the start-up banner, the message paragraphs, the
// prompt and the exit routine, line by line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netcdf.h>

#include <chrono>
#include <string>
#include <vector>

#include "child.hpp"
#include "support/support.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/foundation/units.hpp"
#include "vanta/store/close.hpp"
#include "vanta/foundation/internal/state.hpp"

namespace vanta {
namespace {

using test::FreshLibrary;
using test::run_in_child;
using test::ScopedEnv;
using test::split_lines;
using test::TempDir;
using Lines = std::vector<std::string>;

// Six characters: the five-blank indent every expected line starts with, then the one blank that
// the banner's closing line keeps.
const std::string ONE_BLANK = "      ";  // the indent and one blank

// The start-up banner: on the log with the MXVARS3 line, on standard output
// (when the log is elsewhere) without it.
Lines banner(bool with_mxvars) {
  Lines lines;
  // Each notice line is padded to 64 columns after the indent, so the trailing blanks of a short
  // notice line are part of the expected text.
  for (std::string_view notice : notice_lines()) lines.push_back("     " + pad(notice, 64));
  lines.push_back("     $Id: @(#) vanta library version 3.1 $");
  if (with_mxvars) lines.push_back("     Version with PARMS3/PARAMETER::MXVARS3= 2048");
  // The version comes from the netCDF library linked at run time, trimmed, so the expectation
  // follows whichever netCDF the tests are built against.
  lines.push_back("     netCDF version " + std::string(trim(nc_inq_libvers())));
  lines.push_back(ONE_BLANK);
  return lines;
}

// What init3() writes to the log with no scenario file and no execution id.
Lines startup_log() {
  // The scenario file adds no lines here because QuietStart points SCENFILE at a name that nothing
  // creates.
  Lines lines = banner(true);
  lines.push_back(ONE_BLANK);
  lines.push_back("     Missing environment variable EXECUTION_ID");
  return lines;
}

// a is taken by value so it can be appended to and returned; callers nest concat to build
// banner-plus-messages expectations.
Lines concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Settings every case starts from: no execution id, no scenario file.
struct QuietStart {
  // dir must be declared before scenfile, because scenfile's initializer calls dir.file().
  test::SilentStdout silent;
  TempDir dir;
  ScopedEnv execution_id{"EXECUTION_ID", std::nullopt};
  ScopedEnv scenfile{"SCENFILE", dir.file("no-scenario")};
};

// --------------------------------------------------------- log destination

TEST(LogDestination, UnsetMeansStandardOutputWithOneBanner) {
  QuietStart q;
  FreshLibrary lib(q.dir);
  ScopedEnv logfile("LOGFILE", std::nullopt);
  // The child keeps init3's once-only start-up and its standard-output writes out of the test
  // process; exit code 9 marks a failed state check, so status 0 means the checks passed.
  const auto run = run_in_child([] {
    m3msg2("early message");  // before init3: no banner yet
    init3();
    m3msg2("late message");
    init3();  // once only
    // LOGUNIT3 6 with LOGSTDOUT3 set is the standard-output destination; with /dev/null the pair
    // is 99 and false.
    if (library_state().LOGUNIT3 != 6 || !library_state().LOGSTDOUT3) std::exit(9);
  });
  EXPECT_EQ(run.status, 0);
  // The early message comes before the banner, so init3 does not rewrite earlier output, and the
  // second init3 adds nothing, so exactly one banner appears.
  EXPECT_EQ(split_lines(run.out),
            concat(concat({"     early message"}, startup_log()), {"     late message"}));
}

TEST(LogDestination, EmptyValueMeansStandardOutput) {
  QuietStart q;
  FreshLibrary lib(q.dir);
  // An empty LOGFILE behaves like an unset one: the whole start-up log, MXVARS3 line included,
  // reaches standard output.
  ScopedEnv logfile("LOGFILE", "");
  const auto run = run_in_child([] { init3(); });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(split_lines(run.out), startup_log());
}

TEST(LogDestination, NewFileGetsTheBannerStandardOutputGetsItWithoutMaximum) {
  QuietStart q;
  FreshLibrary lib(q.dir);
  const auto run = run_in_child([] {
    init3();
    m3msg2("message");
  });
  // With the log in lib's file, standard output gets only the banner without the MXVARS3 line,
  // while the file gets the full start-up log followed by the message.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(split_lines(run.out), banner(false));
  EXPECT_EQ(lib.log_lines(), concat(startup_log(), {"     message"}));
}

TEST(LogDestination, NullDeviceDiscardsTheLogButNotTheBanner) {
  QuietStart q;
  FreshLibrary lib(q.dir);
  // /dev/null is treated as a log file (unit 99, not standard output), so the shorter banner copy
  // still reaches standard output while the log itself vanishes.
  ScopedEnv logfile("LOGFILE", "/dev/null");
  const auto run = run_in_child([] {
    init3();
    m3msg2("message");
    if (library_state().LOGSTDOUT3 || library_state().LOGUNIT3 != 99) std::exit(9);
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(split_lines(run.out), banner(false));
}

TEST(LogDestination, ExistingFileStopsTheRunWithStatus2) {
  QuietStart q;
  FreshLibrary lib(q.dir);
  // The log already exists, so opening it as new fails with EEXIST; whichever entry point touches
  // the log first must stop the run and leave the old text untouched.
  test::write_file(lib.log_path(), "an older log\n");
  struct Row {
    void (*call)();
    const char* caller;
  };
  // Each row is a first call that opens the log; caller is the routine chain the error header
  // names, e.g. m3mesg reports through M3MSG2. Captureless lambdas convert to the function
  // pointer.
  for (const Row& row :
       {Row{[] { init3(); }, "INIT3"}, Row{[] { m3msg2("x"); }, "M3MSG2"}, Row{[] { m3mesg("x"); }, "M3MSG2/M3MESG"},
        Row{[] { m3warn("W", 0, 0, "x"); }, "M3MSG2/M3PARAG"},
        Row{[] {
              // The prompt never gets to read: the run stops with status 2 while opening the log.
              std::string answer(4, ' ');
              int status = 0;
              m3prompt("x", answer, status);
            },
            "M3MSG2/M3PROMPT"}}) {
    const auto run = run_in_child(row.call);
    EXPECT_EQ(run.status, 2) << row.caller;
    // The block is a blank line, the header, the unit number right-aligned after eight blanks, the
    // I/O status in the same ten-wide field, the path and a closing blank line.
    EXPECT_EQ(split_lines(run.out), (Lines{"",
                                           "     ***  ERROR in " + std::string(row.caller) + "/INITLOG3  ***",
                                           "     Error opening log file on unit        99",
                                           "     I/O STATUS =        " + std::to_string(EEXIST),
                                           "     File: " + lib.log_path(), ""}))
        << row.caller;
    EXPECT_EQ(test::read_file(lib.log_path()), "an older log\n");
  }
}

TEST(LogDestination, BadPathStopsTheRunWithStatus2) {
  QuietStart q;
  FreshLibrary lib(q.dir);
  // The parent directory does not exist, so opening the log fails with ENOENT before anything is
  // written.
  const std::string path = q.dir.file("no-such-dir/vanta.log");
  ScopedEnv logfile("LOGFILE", path);
  const auto run = run_in_child([] { init3(); });
  EXPECT_EQ(run.status, 2);
  // strprintf("%10d") builds the same ten-wide right-aligned status field the library prints.
  EXPECT_EQ(split_lines(run.out), (Lines{"", "     ***  ERROR in INIT3/INITLOG3  ***",
                                         "     Error opening log file on unit        99",
                                         "     I/O STATUS =" + strprintf("%10d", ENOENT), "     File: " + path, ""}));
}

TEST(LogDestination, MessagesBeforeStartUpHaveNoBanner) {
  QuietStart q;
  FreshLibrary lib(q.dir);
  // No child here: messages before init3 go straight to the log without a banner. Traced: "  two
  // " keeps its leading blanks and loses the trailing ones, the empty paragraph line and
  // m3msg2("") each leave only the indent, and m3parag(0, …) writes nothing.
  m3msg2("one");
  m3mesg("  two  ");
  const std::string lines[] = {"three", "", "four  "};
  m3parag(3, lines);
  m3parag(0, lines);
  m3msg2("");
  EXPECT_EQ(lib.log_lines(), (Lines{"     one", "       two", "     three", "     ", "     four", "     "}));
  EXPECT_FALSE(library_state().INITDONE3);
}

// ------------------------------------------------------------ start-up

TEST(StartUp, ExecutionIdLines) {
  struct Row {
    std::optional<std::string> value;
    const char* line;
    std::string execid;
  };
  // An unset id gives the Missing line and stores QMARK3 padded to 80; a set id is echoed after
  // the label and stored padded to 80.
  const Row rows[] = {
      {std::nullopt, "     Missing environment variable EXECUTION_ID", pad(QMARK3, 80)},
      {"run 42", "     EXECUTION_ID: run 42", pad("run 42", 80)},
      // fault: the line lost its trailing blank when the value was empty
      {"", "     EXECUTION_ID: ", pad("", 80)},
  };
  for (const Row& row : rows) {
    // id is declared after q, so it replaces q's unset EXECUTION_ID for this row only.
    QuietStart q;
    ScopedEnv id("EXECUTION_ID", row.value);
    FreshLibrary lib(q.dir);
    init3();
    const Lines log = lib.log_lines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), row.line);
    EXPECT_EQ(library_state().EXECID3, row.execid);
  }
}

TEST(StartUp, ScenarioLinesAreReadUpToSixty) {
  QuietStart q;
  std::string text = std::string(90, 'x') + "\nsecond line\n";
  for (int i = 3; i <= 62; ++i) text += "line " + std::to_string(i) + "\n";
  test::write_file(q.dir.file("scenario"), text);
  ScopedEnv scen("SCENFILE", q.dir.file("scenario"));
  FreshLibrary lib(q.dir);
  init3();
  const LibraryState& st = library_state();
  EXPECT_EQ(st.SCENLINES3[0], std::string(80, 'x'));
  EXPECT_EQ(st.SCENLINES3[1], pad("second line", 80));
  EXPECT_EQ(st.SCENLINES3[59], pad("line 60", 80));
  EXPECT_EQ(lib.log_lines(), startup_log());
}

TEST(StartUp, ShortScenarioLeavesTheOtherLinesUnchanged) {
  QuietStart q;
  test::write_file(q.dir.file("scenario"), "only line\n");
  ScopedEnv scen("SCENFILE", q.dir.file("scenario"));
  FreshLibrary lib(q.dir);
  // Slot 1 is preset before init3 to show that a one-line scenario overwrites only slot 0.
  library_state().SCENLINES3[1] = pad("kept", 80);
  init3();
  EXPECT_EQ(library_state().SCENLINES3[0], pad("only line", 80));
  EXPECT_EQ(library_state().SCENLINES3[1], pad("kept", 80));
}

TEST(StartUp, UnsetScenarioNameIsAFileOfThatNameInTheWorkingDirectory) {
  QuietStart q;
  // The file is literally named SCENFILE; the child changes into the temp directory so the
  // relative name resolves there, exiting 8 if chdir fails, and prints slot 0 as the last line
  // after the banner.
  test::write_file(q.dir.file("SCENFILE"), "from the working directory\n");
  ScopedEnv scen("SCENFILE", std::nullopt);
  FreshLibrary lib(q.dir);
  const std::string dir = q.dir.path().string();
  const auto run = run_in_child([&] {
    if (::chdir(dir.c_str()) != 0) std::exit(8);
    init3();
    std::printf("%s\n", library_state().SCENLINES3[0].c_str());
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(split_lines(run.out).back(), pad("from the working directory", 80));
}

TEST(StartUp, UnreadableScenarioGivesTheWarningBlock) {
  QuietStart q;
  // A directory opens but every read of it fails with EISDIR, which triggers the warning path.
  ScopedEnv scen("SCENFILE", q.dir.path().string());  // a directory: opens, but cannot be read
  FreshLibrary lib(q.dir);
  init3();
  Lines log = lib.log_lines();
  const Lines head = banner(true);
  // Nine extra lines: the blank after the banner, the seven-line warning block and the Missing
  // EXECUTION_ID line.
  ASSERT_EQ(log.size(), head.size() + 9);
  const Lines block(log.begin() + static_cast<long>(head.size()) + 1, log.end() - 1);
  ASSERT_EQ(block.size(), 7u);
  EXPECT_EQ(block[0], "");
  EXPECT_EQ(block[1], "");
  EXPECT_EQ(block[2], "     >>> WARNING in subroutine INIT3 <<<");
  EXPECT_EQ(block[3], "     Error reading scenario file.  Error number " + std::to_string(EISDIR));
  // The file name is shown padded to 512 columns, the full width of the stored name.
  EXPECT_EQ(block[4], "     File: " + pad(q.dir.path().string(), 512));
  EXPECT_EQ(block[5], "");
  EXPECT_EQ(block[6], "");
  EXPECT_EQ(log.back(), "     Missing environment variable EXECUTION_ID");
}

TEST(StartUp, SecondStartAfterShutdownIsNoted) {
  QuietStart q;
  FreshLibrary lib(q.dir);
  // shut3 reports success, clears INITDONE3 and sets NSLOTS3 to NOVALUE3; the second init3 sets
  // the slot count back to 0, writes the full start-up log again and then the note between blank
  // lines.
  init3();
  EXPECT_TRUE(shut3());
  EXPECT_FALSE(library_state().INITDONE3);
  EXPECT_EQ(library_state().NSLOTS3, NOVALUE3);
  init3();
  EXPECT_TRUE(library_state().INITDONE3);
  EXPECT_EQ(library_state().NSLOTS3, 0);
  EXPECT_EQ(lib.log_lines(),
            concat(concat(startup_log(), startup_log()), {"", "     INIT3() called subsequent to SHUT3()", ""}));
}

TEST(StartUp, PerrorStartsTheLibraryAndWritesTheWholeField) {
  QuietStart q;
  FreshLibrary lib(q.dir);
  // perror starts the library when needed: the start-up log comes first, then a blank line and the
  // message with its trailing blanks kept, unlike m3mesg and m3parag, which trim them.
  perror("a message  ");
  EXPECT_EQ(lib.log_lines(), concat(startup_log(), {"", "     a message  "}));
}

TEST(StartUp, ClockAgreesWithTheSystemClock) {
  namespace chr = std::chrono;
  // The coarse clock behind time() may lag the fine one by a tick, so the
  // second before also counts.
  auto expected = [](chr::seconds back = chr::seconds(0)) {
    // Builds the YYYYDDD date and HHMMSS time from UTC system time: 4 July 2019 at 12:00:00 is day
    // 185, so the pair is 2019185 and 120000.
    const auto now = chr::floor<chr::seconds>(chr::system_clock::now()) - back;
    const auto day = chr::floor<chr::days>(now);
    const chr::year_month_day ymd{day};
    const int doy = (day - chr::sys_days(ymd.year() / chr::January / 1)).count() + 1;
    const chr::hh_mm_ss hms{now - day};
    return std::pair<int, int>(static_cast<int>(ymd.year()) * 1000 + doy,
                               static_cast<int>(hms.hours().count() * 10000 + hms.minutes().count() * 100 +
                                                hms.seconds().count()));
  };
  // Samples taken one second earlier, just before and just after the call cover a coarser clock
  // lagging by a tick and a second boundary crossed during getdttime.
  const auto earlier = expected(chr::seconds(1));
  const auto before = expected();
  std::pair<int, int> got;
  getdttime(got.first, got.second);
  const auto after = expected();
  EXPECT_TRUE(got == earlier || got == before || got == after) << got.first << ":" << got.second;
}

// ------------------------------------------------------------ free units

TEST(Junit, HighestFreeUnit) {
  TempDir dir;
  FreshLibrary lib(dir);
  // junit returns the highest unit not open, 99 at first; asking does not reserve it, so 99 comes
  // back again until unit 99 is opened, after which 98 is the highest free unit.
  EXPECT_EQ(junit(), 99);
  EXPECT_EQ(junit(), 99);  // not reserved
  ASSERT_EQ(unit_open(99, dir.file("a"), {UnitStatus::New, UnitAction::Write, true}), 0);
  EXPECT_EQ(junit(), 98);
}

TEST(Junit, NoFreeUnitStopsTheRun) {
  TempDir dir;
  FreshLibrary lib(dir);
  const auto run = run_in_child([] {
    // Every unit from 10 to 99 is opened on /dev/null, exiting 9 if any open fails, so junit finds
    // none and stops the run with status 2.
    for (int unit = 10; unit <= 99; ++unit)
      if (unit_open(unit, "/dev/null", {UnitStatus::Old, UnitAction::Read, true}) != 0) std::exit(9);
    junit();
  });
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "\n\n\n *** ERROR ABORT IN ROUTINE JUNIT ***\n"
                     "     NO MORE UNIT NUMBERS AVAILABLE FOR I/O\n"
                     "     First POSIX-approved unit:  10\n"
                     "     Last  POSIX-approved unit:  99\n\n\n");
}

// ------------------------------------------------------------ paragraphs

TEST(Messages, WarningParagraphs) {
  const std::string long_text(300, 'w');
  struct Row {
    int date, time;
    std::string text;
    Lines lines;
  };
  const Row rows[] = {
      {0, 0, "plain", {"     ", "     >>--->> WARNING in subroutine CALLER", "     plain", "     "}},
      {2019185, 0, "dated",
       {"     ", "     >>--->> WARNING in subroutine CALLER", "     dated", "     M3WARN:  DTBUF 0:00:00   July 4, 2019"}},
      {0, 10000, "timed",
       {"     ", "     >>--->> WARNING in subroutine CALLER", "     timed", "     M3WARN:  DTBUF 1:00:00   Dec. 31, -001"}},
      {0, 0, long_text,
       {"     ", "     >>--->> WARNING in subroutine CALLER", "     " + long_text.substr(0, 256), "     "}},
  };
  for (const Row& row : rows) {
    TempDir dir;
    FreshLibrary lib(dir);
    // A fresh directory and library per row leaves only this warning in the log.
    m3warn("CALLER", row.date, row.time, row.text);
    EXPECT_EQ(lib.log_lines(), row.lines) << row.text;
  }
  TempDir dir;
  FreshLibrary lib(dir);
  // m3err with the fatal flag false writes the same warning paragraph as m3warn and returns,
  // m3warnc matches them, and m3msg2 writes all 300 characters uncut.
  m3err("CALLER", 0, 0, "not fatal", false);
  m3warnc("CALLER", 0, 0, "from C");
  m3msg2(long_text);  // written whole
  EXPECT_EQ(lib.log_lines(), (Lines{"     ", "     >>--->> WARNING in subroutine CALLER", "     not fatal", "     ",
                                    "     ", "     >>--->> WARNING in subroutine CALLER", "     from C", "     ",
                                    "     " + long_text}));
}

TEST(Messages, NetcdfFailureReportHasThreeLines) {
  TempDir dir;
  FreshLibrary lib(dir);
  // Three lines with no paragraph blanks: the message, the error number with the file name trimmed
  // of its trailing blanks, and netCDF's own text for the code.
  m3abort("CONC_FILE       ", 65536, NC_ENOTVAR, "Error reading variable O3");
  EXPECT_EQ(lib.log_lines(), (Lines{"     Error reading variable O3",
                                    "     netCDF error number  -49  processing file \"CONC_FILE\"",
                                    "     " + std::string(nc_strerror(NC_ENOTVAR))}));
}

// ---------------------------------------------- a host's sink and messages

// The lines a sink collects.
void collect(std::string_view line, void* context) { static_cast<Lines*>(context)->emplace_back(line); }

TEST(LogSink, GetsEveryLineTheLogFileWouldGetAndTheFileNone) {
  const auto session = [] {
    init3();
    m3msg2("a message");
    m3warn("CALLER", 2019185, 0, "a warning");
    m3abort("CONC_FILE", 65536, NC_ENOTVAR, "Error reading variable O3");
  };
  // The same session runs twice, first to the log file and then to the sink; the inner scope tears
  // down the first setup before the second is built.
  Lines from_file;
  {
    QuietStart q;
    FreshLibrary lib(q.dir);
    session();
    from_file = lib.log_lines();
  }
  QuietStart q;
  FreshLibrary lib(q.dir);
  Lines from_sink;
  set_log_sink(collect, &from_sink);
  session();
  // After the sink is cleared, lines go to the log file again, which until now has received
  // nothing.
  set_log_sink(nullptr);
  m3msg2("after the sink");
  EXPECT_EQ(from_sink, from_file);
  EXPECT_EQ(lib.log_lines(), Lines{"     after the sink"});
}

TEST(LogSink, TheBannerHasNoCopyOnStandardOutput) {
  QuietStart q;
  FreshLibrary lib(q.dir);
  const auto run = run_in_child([] {
    static Lines lines;
    set_log_sink(collect, &lines);
    init3();
    // The banner alone is 21 lines (17 notice, id, MXVARS3, netCDF, closing blank), so fewer than
    // 20 means it did not reach the sink; standard output must stay empty.
    if (lines.size() < 20) std::exit(9);
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
}

TEST(RecentMessages, HoldTheMessagesSinceTheyWereForgotten) {
  QuietStart q;
  FreshLibrary lib(q.dir);
  // recent_messages drops the indent and trailing blanks, skips blank paragraph lines, joins the
  // rest with newlines and has no final newline; forget_messages empties it.
  init3();  // the start-up's own lines are forgotten
  EXPECT_EQ(recent_messages(), "");
  m3warn("EARLIER", 0, 0, "forgotten");
  forget_messages();
  m3msg2("a message line   ");
  m3warn("CALLER", 2019185, 0, "a warning");
  m3abort("CONC_FILE", 65536, NC_ENOTVAR, "Error reading variable O3");
  EXPECT_EQ(recent_messages(), "a message line\n"
                               ">>--->> WARNING in subroutine CALLER\n"
                               "a warning\n"
                               "M3WARN:  DTBUF 0:00:00   July 4, 2019\n"
                               "Error reading variable O3\n"
                               "netCDF error number  -49  processing file \"CONC_FILE\"\n" +
                                   std::string(nc_strerror(NC_ENOTVAR)));
  forget_messages();
  EXPECT_EQ(recent_messages(), "");
}

// ------------------------------------------------------------ exit routine

TEST(Exit, ParagraphAndStatus) {
  const std::string long_text(300, 'z');
  struct Row {
    int date, time, status;
    std::string text;
    Lines lines;
  };
  const Row rows[] = {
      {0, 0, 0, "done", {"     ", "     --->> Normal Completion of program PROG", "     done", "     "}},
      {0, 0, 3, "failed", {"     ", "     *** ERROR ABORT in subroutine PROG", "     failed", "     "}},
      {2019185, 120000, 2, "dated",
       {"     ", "     *** ERROR ABORT in subroutine PROG", "     dated",
        "     Date and time  12:00:00  July 4, 2019    (2019185:120000)", "     "}},
      {0, 10000, 0, "time only",
       {"     ", "     --->> Normal Completion of program PROG", "     time only",
        "     Date and time  1:00:00   Dec. 31, -001   (      0:010000)", "     "}},
      {0, 0, 1, long_text,
       {"     ", "     *** ERROR ABORT in subroutine PROG", "     " + long_text.substr(0, 256), "     "}},
  };
  for (const Row& row : rows) {
    TempDir dir;
    FreshLibrary lib(dir);
    // m3exit ends the process with the given status, so it must run in a child.
    const auto run = run_in_child([&] { m3exit("PROG", row.date, row.time, row.text, row.status); });
    EXPECT_EQ(run.status, row.status) << row.text;
    EXPECT_EQ(lib.log_lines(), row.lines) << row.text;
  }
}

TEST(Exit, ShutsTheStoreDownAndClosesUnits) {
  QuietStart q;
  FreshLibrary lib(q.dir);
  const std::string data = q.dir.file("data.txt");
  const auto run = run_in_child([&] {
    init3();
    // The run ends with m3err's fatal flag set and exit status 2; the record appearing in data.txt
    // shows the exit closes open units, flushing their output.
    unit_open(50, data, {UnitStatus::New, UnitAction::Write, true});
    unit_write_line(50, "record");
    m3err("PROG", 0, 0, "fatal error", true);
  });
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(test::read_file(data), "record\n");
  EXPECT_EQ(lib.log_lines(),
            concat(startup_log(), {"     ", "     *** ERROR ABORT in subroutine PROG", "     fatal error", "     "}));
}

// ------------------------------------------------------------ prompt

TEST(Prompt, AnswersAndEndOfInput) {
  TempDir dir;
  FreshLibrary lib(dir);
  const auto run = run_in_child(
      [] {
        // stdin holds "yes!" and "plain": the first answer comes back as eight blanks with status
        // 0, the second is padded to the answer's eight characters, and the third hits end of
        // input, which stops the run with status 1 before printing.
        for (const char* prompt : {"First?", "Second? ", "Third?"}) {
          std::string answer(8, '#');
          int status = -99;
          m3prompt(prompt, answer, status);
          std::printf("[%s] %d\n", answer.c_str(), status);
        }
      },
      "yes!\nplain\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "[        ] 0\n[plain   ] 0\n");
  EXPECT_EQ(lib.log_text(),
            "     First?     Second?     Third?     \n"
            "     *** ERROR ABORT in subroutine M3PROMPT\n"
            "     END-OF-FILE encountered\n"
            "     \n");
}

TEST(Prompt, ReadErrorReturnsItsStatus) {
  TempDir dir;
  FreshLibrary lib(dir);
  const std::string path = dir.path().string();
  const auto run = run_in_child([&] {
    // stdin is replaced by a directory, so the read fails with EISDIR; the status is returned, the
    // answer is blanked to its four characters and the run goes on to exit 0.
    const int in = ::open(path.c_str(), O_RDONLY);  // a directory: reading it fails
    if (in < 0 || ::dup2(in, 0) < 0) std::exit(9);
    std::string answer(4, '#');
    int status = 0;
    m3prompt("Value?", answer, status);
    std::printf("[%s] %d\n", answer.c_str(), status);
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "[    ] " + std::to_string(EISDIR) + "\n");
}

TEST(Banner, NoticeShape) {
  const auto notice = notice_lines();
  ASSERT_EQ(notice.size(), 17u);
  for (std::size_t i = 0; i < notice.size(); ++i) {
    EXPECT_LE(notice[i].size(), 64u) << i + 1;
    const bool blank_line = i == 0 || i == 10 || i == 12 || i == 14 || i == 16;
    EXPECT_EQ(is_blank(notice[i]), blank_line) << i + 1;
  }
  // line 16: a release tag with a date YYYYDDD
  const std::string tag(notice[15]);
  const auto digits = tag.find_last_of("0123456789");
  ASSERT_NE(digits, std::string::npos);
  ASSERT_GE(digits, 6u);
  // Takes the seven characters ending at the last digit; requiring at least six before it keeps
  // the start in range, and e.g. 2019185 splits into year 2019 and day 185.
  const int date = std::stoi(tag.substr(digits - 6, 7));
  EXPECT_GE(date % 1000, 1);
  EXPECT_LE(date % 1000, 366);
  EXPECT_GE(date / 1000, 2000);
}

}  // namespace
}  // namespace vanta
