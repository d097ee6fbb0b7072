// The gridded file a firegrid run leaves behind, read back with the netCDF
// C API: its description, the mean and count grids, the time-step flags.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/dialogue.hpp"
#include "support/support.hpp"

namespace {

using vanta::test::ProcessOptions;
using vanta::test::ProcessResult;
using vanta::test::read_file;
using vanta::test::run_process;
using vanta::test::TempDir;
using vanta::test::write_file;

// A dialogue line: a 20-column label, then the value text.
auto& line = vanta::test::dialogue_line;

// Fixture that runs firegrid in a temporary directory and then opens the netCDF file it wrote to
// check the header attributes and the grids.
class FiregridOutput : public ::testing::Test {
 protected:
  // Writes the detections to hms.txt and feeds the six dialogue lines on standard input in a fixed
  // order. The default spacing is in kilometres: the test below expects 12 to come back as XCELL
  // 12000 and -2556 as XORIG -2556000.
  ProcessResult run(const std::string& size, const std::string& projection, const std::string& detections,
                    const std::string& spacing = "12 -2556 -1728") {
    write_file(dir.file("hms.txt"), detections);
    ProcessOptions o;
    o.stdin_text = line("Key date", "2011 07 15") + line("Grid size", size) + line("Grid spacing", spacing) +
                   line("Projection", projection) + line("Output", "FIRE_OUT") + line("Input", dir.file("hms.txt"));
    // The dialogue names the output only as FIRE_OUT, and this environment entry gives the real
    // path, so out_path() is where the file is found.
    o.set_env["FIRE_OUT"] = out_path();
    o.set_env["LOGFILE"] = dir.file("fire.log");
    // Clears the log of an earlier run, so a test that calls run twice starts each run without an
    // old log.
    std::remove(dir.file("fire.log").c_str());
    return run_process({VANTA_FIREGRID_EXE}, o);
  }

  std::string out_path() const { return dir.file("fire.nc"); }

  // Reads the output file's attributes and variables.
  struct File {
    // Stays -1 until nc_open succeeds.
    int ncid = -1;
    // Failures are recorded with EXPECT instead of ASSERT, so a file that does not open still lets
    // the later reads run and report their own failures.
    explicit File(const std::string& path) { EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &ncid), NC_NOERR); }
    ~File() { nc_close(ncid); }
    // Reads a global attribute; if it is missing, the failure is tagged with the name and 0 comes
    // back.
    int int_att(const char* name) const {
      int v = 0;
      EXPECT_EQ(nc_get_att_int(ncid, NC_GLOBAL, name, &v), NC_NOERR) << name;
      return v;
    }
    double double_att(const char* name) const {
      double v = 0;
      EXPECT_EQ(nc_get_att_double(ncid, NC_GLOBAL, name, &v), NC_NOERR) << name;
      return v;
    }
    // nc_get_var_float fills the whole variable, so n must be its full cell count, for example 12
    // for the 4 x 3 x 1 grid.
    std::vector<float> floats(const char* var, std::size_t n) const {
      int id = 0;
      EXPECT_EQ(nc_inq_varid(ncid, var, &id), NC_NOERR) << var;
      std::vector<float> v(n);
      EXPECT_EQ(nc_get_var_float(ncid, id, v.data()), NC_NOERR) << var;
      return v;
    }
    // Four ints cover one time step: a date and a time for each of the two variables (NVARS is 2).
    std::vector<int> flags() const {
      int id = 0;
      EXPECT_EQ(nc_inq_varid(ncid, "TFLAG", &id), NC_NOERR);
      std::vector<int> v(4);
      EXPECT_EQ(nc_get_var_int(ncid, id, v.data()), NC_NOERR);
      return v;
    }
  };

  // Holds hms.txt, fire.nc and fire.log for the fixture's lifetime.
  TempDir dir;
};

