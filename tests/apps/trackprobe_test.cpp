// trackprobe run as a process on model files written through the library:
// the table byte for byte, the placement of observations, the settings and
// file failures, and a whole run on the sample dataset checked against the
// sample's formulas and an independent projection library.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "apps/trackprobe_fixture.hpp"
#include "support/support.hpp"
#include "trackprobe/sample_model.hpp"
#include "vanta/vanta.hpp"

namespace {

using vanta::test::FreshLibrary;
using vanta::test::ProcessOptions;
using vanta::test::ProcessResult;
using vanta::test::read_file;
using vanta::test::run_process;
using vanta::test::ScopedEnv;
using vanta::test::split_lines;
using vanta::test::TempDir;
using vanta::test::write_file;
using vanta::test::probe::LAT0;
using vanta::test::probe::LON0;
using vanta::test::probe::Model;
using vanta::test::probe::TrackprobeRun;

TEST_F(TrackprobeRun, WritesTheDataLineByteForByte) {
  Model m;
  m.ncols = 60;
  m.nrows = 80;
  m.centre_col = 45;
  m.centre_row = 67;
  write_model(m);
  const ProcessResult r = run("JDAY UTC LAT LONG HEIGHT OBS\n2015200 36000 34.05 -118.25 150.0 12.5\n", options(1, 8, 1));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto t = table();
  ASSERT_EQ(t.size(), 2u + 25u);
  // The block's thirteenth line is the observation's own cell.
  EXPECT_EQ(t[2 + 12],
            " 36000,2015200,    2.0000,   34.0500, -118.2500,  150.0000, 45, 67, 3, 3,     12.5000,  0.1234E+02,O3     "
            "         ");
}

// Daily concentration files named as one LIST: sequence sample the same
// values as one file holding both days, also for the steps on either side
// of midnight, which lie in different members.
TEST_F(TrackprobeRun, ListOfDailyFilesGivesTheSameTableAsOneFile) {
  Model m;
  const ProcessOptions list = daily_list(m);
  const std::string obs =
      "JDAY UTC LAT LONG HEIGHT OBS\n"
      "2015200 79200 34.05 -118.25 150.0 1.0\n"
      "2015200 82800 34.06 -118.25 150.0 2.0\n"
      "2015201 0 34.05 -118.26 150.0 3.0\n"
      "2015201 3600 34.05 -118.25 350.0 4.0\n"
      "2015201 82800 34.05 -118.25 150.0 5.0\n";
  ProcessResult r = run(obs, options(1));
  ASSERT_EQ(r.status, 0) << r.out << r.err << log();
  const auto one_file = table();
  ASSERT_EQ(one_file.size(), 2u + 5u * 25u * 2u) << r.out;

  r = launch(list);
  ASSERT_EQ(r.status, 0) << r.out << r.err << log();
  EXPECT_NE(log().find("LIST-FILE SEQUENCE opened as"), std::string::npos);
  EXPECT_EQ(table(), one_file);
}

TEST_F(TrackprobeRun, HeaderLinesFollowTheNumberOfObservedValues) {
  Model m;
  write_model(m);
  struct Case {
    int nobs;
    std::string units, names;
  };
  const std::string u10 = "     s, day ,       hour ,         deg,         deg,           m,         col,         row,"
                          "         lay,         lay";
  const std::string n10 = "   UTC, JDAY,        Time,         LAT,        LONG,      Height,         COL,         ROW,"
                          "      OBSLAY,  MODLAY";
  const std::vector<Case> cases = {
      {0, u10 + ",unknown,unknown", n10 + ",MODEL,SPECNAME"},
      {1, u10 + ",     unknown,unknown,unknown", n10 + ",     OBS,MODEL,SPECNAME"},
      {3, u10 + ",     unknown,     unknown,     unknown,unknown,unknown",
       n10 + ",     OBS,     OBS,     OBS,MODEL,SPECNAME"},
  };
  for (const Case& c : cases) {
    const ProcessResult r = run("header only\n", options(c.nobs));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(table(), (std::vector<std::string>{c.units, c.names})) << c.nobs;
  }
}

TEST_F(TrackprobeRun, BlockRunsByVariableThenColumnThenRow) {
  Model m;
  m.species = {"O3", "NO2"};
  m.conc = [](int v, int c, int r, int l, int) { return 1000.0 * (v + 1) + 10.0 * c + 0.1 * r + 0 * l; };
  write_model(m);
  // Record split over lines, and surplus values on its last line discarded.
  const ProcessResult r = run("h\n2015200 3600\n 34.05 -118.25\n 10.0 7.0 99 99\n", options(1));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto t = table();
  ASSERT_EQ(t.size(), 2u + 50u);
  auto cell = [&](std::size_t i) { return t[2 + i].substr(59, 7); };  // COL,ROW
  EXPECT_EQ(cell(0), "  8,  8");
  EXPECT_EQ(cell(1), "  8,  9");
  EXPECT_EQ(cell(5), "  9,  8");
  EXPECT_EQ(cell(24), " 12, 12");
  EXPECT_EQ(cell(25), "  8,  8");
  EXPECT_NE(t[2 + 24].find("0.1121E+04,O3 "), std::string::npos) << t[2 + 24];   // 1000 + 120 + 1.2 at (12, 12)
  EXPECT_NE(t[2 + 25].find("0.2081E+04,NO2 "), std::string::npos) << t[2 + 25];  // 2000 + 80 + 0.8
  EXPECT_NE(t[2].find(",      7.0000,"), std::string::npos) << t[2];
}

TEST_F(TrackprobeRun, ObservationOutsideTheGridWritesSixProgressLinesAndNoTableLine) {
  Model m;
  write_model(m);
  const ProcessResult r = run("h\n2015200 3600 0.0 0.0 10.0\n", options(0));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(table().size(), 2u);
  std::vector<std::string> progress;
  for (const auto& l : split_lines(r.out))
    if (l.rfind("     ", 0) != 0 || l == "     ") progress.push_back(l);
  // Four setting lines, then the record's five lines and a blank one.
  ASSERT_EQ(progress.size(), 4u + 6u) << r.out;
  EXPECT_EQ(progress[4].rfind(" jtime_utc: 10000", 0), 0u) << progress[4];
  EXPECT_EQ(progress[9], "");
}

TEST_F(TrackprobeRun, PlacesHeightsInLayers) {
  Model m;
  m.terrain = 300.0;
  write_model(m);
  struct Case {
    const char* record;
    int aglopt;
    std::string height_and_layers;  // Height, COL, ROW, OBSLAY, MODLAY cells
  };
  const std::vector<Case> cases = {
      {"2015200 3600 34.05 -118.25 200.0", 1, "  200.0000, 10, 10, 3, 3"},   // exactly the top of layer 3
      {"2015200 3600 34.05 -118.25 200.01", 1, "  200.0100, 10, 10, 4, 4"},
      {"2015200 3600 34.05 -118.25 250.0", 0, "    1.0000, 10, 10, 1, 1"},   // below the terrain
      {"2015200 3600 34.05 -118.25 450.0", 0, "  150.0000, 10, 10, 3, 3"},   // 450 m above sea level
      {"2015200 3600 34.05 -118.25 5000.0", 1, " 5000.0000, 10, 10, 5, 5"},  // above the top layer
      {"2015200 3600 34.05 -118.25 0.0", 1, "    0.0000, 10, 10, 1, 1"},     // at the ground
  };
  for (const Case& c : cases) {
    const ProcessResult r = run(std::string("h\n") + c.record + "\n", options(0, 0, c.aglopt));
    ASSERT_EQ(r.status, 0) << c.record << r.out << r.err;
    const auto t = table();
    ASSERT_EQ(t.size(), 27u) << c.record;
    EXPECT_EQ(t[2 + 12].substr(48, 24), c.height_and_layers) << c.record;
  }
}

TEST_F(TrackprobeRun, SamplingTimeRoundsToTheNearestHourAndShiftsTheDate) {
  Model m;
  m.conc = [](int, int, int, int, int h) { return 100.0 + h; };
  write_model(m);
  struct Case {
    const char* record;
    int tzone;
    std::string model;
  };
  const std::vector<Case> cases = {
      {"2015200 5400 34.05 -118.25 10.0", 0, "  0.1020E+03"},   // 1.5 h rounds to 2
      {"2015200 84599 34.05 -118.25 10.0", 0, "  0.1230E+03"},  // 23.5 h less a second
      {"2015200 84600 34.05 -118.25 10.0", 0, "  0.1240E+03"},  // 23.5 h rounds to 240000
      {"2015199 10800 34.05 -118.25 10.0", 8, "  0.1030E+03"},  // local -5 h: the next day
  };
  for (const Case& c : cases) {
    const ProcessResult r = run(std::string("h\n") + c.record + "\n", options(0, c.tzone));
    ASSERT_EQ(r.status, 0) << c.record << r.out << r.err;
    const auto t = table();
    ASSERT_EQ(t.size(), 27u) << c.record;
    EXPECT_EQ(t[14].substr(t[14].size() - 29, 12), c.model) << c.record << "\n" << t[14];
    // The JDAY cell keeps the date as read.
    EXPECT_EQ(t[14].substr(7, 7), std::string(c.record).substr(0, 7));
  }
}

TEST_F(TrackprobeRun, BlockCellsBeyondTheGridAreWrittenAsMissingAndTheRunGoesOn) {
  Model m;
  m.centre_col = 2;
  m.centre_row = 10;
  write_model(m);
  const ProcessResult r =
      run("h\n2015200 3600 34.05 -118.25 10.0\n2015200 7200 34.05 -118.25 10.0\n", options(0));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto t = table();
  ASSERT_EQ(t.size(), 2u + 50u);  // both observations written
  EXPECT_EQ(t[2].substr(59, 7), "  0,  8");
  EXPECT_NE(t[2].find(", -0.9999E+37,O3"), std::string::npos) << t[2];
  EXPECT_NE(t[2 + 5].find(",  0.1234E+02,O3"), std::string::npos) << t[2 + 5];  // column 1 is inside
  EXPECT_NE(log().find("lie outside the model grid: written as missing values"), std::string::npos);
}

TEST_F(TrackprobeRun, SettingAndFileFailuresStopWithStatusTwo) {
  Model m;
  write_model(m);
  write_file(dir.file("obs.txt"), "h\n");
  struct Case {
    const char* variable;
    std::optional<std::string> value;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"gname", std::nullopt, "Error in getting grid name!"},
      {"gname", "", "Error in getting grid name!"},
      {"input_data", std::nullopt, "Error in getting input data file name!"},
      {"output_data", "", "Error in getting output data file name!"},
      {"numberobs", std::nullopt, "Error in getting NOBS!"},
      {"nlayers", std::nullopt, "Error in getting NLAY_MET!"},
      {"tzone", "", "Error in getting PST_SFT!"},
      {"aglopt", std::nullopt, "Error in getting AGL flag!"},
      {"OBSFILE", dir.file("missing.txt"), "ERROR in opening input data file!"},
      {"TABLE", dir.file("no/such/dir/table.csv"), "ERROR in opening output data file!"},
  };
  for (const Case& c : cases) {
    ProcessOptions o = options(0);
    if (c.value)
      o.set_env[c.variable] = *c.value;
    else {
      o.set_env.erase(c.variable);
      o.unset_env.push_back(c.variable);
    }
    const ProcessResult r = launch(o);
    EXPECT_EQ(r.status, 2) << c.variable;
    EXPECT_NE(r.out.find(" " + c.message), std::string::npos) << c.variable << ": " << r.out;
  }
  // The model files go through the exit routine.
  ProcessOptions o = options(0);
  o.set_env["vora_conc"] = dir.file("none.nc");
  const ProcessResult r = launch(o);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(log().find("Could not open file \"vora_conc       \" for input"), std::string::npos) << log();
  // A numeric setting that is not a number ends the run abnormally.
  o = options(0);
  o.set_env["numberobs"] = "three";
  EXPECT_NE(launch(o).status, 0);
}

