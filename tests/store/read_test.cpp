// Reading with time interpolation: the held-step walk through an hourly
// file, counted in records read from disk, windows, time-independent,
// double-precision, alternating-record and buffered files, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/descriptions.hpp"
#include "support/support.hpp"
#include "vanta/core/internal/ncio.hpp"
#include "vanta/vanta.hpp"

namespace {

using vanta::test::FreshLibrary;
using vanta::test::ScopedEnv;
using vanta::test::TempDir;

// The test grid is 3 columns by 2 rows by 2 layers, so every whole-field request moves SIZE = 12
// values; SDATE is the start date in the YYYYDDD form that the log prints as 2019185:000000.
constexpr int NC = 3, NR = 2, NL = 2;
constexpr int SIZE = NC * NR * NL;
constexpr int SDATE = 2019185;

// Value of cell (c, r), layer l at hour h of the test files.
double value_at(int c, int r, int l, int h) { return 100.0 * h + 10.0 * l + c + 0.5 * r; }

// Lays out one step with columns varying fastest, then rows, then layers, which is the order the
// windows test's index lambda assumes; for hour 1, the first value, cell (1,1) of layer 1, is 100
// + 10 + 1 + 0.5 = 111.5.
std::vector<float> step_values(int h) {
  std::vector<float> v;
  for (int l = 1; l <= NL; ++l)
    for (int r = 1; r <= NR; ++r)
      for (int c = 1; c <= NC; ++c) v.push_back(static_cast<float>(value_at(c, r, l, h)));
  return v;
}

// Builds on the grid from describe_grid and sets one variable per (name, type) pair; tstep is in
// HHMMSS form, so 10000 gives hourly steps, 0 a time-independent file and -10000 the
// alternating-record file below.
void describe(int ftype, int tstep, std::vector<std::pair<const char*, int>> vars) {
  auto& d = vanta::test::describe_grid(ftype, NC, NR, NL);
  d.SDATE = SDATE;
  d.TSTEP = tstep;
  d.NVARS = static_cast<int>(vars.size());
  for (std::size_t v = 0; v < vars.size(); ++v)
    vanta::test::describe_variable(static_cast<int>(v), vars[v].first, "ppb", "test variable", vars[v].second);
}

class ReadTest : public ::testing::Test {
 protected:
  // dir is declared before lib and path, so it exists when both are built from it; path maps the
  // logical name HOURLY to hourly.nc in that directory for the life of the test.
  ReadTest() : lib(dir), path("HOURLY", dir.file("hourly.nc")) {}

  // An hourly file of `records` steps from 2019185:000000 with a real
  // variable A, a double variable D and an integer variable I.
  void make_hourly(int records) {
    describe(vanta::GRDDED3, 10000, {{"A", vanta::M3REAL}, {"D", vanta::M3DBLE}, {"I", vanta::M3INT}});
    ASSERT_TRUE(vanta::open3("HOURLY", vanta::FSCREA3, "TEST"));
    int date = SDATE, time = 0;
    // Step h is written at hour h of SDATE and lands in record h + 1, which is how the walk below
    // counts records.
    for (int h = 0; h < records; ++h) {
      const auto a = step_values(h);
      std::vector<double> d(a.begin(), a.end());
      std::vector<int> i(a.begin(), a.end());
      ASSERT_TRUE(vanta::write3("HOURLY", "A", date, time, a.data()));
      ASSERT_TRUE(vanta::write3("HOURLY", "D", date, time, d.data()));
      ASSERT_TRUE(vanta::write3("HOURLY", "I", date, time, i.data()));
      vanta::nextime(date, time, 10000);
    }
    // Closing here means each test's reads go through a fresh opening by interp3, so the first
    // request has to load its steps from disk.
    ASSERT_TRUE(vanta::close3("HOURLY"));
  }

  // A running total kept by the library's netCDF layer; tests subtract a value taken before a call
  // to get that call's reads.
  long records_read() const { return vanta::nc::counters().records_read; }

  // Searches the whole log written so far, so a line logged by an earlier call still matches.
  bool contains(const std::string& text) const { return lib.log_text().find(text) != std::string::npos; }

  TempDir dir;
  FreshLibrary lib;
  ScopedEnv path;
};

// earlier_weight applies to step h0 and its complement to h1; with 0.5 and hours 1 and 2, value 0
// must be 0.5 * 111.5 + 0.5 * 211.5 = 161.5 within 1e-3.
void expect_field(const std::vector<float>& got, double earlier_weight, int h0, int h1) {
  const auto a = step_values(h0), b = step_values(h1);
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], earlier_weight * a[i] + (1 - earlier_weight) * b[i], 1e-3) << "value " << i;
}

