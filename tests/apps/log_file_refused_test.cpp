// A log file that exists already ends a program's run before it does
// anything else: status 2, and the reason on standard output and on
// standard error alike, so that a batch script that sends the output to a
// file still shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dialogue.hpp"
#include "support/support.hpp"
#include "vanta/foundation/text.hpp"

namespace {

using vanta::test::ProcessOptions;
using vanta::test::read_file;
using vanta::test::run_process;
using vanta::test::TempDir;
using vanta::test::write_file;

TEST(LogFileRefused, TheReasonGoesToStandardOutputAndStandardError) {
  const auto& line = vanta::test::dialogue_line;
  const std::string firegrid_dialogue = line("Key date", "2011 07 15") + line("Grid size", "30 25 1") +
                                        line("Grid spacing", "12 -2556 -1728") +
                                        line("Projection", "-97 40 33 45") + line("Output", "FIRE_OUT") +
                                        line("Input", "hms.txt");
  struct Row {
    const char* program;
    std::string input;
    const char* caller;
    int unit;
  } rows[] = {
      // firegrid starts the library once its input file is open on unit 99
      {VANTA_FIREGRID_EXE, firegrid_dialogue, "INIT3", 98},
      {VANTA_TRACKPROBE_EXE, "", "M3MSG2/M3MESG", 99},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.program);
    TempDir dir;
    write_file(dir.file("run.log"), "an earlier run's log\n");
    write_file(dir.file("hms.txt"), "header\n");
    ProcessOptions o;
    o.set_env["LOGFILE"] = dir.file("run.log");
    o.set_env["FIRE_OUT"] = dir.file("fire.nc");
    o.stdin_text = row.input;
    o.cwd = dir.path().string();
    const auto r = run_process({row.program}, o);
    const std::string reason = "\n     ***  ERROR in " + std::string(row.caller) +
                               "/INITLOG3  ***\n     Error opening log file on unit" + vanta::strprintf("%10d", row.unit) +
                               "\n     I/O STATUS =        17\n     File: " +
                               dir.file("run.log") + "\n\n";
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find(reason), std::string::npos) << r.out;
    EXPECT_EQ(r.err, reason);
    EXPECT_EQ(read_file(dir.file("run.log")), "an earlier run's log\n");
  }
}

}  // namespace
