// The open report written to the log and desc3()'s filling of FDESC3.
#include <gtest/gtest.h>
#include <netcdf.h>

#include "store_files.hpp"
#include "support/support.hpp"
#include "vanta/store/create.hpp"
#include "vanta/core/internal/ncio.hpp"
#include "vanta/store/report.hpp"
#include "vanta/foundation/internal/state.hpp"

namespace vanta::test {
namespace {

class ReportTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Declared ahead of lib, so the variable is already set when the library is built; the reports
  // and desc3 below show run-42.
  ScopedEnv exec_id{"EXECUTION_ID", "run-42"};
  FreshLibrary lib{dir};

  std::string path() const { return dir.file("out.nc"); }

  // Creates the described file in slot 1 under OUTFILE (left open).
  void create(bool rdonly = false) {
    // Slot 1 is named OUTFILE first, and that name is what the opening report and desc3 look up.
    take_slot(1, "OUTFILE", false, rdonly);
    // crtfil3 writes the file from FDESC3 and records the program name padded to NAMLEN3, which
    // desc3 later returns as UPNAM.
    ASSERT_TRUE(crtfil3(path(), 1, pad("TESTPROG", NAMLEN3)));
  }
  void TearDown() override {
    const FileSlot& s = open_file_table().slot(1);
    // Closes the handle that create() left in slot 1; the forged-id test puts 0 back at its end so
    // this check skips it.
    if (s.NCID3 > 0) nc_close(s.NCID3);
  }
};

TEST_F(ReportTest, GriddedFileOpenedReadOnlyGivesElevenLines) {
  // Two variables, one layer, 25 rows and 30 columns.
  describe(GRDDED3, 2, 1, 25, 30);
  create(true);
  const int ncid = open_file_table().slot(1).NCID3;
  // The path is padded to 512 characters, yet the File name line shows it without the trailing
  // blanks.
  const auto lines = log_of(lib, [&] { opnlog3(1, pad(path(), 512), FSREAD3); });
  // The first line is six blanks, the NetCDF ID is right-aligned in nine columns, and the one-hour
  // step prints as 010000.
  const std::vector<std::string> expected = {
      "      ",
      "     \"OUTFILE\" opened as OLD:READ-ONLY",
      "     File name \"" + path() + "\"",
      "     File type GRDDED3",
      "     Execution ID \"run-42\"",
      "     Grid name \"TESTGRID\"",
      "     Dimensions: 25 rows, 30 cols, 1 lays, 2 vbles",
      "     NetCDF ID: " + strprintf("%9d", ncid) + "  opened as READONLY",
      "     Starting date and time  2019185:000000 (0:00:00   July 4, 2019)",
      "     Timestep" + std::string(26, ' ') + "010000 (1:00:00 hh:mm:ss)",
      "     Maximum current record number         0",
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(ReportTest, LinesVaryWithStatusTypeKindAndStep) {
  // Each case forges a slot's fields directly instead of opening a file, and lists lines that must
  // or must not appear in its report.
  const struct {
    const char* what;
    int ftype, tstep, ncid, status;
    bool rdonly, is_volatile;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {"time-independent", GRDDED3, 0, BUFFILE3, FSRDWR3, false, false,
       {"     \"INFILE\" opened as OLD:READ-WRITE", "     Time-independent data.",
        "     BUFFERED \"file\" opened as READWRITE"},
       {"     Maximum current record number         7", "     Starting date and time  2019185:000000 (0:00:00   July 4, 2019)"}},
      {"negative step", GRDDED3, -10000, BUFFILE3, FSCREA3, false, false,
       {"     \"INFILE\" opened as NEW(CREAT/TRUNC)",
        "     Timestep" + std::string(25, ' ') + "-010000 (1:00:00 hh:mm:ss)",
        "     Maximum current record number         7"},
       {}},
      {"boundary", BNDARY3, 10000, LSTFILE3, FSREAD3, true, false,
       {"     File type BNDARY3", "     Dimensions: 4 rows, 5 cols, 3 lays, 2 vbles, 2 cells thick",
        "     LIST-FILE SEQUENCE opened as READONLY"},
       {}},
      {"events", KFEVNT3, 10000, BINFILE3, FSUNKN3, true, true,
       {"     \"INFILE\" opened as UNKNOWN(R-W)", "     File type KFEVNT3",
        "     Dimensions: 4 rows, 5 cols, 3 lays, 2 vbles, 2 max recs/cell, 7 total recs",
        "     Native-binary file opened as VOLATILE READONLY",
        "     Starting date and time  2019185:000000 (0:00:00   July 4, 2019)",
        "     Maximum current record number     000007"},
       {}},
      {"type 7, virtual, new", TSRIES3, 10000, VIRFILE3, FSNEW3, false, true,
       {"     \"INFILE\" opened as NEW(READ-WRITE )", "     File type UNKNOWN",
        "     VIRTUAL \"file\" opened as VOLATILE READWRITE", "     Execution ID \"run-42\""},
       {}},
      {"status out of range", PTRFLY3, 10000, BUFFILE3, 9, false, false,
       {"     \"INFILE\" opened as ????????????????", "     File type UNKNOWN"}, {}},
      {"status below range", -7, 10000, BUFFILE3, -1, false, false,
       {"     \"INFILE\" opened as ????????????????", "     File type UNKNOWN"}, {}},
  };
  // A time-independent file drops the start and record-count lines; a negative step prints with
  // its sign; a boundary adds its thickness; an event file shows thickness as max recs/cell, MXREC
  // as total records and the record count zero-padded to six digits; TSRIES3 and -7 print as
  // UNKNOWN, and statuses 9 and -1 as question marks.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case uses 2 variables, 3 layers, 4 rows, 5 columns and thickness 2, matching the slot
    // fields set below.
    describe(c.ftype, 2, 3, 4, 5, 2);
    FDESC3.TSTEP = c.tstep;
    take_slot(1, "INFILE", c.is_volatile, c.rdonly);
    FileSlot& s = open_file_table().slot(1);
    s.NCID3 = c.ncid;
    s.FTYPE = c.ftype;
    s.TSTEP = c.tstep;
    s.SDATE = 2019185;
    s.STIME = 0;
    s.MXREC = 7;
    s.NROWS = 4, s.NCOLS = 5, s.NLAYS = 3, s.NVARS = 2, s.NTHIK = 2;
    // The file name is only printed here, so no file has to exist.
    const auto lines = log_of(lib, [&] { opnlog3(1, "somewhere", c.status); });
    for (const auto& line : c.present) EXPECT_TRUE(has_line(lines, line)) << line;
    for (const auto& line : c.absent) EXPECT_FALSE(has_line(lines, line)) << line;
  }
  // Clears the forged id so that TearDown never passes it to nc_close.
  open_file_table().slot(1).NCID3 = 0;
}

TEST_F(ReportTest, MissingExecutionIdIsReportedAndItsLineLeftOut) {
  describe(GRDDED3, 1, 1, 2, 3);
  create();
  // Makes the next nc_inq_attlen fail with NC_ENOTATT, which the log shows as error -43; here that
  // call is the one for EXEC_ID.
  nc::fail_next("nc_inq_attlen", NC_ENOTATT);
  const auto lines = log_of(lib, [&] { opnlog3(1, path(), FSRDWR3); });
  const std::vector<std::string> head = {"",
                                         "",
                                         "     >>> WARNING in subroutine OPNLOG3 <<<",
                                         "     Warning netCDF file header attribute EXEC_ID.",
                                         "     Not available for file:  OUTFILE",
                                         "     netCDF error number  -43",
                                         "",
                                         "",
                                         "      ",
                                         "     \"OUTFILE\" opened as OLD:READ-WRITE"};
  ASSERT_GE(lines.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(head.size())), head);
  // The head already holds 2 report lines, so 8 of the ten remain after it.
  EXPECT_EQ(lines.size(), head.size() + 8);  // ten report lines: no Execution ID line
  for (const auto& line : lines) EXPECT_EQ(line.find("Execution ID"), std::string::npos);
}

TEST_F(ReportTest, ExecutionIdStartingWithZeroByteShowsAsMissing) {
  describe(GRDDED3, 1, 1, 2, 3);
  init3();
  // init3 runs first so the zero-filled id is set on an initialised state; the report then prints
  // it as sixteen question marks.
  library_state().EXECID3 = std::string(DESCLEN3, '\0');
  create();
  const auto lines = log_of(lib, [&] { opnlog3(1, path(), FSCREA3); });
  EXPECT_TRUE(has_line(lines, "     Execution ID \"????????????????\""));
}

TEST_F(ReportTest, Desc3FillsTheRecordFromTableAndHeader) {
  describe(GRDDED3, 2, 3, 4, 5);
  // Making V1 an integer checks that types are read back per variable.
  FDESC3.VTYPE[0] = M3INT;
  // Text in a late description line checks that desc3 returns all the lines, not just the first.
  FDESC3.FDESC[59] = pad("last line", DESCLEN3);
  init3();
  // SCENLINES3 is library state, so it is set after init3 and before create() so that it reaches
  // the file and comes back as UPDSC.
  library_state().SCENLINES3[1] = pad("scenario line two", DESCLEN3);
  create();
  // Keeping a copy and then clearing FDESC3 means that every field checked below must have been
  // filled by desc3.
  const FileDescription original = FDESC3;
  FDESC3 = FileDescription{};

  ASSERT_TRUE(desc3("OUTFILE"));
  const FileDescription& d = FDESC3;
  const LibraryState& st = library_state();
  EXPECT_EQ(d.FTYPE, GRDDED3);
  EXPECT_EQ(d.SDATE, 2019185);
  EXPECT_EQ(d.STIME, 0);
  EXPECT_EQ(d.TSTEP, 10000);
  // No step was written, so the maximum record is 0.
  EXPECT_EQ(d.MXREC, 0);
  EXPECT_EQ(d.NVARS, 2);
  EXPECT_EQ(d.NCOLS, 5);
  EXPECT_EQ(d.NROWS, 4);
  EXPECT_EQ(d.NLAYS, 3);
  // This is describe's default thickness of 1.
  EXPECT_EQ(d.NTHIK, 1);
  EXPECT_EQ(d.GDTYP, 2);
  EXPECT_EQ(d.P_ALP, original.P_ALP);
  EXPECT_EQ(d.P_BET, original.P_BET);
  EXPECT_EQ(d.P_GAM, original.P_GAM);
  EXPECT_EQ(d.XCENT, original.XCENT);
  EXPECT_EQ(d.YCENT, original.YCENT);
  EXPECT_EQ(d.XORIG, original.XORIG);
  EXPECT_EQ(d.YORIG, original.YORIG);
  EXPECT_EQ(d.XCELL, original.XCELL);
  EXPECT_EQ(d.YCELL, original.YCELL);
  EXPECT_EQ(d.VGTYP, 7);
  EXPECT_EQ(d.VGTOP, 5000.0f);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(d.VGLVLS[static_cast<std::size_t>(k)], original.VGLVLS[static_cast<std::size_t>(k)]);
  // Only NLAYS + 1 = 4 levels are stored and read back, so index 4 keeps the 0 of the cleared
  // record.
  EXPECT_EQ(d.VGLVLS[4], 0.0f);  // beyond NLAYS + 1: untouched
  EXPECT_EQ(d.GDNAM, "TESTGRID        ");
  EXPECT_EQ(d.EXEC_ID, pad("run-42", DESCLEN3));
  // The creation and write stamps both match the run's date and time.
  EXPECT_EQ(d.CDATE, st.RUNDATE3);
  EXPECT_EQ(d.CTIME, st.RUNTIME3);
  EXPECT_EQ(d.WDATE, st.RUNDATE3);
  EXPECT_EQ(d.WTIME, st.RUNTIME3);
  EXPECT_EQ(d.UPNAM, "TESTPROG        ");
  EXPECT_EQ(d.FDESC, original.FDESC);
  EXPECT_EQ(d.UPDSC[1], pad("scenario line two", DESCLEN3));
  for (int v = 0; v < 2; ++v) {
    const std::size_t i = static_cast<std::size_t>(v);
    EXPECT_EQ(d.VNAME[i], original.VNAME[i]);
    EXPECT_EQ(d.UNITS[i], original.UNITS[i]);
    EXPECT_EQ(d.VTYPE[i], original.VTYPE[i]);
    EXPECT_EQ(d.VDESC[i], original.VDESC[i]);
  }
}

TEST_F(ReportTest, Desc3ReadsTypeSevenExtraAttributesBack) {
  describe(TSRIES3, 2, 1, 2, 3);
  // Variable 2 gets three extra attributes, A, BB and CCC, with values 1.5, 3.0 and 4.5; variable
  // 1 gets none.
  FATTS3.vars[1].count = 3;
  const char* names[] = {"A", "BB", "CCC"};
  for (std::size_t a = 0; a < 3; ++a) {
    FATTS3.vars[1].names[a] = pad(names[a], NAMLEN3);
    FATTS3.vars[1].values[a] = 1.5f * static_cast<float>(a + 1);
  }
  create();
  // Clearing before desc3 means the names and values checked below can only come from the file.
  FATTS3 = ExtraAttributes{};
  FATTS3.vars[0].count = 9;  // overwritten with the file's 0
  ASSERT_TRUE(desc3("OUTFILE"));
  EXPECT_EQ(FATTS3.vars[0].count, 0);
  ASSERT_EQ(FATTS3.vars[1].count, 3);
  for (std::size_t a = 0; a < 3; ++a) {
    EXPECT_EQ(FATTS3.vars[1].names[a], pad(names[a], NAMLEN3));
    EXPECT_EQ(FATTS3.vars[1].values[a], 1.5f * static_cast<float>(a + 1));
  }
}

TEST_F(ReportTest, Desc3ReportsEachUnreadableAttribute) {
  describe(GRDDED3, 2, 1, 2, 3);
  create();

  // Only the execution id missing: still a full description.
  nc::fail_next("nc_inq_attlen", NC_ENOTATT);
  auto lines = log_of(lib, [] { EXPECT_TRUE(desc3("OUTFILE")); });
  EXPECT_EQ(FDESC3.EXEC_ID, pad(QMARK3, DESCLEN3));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "     netCDF error number      -43",
                       "     netCDF file header attribute EXEC_ID not available for file \"OUTFILE\""}));

  // A date and a variable description missing: reported, counted, the rest read.
  nc::fail_next("nc_get_att_int", NC_ENOTATT);
  // after EXEC_ID, the four dates and times, UPNAM, FILEDESC, HISTORY and V1's var_desc
  nc::fail_next("nc_inq_attlen", NC_ENOTATT, 1, 9);
  // A stale UPNAM shows that desc3 keeps reading the remaining attributes after the earlier
  // failures.
  FDESC3.UPNAM = "x";
  // Any failed attribute makes desc3 return false and end its output with the DESC3 warning block.
  lines = log_of(lib, [] { EXPECT_FALSE(desc3("OUTFILE")); });
  EXPECT_EQ(FDESC3.UPNAM, "TESTPROG        ");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "     netCDF error number      -43",
                       "     netCDF file header attribute CDATE not available for file \"OUTFILE\"",
                       "     netCDF error number      -43",
                       "     Error reading netCDF variable attribute \"var_desc\" for file \"OUTFILE\"",
                       "     ",
                       "     >>--->> WARNING in subroutine DESC3",
                       "     Error(s) in DESC3(OUTFILE)",
                       "     "}));
}