TEST_F(TrackprobeRun, SampleDatasetRunMatchesTheSampleFormulas) {
  ProcessOptions o;
  o.set_env = {{"vora_conc", dir.file("conc.nc")}, {"metcro_3d", dir.file("met.nc")},
               {"gridcro_2d", dir.file("grid.nc")}, {"LOGFILE", dir.file("make.log")}};
  const ProcessResult made =
      run_process({VANTA_MAKE_SAMPLE_EXE, dir.file("GRIDDESC"), dir.file("obs.txt")}, o);
  ASSERT_EQ(made.status, 0) << made.out << made.err;

  o = options(3, 0, 0);
  o.set_env["gname"] = "SAMPLE_12KM";
  o.set_env["nlayers"] = std::to_string(sample::NLAYS);
  const ProcessResult r = launch(o);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto t = table();

  // Independent placement: the same Lambert projection on GRS 1980.
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* lcc = proj_create(ctx, "+proj=lcc +lat_1=33 +lat_2=45 +lon_0=-97 +lat_0=40 +ellps=GRS80 +units=m +no_defs");
  ASSERT_NE(lcc, nullptr);

  std::istringstream track(read_file(dir.file("obs.txt")));
  std::string line;
  std::getline(track, line);
  std::size_t next = 2;
  int inside = 0;
  while (std::getline(track, line)) {
    std::istringstream rec(line);
    int jday, utc;
    float lat, lon, height, o1, o2, o3;
    rec >> jday >> utc >> lat >> lon >> height >> o1 >> o2 >> o3;
    const PJ_COORD xy = proj_trans(lcc, PJ_FWD, proj_coord(proj_torad(lon), proj_torad(lat), 0, 0));
    const float x = static_cast<float>((xy.xy.x - sample::XORIG) / sample::XCELL + 1.0) - 0.5f;
    const float y = static_cast<float>((xy.xy.y - sample::YORIG) / sample::XCELL + 1.0) - 0.5f;
    const int col = static_cast<int>(std::lround(x)), row = static_cast<int>(std::lround(y));
    if (col < 1 || col > sample::NCOLS || row < 1 || row > sample::NROWS) continue;
    ++inside;
    const int hour = static_cast<int>(std::lround(utc / 3600.0f));
    double agl = height - sample::ht(col, row);
    if (agl <= 0) agl = 1.0;
    int layer = 1;
    for (int k = 1; k < sample::NLAYS; ++k)
      if (sample::zf(col, row, k, hour) < agl && agl <= sample::zf(col, row, k + 1, hour)) layer = k + 1;
    if (agl > sample::zf(col, row, sample::NLAYS, hour)) layer = sample::NLAYS;
    for (std::size_t v = 0; v < sample::SPECIES.size(); ++v) {
      for (int c = col - 2; c <= col + 2; ++c) {
        for (int rr = row - 2; rr <= row + 2; ++rr) {
          ASSERT_LT(next, t.size());
          const std::string& got = t[next++];
          std::vector<std::string> cells;
          std::stringstream ss(got);
          std::string cell;
          while (std::getline(ss, cell, ',')) cells.push_back(cell);
          ASSERT_EQ(cells.size(), 15u) << got;
          EXPECT_EQ(std::stoi(cells[0]), utc);
          EXPECT_EQ(std::stoi(cells[6]), c) << got;
          EXPECT_EQ(std::stoi(cells[7]), rr) << got;
          EXPECT_EQ(std::stoi(cells[8]), layer) << got;
          EXPECT_NEAR(std::stod(cells[5]), agl, 1e-3) << got;
          const double expected = sample::conc(static_cast<int>(v), c, rr, layer, hour);
          EXPECT_NEAR(std::stod(cells[13]), expected, 5e-4 * std::fabs(expected)) << got;
          EXPECT_EQ(cells[14], vanta::pad(sample::SPECIES[v], 16));
        }
      }
    }
  }
  EXPECT_EQ(next, t.size());
  EXPECT_GE(inside, 10);
  proj_destroy(lcc);
  proj_context_destroy(ctx);
}

