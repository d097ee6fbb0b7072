// trackprobe on native binary copies of its model files: the table must be
// the one the netCDF originals give.  The copies are made through the
// library itself, step by step and variable by variable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/support.hpp"
#include "vanta/vanta.hpp"

namespace {

using vanta::test::FreshLibrary;
using vanta::test::ProcessOptions;
using vanta::test::ProcessResult;
using vanta::test::read_file;
using vanta::test::run_process;
using vanta::test::ScopedEnv;
using vanta::test::TempDir;

// Copies the gridded file named `source` into a new file named `target`
// (whose value may start with "BIN:"): the source is opened read-only and
// described, the target created from that description, and every step of
// every variable read at its own date and time and written.  Real and
// double variables only: the library reads nothing else.
void copy_file(const std::string& source, const std::string& target) {
  ASSERT_TRUE(vanta::open3(source, vanta::FSREAD3, "BINCOPY"));
  ASSERT_TRUE(vanta::desc3(source));
  const vanta::FileDescription d = vanta::FDESC3;
  ASSERT_EQ(d.FTYPE, vanta::GRDDED3);
  ASSERT_TRUE(vanta::open3(target, vanta::FSCREA3, "BINCOPY"));
  const int size = d.NCOLS * d.NROWS * d.NLAYS;
  std::vector<double> values(static_cast<std::size_t>(size));
  int date = d.TSTEP == 0 ? 0 : d.SDATE, time = d.TSTEP == 0 ? 0 : d.STIME;
  for (int rec = 1; rec <= d.MXREC; ++rec) {
    for (int v = 0; v < d.NVARS; ++v) {
      const std::string name(vanta::trim(d.VNAME[static_cast<std::size_t>(v)]));
      ASSERT_NE(d.VTYPE[static_cast<std::size_t>(v)], vanta::M3INT) << name;
      ASSERT_TRUE(vanta::interp3(source, name, "BINCOPY", date, time, size, values.data())) << name << rec;
      ASSERT_TRUE(vanta::write3(target, name, date, time, values.data())) << name << rec;
    }
    vanta::nextime(date, time, d.TSTEP);
  }
  ASSERT_TRUE(vanta::close3(source));
  ASSERT_TRUE(vanta::close3(target));
}

class TrackprobeBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    ProcessOptions o;
    o.set_env = {{"vora_conc", dir.file("conc.nc")}, {"metcro_3d", dir.file("met.nc")},
                 {"gridcro_2d", dir.file("grid.nc")}, {"LOGFILE", dir.file("make.log")}};
    const ProcessResult made = run_process({VANTA_MAKE_SAMPLE_EXE, dir.file("GRIDDESC"), dir.file("obs.txt")}, o);
    ASSERT_EQ(made.status, 0) << made.out << made.err;
  }

  // Binary copies of the named model files, made in this process.
  void copy_to_binary(const std::vector<std::string>& names) {
    TempDir scratch;
    FreshLibrary lib(scratch);
    for (const std::string& name : names) {
      ScopedEnv source("SOURCE", dir.file(name + ".nc"));
      ScopedEnv target("TARGET", "BIN:" + dir.file(name + ".bin"));
      copy_file("SOURCE", "TARGET");
    }
    ASSERT_TRUE(vanta::shut3());
  }

  // The table of a run on the sample track, model files as given.
  std::string table(const std::string& conc, const std::string& met, const std::string& grid) {
    ProcessOptions o;
    o.set_env = {{"gname", "SAMPLE_12KM"},
                 {"input_data", "OBSFILE"},
                 {"output_data", "TABLE"},
                 {"numberobs", "3"},
                 {"nlayers", "6"},
                 {"tzone", "0"},
                 {"aglopt", "0"},
                 {"OBSFILE", dir.file("obs.txt")},
                 {"TABLE", dir.file("table.csv")},
                 {"GRIDDESC", dir.file("GRIDDESC")},
                 {"vora_conc", conc},
                 {"metcro_3d", met},
                 {"gridcro_2d", grid},
                 {"LOGFILE", dir.file("run" + std::to_string(++runs) + ".log")}};
    o.cwd = dir.path().string();
    std::remove(dir.file("table.csv").c_str());
    const ProcessResult r = run_process({VANTA_TRACKPROBE_EXE}, o);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return read_file(dir.file("table.csv"));
  }

  TempDir dir;
  int runs = 0;
};

TEST_F(TrackprobeBinary, BinaryModelFilesGiveTheSameTable) {
  copy_to_binary({"conc", "met", "grid"});
  const std::string original = table(dir.file("conc.nc"), dir.file("met.nc"), dir.file("grid.nc"));
  // Three observations inside the grid at least: 3 species x 25 cells each.
  ASSERT_GE(vanta::test::split_lines(original).size(), 2u + 3u * 75u);

  EXPECT_EQ(table("BIN:" + dir.file("conc.bin"), dir.file("met.nc"), dir.file("grid.nc")), original);
  const std::string log = read_file(dir.file("run2.log"));
  EXPECT_NE(log.find("Native-binary file opened as READONLY"), std::string::npos);
  EXPECT_NE(log.find("File name \"" + dir.file("conc.bin") + "\""), std::string::npos);

  // Every model file binary, the terrain file time-independent.
  EXPECT_EQ(table("BIN:" + dir.file("conc.bin"), "BIN:" + dir.file("met.bin"), "BIN:" + dir.file("grid.bin")),
            original);
}

// A binary file that cannot serve the run ends it like a netCDF file would.
TEST_F(TrackprobeBinary, DamagedBinaryConcentrationFileStopsTheRun) {
  copy_to_binary({"conc"});
  const std::string bytes = read_file(dir.file("conc.bin"));
  vanta::test::write_file(dir.file("conc.bin"), bytes.substr(0, 19000));
  ProcessOptions o;
  o.set_env = {{"gname", "SAMPLE_12KM"},      {"input_data", "OBSFILE"},
               {"output_data", "TABLE"},      {"numberobs", "3"},
               {"nlayers", "6"},              {"tzone", "0"},
               {"aglopt", "0"},               {"OBSFILE", dir.file("obs.txt")},
               {"TABLE", dir.file("table.csv")}, {"GRIDDESC", dir.file("GRIDDESC")},
               {"vora_conc", "BIN:" + dir.file("conc.bin")}, {"metcro_3d", dir.file("met.nc")},
               {"gridcro_2d", dir.file("grid.nc")}, {"LOGFILE", dir.file("damaged.log")}};
  o.cwd = dir.path().string();
  const ProcessResult r = run_process({VANTA_TRACKPROBE_EXE}, o);
  EXPECT_EQ(r.status, 2);
  const std::string log = read_file(dir.file("damaged.log"));
  EXPECT_NE(log.find("OPNBIN3:  truncated file:  19000 bytes; the fixed header needs 19884"), std::string::npos);
  EXPECT_NE(log.find("Could not open file \"vora_conc       \" for input"), std::string::npos);
}

}  // namespace