TEST_F(ReadTest, HourlyWalkReadsEachStepOnce) {
  make_hourly(24);
  std::vector<float> out(SIZE);
  struct Step {
    int time;
    long records;  // read from disk by this request
    double p;      // weight of the earlier step
    int h0, h1;
  };
  // Times are HHMMSS on SDATE: 13000 is 01:30, halfway between hours 1 and 2, and 24500 is 02:45,
  // so hour 2 keeps 1 - 45/60 = 0.25. A weight of 0 leaves only the later step, so 20000 must
  // equal hour 2 while the 01:00/02:00 pair is still held.
  const std::vector<Step> walk = {
      {13000, 2, 0.5, 1, 2},   // fresh pair 01:00/02:00
      {20000, 0, 0.0, 1, 2},   // inside the held pair: nothing read
      {24500, 1, 0.25, 2, 3},  // one step on: record 4 only
      {30000, 0, 0.0, 2, 3},
  };
  for (const Step& s : walk) {
    const long before = records_read();
    ASSERT_TRUE(vanta::interp3("HOURLY", "A", "TEST", SDATE, s.time, SIZE, out.data())) << s.time;
    // Counts only what this request read: 2 for a fresh pair, 1 when the pair slides on by one
    // step, and 0 while the time stays inside the held pair.
    EXPECT_EQ(records_read() - before, s.records) << s.time;
    expect_field(out, s.p, s.h0, s.h1);
  }

  // The last step: served alone after the warning about the step after it.
  long before = records_read();
  // 23:00 is the last of the 24 written steps (hours 0 to 23); the held 02:00/03:00 pair does not
  // cover it, so only record 24 is read and that step is returned with weight 1.
  ASSERT_TRUE(vanta::interp3("HOURLY", "A", "TEST", SDATE, 230000, SIZE, out.data()));
  EXPECT_EQ(records_read() - before, 1);
  expect_field(out, 1.0, 23, 23);
  EXPECT_TRUE(contains("Time step not yet written in file HOURLY"));

  // Half an hour past it: the next step is missing.
  before = records_read();
  // 23:30 needs a step at 24:00 that was never written, so the call fails without reading
  // anything; the log names the missing step as midnight of the next day.
  EXPECT_FALSE(vanta::interp3("HOURLY", "A", "TEST", SDATE, 233000, SIZE, out.data()));
  EXPECT_EQ(records_read() - before, 0);
  EXPECT_TRUE(contains("Time step not available for \"A\" from HOURLY"));
  EXPECT_TRUE(contains("M3WARN:  DTBUF 0:00:00   July 5, 2019"));

  // An hour before the start.
  EXPECT_FALSE(vanta::interp3("HOURLY", "A", "TEST", 2019184, 230000, SIZE, out.data()));
  // The refusal for a time before the start quotes the file's own start and step.
  EXPECT_TRUE(contains("2019184:230000 n/a for A from HOURLY (2019185:000000 by   10000)"));
}

TEST_F(ReadTest, WindowsMatchTheWholeFieldAndCostNoExtraReads) {
  make_hourly(4);
  std::vector<float> whole(SIZE);
  // 01:15 sits between hours 1 and 2 with weight 0.75 on hour 1, and this call loads that pair.
  ASSERT_TRUE(vanta::interp3("HOURLY", "A", "TEST", SDATE, 11500, SIZE, whole.data()));
  const long before = records_read();
  std::vector<float> window(2 * 1 * 2);
  // The window arguments are inclusive column, row and layer ranges: columns 2 to 3, row 2 and
  // layers 1 to 2 give 2 * 1 * 2 = 4 values, with columns varying fastest.
  ASSERT_TRUE(vanta::interpx("HOURLY", "A", "TEST", 2, 3, 2, 2, 1, 2, SDATE, 11500, window.data()));
  // The pair loaded by the whole-field call above serves the window, so no record is read.
  EXPECT_EQ(records_read(), before);
  // (c, r, l) = (2,2,1) (3,2,1) (2,2,2) (3,2,2) in the whole field
  auto at = [](int c, int r, int l) { return static_cast<std::size_t>(((l - 1) * NR + (r - 1)) * NC + (c - 1)); };
  EXPECT_FLOAT_EQ(window[0], whole[at(2, 2, 1)]);
  EXPECT_FLOAT_EQ(window[1], whole[at(3, 2, 1)]);
  EXPECT_FLOAT_EQ(window[2], whole[at(2, 2, 2)]);
  EXPECT_FLOAT_EQ(window[3], whole[at(3, 2, 2)]);

  float one = 0;
  // A one-cell window at column 1, row 1, layer 2: 0.75 * 121.5 + 0.25 * 221.5 = 146.5.
  ASSERT_TRUE(vanta::interpx("HOURLY", "A", "TEST", 1, 1, 1, 1, 2, 2, SDATE, 11500, &one));
  EXPECT_NEAR(one, 0.75 * value_at(1, 1, 2, 1) + 0.25 * value_at(1, 1, 2, 2), 1e-3);
}

