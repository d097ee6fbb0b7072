// trackprobe started by mpirun: the records sampled on every rank give the
// table, standard output and log of one process, the summary with a line
// per rank, and the failures of one process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apps/trackprobe_fixture.hpp"
#include "support/support.hpp"

namespace {

using vanta::test::ProcessOptions;
using vanta::test::ProcessResult;
using vanta::test::read_file;
using vanta::test::run_process;
using vanta::test::split_lines;
using vanta::test::write_file;
using vanta::test::probe::Model;
using vanta::test::probe::TrackprobeRun;

class TrackprobeMpi : public TrackprobeRun {
 protected:
  void SetUp() override {
#ifndef VANTA_MPIEXEC
    GTEST_SKIP() << "built without MPI";
#endif
  }

  ProcessResult serial(const ProcessOptions& o) {
    std::remove(dir.file("trackprobe.log").c_str());
    return run_process({VANTA_TRACKPROBE_EXE, "--jobs", "1"}, o);
  }

  ProcessResult mpirun(ProcessOptions o, int ranks) {
#ifdef VANTA_MPIEXEC
    std::remove(dir.file("trackprobe.log").c_str());
    // Open MPI runs as root only when told that it may.
    o.set_env["OMPI_ALLOW_RUN_AS_ROOT"] = "1";
    o.set_env["OMPI_ALLOW_RUN_AS_ROOT_CONFIRM"] = "1";
    return run_process({VANTA_MPIEXEC, "--oversubscribe", "-np", std::to_string(ranks), VANTA_TRACKPROBE_EXE}, o);
#else
    (void)o;
    (void)ranks;
    return {};
#endif
  }
};

// The numbers after "trackprobe: rank K: " on standard error, read and used.
std::vector<std::pair<long, long>> rank_counts(const std::string& err) {
  std::vector<std::pair<long, long>> counts;
  for (const std::string& line : split_lines(err)) {
    const std::string head = "trackprobe: rank " + std::to_string(counts.size()) + ": ";
    if (line.rfind(head, 0) != 0) continue;
    long read = -1, used = -1;
    if (std::sscanf(line.c_str() + head.size(), "%ld observation records read, %ld used", &read, &used) == 2)
      counts.emplace_back(read, used);
  }
  return counts;
}

TEST_F(TrackprobeMpi, TablesOnTwoAndThreeRanksAreThoseOfOneProcess) {
  Model m;
  const ProcessOptions o = daily_list(m);
  write_file(dir.file("obs.txt"), mixed_observations());
  const ProcessResult one = serial(o);
  ASSERT_EQ(one.status, 0) << one.err << log();
  const std::string table = read_file(dir.file("table.csv")), one_log = log();
  long read = 0, used = 0;
  ASSERT_EQ(std::sscanf(one.err.c_str(), "trackprobe: %ld observation records read, %ld used", &read, &used), 2);

  for (int ranks : {2, 3}) {
    const ProcessResult r = mpirun(o, ranks);
    const std::string where = std::to_string(ranks) + " ranks";
    ASSERT_EQ(r.status, 0) << where << r.out << r.err << log();
    EXPECT_EQ(read_file(dir.file("table.csv")), table) << where;
    EXPECT_EQ(r.out, one.out) << where;
    // The summary over every record, then each rank's share of it.
    EXPECT_EQ(r.err.substr(0, one.err.size()), one.err) << where;
    const auto counts = rank_counts(r.err);
    ASSERT_EQ(counts.size(), static_cast<std::size_t>(ranks)) << r.err;
    long read_sum = 0, used_sum = 0;
    for (const auto& [rank_read, rank_used] : counts) {
      EXPECT_GT(rank_read, 0) << where;
      read_sum += rank_read;
      used_sum += rank_used;
    }
    EXPECT_EQ(read_sum, read) << where;
    EXPECT_EQ(used_sum, used) << where;
    // One log, rank 0's, with the lines of one process and the rank lines.
    const std::string ranks_log = log();
    for (const char* once : {"runs on to line", "has UTC 90000 outside", "has a position the projection cannot convert",
                             "LIST-FILE SEQUENCE opened as"})
      EXPECT_EQ(count(ranks_log, once), 1u) << once << ", " << where;
    EXPECT_EQ(count(ranks_log, "lie outside the model grid"), count(one_log, "lie outside the model grid")) << where;
    EXPECT_EQ(count(ranks_log, "rank "), static_cast<std::size_t>(ranks)) << where;
    EXPECT_FALSE(std::filesystem::exists(dir.file("trackprobe.log.1"))) << where;
    EXPECT_FALSE(std::filesystem::exists(dir.file("table.csv.part"))) << where;
    EXPECT_FALSE(chunk_folder_left()) << where;
  }
}

// More ranks than records: the ranks left without records read none.
TEST_F(TrackprobeMpi, RanksBeyondTheRecordsReadNone) {
  Model m;
  write_model(m);
  write_file(dir.file("obs.txt"), "h\n2015200 3600 34.05 -118.25 150.0\n");
  const ProcessResult one = serial(options(0));
  ASSERT_EQ(one.status, 0) << one.err;
  const std::string table = read_file(dir.file("table.csv"));
  const ProcessResult r = mpirun(options(0), 3);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir.file("table.csv")), table);
  const std::vector<std::pair<long, long>> expected = {{1, 1}, {0, 0}, {0, 0}};
  EXPECT_EQ(rank_counts(r.err), expected) << r.err;
}

// A record that fails on any rank ends the run as one process ends it: its
// status and message, the output of the records before it, and the earlier
// table kept.  A record the split cannot read fails on the last rank; one
// whose model step is missing fails on the rank that samples it.
TEST_F(TrackprobeMpi, AFailingRankEndsTheRunAsOneProcessDoes) {
  Model m;
  const ProcessOptions o = daily_list(m);
  for (const FailingRecord& c : failing_records()) {
    for (const int at : {5, 39}) {  // on rank 0, on the last rank
      write_file(dir.file("obs.txt"), observations_failing_at(c.bad, at));
      write_file(dir.file("table.csv"), "an earlier table\n");
      const ProcessResult one = serial(o);
      ASSERT_EQ(one.status, c.status) << c.what << one.err;
      const ProcessResult r = mpirun(o, 2);
      const std::string where = std::string(c.what) + " at record " + std::to_string(at);
      EXPECT_EQ(r.status, c.status) << where << r.err;
      EXPECT_EQ(r.out, one.out) << where;
      EXPECT_NE((r.err + log()).find(c.message), std::string::npos) << where << r.err;
      EXPECT_EQ(read_file(dir.file("table.csv")), "an earlier table\n") << where;
      EXPECT_FALSE(std::filesystem::exists(dir.file("table.csv.part"))) << where;
      EXPECT_FALSE(chunk_folder_left()) << where;
    }
  }
}

}  // namespace
