// Bad input for both programs, run as processes: every failure gives its
// message and exit status, ends by itself (no signal), and leaves no output
// file where the run stops before its output exists.  The failures the
// program suites already exercise are not repeated here.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/support.hpp"
#include "trackprobe/sample_model.hpp"

namespace {

namespace fs = std::filesystem;
using vanta::test::ProcessOptions;
using vanta::test::ProcessResult;
using vanta::test::read_file;
using vanta::test::run_process;
using vanta::test::split_lines;
using vanta::test::TempDir;
using vanta::test::write_file;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---------------------------------------------------------------- firegrid

std::string line(const std::string& label, const std::string& value) {
  std::string l = label;
  l.resize(20, ' ');
  return l + value + "\n";
}

struct FiregridCase {
  const char* what;
  std::vector<std::string> dialogue;  // value texts of the lines given
  std::string detections;             // written unless the path is replaced
  std::string message;                // in the one diagnostic
  bool on_stderr = true;              // false: the exit routine's lines in the log
  std::string left = "";              // a file the run may leave: a readable file without steps
};

// Time steps of a netCDF file; -1 when it cannot be read.
long steps_of(const std::string& path) {
  int ncid = 0, unlimited = -1;
  std::size_t steps = 0;
  if (nc_open(path.c_str(), NC_NOWRITE, &ncid) != NC_NOERR) return -1;
  const bool ok = nc_inq_unlimdim(ncid, &unlimited) == NC_NOERR && unlimited >= 0 &&
                  nc_inq_dimlen(ncid, unlimited, &steps) == NC_NOERR;
  nc_close(ncid);
  return ok ? static_cast<long>(steps) : -1;
}

class FiregridBadInput : public ::testing::Test {
 protected:
  // A run's dialogue from its value texts ("<hms>" stands for the detection
  // file, written with `detections`); the log is new at every run.
  ProcessOptions options(const std::vector<std::string>& dialogue, const std::string& detections) {
    const std::string hms = dir.file("hms.txt");
    write_file(hms, detections);
    std::string text;
    for (std::size_t i = 0; i < dialogue.size(); ++i)
      text += line("line " + std::to_string(i + 1), dialogue[i] == "<hms>" ? hms : dialogue[i]);
    ProcessOptions o;
    o.stdin_text = text;
    o.set_env["FIRE_OUT"] = dir.file("fire.nc");
    o.set_env["LOGFILE"] = dir.file("fire.log");
    o.cwd = dir.path().string();
    std::remove(dir.file("fire.log").c_str());
    return o;
  }

  ProcessResult run(const FiregridCase& c) { return run_process({VANTA_FIREGRID_EXE}, options(c.dialogue, c.detections)); }

  // Files of the run's folder other than its inputs and log.
  std::vector<std::string> stray_files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      if (name != "hms.txt" && name != "fire.log" && name != "folder") out.push_back(name);
    }
    return out;
  }

  TempDir dir;
};

