// The trackprobe process test fixture: a small model on a Lambert grid
// written through the library, the grid description, the settings, and a
// run of the program in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/support.hpp"
#include "vanta/vanta.hpp"

namespace vanta::test::probe {

// A small model on a Lambert grid whose projection centre (-118.25, 34.05)
// lies at the centre of cell (centre_col, centre_row).
struct Model {
  int ncols = 20, nrows = 20, nlays = 5;
  double cell = 4000.0;
  int centre_col = 10, centre_row = 10;
  std::vector<std::string> species = {"O3"};
  std::function<double(int v, int c, int r, int l, int h)> conc = [](int, int, int, int, int) { return 12.34; };
  std::vector<double> tops = {50, 100, 200, 400, 800};  // layer-top heights above ground
  double terrain = 0.0;
  int sdate = 2015200;  // the first step's date, at 000000
  int nsteps = 25;      // from sdate:000000
  int step_hours = 1;   // time step of the concentrations and layer heights
};

constexpr double LON0 = -118.25, LAT0 = 34.05;

class TrackprobeRun : public ::testing::Test {
 protected:
  static void describe(const Model& m, int nvars, int nlays, int tstep, int sdate = 2015200) {
    vanta::FDESC3 = vanta::FileDescription{};
    auto& d = vanta::FDESC3;
    d.FTYPE = vanta::GRDDED3;
    d.SDATE = sdate;
    d.TSTEP = tstep;
    d.NVARS = nvars;
    d.NCOLS = m.ncols;
    d.NROWS = m.nrows;
    d.NLAYS = nlays;
    d.NTHIK = 1;
    d.GDTYP = 2;
    d.P_ALP = 30;
    d.P_BET = 60;
    d.P_GAM = LON0;
    d.XCENT = LON0;
    d.YCENT = LAT0;
    d.XORIG = -(m.centre_col - 0.5) * m.cell;
    d.YORIG = -(m.centre_row - 0.5) * m.cell;
    d.XCELL = d.YCELL = m.cell;
    d.VGTYP = 2;
    for (int k = 0; k <= nlays; ++k) d.VGLVLS[static_cast<std::size_t>(k)] = 1.0f - 0.1f * static_cast<float>(k);
  }
  static void name(int v, const std::string& n) {
    vanta::FDESC3.VNAME[static_cast<std::size_t>(v)] = vanta::pad(n, 16);
    vanta::FDESC3.UNITS[static_cast<std::size_t>(v)] = vanta::pad("ppb", 16);
    vanta::FDESC3.VTYPE[static_cast<std::size_t>(v)] = vanta::M3REAL;
  }
  static std::vector<float> field(const Model& m, int nlays, const std::function<double(int, int, int)>& f) {
    std::vector<float> out;
    for (int l = 1; l <= nlays; ++l)
      for (int r = 1; r <= m.nrows; ++r)
        for (int c = 1; c <= m.ncols; ++c) out.push_back(static_cast<float>(f(c, r, l)));
    return out;
  }

  // Hours first_hour .. first_hour + nsteps - 1 of the model's concentrations
  // as a file of their own, at path `file`.
  void write_conc_part(const Model& m, const std::string& file, int first_hour, int nsteps) {
    TempDir scratch;
    FreshLibrary lib(scratch);
    ScopedEnv conc("PART", file);
    int date = 2015200, time = 0;
    vanta::nextime(date, time, first_hour * 10000);
    describe(m, static_cast<int>(m.species.size()), m.nlays, 10000, date);
    vanta::FDESC3.STIME = time;
    for (std::size_t v = 0; v < m.species.size(); ++v) name(static_cast<int>(v), m.species[v]);
    ASSERT_TRUE(vanta::open3("PART", vanta::FSCREA3, "TEST"));
    for (int h = first_hour; h < first_hour + nsteps; ++h) {
      for (std::size_t v = 0; v < m.species.size(); ++v) {
        const auto values = field(m, m.nlays, [&](int c, int r, int l) { return m.conc(static_cast<int>(v), c, r, l, h); });
        ASSERT_TRUE(vanta::write3("PART", m.species[v], date, time, values.data()));
      }
      vanta::nextime(date, time, 10000);
    }
    ASSERT_TRUE(vanta::close3("PART"));
  }

