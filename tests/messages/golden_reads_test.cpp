// Every block the read and open paths write, from real calls, compared byte
// for byte with the texts in golden/: interp3, interpx, read3, rdtflag on
// the netCDF, native-binary, buffered and file-list kinds, and open3's
// refusals.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <string>
#include <vector>

#include "messages/golden.hpp"
#include "store/store_files.hpp"
#include "support/support.hpp"
#include "vanta/core/internal/ncio.hpp"
#include "vanta/storage/buffers.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/open.hpp"
#include "vanta/store/read.hpp"
#include "vanta/store/write.hpp"

namespace vanta::test {
namespace {

// A netCDF file of three hourly variables (V3 an integer) with steps at
// 0:00 and 1:00 for every variable and at 2:00 for V1 only, open to read.
void make_hourly(const char* lname, int tstep = 10000) {
  describe(GRDDED3, 3, 1, 2, 3);
  FDESC3.TSTEP = tstep;
  FDESC3.VTYPE[2] = M3INT;
  ASSERT_TRUE(open3(lname, FSNEW3, "TESTPROG"));
  const std::vector<float> values(64, 1.0f);
  ASSERT_TRUE(write3(lname, ALLVAR3, 2019185, 0, values.data()));
  if (tstep == 0) return;
  ASSERT_TRUE(write3(lname, ALLVAR3, 2019185, 10000, values.data()));
  ASSERT_TRUE(write3(lname, "V1", 2019185, 20000, values.data()));
  ASSERT_TRUE(close3(lname));
  ASSERT_TRUE(open3(lname, FSREAD3, "TESTPROG"));
}

// interp3() and interpx() on files on disk: bad arguments, a file that
// cannot be opened or interpolated, steps missing, not yet written or not
// readable, a flag that cannot be read, a step the next one of which is
// missing (a success that warns), bad windows, and read failures.
TEST(GoldenLog, Interpolation) {
  Case c;
  ScopedEnv out("OUTFILE", c.dir.file("out.nc"));
  ScopedEnv ids("IDFILE", c.dir.file("ids.nc"));
  ScopedEnv fixed("FIXFILE", c.dir.file("fixed.nc"));
  ScopedEnv turns("NEGFILE", c.dir.file("neg.nc"));
  std::vector<float> buf(64, 0.0f);
  float* b = buf.data();

  make_hourly("OUTFILE");
  EXPECT_FALSE(interp3("A_FILE_NAME_LONGER_THAN_16", "A_VARIABLE_LONGER_THAN_16", "CALLER", 2019185, 0, 6, b));
  EXPECT_FALSE(interp3("NOFILE", "V1", "CALLER", 2019185, 0, 6, b));
  EXPECT_FALSE(interp3("OUTFILE", "V1", "CALLER", 2019185, 0, 5, b));
  EXPECT_FALSE(interp3("OUTFILE", "V9", "CALLER", 2019185, 0, 6, b));
  EXPECT_FALSE(interp3("OUTFILE", "V3", "CALLER", 2019185, 0, 6, b));
  EXPECT_FALSE(interp3("OUTFILE", "V1", "CALLER", 2019184, 0, 6, b));
  EXPECT_TRUE(interp3("OUTFILE", "V1", "CALLER", 2019185, 3000, 6, b));
  EXPECT_TRUE(interp3("OUTFILE", "V1", "CALLER", 2019185, 13000, 6, b));
  EXPECT_FALSE(interp3("OUTFILE", "V1", "CALLER", 2019185, 23000, 6, b));
  EXPECT_TRUE(interp3("OUTFILE", "V2", "CALLER", 2019185, 10000, 6, b));
  EXPECT_FALSE(interp3("OUTFILE", "V2", "CALLER", 2019185, 20000, 6, b));
  nc::fail_next("nc_get_vara_float", NC_EIO);
  EXPECT_FALSE(interp3("OUTFILE", "V2", "CALLER", 2019185, 0, 6, b));
  nc::fail_next("nc_get_vara_int", NC_EIO);
  EXPECT_FALSE(interp3("OUTFILE", "V1", "CALLER", 2019185, 3000, 6, b));
  EXPECT_FALSE(interpx("OUTFILE", "V1", "CALLER", 0, 5, 2, 1, 1, 3, 2019185, 0, b));
  EXPECT_TRUE(interpx("OUTFILE", "V1", "CALLER", 1, 2, 1, 1, 1, 1, 2019185, 0, b));

  describe(IDDATA3, 1, 1, 4, 1);
  ASSERT_TRUE(open3("IDFILE", FSNEW3, "TESTPROG"));
  EXPECT_FALSE(interp3("IDFILE", "V1", "CALLER", 2019185, 0, 4, b));

  // A file without steps, nothing written; then a file that keeps its last
  // two steps in turn.
  describe(GRDDED3, 1, 1, 2, 3);
  FDESC3.TSTEP = 0;
  ASSERT_TRUE(open3("FIXFILE", FSNEW3, "TESTPROG"));
  EXPECT_FALSE(interp3("FIXFILE", "V1", "CALLER", 0, 0, 6, b));
  make_hourly("NEGFILE", -10000);
  EXPECT_TRUE(interp3("NEGFILE", "V1", "CALLER", 2019185, 20000, 6, b));
  EXPECT_FALSE(interp3("NEGFILE", "V1", "CALLER", 2019185, 0, 6, b));
  nc::clear_failures();
  c.expect("interpolation");
}

// Files whose steps are the process's own (buffered), a native-binary file
// and a file list: the steps they do not hold.
TEST(GoldenLog, InterpolationOfOtherKinds) {
  Case c;
  ScopedEnv buffered("SCRATCH", "BUFFERED");
  ScopedEnv turns("TURNS", "BUFFERED");
  ScopedEnv binary("BINFILE", "BIN:" + c.dir.file("out.bin"));
  ScopedEnv out("OUTFILE", c.dir.file("out.nc"));
  ScopedEnv list("SEQ", "LIST:OUTFILE");
  std::vector<float> buf(64, 1.0f);
  float* b = buf.data();

  describe(GRDDED3, 1, 1, 2, 3);
  ASSERT_TRUE(open3("SCRATCH", FSNEW3, "TESTPROG"));
  EXPECT_FALSE(interp3("SCRATCH", "V1", "CALLER", 2019185, 0, 6, b));
  ASSERT_TRUE(write3("SCRATCH", "V1", 2019185, 10000, b));
  EXPECT_FALSE(interp3("SCRATCH", "V1", "CALLER", 2019185, 0, 6, b));
  EXPECT_FALSE(interp3("SCRATCH", "V1", "CALLER", 2019185, 13000, 6, b));
  FDESC3.TSTEP = -10000;
  ASSERT_TRUE(open3("TURNS", FSNEW3, "TESTPROG"));
  EXPECT_FALSE(interp3("TURNS", "V1", "CALLER", 2019185, 0, 6, b));
  ASSERT_TRUE(write3("TURNS", "V1", 2019185, 0, b));
  EXPECT_FALSE(interp3("TURNS", "V1", "CALLER", 2019185, 10000, 6, b));

  describe(GRDDED3, 1, 1, 2, 3);
  ASSERT_TRUE(open3("BINFILE", FSNEW3, "TESTPROG"));
  ASSERT_TRUE(write3("BINFILE", "V1", 2019185, 0, b));
  EXPECT_FALSE(interp3("BINFILE", "V1", "CALLER", 2019185, 3000, 6, b));
  EXPECT_FALSE(interp3("BINFILE", "V1", "CALLER", 2019185, 20000, 6, b));

  make_hourly("OUTFILE");
  ASSERT_TRUE(close3("OUTFILE"));
  EXPECT_TRUE(interp3("SEQ", "V1", "CALLER", 2019185, 3000, 6, b));
  EXPECT_FALSE(interp3("SEQ", "V1", "CALLER", 2019185, 50000, 6, b));
  EXPECT_FALSE(interp3("SEQ", "V2", "CALLER", 2019185, 13000, 6, b));
  c.expect("interpolation_of_other_kinds");
}

// read3() and rdtflag(): bad arguments, steps not available, a failed read,
// a step before the file's start, a volatile file that cannot be synced.
TEST(GoldenLog, StepReadsAndFlags) {
  Case c;
  ScopedEnv out("OUTFILE", c.dir.file("out.nc"));
  ScopedEnv vol("VOLFILE", c.dir.file("vol.nc") + " -v");
  ScopedEnv ids("IDFILE", c.dir.file("ids.nc"));
  std::vector<float> buf(64, 0.0f);
  float* b = buf.data();

  make_hourly("OUTFILE");
  EXPECT_FALSE(read3("A_FILE_NAME_LONGER_THAN_16", "V1", "CALLER", 2019185, 0, 1, b));
  EXPECT_FALSE(read3("NOFILE", "V1", "CALLER", 2019185, 0, 1, b));
  EXPECT_FALSE(read3("OUTFILE", "V9", "CALLER", 2019185, 0, 1, b));
  EXPECT_FALSE(read3("OUTFILE", "V1", "CALLER", 2019185, 0, 0, b));
  EXPECT_FALSE(read3("OUTFILE", "V2", "CALLER", 2019185, 0, 3, b));
  EXPECT_TRUE(read3("OUTFILE", "V1", "CALLER", 2019185, 0, 3, b));
  nc::fail_next("nc_get_vara_float", NC_EIO);
  EXPECT_FALSE(read3("OUTFILE", "V1", "CALLER", 2019185, 0, 2, b));
  describe(IDDATA3, 1, 1, 4, 1);
  ASSERT_TRUE(open3("IDFILE", FSNEW3, "TESTPROG"));
  EXPECT_FALSE(read3("IDFILE", "V1", "CALLER", 2019185, 0, 1, b));

  int fid = name2fid("OUTFILE"), step = 0;
  EXPECT_FALSE(rdtflag(fid, 1, 2019184, 0, step, true));
  fid = name2fid("OUTFILE");
  EXPECT_FALSE(rdtflag(fid, 1, 2019184, 0, step, false));
  fid = name2fid("OUTFILE");
  EXPECT_FALSE(rdtflag(fid, 2, 2019185, 20000, step, true));
  fid = name2fid("OUTFILE");
  EXPECT_FALSE(rdtflag(fid, 1, 2019185, 30000, step, false));
  fid = name2fid("OUTFILE");
  nc::fail_next("nc_get_vara_int", NC_EIO);
  EXPECT_FALSE(rdtflag(fid, 1, 2019185, 0, step, false));

  describe(GRDDED3, 1, 1, 2, 3);
  ASSERT_TRUE(open3("VOLFILE", FSNEW3, "TESTPROG"));
  ASSERT_TRUE(write3("VOLFILE", "V1", 2019185, 0, b));
  fid = name2fid("VOLFILE");
  nc::fail_next("nc_sync", NC_EIO);
  EXPECT_FALSE(rdtflag(fid, 1, 2019185, 0, step, true));
  nc::clear_failures();
  c.expect("step_reads_and_flags");
}

// open3(): the requests it refuses for a file already open, a missing or
// unreadable file, a bad status or description, a list opened to write.
TEST(GoldenLog, Opens) {
  Case c;
  ScopedEnv out("OUTFILE", c.dir.file("out.nc"));
  ScopedEnv bad("BADFILE", c.dir.file("bad.nc"));
  ScopedEnv gone("GONEFILE", c.dir.file("gone.nc"));
  ScopedEnv binary("BINFILE", "BIN:" + c.dir.file("bad.bin"));
  ScopedEnv list("SEQ", "LIST:OUTFILE,GONEFILE");
  ScopedEnv good_list("SEQ2", "LIST:OUTFILE");
  write_file(c.dir.file("bad.nc"), "not a netCDF file");
  write_file(c.dir.file("bad.bin"), "not a native-binary file");

  describe(GRDDED3, 1, 1, 2, 3);
  ASSERT_TRUE(open3("OUTFILE", FSNEW3, "TESTPROG"));
  EXPECT_FALSE(open3("OUTFILE", FSNEW3, "TESTPROG"));
  EXPECT_TRUE(open3("OUTFILE", FSRDWR3, "TESTPROG"));
  EXPECT_TRUE(open3("OUTFILE", FSUNKN3, "TESTPROG"));
  EXPECT_TRUE(open3("OUTFILE", FSCREA3, "TESTPROG"));
  EXPECT_TRUE(close3("OUTFILE"));
  ASSERT_TRUE(open3("OUTFILE", FSREAD3, "TESTPROG"));
  EXPECT_FALSE(open3("OUTFILE", FSUNKN3, "TESTPROG"));
  EXPECT_FALSE(open3("OUTFILE", FSRDWR3, "TESTPROG"));
  FDESC3.NCOLS = -1;
  EXPECT_FALSE(open3("OUTFILE", FSCREA3, "TESTPROG"));
  EXPECT_FALSE(open3("GONEFILE", FSNEW3, "TESTPROG"));
  describe(GRDDED3, 1, 1, 2, 3);

  EXPECT_FALSE(open3("GONEFILE", FSREAD3, "TESTPROG"));
  EXPECT_FALSE(open3("GONEFILE", FSRDWR3, "TESTPROG"));
  EXPECT_FALSE(open3("GONEFILE", 9, "TESTPROG"));
  EXPECT_FALSE(open3("NONAME", FSREAD3, "TESTPROG"));
  EXPECT_FALSE(open3("BADFILE", FSREAD3, "TESTPROG"));
  EXPECT_FALSE(open3("BADFILE", FSUNKN3, "TESTPROG"));
  EXPECT_FALSE(open3("BINFILE", FSREAD3, "TESTPROG"));
  EXPECT_FALSE(open3("SEQ", FSRDWR3, "TESTPROG"));
  EXPECT_FALSE(open3("SEQ", FSREAD3, "TESTPROG"));
  EXPECT_TRUE(close3("OUTFILE"));
  EXPECT_TRUE(open3("SEQ2", FSREAD3, "TESTPROG"));
  c.expect("opens");
}

// The buffer store's routines called as a program calls them: blocks not
// yet allocated, slots, layers and windows outside a block, a routine of
// another value kind, entries outside the table, a read into no slot.  The
// first call opens the log.
TEST(GoldenLog, BufferStore) {
  Case c;
  std::vector<float> f(64, 1.0f);
  std::vector<double> d(64, 1.0);
  std::vector<int> n(64, 1);
  const int dims[3] = {3, 2, 1}, lo[3] = {1, 1, 1}, hi[3] = {4, 2, 1};
  const int start[3] = {1, 1, 1}, count[3] = {6, 1, 1};
  const int fid = 7;
  EXPECT_FALSE(bufget3(fid, 1, 0, 1, 6, 0, f.data()));
  EXPECT_FALSE(bufget3i(fid, 1, 1, 1, 6, 0, n.data()));
  EXPECT_FALSE(bufxtr3(fid, 1, 1, 1, 1, 2, 1, 3, 1, 2, 3, 0, f.data()));
  EXPECT_FALSE(bufddt3(fid, 1, 6, 0, 0, 1.0f, f.data()));
  EXPECT_FALSE(bufint3(fid, 1, 6, 0, 10000, 0.5f, 0.5f, f.data()));
  EXPECT_FALSE(bufintx(fid, 1, 6, 0, 10000, dims, lo, hi, 0.5f, 0.5f, f.data()));
  EXPECT_FALSE(bufintxd(fid, 1, 6, 0, 10000, dims, lo, hi, 0.5, 0.5, d.data()));
  EXPECT_FALSE(bufcre3(MAXFILES3 + 1, 1, 1, 6, n.data(), 10000));
  EXPECT_FALSE(bufput3(MAXFILES3 + 1, 1, 6, 0, 10000, f.data()));
  EXPECT_FALSE(bufvgt3(MAXFILES3 + 1, 1, false, nullptr, nullptr, 6, 0, 10000));

  EXPECT_TRUE(bufput3(fid, 1, 6, 0, 10000, f.data()));
  EXPECT_FALSE(bufput3(fid, 1, 6, 2, 10000, f.data()));
  EXPECT_FALSE(bufput3d(fid, 1, 6, 1, 10000, d.data()));
  EXPECT_FALSE(bufput3i(fid, 1, 6, 1, 10000, n.data()));
  EXPECT_FALSE(bufget3d(fid, 1, 0, 1, 6, 0, d.data()));
  EXPECT_FALSE(bufget3(fid, 1, 3, 1, 6, 0, f.data()));
  EXPECT_FALSE(bufxtr3(fid, 1, 1, 1, 1, 3, 1, 3, 1, 2, 3, 0, f.data()));
  EXPECT_FALSE(bufxtr3i(fid, 1, 1, 1, 1, 2, 1, 3, 1, 2, 3, 0, n.data()));
  EXPECT_FALSE(bufxtr3d(fid, 1, 1, 1, 1, 2, 1, 3, 1, 2, 3, 0, d.data()));
  EXPECT_FALSE(bufddt3d(fid, 1, 6, 0, 0, 1.0, d.data()));
  EXPECT_FALSE(bufddt3(fid, 1, 7, 0, 0, 1.0f, f.data()));
  EXPECT_FALSE(bufint3(fid, 1, 7, 0, 10000, 0.5f, 0.5f, f.data()));
  EXPECT_FALSE(bufint3d(fid, 1, 6, 0, 10000, 0.5, 0.5, d.data()));
  EXPECT_FALSE(bufintx(fid, 1, 6, 0, 10000, dims, lo, hi, 0.5f, 0.5f, f.data()));
  EXPECT_FALSE(bufvgt3(fid, 1, true, nullptr, nullptr, 6, 0, 10000));
  EXPECT_FALSE(bufvgt3d(fid, 1, true, start, count, 6, 0, 10000));
  EXPECT_FALSE(bufvgt3(fid, 2, true, start, count, 6, 5, 10000));
  c.expect("buffer_store");
}

}  // namespace
}  // namespace vanta::test