TEST_F(FiregridBadInput, EveryFailureStopsWithStatusTwoBeforeAnyOutputExists) {
  const std::string date = "2011 07 15", size = "4 3 1", spacing = "12 0 0", proj = "-97 40 33 45";
  fs::create_directory(dir.file("folder"));
  const std::vector<FiregridCase> cases = {
      {"empty standard input", {}, "h\n", "standard input ended before dialogue line 1"},
      {"input ends before line 6", {date, size, spacing, proj, "FIRE_OUT"}, "h\n",
       "standard input ended before dialogue line 6"},
      {"fraction in the key date", {"2011.5 7 15", size, spacing, proj, "FIRE_OUT", "<hms>"}, "h\n",
       "dialogue line 1: cannot read \"2011.5\" as an integer"},
      // Found by fuzzing: a year of seven digits overflowed the YYYYMMDD number.
      {"key date beyond 32 bits", {"2012011 07 15", size, spacing, proj, "FIRE_OUT", "<hms>"}, "h\n",
       "dialogue line 1: key date 2012011 7 15 is out of range"},
      {"three numbers on the projection line", {date, size, spacing, "-97 40 33", "FIRE_OUT", "<hms>"}, "h\n",
       "dialogue line 4: 4 values expected, found 3"},
      {"text on the spacing line", {date, size, "12 0 north", proj, "FIRE_OUT", "<hms>"}, "h\n",
       "dialogue line 3: cannot read \"north\" as a real number"},
      {"no input path", {date, size, spacing, proj, "FIRE_OUT", ""}, "h\n", "no input file path given"},
      {"input path is a folder", {date, size, spacing, proj, "FIRE_OUT", dir.file("folder")}, "h\n",
       "header line"},
      {"header line only cut short", {date, size, spacing, proj, "FIRE_OUT", "<hms>"}, "", "no header line"},
      {"integer overflow in a record", {date, size, spacing, proj, "FIRE_OUT", "<hms>"}, "h\n1 99999999999 2\n",
       "line 2: cannot read \"99999999999\" as an integer"},
      {"real where the row goes", {date, size, spacing, proj, "FIRE_OUT", "<hms>"}, "h\n1 2.5 2\n",
       "line 2: cannot read \"2.5\" as an integer"},
      // Control bytes of the offending text are shown escaped; the line is whole.
      {"a zero byte in a record", {date, size, spacing, proj, "FIRE_OUT", "<hms>"},
       std::string("h\n1 2\0x 2\n", 10), "line 2: cannot read \"2\\x00x\" as an integer"},
      // The output file is the library's to refuse.  An empty grid fails
      // its creation; a logical name of more than 16 characters is taken as
      // a path at the opening but refused by the write, and the file made
      // for it under its partial name is removed: nothing is left.
      {"grid without columns", {date, "0 3 1", spacing, proj, "FIRE_OUT", "<hms>"}, "h\n1 1 1\n",
       "Could not open file \"FIRE_OUT\" for output", false},
      {"output name too long", {date, size, spacing, proj, "OUTPUT_NAME_TOO_LONG", "<hms>"}, "h\n1 1 1\n",
       "Error writing FIREDETECTfrom file OUTPUT_NAME_TOO_LONG", false},
  };
  for (const auto& c : cases) {
    const ProcessResult r = run(c);
    EXPECT_EQ(r.status, 2) << c.what << "\n" << r.out << r.err;
    if (c.on_stderr) {
      const auto err = split_lines(r.err);
      ASSERT_EQ(err.size(), 1u) << c.what << ": " << r.err;
      EXPECT_EQ(err[0].rfind("firegrid: ", 0), 0u) << c.what << ": " << err[0];
      EXPECT_TRUE(has(err[0], c.message)) << c.what << ": " << err[0];
    } else {
      const std::string log = read_file(dir.file("fire.log"));
      EXPECT_TRUE(has(log, "*** ERROR ABORT in subroutine FIREGRID\n     " + c.message + "\n")) << c.what;
    }
    if (c.left.empty()) {
      EXPECT_EQ(stray_files(), std::vector<std::string>{}) << c.what;
    } else {
      EXPECT_EQ(stray_files(), std::vector<std::string>{c.left}) << c.what;
      EXPECT_EQ(steps_of(dir.file(c.left)), 0) << c.what;
      std::remove(dir.file(c.left).c_str());
    }
  }
}

// A full disk (a file-size limit on the run) or a full standard output ends
// the run with status 2 and a message; the output file left, if any, shows
// no time step, as the file's header is completed last.
TEST_F(FiregridBadInput, FullDiskOrFullStandardOutputEndsWithStatusTwo) {
  const std::vector<std::string> dialogue = {"2011 07 15", "300 250 1", "12 0 0", "-97 40 33 45", "FIRE_OUT", "<hms>"};
  struct Case {
    const char* what;
    std::string shell;  // run before the program
    std::string message;
    bool in_log;        // false: on standard error
  };
  // Each variable of the 300 x 250 grid takes 300 KB.
  const std::vector<Case> cases = {
      {"limit within the header", "ulimit -f 4", "Could not open file \"FIRE_OUT\" for output", true},
      {"limit within the first variable", "ulimit -f 200", "Error writing FIREDETECTfrom file FIRE_OUT", true},
      {"limit within the second variable", "ulimit -f 1000", "Error writing FIREDETECTfrom file FIRE_OUT", true},
      {"limit at the last bytes", "ulimit -f 1190", "Error writing FIREDETECTfrom file FIRE_OUT", true},
      {"standard output on a full device", "exec >/dev/full", "firegrid: cannot write standard output", false},
  };
  for (const Case& c : cases) {
    const ProcessOptions o = options(dialogue, "h\n1 1 2\n300 250 3\n");
    std::remove(dir.file("fire.nc").c_str());
    // The signal a file-size limit raises is ignored so that the write
    // fails with its error.
    const ProcessResult r =
        run_process({"/bin/sh", "-c", c.shell + "; trap '' XFSZ; exec \"$0\"", VANTA_FIREGRID_EXE}, o);
    EXPECT_EQ(r.status, 2) << c.what << "\n" << r.err;
    if (c.in_log) {
      EXPECT_TRUE(has(read_file(dir.file("fire.log")), "*** ERROR ABORT in subroutine FIREGRID\n     " + c.message))
          << c.what;
      if (fs::exists(dir.file("fire.nc"))) {
        EXPECT_LE(steps_of(dir.file("fire.nc")), 0) << c.what;
      }
    } else {
      // Checked before the output file is made.
      EXPECT_EQ(r.err, c.message + "\n") << c.what;
      EXPECT_FALSE(fs::exists(dir.file("fire.nc"))) << c.what;
    }
  }
}

