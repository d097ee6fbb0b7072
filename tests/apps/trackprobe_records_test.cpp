// Records that trackprobe cannot sample, run as a process: positions the
// projection cannot take, times and dates out of range, each skipped and
// counted under its own reason; the UTC date of a local date at year ends
// and on both sides of UTC; the observed values' number forms; grid
// descriptions the run cannot use.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "apps/trackprobe_fixture.hpp"
#include "support/support.hpp"

namespace vanta::test::probe {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

constexpr const char* GOOD = "2015200 3600 34.05 -118.25 150.0\n";

TEST_F(TrackprobeRun, RecordsWithoutAPlaceOrATimeAreSkippedAndCountedUnderTheirReason) {
  Model m;
  write_model(m);
  struct Case {
    const char* what;
    const char* record;
    std::string summary;  // the skipped part of the summary
    std::string warning;  // the log's warning, naming line 3
  };
  const std::string position = ", 1 skipped (position not convertible)";
  const std::string time = ", 1 skipped (UTC or JDAY not valid)";
  const std::vector<Case> cases = {
      {"latitude 91", "2015200 3600 91 -118.25 150.0", position, "(LAT 91.0, LONG -118.25)"},
      {"latitude -90", "2015200 3600 -90 -118.25 150.0", position, "(LAT -90.0, LONG -118.25)"},
      {"latitude 1e30", "2015200 3600 1e30 -118.25 150.0", position, "(LAT 1e+30, LONG -118.25)"},
      {"latitude NaN", "2015200 3600 NaN -118.25 150.0", position, "(LAT nan, LONG -118.25)"},
      {"longitude NaN", "2015200 3600 34.05 NaN 150.0", position, "(LAT 34.05, LONG nan)"},
      {"UTC -1", "2015200 -1 34.05 -118.25 150.0", time, "has UTC -1 outside 0..86399"},
      {"UTC 86400", "2015200 86400 34.05 -118.25 150.0", time, "has UTC 86400 outside 0..86399"},
      {"UTC 2147483647", "2015200 2147483647 34.05 -118.25 150.0", time, "has UTC 2147483647 outside 0..86399"},
      {"UTC -2147483648", "2015200 -2147483648 34.05 -118.25 150.0", time, "has UTC -2147483648 outside"},
      {"day 366 of 2015", "2015366 3600 34.05 -118.25 150.0", time, "has JDAY 2015366, which is not a date"},
      {"day 0", "2015000 3600 34.05 -118.25 150.0", time, "has JDAY 2015000, which is not a date"},
      {"JDAY 2147483647", "2147483647 3600 34.05 -118.25 150.0", time, "has JDAY 2147483647, which is not a date"},
  };
  for (const Case& c : cases) {
    // The bad record between two good ones, twice: one warning, two counted.
    const std::string obs = std::string("h\n") + GOOD + c.record + "\n" + c.record + "\n" + GOOD;
    const ProcessResult r = run(obs, options(0));
    ASSERT_EQ(r.status, 0) << c.what << r.out << r.err;
    std::string summary = c.summary;
    summary.replace(summary.find(" 1 "), 3, " 2 ");
    EXPECT_EQ(r.err, "trackprobe: 4 observation records read, 2 used, 0 skipped (outside the grid)" + summary +
                         "; 0 ran on past their line; 0 missing values written\n")
        << c.what;
    EXPECT_EQ(table().size(), 2u + 2u * 25u) << c.what;
    const std::string l = log();
    EXPECT_EQ(count(l, "The observation record on line"), 1u) << c.what << l;
    EXPECT_TRUE(has(l, "The observation record on line 3 has")) << c.what << l;
    EXPECT_TRUE(has(l, c.warning)) << c.what << l;
    EXPECT_TRUE(has(l, "later records like it are counted in the summary")) << c.what;
    EXPECT_FALSE(has(r.out, "run time error")) << c.what;
  }
}

TEST_F(TrackprobeRun, EveryReasonIsCountedInOneSummary) {
  Model m;
  write_model(m);
  const std::string obs = std::string("h\n") + GOOD + "2015200 3600 91 -118.25 150.0\n2015200 90000 34.05 -118.25 1\n" +
                          "2015200 3600 0.0 0.0 10.0\n";
  const ProcessResult r = run(obs, options(0));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err,
            "trackprobe: 4 observation records read, 1 used, 1 skipped (outside the grid), 1 skipped (position not "
            "convertible), 1 skipped (UTC or JDAY not valid); 0 ran on past their line; 0 missing values written\n");
  EXPECT_EQ(count(log(), "The observation record on line"), 2u);
}