// The grid named by gname must place points as the concentration file's
// grid does (fault: a grid with a shifted origin sampled the wrong cells
// with status 0).  Its size may differ.
TEST_F(TrackprobeRun, GridNamedByGnameMustPlacePointsAsTheModelGridDoes) {
  Model m;  // 20 x 20 cells of 4 km, origin (-38000, -38000)
  write_model(m);
  write_terrain(m, dir.file("terrain_30x25.nc"), 30, 25);
  struct Case {
    const char* what;
    std::string coord;     // the coordinate system's line
    std::string grid;      // the grid's line after its coordinate-system name
    std::string mismatch;  // the end of the line on standard error; empty: the run goes on
  };
  const std::string lcc = "2 30 60 -118.25 -118.25 34.05";
  const std::string same = "-38000 -38000 4000 4000 20 20 1";
  const std::vector<Case> cases = {
      {"the same grid", lcc, same, ""},
      {"origin within a millionth", lcc, "-38000.03 -37999.97 4000 4000 20 20 1", ""},
      {"more columns and rows", lcc, "-38000 -38000 4000 4000 30 25 1", ""},
      {"origin shifted by half a cell", lcc, "-36000 -38000 4000 4000 20 20 1", "XORIG -36000.0 against -38000.0"},
      {"origin shifted north", lcc, "-38000 -37900 4000 4000 20 20 1", "YORIG -37900.0 against -38000.0"},
      {"other cell height", lcc, "-38000 -38000 4000 4400 20 20 1", "YCELL 4400.0 against 4000.0"},
      {"other first parallel", "2 31 60 -118.25 -118.25 34.05", same, "P_ALP 31.0 against 30.0"},
      {"other centre latitude", "2 30 60 -118.25 -118.25 35", same, "YCENT 35.0 against 34.05"},
  };
  for (const Case& c : cases) {
    write_file(dir.file("GRIDDESC2"),
               "grids\n'OTHERLCC'\n" + c.coord + "\n' '\n'OTHER'\n'OTHERLCC' " + c.grid + "\n' '\n");
    ProcessOptions o = options(0);
    o.set_env["GRIDDESC"] = dir.file("GRIDDESC2");
    o.set_env["gname"] = "OTHER";
    if (c.grid.find(" 30 25 ") != std::string::npos) o.set_env["gridcro_2d"] = dir.file("terrain_30x25.nc");
    if (!c.mismatch.empty()) write_file(dir.file("table.csv"), "earlier\n");
    const ProcessResult r = run("h\n2015200 3600 34.05 -118.25 10.0\n", o);
    if (c.mismatch.empty()) {
      EXPECT_EQ(r.status, 0) << c.what << r.out << r.err;
      EXPECT_EQ(table().size(), 27u) << c.what;
      continue;
    }
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(r.err, "trackprobe: grid \"OTHER\" (gname) does not place points as the grid of vora_conc: " +
                         c.mismatch + "\n")
        << c.what;
    EXPECT_NE(log().find(c.mismatch), std::string::npos) << c.what;
    EXPECT_EQ(table(), std::vector<std::string>{"earlier"}) << c.what;  // not even the header: the earlier table
    EXPECT_EQ(r.out.find("jtime_utc"), std::string::npos) << c.what;
  }
}