// -------------------------------------------------------------- trackprobe

// The sample model day, written once for the suite by the example program.
class TrackprobeBadInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    model = new TempDir;
    ProcessOptions o;
    o.set_env = {{"vora_conc", model->file("conc.nc")},
                 {"metcro_3d", model->file("met.nc")},
                 {"gridcro_2d", model->file("grid.nc")},
                 {"LOGFILE", model->file("make.log")}};
    const ProcessResult r =
        run_process({VANTA_MAKE_SAMPLE_EXE, model->file("GRIDDESC"), model->file("track.txt")}, o);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // A second description: a polar grid, a grid whose coordinate system
    // is missing, and one whose centre latitude no angle can hold.
    write_file(model->file("GRIDDESC2"),
               "! more grids\n"
               "'POLAR'\n6 1.0 45.0 -98.0 -98.0 90.0\n"
               "'FAR'\n2 33. 45. -97. -97. 4444444440.\n' '\n"
               "'POLAR_GRID'\n'POLAR' 0. 0. 12000. 12000. 40 30 1\n"
               "'ORPHAN_GRID'\n'NOWHERE' 0. 0. 12000. 12000. 40 30 1\n"
               "'FAR_GRID'\n'FAR' -240000. -180000. 12000. 12000. 40 30 1\n' '\n");
    // The sample's description ending inside a quoted grid name.
    std::string broken = read_file(model->file("GRIDDESC"));
    broken.replace(broken.rfind("' '"), std::string::npos, "'BROKEN\n");
    write_file(model->file("GRIDDESC3"), broken);
  }
  static void TearDownTestSuite() {
    delete model;
    model = nullptr;
  }

  // Inside the sample grid at the projection centre, 500 m up, one value.
  static constexpr const char* INSIDE = "2015200 36000 40.0 -97.0 500.0 1.5\n";

  ProcessOptions options() const {
    ProcessOptions o;
    o.set_env = {{"gname", "SAMPLE_12KM"},
                 {"input_data", "OBSFILE"},
                 {"output_data", "TABLE"},
                 {"numberobs", "1"},
                 {"nlayers", std::to_string(sample::NLAYS)},
                 {"tzone", "0"},
                 {"aglopt", "1"},
                 {"OBSFILE", dir.file("obs.txt")},
                 {"TABLE", dir.file("table.csv")},
                 {"GRIDDESC", model->file("GRIDDESC")},
                 {"vora_conc", model->file("conc.nc")},
                 {"metcro_3d", model->file("met.nc")},
                 {"gridcro_2d", model->file("grid.nc")},
                 {"LOGFILE", dir.file("run.log")}};
    o.cwd = dir.path().string();
    return o;
  }

  ProcessResult launch(const ProcessOptions& o, const std::string& observations) {
    write_file(dir.file("obs.txt"), observations);
    std::remove(dir.file("run.log").c_str());
    std::remove(dir.file("table.csv").c_str());
    return run_process({VANTA_TRACKPROBE_EXE}, o);
  }

  // The same over the table of an earlier run, longer than anything this
  // run writes.
  ProcessResult launch_over_old_table(const ProcessOptions& o, const std::string& observations) {
    write_file(dir.file("obs.txt"), observations);
    std::remove(dir.file("run.log").c_str());
    std::string old;
    for (int i = 0; i < 20000; ++i) old += "an old table line " + std::to_string(i) + "\n";
    write_file(dir.file("table.csv"), old);
    return run_process({VANTA_TRACKPROBE_EXE}, o);
  }

  // True when no line of an earlier run's table is left.
  bool nothing_old() const { return !has(read_file(dir.file("table.csv")), "an old table line"); }

  bool table_exists() const { return fs::exists(dir.file("table.csv")); }
  std::vector<std::string> table() const { return split_lines(read_file(dir.file("table.csv"))); }
  std::string log() const { return fs::exists(dir.file("run.log")) ? read_file(dir.file("run.log")) : ""; }

  static TempDir* model;
  TempDir dir;
};