TEST_F(FiregridOutput, HoldsTheMeansCountsAndDescription) {
  const ProcessResult r = run("4 3 1", "-97 40 33 45",
                              "header\n2 1 2\n2 1 4\n2 1 9\n4 3 1.5\n1 1 0.0\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  File f(out_path());
  struct IntAtt {
    const char* name;
    int value;
  };
  // SDATE is year and day of year: 15 July 2011 is 181 + 15 = day 196. TSTEP 240000 is 24 hours
  // written as HHMMSS.
  for (const IntAtt& a : {IntAtt{"FTYPE", 1}, {"SDATE", 2011196}, {"STIME", 0}, {"TSTEP", 240000}, {"NCOLS", 4},
                          {"NROWS", 3}, {"NLAYS", 1}, {"NVARS", 2}, {"NTHIK", 1}, {"GDTYP", 2}})
    EXPECT_EQ(f.int_att(a.name), a.value) << a.name;
  EXPECT_EQ(f.double_att("XCELL"), 12000.0);
  EXPECT_EQ(f.double_att("YCELL"), 12000.0);
  EXPECT_EQ(f.double_att("XORIG"), -2556000.0);
  EXPECT_EQ(f.double_att("YORIG"), -1728000.0);
  // The projection numbers -97 40 33 45 come back as P_GAM and XCENT, YCENT, P_ALP and P_BET, in
  // that order.
  EXPECT_EQ(f.double_att("P_ALP"), 33.0);
  EXPECT_EQ(f.double_att("P_BET"), 45.0);
  EXPECT_EQ(f.double_att("P_GAM"), -97.0);
  EXPECT_EQ(f.double_att("XCENT"), -97.0);
  EXPECT_EQ(f.double_att("YCENT"), 40.0);

  // Cells are stored row by row with the column varying fastest, at index (row-1)*ncols + (col-1).
  // An empty cell holds -9 in CONC and 0 in NUMBER.
  std::vector<float> conc(12, -9.0f), number(12, 0.0f);
  conc[0 * 4 + 1] = 5.0f;  // (2,1): 2, 4 and 9
  number[0 * 4 + 1] = 3.0f;
  conc[2 * 4 + 3] = 1.5f;  // (4,3): the last column and row
  number[2 * 4 + 3] = 1.0f;
  EXPECT_EQ(f.floats("CONC", 12), conc);
  EXPECT_EQ(f.floats("NUMBER", 12), number);
  EXPECT_EQ(f.flags(), (std::vector<int>{2011196, 0, 2011196, 0}));
}

// Once a record has been read, the typed alpha and beta are replaced by ±60 and ±30. The negative
// YCENT gives -60 and -30, and a YCENT of 0 gives 60 and 30. With only a header, the typed 95 and
// 7 stay.
TEST_F(FiregridOutput, StandardParallelsDefaultAfterARecordIsRead) {
  struct Case {
    const char* projection;
    const char* detections;
    double alpha, beta;
  };
  const std::vector<Case> cases = {
      {"-97 -20 95 0", "h\n1 1 1\n", -60.0, -30.0},
      {"-97 0 95 0", "h\n1 1 1\n", 60.0, 30.0},
      {"-97 -20 95 7", "h\n", 95.0, 7.0},  // no record read: kept as typed
  };
  for (const Case& c : cases) {
    const ProcessResult r = run("2 2 1", c.projection, c.detections);
    ASSERT_EQ(r.status, 0) << c.projection << r.err;
    File f(out_path());
    EXPECT_EQ(f.double_att("P_ALP"), c.alpha) << c.projection;
    EXPECT_EQ(f.double_att("P_BET"), c.beta) << c.projection;
  }
}

// 1.333 km times 1000 is formed as a float, so XCELL equals that widened float, not exactly
// 1333.0.
TEST_F(FiregridOutput, CellSizeProductIsFormedInSinglePrecision) {
  const ProcessResult r = run("2 2 1", "-97 40 33 45", "h\n", "1.333 0 0");
  ASSERT_EQ(r.status, 0) << r.err;
  File f(out_path());
  EXPECT_EQ(f.double_att("XCELL"), static_cast<double>(1.333f * 1000.0f));
}

// Index 0 is cell (1,1) from the first run and index 5 is cell (2,2) = 1*4+1 from the second. The
// fill value at 0 shows the second run replaced the file rather than adding to it.
TEST_F(FiregridOutput, RerunReplacesTheFile) {
  ASSERT_EQ(run("4 3 1", "-97 40 33 45", "h\n1 1 7\n").status, 0);
  ASSERT_EQ(run("4 3 1", "-97 40 33 45", "h\n2 2 8\n").status, 0);
  File f(out_path());
  const auto conc = f.floats("CONC", 12);
  EXPECT_EQ(conc[0], -9.0f);
  EXPECT_EQ(conc[5], 8.0f);
}

// FIRE_OUT points into a directory that does not exist, so opening the output fails. The message
// names the logical name, not the path.
TEST_F(FiregridOutput, UnwritableOutputEndsWithStatusTwo) {
  write_file(dir.file("hms.txt"), "h\n");
  ProcessOptions o;
  o.stdin_text = line("Key date", "2011 07 15") + line("Grid size", "2 2 1") + line("Grid spacing", "12 0 0") +
                 line("Projection", "-97 40 33 45") + line("Output", "FIRE_OUT") + line("Input", dir.file("hms.txt"));
  o.set_env["FIRE_OUT"] = dir.file("no/such/dir/fire.nc");
  o.cwd = dir.path().string();  // the name below is taken as a path there
  const ProcessResult r = run_process({VANTA_FIREGRID_EXE}, o);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("*** ERROR ABORT in subroutine FIREGRID"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Could not open file \"FIRE_OUT\" for output"), std::string::npos) << r.out;
  // An output name of more than 16 characters is no logical name.
  o.stdin_text = line("Key date", "2011 07 15") + line("Grid size", "2 2 1") + line("Grid spacing", "12 0 0") +
                 line("Projection", "-97 40 33 45") + line("Output", "A_NAME_LONGER_THAN_16") +
                 line("Input", dir.file("hms.txt"));
  // The over-long output name must also end with status 2.
  EXPECT_EQ(run_process({VANTA_FIREGRID_EXE}, o).status, 2);
}

}  // namespace