// The end-of-run summary counts every record read, and a record that runs
// on past its line is reported once in the log (fault: a numberobs larger
// than the lines hold lost half the records without a word).
TEST_F(TrackprobeRun, SummaryCountsTheRecordsAndReportsRecordsThatRunOn) {
  Model m;
  m.species = {"O3", "NO2"};
  m.centre_col = 2;  // the block of an observation at the centre has column 0 beyond the grid
  write_model(m);
  const std::string inside = "2015200 3600 34.05 -118.25 10.0 1.0\n";   // 5 of 25 cells beyond the grid
  const std::string outside = "2015200 3600 0.0 0.0 10.0 1.0\n";
  const std::string split = "2015200 3600 34.05 -118.25\n10.0 1.0\n";  // one record on two lines
  struct Case {
    const char* what;
    int nobs;
    std::string observations;
    long read, used, outside, run_on, missing;
    long first_run_on;  // the line the warning names
    bool incomplete;
  };
  const std::vector<Case> cases = {
      {"no records", 1, "h\n", 0, 0, 0, 0, 0, 0, false},
      {"inside and outside", 1, "h\n" + inside + outside + inside, 3, 2, 1, 0, 20, 0, false},
      {"records on two lines", 1, "h\n" + inside + split + split, 3, 3, 0, 2, 30, 3, false},
      // Each record takes its line and the date of the next as its second
      // observed value; the rest of that line is lost.
      {"numberobs larger than the lines hold", 2, "h\n" + inside + inside + inside + inside, 2, 2, 0, 2, 20, 2,
       false},
      {"incomplete last record", 1, "h\n" + inside + "2015200 3600\n", 1, 1, 0, 0, 10, 0, true},
  };
  for (const Case& c : cases) {
    const ProcessResult r = run(c.observations, options(c.nobs));
    ASSERT_EQ(r.status, 0) << c.what << r.out << r.err;
    std::string line = std::to_string(c.read) + " observation records read, " + std::to_string(c.used) +
                       " used, " + std::to_string(c.outside) + " skipped (outside the grid); " +
                       std::to_string(c.run_on) + " ran on past their line; " + std::to_string(c.missing) +
                       " missing values written";
    if (c.incomplete) line += "; an incomplete last record dropped";
    EXPECT_EQ(r.err, "trackprobe: " + line + "\n") << c.what;
    const std::string text = log();
    EXPECT_NE(text.find("     " + line + "\n"), std::string::npos) << c.what << text;
    EXPECT_EQ(table().size(), 2u + static_cast<std::size_t>(c.used) * 25u * m.species.size()) << c.what;
    std::size_t warnings = 0;
    for (std::size_t at = text.find("runs on to line"); at != std::string::npos; at = text.find("runs on to line", at + 1))
      ++warnings;
    EXPECT_EQ(warnings, c.run_on > 0 ? 1u : 0u) << c.what;
    if (c.run_on > 0) {
      EXPECT_NE(text.find("The observation record on line " + std::to_string(c.first_run_on) + " runs on to line " +
                          std::to_string(c.first_run_on + 1) + ": a record holds 5 + numberobs = " +
                          std::to_string(5 + c.nobs) + " values"),
                std::string::npos)
          << c.what << text;
    }
  }
}