TempDir* TrackprobeBadInput::model = nullptr;

TEST_F(TrackprobeBadInput, SettingsStopTheRunBeforeTheTableIsOpened) {
  struct Case {
    const char* variable;
    std::optional<std::string> value;  // nullopt: not set
    std::string message;
    bool on_stdout;  // false: the abnormal end's line on standard error
  };
  const std::vector<Case> cases = {
      {"input_data", "", "Error in getting input data file name!", true},
      {"output_data", std::nullopt, "Error in getting output data file name!", true},
      {"numberobs", "", "Error in getting NOBS!", true},
      {"nlayers", "", "Error in getting NLAY_MET!", true},
      {"tzone", std::nullopt, "Error in getting PST_SFT!", true},
      {"aglopt", "", "Error in getting AGL flag!", true},
      {"numberobs", "2.5", "setting numberobs: cannot read \"2.5\" as an integer", false},
      {"nlayers", "six", "setting nlayers: cannot read \"six\" as an integer", false},
      {"tzone", "+", "setting tzone: cannot read \"+\" as an integer", false},
      {"aglopt", "99999999999", "setting aglopt: cannot read \"99999999999\" as an integer", false},
      // Writing the table would destroy the observations.
      {"TABLE", dir.file("obs.txt"), "the output table \"" + dir.file("obs.txt") + "\" is the observation file",
       false},
      {"OBSFILE", dir.path().string(), "cannot read the observation file: Is a directory", false},
  };
  for (const Case& c : cases) {
    ProcessOptions o = options();
    if (c.value) {
      o.set_env[c.variable] = *c.value;
    } else {
      o.set_env.erase(c.variable);
      o.unset_env.push_back(c.variable);
    }
    const ProcessResult r = launch(o, std::string("h\n") + INSIDE);
    EXPECT_EQ(r.status, 2) << c.variable << "\n" << r.out << r.err;
    if (c.on_stdout) {
      EXPECT_TRUE(has(r.out, " " + c.message + "\n")) << c.variable << ": " << r.out;
      EXPECT_EQ(r.err, "") << c.variable;
    } else {
      EXPECT_EQ(r.err, "trackprobe: " + c.message + "\n") << c.variable;
    }
    EXPECT_FALSE(table_exists()) << c.variable;
    EXPECT_EQ(read_file(dir.file("obs.txt")), std::string("h\n") + INSIDE) << c.variable;
  }
}

// Each run goes over the table of an earlier run: one that fails leaves
// the earlier table as it was, one that ends well replaces it whole.
TEST_F(TrackprobeBadInput, ObservationFileFailuresKeepTheEarlierTable) {
  struct Case {
    const char* what;
    std::string observations;
    int status;
    std::string err;
    std::size_t table_lines;  // the two header lines and the data lines, of a run that ends well
  };
  const std::string inside = INSIDE;
  const std::size_t block = 25 * sample::SPECIES.size();
  const std::vector<Case> cases = {
      {"empty file", "", 2, "trackprobe: the observation file has no header line\n", 2},
      {"bad value in the second record", "h\n" + inside + "2015200 36000 40.0 -97.0 x 1.0\n", 2,
       "trackprobe: observation file line 3: cannot read \"x\"\n", 2 + block},
      {"fraction for the date", "h\n2015200.5 36000 40.0 -97.0 500.0 1.0\n", 2,
       "trackprobe: observation file line 2: cannot read \"2015200.5\"\n", 2},
      {"a zero byte in a value", std::string("h\n2015200 36000 4\0\x1b 0 -97.0 500.0 1.0\n", 38), 2,
       "trackprobe: observation file line 2: cannot read \"4\\x00\\x1B\"\n", 2},
      // An unclosed quote must not take the records after it.
      {"unclosed quote", "h\n" + inside + "2015200 36000 '40.0 -97.0 500.0 1.5\n" + inside, 2,
       "trackprobe: observation file line 3: cannot read \"'40.0 -97.0 500.0 1.5\"\n", 2 + block},
      {"quote in the last record", "h\n" + inside + "2015200 36000 40.0 -97.0 500.0 \"1.5", 2,
       "trackprobe: observation file line 3: cannot read \"\"1.5\"\n", 2 + block},
      {"partial last record", "h\n" + inside + "2015200 36000 40.0\n", 0,
       "trackprobe: 1 observation records read, 1 used, 0 skipped (outside the grid); 0 ran on past their line; "
       "0 missing values written; an incomplete last record dropped\n",
       2 + block},
  };
  for (const Case& c : cases) {
    const ProcessResult r = launch_over_old_table(options(), c.observations);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out << r.err;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(table().size(), c.status == 0 ? c.table_lines : 20000u) << c.what;
    EXPECT_EQ(nothing_old(), c.status == 0) << c.what;
    EXPECT_FALSE(fs::exists(dir.file("table.csv.part"))) << c.what;
  }
}

