// Every block the open path writes beyond open3's plain refusals, from real
// calls, compared byte for byte with the texts in golden/: the description
// checks before a creation, the recorded-header check after an open, the
// comparison of a description with a file open already, netCDF files that
// lack the layout, the write lock taken by an open or by the removal before
// a creation, and file lists whose members cannot be taken.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <string>

#include "foundation/lock_holder.hpp"
#include "messages/golden.hpp"
#include "store/store_files.hpp"
#include "support/support.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/open.hpp"

namespace vanta::test {
namespace {

// A netCDF file with the global attributes `atts` (name, integer value)
// and nothing else, as another program might leave one.
void bare_netcdf(const std::string& path, const std::vector<std::pair<const char*, int>>& atts) {
  int ncid = 0;
  ASSERT_EQ(nc_create(path.c_str(), NC_CLOBBER, &ncid), NC_NOERR);
  for (const auto& [name, value] : atts) ASSERT_EQ(nc_put_att_int(ncid, NC_GLOBAL, name, NC_INT, 1, &value), NC_NOERR);
  ASSERT_EQ(nc_close(ncid), NC_NOERR);
}

// The full description checks before a creation (the header checks asked
// for from the start): names, types, units, grid and vertical structure,
// file types, and the variables a flight-path file needs.
TEST(GoldenLog, DescriptionChecks) {
  Case c;
  ScopedEnv checks("VANTA_CHECK_HEADERS", "Y");
  ScopedEnv out("OUTFILE", c.dir.file("out.nc"));

  describe(GRDDED3, 3, 2, 2, 3);
  FDESC3.VNAME[0] = pad("1BAD", NAMLEN3);
  FDESC3.VTYPE[1] = 7;
  FDESC3.UNITS[2] = std::string(NAMLEN3, ' ');
  EXPECT_FALSE(open3("OUTFILE", FSNEW3, "TESTPROG"));

  describe(GRDDED3, 0, 3, 2, 3);
  FDESC3.VGTYP = 42;
  FDESC3.P_ALP = 95.0;
  EXPECT_FALSE(open3("OUTFILE", FSNEW3, "TESTPROG"));

  describe(GRDDED3, 1, 3, 2, 3);
  FDESC3.VGLVLS[1] = 2.0f;
  EXPECT_FALSE(open3("OUTFILE", FSNEW3, "TESTPROG"));

  describe(PTRFLY3, 1, 1, 2, 3);
  EXPECT_FALSE(open3("OUTFILE", FSNEW3, "TESTPROG"));

  describe(GRDDED3, 2, 1, 0, 3);
  FDESC3.VNAME[1] = FDESC3.VNAME[0];
  EXPECT_FALSE(open3("OUTFILE", FSUNKN3, "TESTPROG"));

  describe(GRDDED3, 1, 1, 2, 3);
  FDESC3.FTYPE = 77;
  EXPECT_FALSE(open3("OUTFILE", FSCREA3, "TESTPROG"));
  c.expect("description_checks");
}

// Files made without the header checks, opened with them: the recorded
// header is checked after the open (a warning that lets the open pass, a
// fault that closes the file again), then a description that disagrees
// with the file it would open or reopen, on the netCDF and native-binary
// kinds.
TEST(GoldenLog, HeaderChecks) {
  Case c;
  ScopedEnv out("OUTFILE", c.dir.file("out.nc"));
  ScopedEnv none("NOVARS", c.dir.file("novars.nc"));
  ScopedEnv grid("BADGRID", c.dir.file("badgrid.nc"));
  ScopedEnv binary("BINFILE", "BIN:" + c.dir.file("out.bin"));

  describe(GRDDED3, 0, 1, 2, 3);
  ASSERT_TRUE(open3("NOVARS", FSNEW3, "TESTPROG"));
  describe(GRDDED3, 1, 1, 2, 3);
  FDESC3.P_ALP = 95.0;
  ASSERT_TRUE(open3("BADGRID", FSNEW3, "TESTPROG"));
  describe(GRDDED3, 2, 3, 2, 3);
  ASSERT_TRUE(open3("OUTFILE", FSNEW3, "TESTPROG"));
  ASSERT_TRUE(open3("BINFILE", FSNEW3, "TESTPROG"));
  ASSERT_TRUE(shut3());

  {
    ScopedEnv checks("VANTA_CHECK_HEADERS", "Y");
    EXPECT_TRUE(open3("NOVARS", FSREAD3, "TESTPROG"));
    EXPECT_FALSE(open3("BADGRID", FSREAD3, "TESTPROG"));
  }

  describe(GRDDED3, 2, 3, 2, 4);
  FDESC3.TSTEP = 20000;
  FDESC3.SDATE = 2019186;
  FDESC3.STIME = 10000;
  FDESC3.XCELL = 2.0 * FDESC3.XCELL;
  FDESC3.VGTYP = FDESC3.VGTYP + 1;
  FDESC3.VGTOP = 2.0f * FDESC3.VGTOP + 1.0f;
  FDESC3.VGLVLS[2] = 0.5f;
  FDESC3.GDNAM = pad("OTHERGRID", NAMLEN3);
  FDESC3.VNAME[0] = pad("W1", NAMLEN3);
  FDESC3.VTYPE[1] = M3DBLE;
  EXPECT_FALSE(open3("OUTFILE", FSUNKN3, "TESTPROG"));
  EXPECT_FALSE(open3("BINFILE", FSUNKN3, "TESTPROG"));

  ASSERT_TRUE(open3("OUTFILE", FSRDWR3, "TESTPROG"));
  FDESC3.FTYPE = CUSTOM3;
  FDESC3.NVARS = 1;
  FDESC3.VNAME[0] = pad("?", NAMLEN3);
  EXPECT_FALSE(open3("OUTFILE", FSUNKN3, "TESTPROG"));
  c.expect("header_checks");
}

// netCDF files without the layout's header, a virtual file, and the write
// lock: an open to write or a removal before a creation of a file another
// process holds (its process id shown as $PID).
TEST(GoldenLog, OpenFailures) {
  Case c;
  ScopedEnv empty("EMPTYNC", c.dir.file("empty.nc"));
  ScopedEnv part("PARTNC", c.dir.file("part.nc"));
  ScopedEnv virt("VIRTFILE", "VIRTUAL NOTHING");
  ScopedEnv out("OUTFILE", c.dir.file("out.nc"));
  bare_netcdf(c.dir.file("empty.nc"), {});
  bare_netcdf(c.dir.file("part.nc"), {{"FTYPE", GRDDED3}, {"NVARS", 1}, {"TSTEP", 10000}});

  EXPECT_FALSE(open3("EMPTYNC", FSREAD3, "TESTPROG"));
  EXPECT_FALSE(open3("PARTNC", FSREAD3, "TESTPROG"));
  EXPECT_FALSE(open3("PARTNC", FSUNKN3, "TESTPROG"));
  EXPECT_FALSE(open3("VIRTFILE", FSREAD3, "TESTPROG"));

  describe(GRDDED3, 1, 1, 2, 3);
  ASSERT_TRUE(open3("OUTFILE", FSNEW3, "TESTPROG"));
  ASSERT_TRUE(close3("OUTFILE"));
  std::string log;
  {
    OtherHolder holder(c.dir.file("out.nc"));
    ASSERT_GT(holder.pid(), 0);
    EXPECT_FALSE(open3("OUTFILE", FSRDWR3, "TESTPROG"));
    EXPECT_FALSE(open3("OUTFILE", FSUNKN3, "TESTPROG"));
    EXPECT_FALSE(open3("OUTFILE", FSCREA3, "TESTPROG"));
    log = c.lib.log_text();
    replace_all(log, "process " + std::to_string(holder.pid()), "process $PID");
  }
  expect_golden("open_failures", normalised(log, c.dir));
}

// File lists whose value is no list, whose members are not files on disk
// or not all there, or whose members disagree with the first.
TEST(GoldenLog, ListOpens) {
  Case c;
  ScopedEnv a("AFILE", c.dir.file("a.nc"));
  ScopedEnv b("BFILE", c.dir.file("b.nc"));
  ScopedEnv bin("CFILE", "BIN:" + c.dir.file("c.bin"));
  ScopedEnv buf("MEMFILE", "BUFFERED");
  ScopedEnv empty("NOLIST", "LIST:");
  ScopedEnv mem("MEMLIST", "LIST:AFILE,MEMFILE");
  ScopedEnv gone("GONELIST", "LIST:AFILE,GONEFILE,AFILE");
  ScopedEnv odd("ODDLIST", "LIST:AFILE,BFILE,CFILE");
  ScopedEnv good("GOODLIST", "LIST:CFILE,AFILE");

  describe(GRDDED3, 2, 1, 2, 3);
  ASSERT_TRUE(open3("AFILE", FSNEW3, "TESTPROG"));
  FDESC3.SDATE = 2019184;
  ASSERT_TRUE(open3("CFILE", FSNEW3, "TESTPROG"));
  describe(GRDDED3, 1, 1, 3, 3);
  FDESC3.TSTEP = 20000;
  FDESC3.XORIG = FDESC3.XORIG + 1000.0;
  ASSERT_TRUE(open3("BFILE", FSNEW3, "TESTPROG"));
  ASSERT_TRUE(shut3());

  EXPECT_FALSE(open3("NOLIST", FSREAD3, "TESTPROG"));
  EXPECT_FALSE(open3("MEMLIST", FSREAD3, "TESTPROG"));
  EXPECT_FALSE(open3("GONELIST", FSREAD3, "TESTPROG"));
  EXPECT_FALSE(open3("ODDLIST", FSREAD3, "TESTPROG"));
  EXPECT_TRUE(open3("GOODLIST", FSREAD3, "TESTPROG"));
  c.expect("list_opens");
}

// Lines of an open that come before lines another routine writes on its
// own: the description check's line before the header-check switch is
// read by the recorded-header check, and before the native-binary layer
// refuses a file.
TEST(GoldenLog, OpenLinesInOrder) {
  Case c;
  ScopedEnv a("AFILE", c.dir.file("a.nc"));
  ScopedEnv bin("BADBIN", "BIN:" + c.dir.file("bad.bin"));
  write_file(c.dir.file("bad.bin"), "not a native-binary file");
  describe(GRDDED3, 2, 1, 2, 3);
  ASSERT_TRUE(open3("AFILE", FSNEW3, "TESTPROG"));
  ASSERT_TRUE(close3("AFILE"));

  FDESC3.VNAME[1] = FDESC3.VNAME[0];
  EXPECT_FALSE(open3("AFILE", FSUNKN3, "TESTPROG"));
  EXPECT_FALSE(open3("BADBIN", FSUNKN3, "TESTPROG"));
  c.expect("open_lines_in_order");
}

// A file list's warning for a missing member comes before the line the
// next member's open writes when it reads the header-check switch.
TEST(GoldenLog, ListLinesInOrder) {
  Case c;
  ScopedEnv a("AFILE", c.dir.file("a.nc"));
  ScopedEnv list("SEQ", "LIST:GONEFILE,AFILE");
  ScopedEnv gone("GONEFILE", c.dir.file("gone.nc"));
  describe(GRDDED3, 2, 1, 2, 3);
  ASSERT_TRUE(open3("AFILE", FSNEW3, "TESTPROG"));
  ASSERT_TRUE(close3("AFILE"));
  EXPECT_FALSE(open3("SEQ", FSREAD3, "TESTPROG"));
  c.expect("list_lines_in_order");
}

}  // namespace
}  // namespace vanta::test
