// trackprobe --jobs: the records sampled by several processes give the
// table, standard output, summary and failures of one process.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/trackprobe_fixture.hpp"
#include "support/support.hpp"
#include "vanta/vanta.hpp"

namespace {

using vanta::test::ProcessOptions;
using vanta::test::ProcessResult;
using vanta::test::read_file;
using vanta::test::run_process;
using vanta::test::split_lines;
using vanta::test::write_file;
using vanta::test::probe::Model;
using vanta::test::probe::TrackprobeRun;

// Fixture for the --jobs runs: the TrackprobeRun helpers plus a launcher that passes a job count.
class TrackprobeJobs : public TrackprobeRun {
 protected:
  ProcessResult launch_jobs(const ProcessOptions& o, int jobs) {
    // Deleting the log first makes log() read only this run's lines, so the counts compared below
    // are never summed over earlier runs.
    std::remove(dir.file("trackprobe.log").c_str());
    // The option and its value go as separate arguments; the "--jobs=3" form is checked at the end
    // of the file.
    return run_process({VANTA_TRACKPROBE_EXE, "--jobs", std::to_string(jobs)}, o);
  }
};

// Records over two days of a list of daily files (mixed_observations()),
// spread over every chunk.
TEST_F(TrackprobeJobs, TablesOfEveryNumberOfJobsAreThoseOfOneProcess) {
  Model m;
  const ProcessOptions o = daily_list(m);
  write_file(dir.file("obs.txt"), mixed_observations());

  // The one-process run is the reference: its table, standard output, standard error and log
  // counts are what every later job count must match.
  const ProcessResult one = launch_jobs(o, 1);
  ASSERT_EQ(one.status, 0) << one.out << one.err << log();
  const std::string table = read_file(dir.file("table.csv")), one_log = log();
  // The table must hold more than two header lines and 1500 data lines, so there are enough
  // records to spread over several chunks.
  ASSERT_GT(split_lines(table).size(), 2u + 30u * 50u);
  // Each of these warnings is logged once by one process; a chunked run that logged one per chunk
  // would fail the check inside the loop.
  for (const char* once : {"runs on to line", "has UTC 90000 outside", "has a position the projection cannot convert"})
    ASSERT_EQ(count(one_log, once), 1u) << once;

  // Each job count must reproduce the one-process output byte for byte.
  for (int jobs : {2, 3, 7}) {
    const ProcessResult r = launch_jobs(o, jobs);
    ASSERT_EQ(r.status, 0) << jobs << r.out << r.err << log();
    EXPECT_EQ(read_file(dir.file("table.csv")), table) << jobs << " jobs";
    EXPECT_EQ(r.out, one.out) << jobs << " jobs";
    EXPECT_EQ(r.err, one.err) << jobs << " jobs";  // the summary over every record
    const std::string jobs_log = log();
    for (const char* once : {"runs on to line", "has UTC 90000 outside", "has a position the projection cannot convert"})
      EXPECT_EQ(count(jobs_log, once), 1u) << once << ", " << jobs << " jobs";
    // This warning can occur more than once, so its count is matched to the one-process log rather
    // than fixed at one.
    EXPECT_EQ(count(jobs_log, "lie outside the model grid"), count(one_log, "lie outside the model grid"));
    // The list of daily files is opened once for the whole run, not once per chunk.
    EXPECT_EQ(count(jobs_log, "LIST-FILE SEQUENCE opened as"), 1u);
    // A finished run leaves neither the temporary table nor the chunk folder behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("table.csv.part")));
    EXPECT_FALSE(chunk_folder_left()) << jobs << " jobs";
  }
}

// A chunk that fails ends the run as one process ends it: its status and
// messages, the output of the records before it, and no table.
TEST_F(TrackprobeJobs, AFailingChunkEndsTheRunAsOneProcessDoes) {
  Model m;
  const ProcessOptions o = daily_list(m);
  for (const FailingRecord& c : failing_records()) {
    for (const int at : {5, 20, 39}) {  // in the first, a middle and the last chunk
      write_file(dir.file("obs.txt"), observations_failing_at(c.bad, at));
      write_file(dir.file("table.csv"), "an earlier table\n");
      // The failing one-process run sets the expected status, which is c.status rather than 0.
      const ProcessResult one = launch_jobs(o, 1);
      const std::string one_log = log();
      ASSERT_EQ(one.status, c.status) << c.what << one.err;
      for (int jobs : {2, 4}) {
        const ProcessResult r = launch_jobs(o, jobs);
        const std::string where = std::string(c.what) + " at record " + std::to_string(at) + ", " +
                                  std::to_string(jobs) + " jobs";
        EXPECT_EQ(r.status, c.status) << where << r.err;
        EXPECT_EQ(r.out, one.out) << where;
        EXPECT_EQ(r.err, one.err) << where;
        // The message can reach standard error or the log, so both are searched together.
        EXPECT_NE((r.err + log()).find(c.message), std::string::npos) << where;
        // A failing chunk must log its abort lines exactly as often as one process does.
        EXPECT_EQ(count(log(), "*** ERROR ABORT"), count(one_log, "*** ERROR ABORT")) << where;
        EXPECT_EQ(read_file(dir.file("table.csv")), "an earlier table\n") << where;
        EXPECT_FALSE(std::filesystem::exists(dir.file("table.csv.part"))) << where;
        EXPECT_FALSE(chunk_folder_left()) << where;
      }
    }
  }
}

TEST_F(TrackprobeJobs, AJobsCountThatIsNoNumberOfProcessesIsRefused) {
  Model m;
  write_model(m);
  write_file(dir.file("obs.txt"), "h\n2015200 3600 34.05 -118.25 150.0\n");
  // Zero, a word, a negative number and an empty value are each refused with status 2 before any
  // table is written.
  for (const char* jobs : {"0", "two", "-1", ""}) {
    const ProcessResult r = run_process({VANTA_TRACKPROBE_EXE, "--jobs", jobs}, options(0));
    EXPECT_EQ(r.status, 2) << jobs;
    EXPECT_NE(r.err.find("--jobs needs a number of processes"), std::string::npos) << jobs << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("table.csv"))) << jobs;
  }
  // The "=" form is accepted; one record gives two header lines and 25 block lines.
  const ProcessResult r = run_process({VANTA_TRACKPROBE_EXE, "--jobs=3"}, options(0));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(split_lines(read_file(dir.file("table.csv"))).size(), 2u + 25u);
}

}  // namespace