// The grid is described and checked before the table's first line; the
// model is read record by record.
TEST_F(TrackprobeBadInput, PlacementAndSamplingFailuresEndWithTheirStatus) {
  enum Where { OUT, ERR, LOG, LOG_ONLY };  // LOG_ONLY: a warning, no exit paragraph
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> env;
    std::string observation;
    int status;
    std::string message;
    Where where;
  };
  const std::string g2 = model->file("GRIDDESC2");
  const std::vector<Case> cases = {
      {"grid not described", {{"gname", "NO_SUCH_GRID"}}, INSIDE, 2, " run time error in DSCGRID!\n", OUT},
      {"description file missing", {{"GRIDDESC", dir.file("none")}}, INSIDE, 2, " run time error in DSCGRID!\n",
       OUT},
      {"coordinate system missing", {{"GRIDDESC", g2}, {"gname", "ORPHAN_GRID"}}, INSIDE, 2,
       " run time error in LAMBERT!\n", OUT},
      {"polar grid", {{"GRIDDESC", g2}, {"gname", "POLAR_GRID"}}, INSIDE, 2, " run time error in LAMBERT!\n", OUT},
      // An unclosed quote is an error of the description, not its end.
      {"unclosed quote in the description", {{"GRIDDESC", model->file("GRIDDESC3")}}, INSIDE, 2,
       "reading grid names at line", LOG_ONLY},
      // Found by fuzzing the description reader, where the conversion
      // stopped the process on this angle; the grid check now refuses the
      // grid before any point is converted.
      {"centre latitude beyond 360 degrees", {{"GRIDDESC", g2}, {"gname", "FAR_GRID"}}, INSIDE, 2,
       "YCENT 4444444440.0 against 40.0\n", ERR},
      {"more layers than the meteorology", {{"nlayers", std::to_string(sample::NLAYS + 1)}}, INSIDE, 1,
       "Could not read zf from metcro_3d", LOG},
      {"date not in the meteorology", {}, "2015230 36000 40.0 -97.0 500.0 1.5\n", 1,
       "Could not read zf from metcro_3d", LOG},
      {"terrain file without HT", {{"gridcro_2d", model->file("met.nc")}}, INSIDE, 2,
       "Could not read HT from gridcro_2d", LOG},
      // A one-layer, time-independent concentration file has no layer above
      // the first to sample.
      {"layer beyond the concentrations", {{"vora_conc", model->file("grid.nc")}},
       "2015200 36000 40.0 -97.0 5000.0 1.5\n", 1, "Could not read HT from vora_conc", LOG},
  };
  for (const Case& c : cases) {
    ProcessOptions o = options();
    for (const auto& [name, value] : c.env) o.set_env[name] = value;
    const ProcessResult r = launch_over_old_table(o, "h\n" + c.observation);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out << r.err;
    if (c.where == LOG || c.where == LOG_ONLY) {
      EXPECT_TRUE(has(log(), c.message)) << c.what << ": " << log();
      EXPECT_EQ(has(log(), "*** ERROR ABORT in subroutine probe_3d"), c.where == LOG) << c.what << ": " << log();
    } else if (c.where == ERR) {
      EXPECT_EQ(split_lines(r.err).size(), 1u) << c.what << ": " << r.err;
      EXPECT_TRUE(has(r.err, c.message)) << c.what << ": [" << r.err << "]";
    } else {
      EXPECT_TRUE(has(r.out, c.message)) << c.what << ": " << r.out;
    }
    // The earlier table is left as it was, and no part of this run's.
    EXPECT_EQ(table().size(), 20000u) << c.what;
    EXPECT_FALSE(fs::exists(dir.file("table.csv.part"))) << c.what;
  }
}

}  // namespace