  void write_model(const Model& m) {
    TempDir scratch;
    FreshLibrary lib(scratch);
    ScopedEnv conc("vora_conc", dir.file("conc.nc")), met("metcro_3d", dir.file("met.nc")),
        grid("gridcro_2d", dir.file("grid.nc"));
    auto describe = [&](int nvars, int nlays, int tstep) { TrackprobeRun::describe(m, nvars, nlays, tstep, m.sdate); };
    auto field = [&](int nlays, const std::function<double(int, int, int)>& f) { return TrackprobeRun::field(m, nlays, f); };
    const int tstep = 10000 * m.step_hours;
    describe(static_cast<int>(m.species.size()), m.nlays, tstep);
    for (std::size_t v = 0; v < m.species.size(); ++v) name(static_cast<int>(v), m.species[v]);
    ASSERT_TRUE(vanta::open3("vora_conc", vanta::FSCREA3, "TEST"));
    describe(1, static_cast<int>(m.tops.size()), tstep);
    name(0, "ZF");
    ASSERT_TRUE(vanta::open3("metcro_3d", vanta::FSCREA3, "TEST"));
    describe(1, 1, 0);
    name(0, "HT");
    ASSERT_TRUE(vanta::open3("gridcro_2d", vanta::FSCREA3, "TEST"));
    int date = m.sdate, time = 0;
    for (int h = 0; h < m.nsteps; ++h) {
      for (std::size_t v = 0; v < m.species.size(); ++v) {
        const auto values = field(m.nlays, [&](int c, int r, int l) { return m.conc(static_cast<int>(v), c, r, l, h); });
        ASSERT_TRUE(vanta::write3("vora_conc", m.species[v], date, time, values.data()));
      }
      const auto zf = field(static_cast<int>(m.tops.size()),
                            [&](int, int, int l) { return m.tops[static_cast<std::size_t>(l - 1)]; });
      ASSERT_TRUE(vanta::write3("metcro_3d", "ZF", date, time, zf.data()));
      vanta::nextime(date, time, tstep);
    }
    const auto ht = field(1, [&](int, int, int) { return m.terrain; });
    ASSERT_TRUE(vanta::write3("gridcro_2d", "HT", 0, 0, ht.data()));
    for (const char* f : {"vora_conc", "metcro_3d", "gridcro_2d"}) ASSERT_TRUE(vanta::close3(f));

    std::ostringstream g;
    g << "grid description\n'TESTLCC'\n2 30 60 " << LON0 << " " << LON0 << " " << LAT0 << "\n' '\n"
      << "'TESTGRID'\n'TESTLCC' " << -(m.centre_col - 0.5) * m.cell << " " << -(m.centre_row - 0.5) * m.cell << " "
      << m.cell << " " << m.cell << " " << m.ncols << " " << m.nrows << " 1\n' '\n";
    write_file(dir.file("GRIDDESC"), g.str());
  }

  // A terrain file of its own size (flat, height 0) at path `file`.
  void write_terrain(const Model& m, const std::string& file, int ncols, int nrows) {
    TempDir scratch;
    FreshLibrary lib(scratch);
    ScopedEnv terrain("TERRAIN", file);
    Model sized = m;
    sized.ncols = ncols;
    sized.nrows = nrows;
    describe(sized, 1, 1, 0);
    name(0, "HT");
    ASSERT_TRUE(vanta::open3("TERRAIN", vanta::FSCREA3, "TEST"));
    const auto ht = field(sized, 1, [](int, int, int) { return 0.0; });
    ASSERT_TRUE(vanta::write3("TERRAIN", "HT", 0, 0, ht.data()));
    ASSERT_TRUE(vanta::close3("TERRAIN"));
  }

  ProcessOptions options(int nobs, int tzone = 0, int aglopt = 1) const {
    ProcessOptions o;
    o.set_env = {{"gname", "TESTGRID"},
                 {"input_data", "OBSFILE"},
                 {"output_data", "TABLE"},
                 {"numberobs", std::to_string(nobs)},
                 {"nlayers", "5"},
                 {"tzone", std::to_string(tzone)},
                 {"aglopt", std::to_string(aglopt)},
                 {"OBSFILE", dir.file("obs.txt")},
                 {"TABLE", dir.file("table.csv")},
                 {"GRIDDESC", dir.file("GRIDDESC")},
                 {"vora_conc", dir.file("conc.nc")},
                 {"metcro_3d", dir.file("met.nc")},
                 {"gridcro_2d", dir.file("grid.nc")},
                 {"LOGFILE", dir.file("trackprobe.log")}};
    o.cwd = dir.path().string();
    return o;
  }