TEST_F(ReadTest, DoubleVariablesUseDoubleWeights) {
  make_hourly(3);
  std::vector<double> out(SIZE);
  // 00:10 is a sixth of the way from hour 0 to hour 1.
  ASSERT_TRUE(vanta::interp3("HOURLY", "D", "TEST", SDATE, 1000, SIZE, out.data()));
  const double q = 600.0 / 3600.0;
  // The expected value is (5/6) * 11.5 + (1/6) * 111.5, about 28.17; EXPECT_DOUBLE_EQ allows only
  // a few units in the last place, far tighter than float weights would give.
  EXPECT_DOUBLE_EQ(out[0], (1 - q) * value_at(1, 1, 1, 0) + q * value_at(1, 1, 1, 1));
}

TEST_F(ReadTest, RequestsThatCannotBeServed) {
  make_hourly(2);
  std::vector<float> out(SIZE + 1);
  struct Case {
    const char* what;
    std::function<bool()> call;
    std::vector<std::string> log;
  };
  // Each case must return false and leave all its listed lines in the log: 11 values asked of a
  // 12-value field, an integer variable, an unknown name, a column end of 4 on a 3-column grid,
  // and a 21-character name against the 16-character limit.
  const std::vector<Case> cases = {
      {"size", [&] { return vanta::interp3("HOURLY", "A", "TEST", SDATE, 0, SIZE - 1, out.data()); },
       {"Size error for A from HOURLY--REQ:     11 ACT:     12"}},
      {"integer", [&] { return vanta::interp3("HOURLY", "I", "TEST", SDATE, 0, SIZE, out.data()); },
       {"Variable \"I\" not of type REAL/DOUBLE in file HOURLY"}},
      {"missing variable", [&] { return vanta::interp3("HOURLY", "Z", "TEST", SDATE, 0, SIZE, out.data()); },
       {"Variable \"Z\" not in file HOURLY"}},
      {"column beyond the grid",
       [&] { return vanta::interpx("HOURLY", "A", "TEST", 1, 4, 1, 1, 1, 1, SDATE, 0, out.data()); },
       {"Bad argument COL1=         4", "Bad window dimension(s)"}},
      {"long name",
       [&] { return vanta::interp3("HOURLY", "A_NAME_LONGER_THAN_16", "TEST", SDATE, 0, SIZE, out.data()); },
       {"Max vble name length 16; actual:        21", "Invalid variable or file name arguments"}},
  };
  // The expected messages differ from case to case, so the whole-log search in contains cannot
  // match a line left by an earlier case.
  for (const Case& c : cases) {
    EXPECT_FALSE(c.call()) << c.what;
    for (const auto& line : c.log) EXPECT_TRUE(contains(line)) << c.what << ": " << line;
  }
  // LAY0 = LAY1 = 0: only the LAY0 bound is reported.
  EXPECT_FALSE(vanta::interpx("HOURLY", "A", "TEST", 1, 1, 1, 1, 0, 0, SDATE, 0, out.data()));
  EXPECT_TRUE(contains("Bad argument LAY0=         0"));
  EXPECT_FALSE(contains("Bad argument LAY1="));
  // The caller's name is carried into the warnings.
  EXPECT_TRUE(contains(">>--->> WARNING in subroutine TEST:INTERPX"));
}

TEST_F(ReadTest, TimeIndependentVariableIsReadOncePerOpening) {
  // TSTEP 0 makes HT time-independent; its single record is written with date and time 0 and holds
  // hour 7's values.
  describe(vanta::GRDDED3, 0, {{"HT", vanta::M3REAL}});
  ASSERT_TRUE(vanta::open3("HOURLY", vanta::FSCREA3, "TEST"));
  ASSERT_TRUE(vanta::write3("HOURLY", "HT", 0, 0, step_values(7).data()));
  ASSERT_TRUE(vanta::close3("HOURLY"));
  std::vector<float> out(SIZE);
  const long before = records_read();
  // Dates decades apart are both served from the same record, and only the first of these two
  // calls reads it.
  ASSERT_TRUE(vanta::interp3("HOURLY", "HT", "TEST", 2020001, 120000, SIZE, out.data()));
  ASSERT_TRUE(vanta::interp3("HOURLY", "HT", "TEST", 1999001, 0, SIZE, out.data()));
  EXPECT_EQ(records_read() - before, 1);
  expect_field(out, 1.0, 7, 7);
  // Closing drops what was held, so the next request opens the file afresh and reads the record
  // again, for 2 in all.
  ASSERT_TRUE(vanta::close3("HOURLY"));
  ASSERT_TRUE(vanta::interp3("HOURLY", "HT", "TEST", 2020001, 0, SIZE, out.data()));
  EXPECT_EQ(records_read() - before, 2);
}