TEST_F(ReportTest, Desc3OfOtherKinds) {
  // Not open.
  auto lines = log_of(lib, [] { EXPECT_FALSE(desc3("NOFILE")); });
  EXPECT_TRUE(has_line(lines, "     Invalid file name argument \"NOFILE\""));

  // Buffered: stamps from the run, no descriptions.
  describe(GRDDED3, 2, 3, 4, 5);
  // Slot 2 is forged as a buffered file: desc3 then takes grid fields from the slot, stamps from
  // the run and blank descriptions.
  take_slot(2, "BUFFILE");
  FileSlot& b = open_file_table().slot(2);
  b.NCID3 = BUFFILE3;
  b.FTYPE = GRDDED3;
  b.NCOLS = 5;
  // Set to x so the check below can show that desc3 blanks it.
  FDESC3.FDESC[0] = "x";
  ASSERT_TRUE(desc3("BUFFILE"));
  const LibraryState& st = library_state();
  EXPECT_EQ(FDESC3.CDATE, st.RUNDATE3);
  EXPECT_EQ(FDESC3.WTIME, st.RUNTIME3);
  EXPECT_EQ(FDESC3.UPNAM, QMARK3);
  EXPECT_EQ(FDESC3.FDESC[0], std::string(DESCLEN3, ' '));
  EXPECT_EQ(FDESC3.EXEC_ID, pad("run-42", DESCLEN3));

  // A dictionary leaves the grid fields as they were.
  b.FTYPE = DCTNRY3;
  b.NVARS = 0;
  // 77 differs from the slot's 5, so keeping it shows that the dictionary case leaves grid fields
  // alone.
  FDESC3.NCOLS = 77;
  ASSERT_TRUE(desc3("BUFFILE"));
  EXPECT_EQ(FDESC3.FTYPE, DCTNRY3);
  EXPECT_EQ(FDESC3.NVARS, 0);
  EXPECT_EQ(FDESC3.NCOLS, 77);

  // A list: the table's fields only.
  b.NCID3 = LSTFILE3;
  b.FTYPE = GRDDED3;
  // Back to GRDDED3 with a list id, NCOLS comes from the slot again.
  EXPECT_TRUE(desc3("BUFFILE"));
  EXPECT_EQ(FDESC3.NCOLS, 5);

  // Native binary: the binary layer's own reader; a slot it does not hold fails.
  b.NCID3 = BINFILE3;
  // The binary layer holds no header for this forged slot, so desc3 fails.
  lines = log_of(lib, [] { EXPECT_FALSE(desc3("BUFFILE")); });
  EXPECT_TRUE(has_line(lines, "     Error reading header for BINFIL3 file BUFFILE"));
  // Cleared before the next part, which uses slot 3.
  b.NCID3 = 0;

  describe(GRDDED3, 2, 3, 4, 5);
  FDESC3.FDESC[0] = pad("binary description", DESCLEN3);
  take_slot(3, "BINFILE");
  open_file_table().slot(3).NCID3 = BINFILE3;
  // A real native-binary file is written from FDESC3 in slot 3 and read back through the binary
  // reader.
  ASSERT_TRUE(crtfil3(dir.file("b.dat"), 3, pad("TESTPROG", NAMLEN3)));
  FDESC3 = FileDescription{};
  ASSERT_TRUE(desc3("BINFILE"));
  EXPECT_EQ(FDESC3.NCOLS, 5);
  EXPECT_EQ(FDESC3.FDESC[0], pad("binary description", DESCLEN3));
  EXPECT_EQ(FDESC3.VNAME[1], pad("V2", NAMLEN3));
}

TEST_F(ReportTest, Desc3OfVolatileFileSynchronisesFirst) {
  describe(GRDDED3, 1, 1, 2, 3);
  create();
  // Marked volatile after creation, so desc3 syncs the file before it describes it.
  open_file_table().slot(1).VOLATILE3 = true;
  EXPECT_TRUE(desc3("OUTFILE"));
  // A failing nc_sync makes desc3 fail and log the sync error.
  nc::fail_next("nc_sync", NC_EIO);
  const auto lines = log_of(lib, [] { EXPECT_FALSE(desc3("OUTFILE")); });
  EXPECT_TRUE(has_line(lines, "     Error with disk synch for file OUTFILE"));
}

}  // namespace
}  // namespace vanta::test
