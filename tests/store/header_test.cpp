// Reading an existing file's header into an open-file table slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "store/open_files.hpp"
#include "support/support.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/store/header.hpp"
#include "vanta/core/internal/ncio.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/internal/state.hpp"

namespace vanta::test {
namespace {

// Each test gets a fresh temporary directory and library, a netCDF path inside it, and init3()
// before it runs. Teardown first clears any failures still queued for the netCDF layer, then
// closes every file in the table, so the next test starts with no queued failure and no open file.
class HeaderTest : public ::testing::Test {
 protected:
  TempDir dir;
  FreshLibrary lib{dir};
  std::string path = dir.file("file.nc");

  void SetUp() override { init3(); }
  void TearDown() override {
    nc::clear_failures();
    close_table_files();
  }

  // Reserves slot 1 as open3() would and reads the header into it.
  bool open_slot(int mode, int ncid_before = 0, bool is_volatile = false) {
    // Sets only the slot fields the reader relies on: the logical name padded to 16, the caller's
    // NCID3 (BUFFILE3 here marks a buffered slot), and read-only exactly when mode is 0.
    // "HEADTEST" is the program name the reader stamps as UPNAM on a write open.
    FileSlot& s = open_file_table().slot(1);
    s.LNAME3 = pad("TESTFILE", 16);
    s.NCID3 = ncid_before;
    s.RDONLY3 = mode == 0;
    s.VOLATILE3 = is_volatile;
    return opnfil3(path, 1, mode, "HEADTEST");
  }
  FileSlot& slot() { return open_file_table().slot(1); }