TEST_F(ReadTest, AlternatingRecordFileServesOnlyTheStepsItHolds) {
  // A negative step keeps only the last two steps written, taking turns between two records.
  describe(vanta::GRDDED3, -10000, {{"A", vanta::M3REAL}});
  ASSERT_TRUE(vanta::open3("HOURLY", vanta::FSCREA3, "TEST"));
  int date = SDATE, time = 0;
  for (int h = 0; h < 3; ++h) {  // steps 1, 2, 3 go to records 1, 2, 1
    ASSERT_TRUE(vanta::write3("HOURLY", "A", date, time, step_values(h).data()));
    vanta::nextime(date, time, 10000);
  }
  std::vector<float> out(SIZE);
  // 01:00 and 02:00 are the steps still on file, and each is returned whole.
  ASSERT_TRUE(vanta::interp3("HOURLY", "A", "TEST", SDATE, 10000, SIZE, out.data()));
  expect_field(out, 1.0, 1, 1);
  ASSERT_TRUE(vanta::interp3("HOURLY", "A", "TEST", SDATE, 20000, SIZE, out.data()));
  expect_field(out, 1.0, 2, 2);
  EXPECT_FALSE(vanta::interp3("HOURLY", "A", "TEST", SDATE, 0, SIZE, out.data()));  // overwritten by step 3
  // 01:30 lies between two steps the file holds, yet it is refused, as the logged message
  // explains.
  EXPECT_FALSE(vanta::interp3("HOURLY", "A", "TEST", SDATE, 13000, SIZE, out.data()));
  EXPECT_TRUE(contains("a file with a negative time step serves only the steps it holds"));
}

TEST_F(ReadTest, BufferedFileIsReadFromMemory) {
  // Binding MEMFILE to BUFFERED keeps the file in memory, so it is written and read without a
  // close3 in between.
  ScopedEnv buffered("MEMFILE", "BUFFERED");
  describe(vanta::GRDDED3, 10000, {{"A", vanta::M3REAL}});
  ASSERT_TRUE(vanta::open3("MEMFILE", vanta::FSCREA3, "TEST"));
  ASSERT_TRUE(vanta::write3("MEMFILE", "A", SDATE, 0, step_values(0).data()));
  ASSERT_TRUE(vanta::write3("MEMFILE", "A", SDATE, 10000, step_values(1).data()));
  std::vector<float> out(SIZE);
  // 00:45 gives hour 0 a weight of 1 - 45/60 = 0.25.
  ASSERT_TRUE(vanta::interp3("MEMFILE", "A", "TEST", SDATE, 4500, SIZE, out.data()));
  expect_field(out, 0.25, 0, 1);
  // 02:00 was never written to the memory file, and the refusal names that time.
  EXPECT_FALSE(vanta::interp3("MEMFILE", "A", "TEST", SDATE, 20000, SIZE, out.data()));
  EXPECT_TRUE(contains("2019185:020000 n/a for A from MEMFILE"));
}

}  // namespace

namespace {

// A boundary ring has no rows and columns: only the whole ring can be read
// as a window, given as columns 1 to the ring size of row 1.
TEST_F(ReadTest, BoundaryWindowMustBeTheWholeRing) {
  describe(vanta::BNDARY3, 10000, {{"B", vanta::M3REAL}});
  ASSERT_TRUE(vanta::open3("HOURLY", vanta::FSCREA3, "TEST"));
  // With thickness 1, the ring has 2 * 1 * (3 + 2 + 2) = 14 positions per layer.
  const int ring = 2 * 1 * (NC + NR + 2);  // 14 positions
  std::vector<float> step(static_cast<std::size_t>(ring * NL));
  // The values count up through both layers, so layer 2 holds 14 to 27.
  for (std::size_t i = 0; i < step.size(); ++i) step[i] = static_cast<float>(i);
  ASSERT_TRUE(vanta::write3("HOURLY", "B", SDATE, 0, step.data()));
  std::vector<float> out(static_cast<std::size_t>(ring));
  // Reads columns 1 to 14 of row 1 in layer 2 only, at the one written step.
  ASSERT_TRUE(vanta::interpx("HOURLY", "B", "TEST", 1, ring, 1, 1, 2, 2, SDATE, 0, out.data()));
  for (int i = 0; i < ring; ++i) EXPECT_EQ(out[static_cast<std::size_t>(i)], static_cast<float>(ring + i));
  // A window starting at column 2 is refused even though its range lies within the ring.
  EXPECT_FALSE(vanta::interpx("HOURLY", "B", "TEST", 2, 3, 1, 1, 1, 1, SDATE, 0, out.data()));
  EXPECT_TRUE(contains("Bad argument COL0=         2"));
  EXPECT_TRUE(contains("Bad window dimension(s)"));
}

}  // namespace