  // Two days of two species, written as one file (conc.nc) and as two
  // daily files; the options read the daily files as a list.
  ProcessOptions daily_list(Model& m) {
    m.nsteps = 49;
    m.species = {"O3", "NO2"};
    m.conc = [](int v, int c, int r, int l, int h) { return 10.0 * (v + 1) + h + 0.01 * c + 0.001 * r + 0.1 * l; };
    write_model(m);
    write_conc_part(m, dir.file("day1.nc"), 0, 25);
    write_conc_part(m, dir.file("day2.nc"), 24, 25);
    ProcessOptions o = options(1);
    o.set_env["vora_conc"] = "LIST:DAY1,DAY2";
    o.set_env["DAY1"] = dir.file("day1.nc");
    o.set_env["DAY2"] = dir.file("day2.nc");
    return o;
  }

  // Records over the two days of daily_list(), with records the run skips
  // for every reason and records that run on past their line.
  static std::string mixed_observations() {
    std::string obs = "JDAY UTC LAT LONG HEIGHT OBS\n";
    for (int i = 0; i < 36; ++i) {
      const int day = 2015200 + i / 18, utc = (i % 18) * 5000;
      obs += std::to_string(day) + " " + std::to_string(utc) + " " + std::to_string(34.05 + 0.01 * (i % 5)) +
             " -118.25 " + std::to_string(100 + 10 * i) + " " + std::to_string(i) + "\n";
      if (i % 9 == 4) obs += std::to_string(day) + " 90000 34.05 -118.25 150.0 1.0\n";    // UTC not valid
      if (i % 9 == 6) obs += std::to_string(day) + " 3600 95.0 -118.25 150.0 1.0\n";      // no position
      if (i % 9 == 7) obs += std::to_string(day) + " 3600 40.0 -100.0 150.0 1.0\n";       // outside the grid
      if (i % 11 == 3) obs += std::to_string(day) + " 7200 34.05 -118.25\n 150.0 2.0\n";  // runs on
      if (i % 13 == 5) obs += std::to_string(day) + " 3600 34.05 -118.23 150.0 3.0\n";    // block past the edge
    }
    return obs;
  }

  // A record that ends a run, and how one process ends it.
  struct FailingRecord {
    const char* what;
    std::string bad;  // the record
    int status;
    const char* message;
  };
  static std::vector<FailingRecord> failing_records() {
    return {
        {"a step beyond the files", "2015202 36000 34.05 -118.25 150.0 9.0\n", 1, "Could not read zf from metcro_3d"},
        {"a value that is no number", "2015201 3600 34.05 -118.25 high 9.0\n", 2, "cannot read \"high\""},
    };
  }
  // 40 records of the first day of daily_list(), with `bad` before record `at`.
  static std::string observations_failing_at(const std::string& bad, int at) {
    std::string obs = "JDAY UTC LAT LONG HEIGHT OBS\n";
    for (int i = 0; i < 40; ++i) {
      if (i == at) obs += bad;
      obs += "2015200 " + std::to_string(3600 * (i % 20)) + " 34.05 -118.25 150.0 1.0\n";
    }
    return obs;
  }

  static std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  // Whether a run split into chunks left the folder of their files.
  bool chunk_folder_left() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      if (entry.path().filename().string().rfind(".trackprobe-chunks", 0) == 0) return true;
    return false;
  }

  ProcessResult run(const std::string& observations, const ProcessOptions& o) {
    write_file(dir.file("obs.txt"), observations);
    return launch(o);
  }

  // A log file must be new at every run.
  ProcessResult launch(const ProcessOptions& o) {
    std::remove(dir.file("trackprobe.log").c_str());
    return run_process({VANTA_TRACKPROBE_EXE}, o);
  }

  std::vector<std::string> table() const { return split_lines(read_file(dir.file("table.csv"))); }
  std::string log() const { return read_file(dir.file("trackprobe.log")); }

  TempDir dir;
};

}  // namespace vanta::test::probe