  // The match is on whole log lines, so callers must include the five-space indent the log puts
  // before each message.
  bool logged(const std::string& line) const {
    const auto lines = lib.log_lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

// Checks that the reader fills the slot from the layout's defaults. HSIZE3 is one layer of a
// gridded file, NCOLS × NROWS = 5 × 4 = 20, and MXREC equals the 24 records written.
TEST_F(HeaderTest, GriddedHeaderFillsTheSlot) {
  Layout l;
  l.records = 24;
  l.vars = {{"O3", M3REAL, "ppmV"}, {"COUNT", M3INT, "1"}, {"MASS", M3DBLE, "kg"}};
  make_file(path, l);
  ASSERT_TRUE(open_slot(0));

  const FileSlot& s = slot();
  EXPECT_GE(s.NCID3, 0);
  EXPECT_EQ(s.FTYPE, GRDDED3);
  EXPECT_EQ(s.NVARS, 3);
  EXPECT_EQ(s.TSTEP, 10000);
  EXPECT_EQ(s.SDATE, 2011001);
  EXPECT_EQ(s.NCOLS, 5);
  EXPECT_EQ(s.NROWS, 4);
  EXPECT_EQ(s.NLAYS, 3);
  EXPECT_EQ(s.GDTYP, 2);
  EXPECT_DOUBLE_EQ(s.P_GAM, -97);
  EXPECT_DOUBLE_EQ(s.YORIG, -1728000);
  EXPECT_DOUBLE_EQ(s.YCELL, 12000);
  EXPECT_EQ(s.VGTYP, 7);
  EXPECT_FLOAT_EQ(s.VGTOP, 5000);
  EXPECT_FLOAT_EQ(s.VGLVLS[3], 0.9f);
  EXPECT_EQ(s.GDNAM, pad("TESTGRID", 16));
  EXPECT_EQ(s.MXREC, 24);
  EXPECT_EQ(s.HSIZE3, 20);

  NcFile f(path);
  EXPECT_EQ(s.TFLAGID3, f.varid("TFLAG"));
  // Variables are indexed from 1, so var(2) is COUNT, the second one defined.
  ASSERT_EQ(s.vars.size(), 3u);
  EXPECT_EQ(s.var(2).VNAME, pad("COUNT", 16));
  EXPECT_EQ(s.var(2).VARID3, f.varid("COUNT"));
  EXPECT_EQ(s.var(1).VTYPE, M3REAL);
  EXPECT_EQ(s.var(2).VTYPE, M3INT);
  EXPECT_EQ(s.var(3).VTYPE, M3DBLE);
  EXPECT_EQ(s.var(3).UNITS, pad("kg", 16));
}

// A TSTEP of 0 marks a time-independent file, and its slot reports exactly one record.
TEST_F(HeaderTest, TimeIndependentFileHoldsOneRecord) {
  Layout l;
  l.tstep = 0;
  make_file(path, l);
  ASSERT_TRUE(open_slot(0));
  EXPECT_EQ(slot().MXREC, 1);
}

// Per type: the layer size and the auxiliary variable ids at their roles.
TEST_F(HeaderTest, AuxiliaryVariablesAndLayerSizeByType) {
  struct Case {
    int ftype;
    // Worked case for BNDARY3: 2 × NTHIK × (NCOLS + NROWS + 2 × NTHIK) = 2 × 1 × (5 + 4 + 2) = 22
    // cells per layer. CUSTOM3 takes NCOLS (5) and IDDATA3 takes NROWS (4).
    int hsize;  // for NCOLS 5, NROWS 4, NTHIK 1
    // Roles are 1-based positions in AUXID3, which is why the check below subtracts 1.
    std::vector<std::pair<int, const char*>> aux;
  };
  const std::vector<Case> cases = {
      {TSRIES3, 20, {}},
      {BNDARY3, 2 * 1 * (5 + 4 + 2), {}},
      {CUSTOM3, 5, {}},
      {IDDATA3, 4, {{1, "ID-COUNT"}, {2, "ID"}}},
      {PROFIL3, 20, {{1, "ID-COUNT"}, {2, "ID"}, {3, "LEVEL-COUNT"}, {6, "X"}, {7, "Y"}, {8, "Z"}}},
      {GRNEST3,
       20,
       {{1, "ID-COUNT"}, {2, "ID"}, {3, "WIN-LEVS"}, {4, "WIN-COLS"}, {5, "WIN-ROWS"}, {6, "X"}, {7, "Y"},
        {9, "DX"}, {10, "DY"}}},
      {SMATRX3, 5, {{2, "COL-COUNT"}, {3, "COEFF-INDEX"}}},
      {KFEVNT3, 4, {{1, "KFCOUNT"}, {2, "KFEVENT"}, {3, "KFSDATE"}, {6, "KFSTIME"}, {7, "KFLNGTH"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.ftype));
    Layout l;
    l.ftype = c.ftype;
    l.tstep = 20000;  // an event file must not take it
    make_file(path, l);
    // A sentinel TSTEP is planted before the open, so the event-file case can show that the reader
    // left the slot's step alone rather than taking the file's 20000.
    slot().TSTEP = 777;
    ASSERT_TRUE(open_slot(0));
    EXPECT_EQ(slot().HSIZE3, c.hsize);
    EXPECT_EQ(slot().TSTEP, c.ftype == KFEVNT3 ? 777 : 20000);
    NcFile f(path);
    for (const auto& [role, name] : c.aux) EXPECT_EQ(slot().AUXID3[static_cast<std::size_t>(role - 1)], f.varid(name)) << name;
    // The file is closed after each case so the next make_file can overwrite the path while slot 1
    // is free.
    close_table_files();
  }
}

// Headers the reader refuses: the message names what is missing, the open
// fails, and no file stays open behind the slot.
TEST_F(HeaderTest, RefusedHeadersCloseTheFile) {
  struct Case {
    const char* what;
    Layout layout;
    std::string message;
  };
  // Builds the default layout with one change, so each case differs from a readable file by a
  // single omission or value.
  const auto with = [](auto change) {
    Layout l;
    change(l);
    return l;
  };
  const std::vector<Case> cases = {
      {"no VGTYP", with([](Layout& l) { l.omit = {"VGTYP"}; }), "Error reading file attribute VGTYP"},
      {"no VGTOP", with([](Layout& l) { l.omit = {"VGTOP"}; }), "Error reading file attribute VGTOP"},
      {"no VGLVLS", with([](Layout& l) { l.omit = {"VGLVLS"}; }), "Error reading file attribute VGLVLS"},
      {"no FTYPE", with([](Layout& l) { l.omit = {"FTYPE"}; }), "Error reading netCDF file attribute FTYPE."},
      {"no YCELL", with([](Layout& l) { l.omit = {"YCELL"}; }), "Error reading file attribute YCELL"},
      {"no GDNAM", with([](Layout& l) { l.omit = {"GDNAM"}; }), "Error reading file attribute GDNAM"},
      {"no TFLAG", with([](Layout& l) { l.omit = {"TFLAG"}; }), "Error reading file attribute TFLAG"},
      {"no VAR-LIST", with([](Layout& l) { l.omit = {"VAR-LIST"}; }), "Error reading attribute VAR-LIST"},
      {"no variable", with([](Layout& l) { l.omit = {"NO2"}; }), "Error reading IDs for  variable NO2"},
      {"no units", with([](Layout& l) { l.omit = {"units"}; }), "Error reading units for  variable O3"},
      {"nest without WIN-ROWS", with([](Layout& l) { l.ftype = GRNEST3; l.omit = {"WIN-ROWS"}; }),
       "Error reading ID for variable WIN-ROWST"},
      {"2049 variables", with([](Layout& l) { l.nvars_attribute = 2049; }),
       "Max value of attribute NVARS exceeded for this build"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_file(path, c.layout);
    // The descriptor count is taken after the file is made, so any handle a refused open leaves
    // behind shows up as a difference.
    const int fds = open_descriptors();
    EXPECT_FALSE(open_slot(0));
    EXPECT_TRUE(logged("     " + c.message));
    EXPECT_EQ(open_descriptors(), fds);
    // A refused header leaves the slot marked as having no netCDF id.
    EXPECT_EQ(slot().NCID3, NOVALUE3);
  }
}

// A dictionary file keeps its flag variable "FLAG", one value per entry;
// the rest of its layout is not the gridded one.
TEST_F(HeaderTest, DictionaryFileReadsItsFlagVariable) {
  // The dictionary is built by hand with only FTYPE, NVARS, an unlimited FINDX3 dimension and an
  // int FLAG over it. The open must succeed without any grid attributes, and FLAG's id must land
  // in TFLAGID3.
  int ncid = -1, dim = -1, flag = -1;
  ASSERT_EQ(nc_create(path.c_str(), NC_CLOBBER, &ncid), NC_NOERR);
  const int ftype = DCTNRY3, nvars = 0;
  nc_put_att_int(ncid, NC_GLOBAL, "FTYPE", NC_INT, 1, &ftype);
  nc_put_att_int(ncid, NC_GLOBAL, "NVARS", NC_INT, 1, &nvars);
  nc_def_dim(ncid, "FINDX3", NC_UNLIMITED, &dim);
  nc_def_var(ncid, "FLAG", NC_INT, 1, &dim, &flag);
  ASSERT_EQ(nc_close(ncid), NC_NOERR);
  ASSERT_TRUE(open_slot(0));
  EXPECT_EQ(slot().FTYPE, DCTNRY3);
  EXPECT_EQ(slot().TFLAGID3, flag);
}

TEST_F(HeaderTest, UnknownTypeIsRefused) {
  Layout l;
  l.ftype = DGRAPH3;
  make_file(path, l);
  EXPECT_FALSE(open_slot(0));
  EXPECT_TRUE(logged("     File opening error:  ILLEGAL FILE TYPE for file TESTFILE"));
  EXPECT_TRUE(logged("     Unknown file type    -2"));
}

TEST_F(HeaderTest, MissingFileIsReportedWithItsPath) {
  EXPECT_FALSE(open_slot(0));
  const auto lines = lib.log_lines();
  const auto at = std::find(lines.begin(), lines.end(), "     Error opening file at path-name:");
  ASSERT_NE(at, lines.end());
  // The search needs the matched line, the netCDF error-number line, one line between, and the
  // path on the third line after the match.
  ASSERT_GE(lines.end() - at, 4);
  EXPECT_EQ(at[1].substr(0, 24), "     netCDF error number");
  EXPECT_EQ(at[3], "     " + path);
}

TEST_F(HeaderTest, BufferedSlotIsRefused) {
  make_file(path, Layout{});
  // BUFFILE3 passed as the prior ncid marks the slot as buffered. The reader refuses it, and its
  // last two log lines explain why.
  EXPECT_FALSE(open_slot(0, BUFFILE3));
  const auto lines = lib.log_lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "     Error opening \"BUFFERED\" file TESTFILE");
  EXPECT_EQ(lines.back(), "     File has not yet been created.");
}

// Opening for writing stamps the program name and the run's scenario
// description; opening read-only leaves both alone.
TEST_F(HeaderTest, WriteStampOnlyWhenOpenedForWriting) {
  make_file(path, Layout{});
  ASSERT_TRUE(open_slot(0));
  // The first open is read-only and closed at once, so the stamps checked next are still the ones
  // make_file wrote.
  close_table_files();
  {
    NcFile f(path);
    EXPECT_EQ(f.text("UPNAM"), pad("MAKER", 16));
    EXPECT_EQ(f.text("HISTORY"), pad("made by the test", 4800));
  }
  library_state().SCENLINES3[0] = pad("Scenario line one", 80);
  library_state().SCENLINES3[59] = pad("last line", 80);
  ASSERT_TRUE(open_slot(1));
  close_table_files();
  NcFile f(path);
  EXPECT_EQ(f.text("UPNAM"), pad("HEADTEST", 16));
  const std::string history = f.text("HISTORY");
  ASSERT_EQ(history.size(), 4800u);
  EXPECT_EQ(history.substr(0, 80), pad("Scenario line one", 80));
  EXPECT_EQ(history.substr(4720), pad("last line", 80));
}

// A failed stamp is logged but the open goes on, and the file is left out
// of define mode so that it can still be written.
TEST_F(HeaderTest, FailedStampLeavesTheFileWritable) {
  make_file(path, Layout{});
  // Fails the next text-attribute write, which is the UPNAM stamp of the write open.
  nc::fail_next("nc_put_att_text", NC_EPERM);
  ASSERT_TRUE(open_slot(1));
  EXPECT_TRUE(logged("     Error writing file attribute UPNAM"));
  // Writes record 0's date and time for the first variable straight through netCDF. NC_NOERR shows
  // that the reader took the file back out of define mode.
  const int flags[2] = {2011001, 0};
  const std::size_t start[3] = {0, 0, 0}, count[3] = {1, 1, 2};
  EXPECT_EQ(nc_put_vara_int(slot().NCID3, slot().TFLAGID3, start, count, flags), NC_NOERR);
}

TEST_F(HeaderTest, FailedHeaderCheckClosesTheFile) {
  // Turns on the header check, so a grid type the check rejects fails the open after the file was
  // opened, and the file must still be closed.
  ScopedEnv checks("VANTA_CHECK_HEADERS", "Y");
  Layout l;
  l.gdtyp = 8;  // a known system, but no valid one for a file header
  make_file(path, l);
  const int fds = open_descriptors();
  EXPECT_FALSE(open_slot(0));
  EXPECT_EQ(open_descriptors(), fds);
}

TEST_F(HeaderTest, VolatileFileIsSynchronisedAfterOpening) {
  make_file(path, Layout{});
  // Makes the sync that follows a volatile write open fail. The open is then refused and its file
  // closed, leaving the descriptor count unchanged.
  nc::fail_next("nc_sync", NC_EIO);
  const int fds = open_descriptors();
  EXPECT_FALSE(open_slot(1, 0, true));
  EXPECT_TRUE(logged("     Error with disk synchronization"));
  EXPECT_EQ(open_descriptors(), fds);
}

}  // namespace
}  // namespace vanta::test