// The block is read in one window request per variable.  Every value in
// the table must be the one a single-cell read gives: between two steps
// (interpolated) and with part of the block beyond the grid's corner.
TEST_F(TrackprobeRun, BlockValuesAreThoseOfSingleCellReads) {
  Model m;
  m.species = {"O3", "NO2", "CO"};
  m.centre_col = 2;   // columns 0 .. 4: column 0 beyond the grid
  m.centre_row = 19;  // rows 17 .. 21: row 21 beyond the grid
  m.step_hours = 2;
  m.nsteps = 13;
  m.conc = [](int v, int c, int r, int l, int h) {
    return 1000.0 / 3.0 * std::sin(1.0 + v + 0.37 * c + 0.11 * r + 0.05 * l + 0.3 * h) + 0.001 * h;
  };
  write_model(m);
  // Hours 1 and 5 lie between two steps; hour 6 is a step.
  const ProcessResult r = run("h\n2015200 3600 34.05 -118.25 10.0\n2015200 18000 34.05 -118.25 150.0\n"
                              "2015200 21600 34.05 -118.25 350.0\n",
                              options(0));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const auto t = table();
  ASSERT_EQ(t.size(), 2u + 3u * 25u * 3u);

  TempDir scratch;
  FreshLibrary lib(scratch);
  ScopedEnv conc("vora_conc", dir.file("conc.nc"));
  ASSERT_TRUE(vanta::open3("vora_conc", vanta::FSREAD3, "TEST"));
  int outside = 0;
  for (std::size_t i = 2; i < t.size(); ++i) {
    std::vector<std::string> cells;
    std::stringstream ss(t[i]);
    for (std::string cell; std::getline(ss, cell, ',');) cells.push_back(cell);
    ASSERT_EQ(cells.size(), 12u) << t[i];
    const int utc = std::stoi(cells[0]), col = std::stoi(cells[6]), row = std::stoi(cells[7]),
              layer = std::stoi(cells[8]);
    const int time = static_cast<int>(std::lround(utc / 3600.0f)) * 10000;
    const std::string name(vanta::trim(cells[11]));
    if (col < 1 || col > m.ncols || row < 1 || row > m.nrows) {
      EXPECT_EQ(cells[10], " -0.9999E+37") << t[i];
      ++outside;
      continue;
    }
    float single = 0;
    ASSERT_TRUE(vanta::interpx("vora_conc", name, "TEST", col, col, row, row, layer, layer, 2015200, time, &single));
    EXPECT_EQ(cells[10], vanta::fmt_e(single, 12, 4)) << t[i];
    // The same value, to the bit, from a window over the block's cells inside the grid.
    const int c0 = 1, c1 = 4, r0 = 17, r1 = 20;
    float window[16];
    ASSERT_TRUE(vanta::interpx("vora_conc", name, "TEST", c0, c1, r0, r1, layer, layer, 2015200, time, window));
    const float from_window = window[(row - r0) * (c1 - c0 + 1) + (col - c0)];
    EXPECT_EQ(std::memcmp(&from_window, &single, sizeof single), 0) << t[i];
  }
  EXPECT_EQ(outside, 3 * 3 * 9);  // per observation and variable: column 0 and row 21, 9 cells
  ASSERT_TRUE(vanta::close3("vora_conc"));
}