// The model is sampled at the observation's UTC date: JDAY is the local
// date, one day ahead of UTC when the local time is 24 h or more (zones
// east of UTC) and one day behind when it is negative, across year ends.
TEST_F(TrackprobeRun, SamplingDateIsTheUtcDateOfTheLocalDate) {
  Model m;
  m.sdate = 2015365;
  m.nsteps = 49;  // 2015365 00:00 to 2016001 24:00
  m.conc = [](int, int, int, int, int h) { return 100.0 + h; };
  write_model(m);
  struct Case {
    int tzone;
    const char* jday_utc;
    int hour;  // of the model from 2015365 00:00
    const char* time_cell;
  };
  const std::vector<Case> cases = {
      {0, "2015365 3600", 1, "    1.0000"},
      {8, "2015365 10800", 27, "   -5.0000"},    // local 19:00 of 2015365 is 03:00 UTC of 2016001
      {24, "2015365 0", 24, "  -24.0000"},      // the widest zone west
      {-1, "2016001 82800", 23, "   24.0000"},   // local 00:00 of 2016001 is 23:00 UTC of 2015365
      {-1, "2016001 84600", 24, "   24.5000"},   // 23:30 UTC samples 24:00 of 2015365
      {-1, "2016001 3600", 25, "    2.0000"},
      {-10, "2016001 72000", 20, "   30.0000"},  // 20:00 UTC of 2015365
      {-24, "2016001 0", 0, "   24.0000"},      // the widest zone east
  };
  for (const Case& c : cases) {
    const ProcessResult r = run(std::string("h\n") + c.jday_utc + " 34.05 -118.25 150.0\n", options(0, c.tzone));
    ASSERT_EQ(r.status, 0) << c.tzone << " " << c.jday_utc << r.out << r.err << log();
    const auto t = table();
    ASSERT_EQ(t.size(), 27u) << c.jday_utc;
    const std::string model = vanta::fmt_e(100.0 + c.hour, 12, 4);
    EXPECT_TRUE(has(t[14], "," + model + ",O3")) << c.tzone << " " << c.jday_utc << ": " << t[14];
    EXPECT_EQ(t[14].substr(15, 10), c.time_cell) << t[14];
    EXPECT_EQ(t[14].substr(7, 7), std::string(c.jday_utc).substr(0, 7)) << "JDAY as read";
  }
}

TEST_F(TrackprobeRun, TimeZonesBeyondADayAndUtcFractionsAreRefusedAtTheStart) {
  Model m;
  write_model(m);
  struct Case {
    int tzone;
    const char* record;
    std::string err;
  };
  const std::vector<Case> cases = {
      {25, GOOD, "trackprobe: setting tzone: 25 hours is outside -24..24\n"},
      {-25, GOOD, "trackprobe: setting tzone: -25 hours is outside -24..24\n"},
      {2147483647, GOOD, "trackprobe: setting tzone: 2147483647 hours is outside -24..24\n"},
      {0, "2015200 3600.5 34.05 -118.25 150.0\n",
       "trackprobe: observation file line 2: UTC \"3600.5\" is not a whole number: whole seconds are needed\n"},
      {0, "2015200 3.6e3 34.05 -118.25 150.0\n",
       "trackprobe: observation file line 2: UTC \"3.6e3\" is not a whole number: whole seconds are needed\n"},
  };
  for (const Case& c : cases) {
    write_file(dir.file("table.csv"), "earlier\n");
    const ProcessResult r = run(std::string("h\n") + c.record, options(0, c.tzone));
    EXPECT_EQ(r.status, 2) << c.tzone << r.out << r.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_file(dir.file("table.csv")), "earlier\n");
  }
}

// OBS cells are F12.4 where that shows three significant digits or more,
// else E12.4 of the same width; both read back as the number.
TEST_F(TrackprobeRun, ObservedValuesKeepThreeSignificantDigits) {
  Model m;
  write_model(m);
  struct Case {
    const char* value;
    const char* cell;
  };
  const std::vector<Case> cases = {
      {"12.5", "     12.5000"},       {"0", "      0.0000"},         {"-999", "   -999.0000"},
      {"0.0123", "      0.0123"},     {"0.1", "      0.1000"},       {"1234567.5", "1234567.5000"},
      {"0.00035", "  0.3500E-03"},    {"1.2e-7", "  0.1200E-06"},    {"-0.0042", " -0.4200E-02"},
      {"0.00004", "  0.4000E-04"},    {"123456789", "  0.1235E+09"}, {"-12345678", " -0.1235E+08"},
      {"1e30", "  0.1000E+31"},
  };
  std::string record = "2015200 3600 34.05 -118.25 150.0";
  for (const Case& c : cases) record += std::string(" ") + c.value;
  const ProcessResult r = run("h\n" + record + "\n", options(static_cast<int>(cases.size())));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto t = table();
  ASSERT_EQ(t.size(), 27u);
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t comma = t[14].find(','); comma != std::string::npos; comma = t[14].find(',', start)) {
    fields.push_back(t[14].substr(start, comma - start));
    start = comma + 1;
  }
  ASSERT_EQ(fields.size(), 10u + cases.size() + 1u) << t[14];
  for (std::size_t k = 0; k < cases.size(); ++k) {
    EXPECT_EQ(fields[10 + k], cases[k].cell) << cases[k].value;
    EXPECT_NEAR(std::stod(fields[10 + k]), std::stod(cases[k].value), 5e-4 * std::fabs(std::stod(cases[k].value)))
        << cases[k].value;
  }
}

// A grid that has no cells, or more than a layer's buffer can count,
// stops the run at the start with status 2, naming the grid.
TEST_F(TrackprobeRun, GridSizesTheRunCannotUseAreRefusedAtTheStart) {
  Model m;
  write_model(m);
  for (const char* size : {"0 20", "-40 20", "20 0", "2147483647 20", "65536 32768"}) {
    write_file(dir.file("GRIDDESC"), std::string("g\n'TESTLCC'\n2 30 60 -118.25 -118.25 34.05\n' '\n") +
                                         "'TESTGRID'\n'TESTLCC' -38000 -38000 4000 4000 " + size + " 1\n' '\n");
    write_file(dir.file("table.csv"), "earlier\n");
    const ProcessResult r = run(std::string("h\n") + GOOD, options(0));
    EXPECT_EQ(r.status, 2) << size << r.out << r.err;
    EXPECT_TRUE(has(r.out, "run time error in DSCGRID!")) << size << r.out;
    EXPECT_TRUE(has(log(), "Grid \"TESTGRID\" has no usable size: NCOLS")) << size << log();
    EXPECT_EQ(read_file(dir.file("table.csv")), "earlier\n") << size;
  }
}

}  // namespace
}  // namespace vanta::test::probe