// A failed write of the table ends the run with status 2 and one line on
// standard error, and leaves no table that could pass for a complete one
// (fault: a full device gave status 0 and an empty table).
TEST_F(TrackprobeRun, AFailedWriteOfTheTableEndsTheRunAndLeavesNoTable) {
  Model m;
  write_model(m);
  std::string observations = "h\n";
  for (int i = 0; i < 200; ++i) observations += "2015200 3600 34.05 -118.25 10.0\n";  // 5000 lines, 500 KB
  write_file(dir.file("obs.txt"), observations);
  struct Case {
    const char* what;
    std::string table;  // the path the table goes to
    int limit_blocks;   // file-size limit of the run (512-byte blocks); 0: none
    bool old_table;     // a table of an earlier run is there
    std::string error;
  };
  const std::vector<Case> cases = {
      {"full device", "/dev/full", 0, false, "No space left on device"},
      {"file-size limit", dir.file("table.csv"), 128, false, "File too large"},
      {"file-size limit over an earlier table", dir.file("table.csv"), 128, true, "File too large"},
  };
  for (const Case& c : cases) {
    ProcessOptions o = options(0);
    o.set_env["TABLE"] = c.table;
    if (c.old_table) write_file(dir.file("table.csv"), std::string(200000, 'x') + "\n");
    std::remove(dir.file("trackprobe.log").c_str());
    // The limit applies to the program alone; the signal it raises is
    // ignored so that the write fails with its error instead.
    const std::string limit = c.limit_blocks > 0 ? "ulimit -f " + std::to_string(c.limit_blocks) + "; " : "";
    const ProcessResult r =
        run_process({"/bin/sh", "-c", limit + "trap '' XFSZ; exec \"$0\"", VANTA_TRACKPROBE_EXE}, o);
    EXPECT_EQ(r.status, 2) << c.what << r.err;
    EXPECT_EQ(r.err, "trackprobe: cannot write the output table \"" + c.table + "\": " + c.error + "\n") << c.what;
    // No part of the table is left; an earlier table stays as it was.
    if (c.old_table) {
      EXPECT_EQ(read_file(dir.file("table.csv")), std::string(200000, 'x') + "\n") << c.what;
    } else {
      EXPECT_FALSE(std::filesystem::exists(dir.file("table.csv"))) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("table.csv.part"))) << c.what;
  }
  // The same run without a limit writes the whole table.
  const ProcessResult r = launch(options(0));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(table().size(), 2u + 200u * 25u);
}

}  // namespace
