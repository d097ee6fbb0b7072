// Description checks: legal names, the general real field of the messages,
// the caller's description before creation, a file's recorded header, and
// the caller's description against an open file.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <climits>
#include <cmath>
#include <functional>

#include "store_files.hpp"
#include "support/support.hpp"
#include "vanta/store/checks.hpp"
#include "vanta/store/internal/checks.hpp"
#include "vanta/store/create.hpp"
#include "vanta/core/internal/ncio.hpp"

namespace vanta::test {
namespace {

// Names may start with a letter, '_' or '$', may carry trailing blanks, and may be 16 characters
// long. Empty, blank, digit-first, leading-blank and embedded-blank or tab names are refused. The
// bare "-" is the one name in the second list that is accepted.
TEST(CknameTest, LegalAndIllegalNames) {
  for (const char* name : {"O3", "NO2-X", "_TMP", "$A#1@", "zA9", "O3              ", "ABCDEFGHIJKLMNOP"})
    EXPECT_TRUE(ckname(name)) << name;
  for (const char* name : {"", "                ", "1ABC", "A B", "O3.X", " O3", "-", "A\tB", "NO2+"})
    EXPECT_EQ(ckname(name), std::string_view(name) == "-") << '"' << name << '"';
}

// The field is 14 characters wide. Values whose magnitude, rounded to seven significant digits,
// lies in [0.1, 1e7) are written in fixed notation; all others use an exponent. 9999999.7 rounds
// to 1.000000E+07 and leaves fixed notation, while 0.09999999999 rounds to 0.1000000 and enters
// it. An exponent of three digits replaces the 'E' ("1.000000+100").
TEST(GeneralFieldTest, FixedBetweenOneTenthAndTenMillionElseExponent) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {180.5, "  180.5000    "},       {-97.0, " -97.00000    "},
      {0.1, " 0.1000000    "},        {-0.25, "-0.2500000    "},
      {9999999.0, "  9999999.    "},  {17.005, "  17.00500    "},
      {0.05, "  5.000000E-02"},       {0.0, "  0.000000E+00"},
      {12345678.0, "  1.234568E+07"}, {9999999.7, "  1.000000E+07"},  // rounds up out of the fixed range
      {0.09999999999, " 0.1000000    "},                               // rounds up into it
      {-9.999e36, " -9.999000E+36"},  {1e100, "  1.000000+100"},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::general_field(c.value), c.expected) << c.value;
}

// Records the description into slot `fid` as the header reader would.
void record_slot(int fid, int ncid) {
  // Every grid field is copied from FDESC3, so a case's change to the description becomes the
  // slot's recorded header.
  const FileDescription& d = FDESC3;
  FileSlot& s = open_file_table().slot(fid);
  s.NCID3 = ncid;
  s.FTYPE = d.FTYPE;
  s.SDATE = d.SDATE;
  s.STIME = d.STIME;
  s.TSTEP = d.TSTEP;
  s.NVARS = d.NVARS;
  s.NCOLS = d.NCOLS;
  s.NROWS = d.NROWS;
  s.NLAYS = d.NLAYS;
  s.NTHIK = d.NTHIK;
  s.GDTYP = d.GDTYP;
  s.P_ALP = d.P_ALP;
  s.P_BET = d.P_BET;
  s.P_GAM = d.P_GAM;
  s.XCENT = d.XCENT;
  s.YCENT = d.YCENT;
  s.XORIG = d.XORIG;
  s.YORIG = d.YORIG;
  s.XCELL = d.XCELL;
  s.YCELL = d.YCELL;
  s.VGTYP = d.VGTYP;
  s.VGTOP = d.VGTOP;
  s.VGLVLS = d.VGLVLS;
  s.GDNAM = d.GDNAM;
  // A negative NVARS is clamped to zero, which leaves the slot with no variable entries while
  // NVARS itself keeps the bad count for the check to see.
  s.vars.assign(static_cast<std::size_t>(std::max(d.NVARS, 0)), VariableSlot{});
  for (int v = 1; v <= d.NVARS; ++v) {
    s.var(v).VNAME = d.VNAME[static_cast<std::size_t>(v - 1)];
    s.var(v).VTYPE = d.VTYPE[static_cast<std::size_t>(v - 1)];
  }
}

// The library indents each logged line by five spaces, so `logged` adds that prefix. `count` scans
// the whole log for the test, not just one call.
class ChecksTest : public ::testing::Test {
 protected:
  TempDir dir;
  FreshLibrary lib{dir};

  bool logged(const std::string& text) const { return has_line(lib.log_lines(), "     " + text); }
  bool logged_block(const std::vector<std::string>& block) const { return has_block(lib.log_lines(), block); }
  int count(const std::string& fragment) const {
    int n = 0;
    for (const auto& line : lib.log_lines()) n += line.find(fragment) != std::string::npos;
    return n;
  }
};

// `change` is applied to a fresh grid description, `ok` is the expected result of the check, and
// `lines` lists the messages that must appear.
struct DescCase {
  const char* what;
  std::function<void(FileDescription&)> change;
  bool ok;
  std::vector<std::string> lines;  // each logged as a line of its own
};

// Only the first names.size() variables are filled, each with unit "1" and type M3REAL; later
// entries keep their earlier values.
void name_vars(FileDescription& d, std::initializer_list<const char*> names) {
  d.NVARS = static_cast<int>(names.size());
  int v = 0;
  for (const char* n : names) {
    d.VNAME[static_cast<std::size_t>(v)] = pad(n, NAMLEN3);
    d.UNITS[static_cast<std::size_t>(v)] = pad("1", NAMLEN3);
    d.VTYPE[static_cast<std::size_t>(v++)] = M3REAL;
  }
}

// With the switch on, ckdesc3 makes every test and logs every fault. Duplicate names are logged
// but do not fail. Boundary widths up to NROWS + 1 are accepted.
TEST_F(ChecksTest, CkdescWithHeaderChecks) {
  ScopedEnv on("VANTA_CHECK_HEADERS", "Y");
  const std::string F = "for file \"OUTFILE\"", I = "in file \"OUTFILE\"";
  const std::vector<DescCase> cases = {
      {"valid", [](auto&) {}, true, {}},
      {"boundary 9 <= 8 + 1", [](auto& d) { d.FTYPE = BNDARY3, d.NCOLS = 10, d.NROWS = 8, d.NTHIK = 9; }, true, {}},
      {"boundary -9", [](auto& d) { d.FTYPE = BNDARY3, d.NCOLS = 10, d.NROWS = 8, d.NTHIK = -9; }, true, {}},
      {"boundary 10", [](auto& d) { d.FTYPE = BNDARY3, d.NCOLS = 10, d.NROWS = 8, d.NTHIK = 10; }, false,
       {"Bad boundary width NTHIK        10  " + F}},
      {"no columns or rows: every test is made", [](auto& d) { d.NCOLS = 0, d.NROWS = -2; }, false,
       {"Bad NCOLS         0  " + F, "Bad NROWS        -2  " + F}},
      {"matrix", [](auto& d) { d.FTYPE = SMATRX3, d.NROWS = 0, d.NTHIK = 0; }, false,
       {"Bad matrux NROWS         0  " + F, "Bad full-matrix col-count NTHIK         0  " + F}},
      {"custom", [](auto& d) { d.FTYPE = CUSTOM3, d.NCOLS = 0; }, false, {"Bad blob-size NCOLS         0  " + F}},
      {"dictionary is not checked", [](auto& d) { d.FTYPE = DCTNRY3, d.NCOLS = 0, d.VTYPE[0] = 9; }, true, {}},
      {"illegal type", [](auto& d) { d.FTYPE = 9; }, false, {">>--->> WARNING in subroutine CKDESC3",
                                                             "Illegal file type:         9  " + F}},
      {"negative variable count", [](auto& d) { d.NVARS = -1; }, false,
       {"Illegal negative number of variables:        -1  " + F}},
      {"negative layer count", [](auto& d) { d.NLAYS = -1; }, false,
       {"Illegal negative number of layers:        -1  " + F}},
      {"negative columns and rows, whose product is positive", [](auto& d) { d.NCOLS = -2, d.NROWS = -3; }, false,
       {"Illegal negative number of columns:        -2  " + F, "Illegal negative number of rows:        -3  " + F,
        "Bad NCOLS        -2  " + F, "Bad NROWS        -3  " + F}},
      {"every equal pair only logged", [](auto& d) { name_vars(d, {"O3", "NO2", "O3", "O3"}); }, true,
       {"Variable name VNAME3D(    3  ) = \"O3\" duplicates VNAME3D(    1  ) = \"O3\" in file \"OUTFILE\"",
        "Variable name VNAME3D(    4  ) = \"O3\" duplicates VNAME3D(    1  ) = \"O3\" in file \"OUTFILE\"",
        "Variable name VNAME3D(    4  ) = \"O3\" duplicates VNAME3D(    3  ) = \"O3\" in file \"OUTFILE\""}},
      {"boundary width at the end of int", [](auto& d) { d.FTYPE = BNDARY3, d.NTHIK = INT_MIN; }, false,
       {"Bad boundary width NTHIK-2147483648  " + F}},
      {"boundary of the largest grid",
       [](auto& d) { d.FTYPE = BNDARY3, d.NCOLS = d.NROWS = INT_MAX, d.NTHIK = 2; }, true, {}},
      {"no variables", [](auto& d) { d.NVARS = 0; }, true, {"WARNING:  number of variables:         0  " + F}},
      {"bad variable", [](auto& d) { name_vars(d, {"1ABC"}), d.VTYPE[0] = 3, d.UNITS[0] = std::string(16, ' '); },
       false,
       {"Illegal variable name \"1ABC\" in file OUTFILE\"",
        "Illegal data type          3  for variable \"1ABC\" in file \"OUTFILE\"",
        "No UNITS specifier for variable \"1ABC\" in file \"OUTFILE\""}},
      {"units starting with a zero byte", [](auto& d) { d.UNITS[1] = std::string(16, '\0'); }, false,
       {"No UNITS specifier for variable \"V2\" in file \"OUTFILE\""}},
      {"flying track with its variables",
       [](auto& d) { d.FTYPE = PTRFLY3, name_vars(d, {"AIR_LON", "AIR_ELV", "AIR_LAT"}); }, true, {}},
      {"flying track without", [](auto& d) { d.FTYPE = PTRFLY3, name_vars(d, {"AIR_LON"}); }, false,
       {"Variable AIR_LAT not found in PTRFLY3-type file \"OUTFILE\"",
        "Variable AIR_ELV not found in PTRFLY3-type file \"OUTFILE\""}},
      {"UTM zone 17.005", [](auto& d) { d.GDTYP = 5, d.P_ALP = 17.005; }, true, {}},
      {"UTM zone 17.02", [](auto& d) { d.GDTYP = 5, d.P_ALP = 17.02; }, false,
       {"Bad PROJ-ALPHA  17.02000      " + I}},
      {"UTM zone 0.5", [](auto& d) { d.GDTYP = 5, d.P_ALP = 0.5; }, false, {"Bad PROJ-ALPHA 0.5000000      " + I}},
      {"UTM zone 37", [](auto& d) { d.GDTYP = 5, d.P_ALP = 37; }, false, {"Bad PROJ-ALPHA  37.00000      " + I}},
      {"polar alpha near 1", [](auto& d) { d.GDTYP = 6, d.P_ALP = 1 + 5.0e-6, d.P_BET = 60; }, true, {}},
      {"Lambert beta below alpha and bad centre", [](auto& d) { d.P_ALP = 45, d.P_BET = 33, d.XCENT = 181; }, false,
       {"Bad X-Y origin  181.0000      " + I, "Bad PROJ-BETA  33.00000      " + I}},
      {"lat-lon origin", [](auto& d) { d.GDTYP = 1, d.XORIG = -90, d.YORIG = 91; }, false,
       {"Bad grid origin  91.00000      " + I}},
      {"NaN gamma", [](auto& d) { d.P_GAM = std::nan(""); }, false, {}},
      {"Mercator", [](auto& d) { d.GDTYP = 7, d.P_ALP = 0, d.P_BET = 1000, d.P_GAM = -190; }, false,
       {"Bad PROJ-GAMMA -190.0000      " + I}},
      {"missing grid type", [](auto& d) { d.GDTYP = NOVALUE3; }, true,
       {"WARNING:  Horizontal grid/coordinate type:     -9999  \"MISSING\"  in file \"OUTFILE\""}},
      {"unknown grid type", [](auto& d) { d.GDTYP = 11; }, false,
       {"Illegal horizontal grid/coordinate type:        11  " + I}},
      {"equal levels count as falling",
       [](auto& d) { d.NLAYS = 3, d.VGLVLS[0] = 1.0f, d.VGLVLS[1] = 0.995f, d.VGLVLS[2] = 0.995f, d.VGLVLS[3] = 0.98f; },
       true, {}},
      {"turning levels", [](auto& d) { d.NLAYS = 2, d.VGLVLS[0] = 0.98f, d.VGLVLS[1] = 0.98f, d.VGLVLS[2] = 0.99f; },
       false, {"Bad layer monotonicity at layer         2  " + I}},
      {"one layer: levels not looked at", [](auto& d) { d.NLAYS = 1, d.VGLVLS[1] = 7, d.VGTYP = 99; }, true, {}},
      {"no layers", [](auto& d) { d.NLAYS = 0; }, false, {"Illegal vertical layer dimension:         0  " + I}},
      {"event file without layers", [](auto& d) { d.FTYPE = KFEVNT3, d.NLAYS = 0; }, true, {}},
      {"missing vertical type", [](auto& d) { d.VGTYP = NOVALUE3; }, true,
       {"WARNING:  Vertical grid/coordinate type:     -9999  \"MISSING\" in file \"OUTFILE\""}},
      {"unknown vertical type", [](auto& d) { d.VGTYP = 9; }, false,
       {"Unknown vertical grid/coordinate type:         9  " + I}},
  };
  for (const DescCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a 2-variable, 3-layer, 4 × 5 grid, so a change affects only the field
    // it sets.
    describe(GRDDED3, 2, 3, 4, 5);
    c.change(FDESC3);
    const auto lines = log_of(lib, [&] { EXPECT_EQ(ckdesc3("OUTFILE"), c.ok); });
    for (const std::string& line : c.lines) EXPECT_TRUE(has_line(lines, "     " + line)) << line;
    // Every refusal ends with the summary line except the illegal file type 9 case. The NaN gamma
    // case is refused with only that summary line.
    EXPECT_EQ(has_line(lines, "     Bad file description found"), !c.ok && FDESC3.FTYPE != 9);
  }
}

// Without the switch only negative counts, which no file can be made of,
// are refused; duplicate names are logged.
TEST_F(ChecksTest, CkdescWithoutSwitchRefusesNegativeCountsAndLogsDuplicates) {
  // The switch is unset here, so only negative counts can cause a refusal.
  ScopedEnv off("VANTA_CHECK_HEADERS", std::nullopt);
  const struct {
    // A pointer to member lets each row choose which count to set to -3.
    int FileDescription::*field;
    int ftype;
    const char* line;
  } counts[] = {
      {&FileDescription::NVARS, GRDDED3, "Illegal negative number of variables:        -3  for file \"OUTFILE\""},
      {&FileDescription::NVARS, DCTNRY3, "Illegal negative number of variables:        -3  for file \"OUTFILE\""},
      {&FileDescription::NLAYS, BNDARY3, "Illegal negative number of layers:        -3  for file \"OUTFILE\""},
      {&FileDescription::NCOLS, CUSTOM3, "Illegal negative number of columns:        -3  for file \"OUTFILE\""},
      {&FileDescription::NROWS, IDDATA3, "Illegal negative number of rows:        -3  for file \"OUTFILE\""},
  };
  for (const auto& c : counts) {
    SCOPED_TRACE(c.line);
    describe(c.ftype, 2, 3, 4, 5);
    FDESC3.*c.field = -3;
    EXPECT_FALSE(ckdesc3("OUTFILE"));
    EXPECT_TRUE(logged(c.line));
  }
  // The summary line is written when a negative count is refused.
  EXPECT_TRUE(logged("Bad file description found"));
  describe(GRDDED3, 2, 3, 4, 5);
  // Duplicate names, zero columns and a bad type are set together; only the duplicates are logged,
  // and the call still passes.
  name_vars(FDESC3, {"A", "A"});
  FDESC3.NCOLS = 0;
  FDESC3.VTYPE[0] = 3;
  {
    // Read once: setting the switch later in the run changes nothing.
    ScopedEnv on("VANTA_CHECK_HEADERS", "Y");
    EXPECT_TRUE(ckdesc3("OUTFILE"));
  }
  EXPECT_TRUE(logged("Variable name VNAME3D(    2  ) = \"A\" duplicates VNAME3D(    1  ) = \"A\" in file \"OUTFILE\""));
  EXPECT_EQ(count("Bad NCOLS"), 0);
}

// An unrecognised switch value is logged and treated as unset, so zero columns pass.
TEST_F(ChecksTest, InvalidSwitchValueIsReportedAndTakenAsNo) {
  ScopedEnv bad("VANTA_CHECK_HEADERS", "perhaps");
  describe(GRDDED3, 2, 3, 4, 5);
  FDESC3.NCOLS = 0;
  EXPECT_TRUE(ckdesc3("OUTFILE"));
  EXPECT_TRUE(logged_block({"     >>--->> WARNING in subroutine CKDESC3",
                            "     Invalid value for environment vble \"VANTA_CHECK_HEADERS\""}));
}

// Unlike ckdesc3, ckfile3 stops at the first fault and is stricter in places. It refuses duplicate
// names, boundary widths above half a side (9 > 8 / 2), a polar alpha of 1 + 5e-6, and grid types
// 7 and 9.
TEST_F(ChecksTest, CkfileStopsAtTheFirstFaultOfTheRecordedHeader) {
  ScopedEnv on("VANTA_CHECK_HEADERS", "Y");
  init3();
  const std::string F = "for file \"INFILE\"", I = "in file \"INFILE\"";
  // Each case: (what, change, ok, the message of the failing warning)
  const std::vector<DescCase> cases = {
      {"valid", [](auto&) {}, true, {}},
      {"boundary 4 of 10 x 8", [](auto& d) { d.FTYPE = BNDARY3, d.NCOLS = 10, d.NROWS = 8, d.NTHIK = 4; }, true, {}},
      {"boundary -4", [](auto& d) { d.FTYPE = BNDARY3, d.NCOLS = 10, d.NROWS = 8, d.NTHIK = -4; }, true, {}},
      {"boundary 9 > 8 / 2", [](auto& d) { d.FTYPE = BNDARY3, d.NCOLS = 10, d.NROWS = 8, d.NTHIK = 9; }, false,
       {"Bad boundary width NTHIK         9  " + F}},
      {"first fault only", [](auto& d) { d.NCOLS = 0, d.NROWS = 0; }, false, {"Bad NCOLS         0  " + F}},
      {"matrix rows", [](auto& d) { d.FTYPE = SMATRX3, d.NROWS = 0; }, false, {"Bad matrix NROWS         0  " + F}},
      {"event thickness", [](auto& d) { d.FTYPE = KFEVNT3, d.NTHIK = 0; }, false, {"Bad NTHIK         0  " + F}},
      {"illegal type", [](auto& d) { d.FTYPE = -4; }, false, {"Illegal file type:        -4  " + F}},
      {"negative count", [](auto& d) { d.NVARS = -1; }, false, {"Illegal number of variables:        -1  " + F}},
      {"no variables warns only", [](auto& d) { d.NVARS = 0; }, true,
       {"WARNING:  number of variables:         0  " + F}},
      {"illegal name", [](auto& d) { name_vars(d, {"A B"}); }, false, {"Illegal variable name \"A B             \" in file INFILE"}},
      {"illegal data type", [](auto& d) { d.VTYPE[1] = 7; }, false,
       {"Illegal data type          7  for variable \"V2\" in file \"INFILE\""}},
      {"duplicates fail", [](auto& d) { name_vars(d, {"O3", "NO2", "NO2", "O3"}); }, false,
       {"Variable name VLIST3D(    3  ) = \"NO2\" duplicates VLIST3D(    2  ) = \"NO2\" in file \"INFILE\""}},
      {"boundary width at the end of int", [](auto& d) { d.FTYPE = BNDARY3, d.NTHIK = INT_MIN; }, false,
       {"Bad boundary width NTHIK-2147483648  " + F}},
      {"polar alpha near 1", [](auto& d) { d.GDTYP = 6, d.P_ALP = 1 + 5.0e-6, d.P_BET = 60; }, false,
       {"Bad PROJ-ALPHA  1.000005      " + I}},
      {"polar alpha -1", [](auto& d) { d.GDTYP = 6, d.P_ALP = -1, d.P_BET = 60; }, true, {}},
      {"stereographic gamma", [](auto& d) { d.GDTYP = 4, d.P_BET = 10, d.P_GAM = 200; }, false,
       {"Bad PROJ-GAMMA  200.0000      " + I}},
      {"Mercator", [](auto& d) { d.GDTYP = 7; }, false, {"Illegal horizontal grid/coordinate type:         7  " + I}},
      {"Albers", [](auto& d) { d.GDTYP = 9; }, false, {"Illegal horizontal grid/coordinate type:         9  " + I}},
      {"missing grid type warns only", [](auto& d) { d.GDTYP = NOVALUE3; }, true,
       {"WARNING:  Horizontal grid/coordinate type:     -9999  \"MISSING\"  in file \"INFILE\""}},
      {"turning levels", [](auto& d) { d.NLAYS = 2, d.VGLVLS[0] = 0.98f, d.VGLVLS[1] = 0.98f, d.VGLVLS[2] = 0.99f; },
       false, {"Bad layer monotonicity at layer         2  " + I}},
      {"no layers", [](auto& d) { d.NLAYS = 0; }, false, {"Illegal vertical layer dimension:         0  " + I}},
      {"unknown vertical type", [](auto& d) { d.VGTYP = 0; }, false,
       {"Unknown vertical grid/coordinate type:         0  " + I}},
  };
  for (const DescCase& c : cases) {
    SCOPED_TRACE(c.what);
    describe(GRDDED3, 2, 3, 4, 5);
    c.change(FDESC3);
    // Slot 1 is given the name INFILE, which is the name the messages report.
    take_slot(1, "INFILE");
    record_slot(1, BUFFILE3);  // the table's values only
    const auto lines = log_of(lib, [&] { EXPECT_EQ(ckfile3(1), c.ok); });
    for (const std::string& line : c.lines)
      EXPECT_TRUE(has_block(lines, {"     >>--->> WARNING in subroutine CKFILE3", "     " + line})) << line;
    // Both NCOLS and NROWS are zero in this case, but only the NCOLS fault is reported.
    if (std::string_view(c.what) == "first fault only") {
      EXPECT_EQ(count("Bad NROWS"), 0);
    }
  }

  // The flying-track file's last variable is reported from CKFILE.
  describe(PTRFLY3, 2, 3, 4, 5);
  // Both AIR_LAT and AIR_LON are present, so AIR_ELV is the only track variable missing; its
  // warning block is headed CKFILE, not CKFILE3.
  name_vars(FDESC3, {"AIR_LAT", "AIR_LON"});
  record_slot(1, BUFFILE3);
  EXPECT_FALSE(ckfile3(1));
  EXPECT_TRUE(logged_block({"     >>--->> WARNING in subroutine CKFILE",
                            "     Variable AIR_ELV not found in PTRFLY3-type file \"INFILE\""}));
}

TEST_F(ChecksTest, CkfileReadsTheVerticalGridFromTheFile) {
  ScopedEnv on("VANTA_CHECK_HEADERS", "Y");
  describe(GRDDED3, 2, 3, 4, 5);
  take_slot(1, "OUTFILE");
  // crtfil3 writes a real file for slot 1, so ckfile3 has vertical-grid attributes to read back.
  ASSERT_TRUE(crtfil3(dir.file("a.nc"), 1, "TESTPROG"));
  FileSlot& s = open_file_table().slot(1);
  // The table's levels are ignored in favour of the file's.
  s.VGLVLS[2] = 5.0f;
  // Passes despite the corrupted table level, which shows that the levels checked come from the
  // file.
  EXPECT_TRUE(ckfile3(1));

  // A VGTYP read failure is logged with its netCDF error number but does not fail the check; a
  // VGLVLS read failure (below) does.
  nc::fail_next("nc_get_att_int", NC_ENOTATT);
  EXPECT_TRUE(ckfile3(1));
  EXPECT_TRUE(logged("netCDF error       -43  reading VGTYP for file \"OUTFILE\""));

  nc::fail_next("nc_get_att_float", NC_ENOTATT);
  EXPECT_FALSE(ckfile3(1));
  EXPECT_TRUE(logged("netCDF error       -43  reading VGLVLS for file \"OUTFILE\""));

  // The switch was read once; unsetting it later changes nothing.
  ScopedEnv off("VANTA_CHECK_HEADERS", std::nullopt);
  // The check still runs after the variable is unset, so zero columns fail.
  s.NCOLS = 0;
  EXPECT_FALSE(ckfile3(1));
  // The handle left open by crtfil3 is closed here because this fixture has no TearDown.
  nc_close(s.NCID3);
}

// With the switch unset, ckfile3 passes even a negative variable count without looking.
TEST_F(ChecksTest, CkfileWithoutSwitchDoesNotLook) {
  ScopedEnv off("VANTA_CHECK_HEADERS", std::nullopt);
  describe(GRDDED3, 2, 3, 4, 5);
  FDESC3.NVARS = -1;
  take_slot(1, "INFILE");
  record_slot(1, BUFFILE3);
  EXPECT_TRUE(ckfile3(1));
}

// Each test starts with slot 1 holding a real file made from the default description; TearDown
// closes it using whatever NCID3 the slot holds then.
class ChkfilTest : public ChecksTest {
 protected:
  void SetUp() override {
    describe(GRDDED3, 2, 3, 4, 5);
    take_slot(1, "OUTFILE");
    ASSERT_TRUE(crtfil3(dir.file("a.nc"), 1, "TESTPROG"));
  }
  void TearDown() override { nc_close(open_file_table().slot(1).NCID3); }
};

// Each mismatch block begins with two blank lines and then the subroutine title.
const std::vector<std::string> CHKFIL3_HEAD = {"", "", "     >>> WARNING in subroutine CHKFIL3 <<<"};

std::vector<std::string> with_head(std::vector<std::string> lines) {
  lines.insert(lines.begin(), CHKFIL3_HEAD.begin(), CHKFIL3_HEAD.end());
  return lines;
}

// Each mismatch is reported in its own block, and a case with two mismatches logs two blocks. A
// start that is a whole number of steps after the file's start matches. A caller with TSTEP 0 has
// its start skipped but its TSTEP compared. Small differences in cell size or model top pass, and
// 0.5 in 5000 of model top does not. A caller P_BET equal to the float missing marker is not
// compared.
TEST_F(ChkfilTest, EachMismatchIsABlockAndEveryFieldIsCompared) {
  const std::vector<DescCase> cases = {
      {"same", [](auto&) {}, true, {}},
      {"columns and rows",
       [](auto& d) { d.NCOLS = 6, d.NROWS = 7; },
       false,
       {"     Inconsistent file attribute NCOLS for file OUTFILE", "     Value from file:          5",
        "     Value from caller:        6", "", "", "     >>> WARNING in subroutine CHKFIL3 <<<",
        "     Inconsistent file attribute NROWS for file OUTFILE", "     Value from file:          4",
        "     Value from caller:        7"}},
      {"start one step later", [](auto& d) { d.STIME = 10000; }, true, {}},
      {"start off the step grid", [](auto& d) { d.STIME = 3000; }, false,
       {"     Inconsistent SDATE:STIME for file OUTFILE", "     Value from file:    2019185:000000",
        "     Value from caller:  2019185:003000"}},
      {"start before the file", [](auto& d) { d.SDATE = 2019184; }, false,
       {"     Inconsistent SDATE:STIME for file OUTFILE"}},
      {"time-independent caller skips the start", [](auto& d) { d.TSTEP = 0, d.STIME = 3000; }, false,
       {"     Inconsistent file attribute TSTEP for file OUTFILE", "     Value from file:      10000",
        "     Value from caller:        0"}},
      {"cell size within 5e-7", [](auto& d) { d.XCELL = 12000.0078125; }, true, {}},
      {"cell size off by 1.5e-5", [](auto& d) { d.XCELL = 12000.25; }, false,
       {"     Inconsistent file attribute XCELL for file OUTFILE", "     Value from file:   1.20000000000000000D+04",
        "     Value from caller: 1.20002500000000000D+04"}},
      {"missing marker never differs", [](auto& d) { d.P_BET = static_cast<double>(-9.0E36f); }, true, {}},
      {"model top", [](auto& d) { d.VGTOP = 5000.5f; }, false,
       {"     Inconsistent file attribute VGTOP for file OUTFILE", "     Value from file:   5.00000E+03",
        "     Value from caller: 5.00050E+03"}},
      {"model top within 1e-5", [](auto& d) { d.VGTOP = 5000.01f; }, true, {}},
      {"level 3", [](auto& d) { d.VGLVLS[2] = 0.5f; }, false,
       {"     Inconsistent attribute VGLVLS for file OUTFILE", "     Value from file:   9.90000E-01",
        "     Value from caller: 5.00000E-01", "     Error at level            3"}},
      {"vertical type", [](auto& d) { d.VGTYP = 2; }, false,
       {"     Inconsistent file attribute VGTYP for file OUTFILE", "     Value from file:          7",
        "     Value from caller:        2"}},
      {"grid name", [](auto& d) { d.GDNAM = pad("OTHER", 16); }, false,
       {"     Inconsistent grid name for file OUTFILE", "     Value from file:  TESTGRID",
        "     Value from caller:OTHER"}},
      {"variable list", [](auto& d) { d.VNAME[1] = pad("W2", 16); }, false,
       {"     Inconsistent variable list for file OUTFILE", "     Value from file:   V2",
        "     Value from caller: W2"}},
      {"variable type", [](auto& d) { d.VTYPE[1] = M3INT; }, false,
       {"     Inconsistent type for variable V2               from file OUTFILE", "     Value from file:          5",
        "     Value from caller:        4"}},
      {"illegal caller name", [](auto& d) { d.VNAME[0] = pad("2X", 16); }, false,
       {"     Illegal variable name \"2X              \" in file OUTFILE"}},
  };
  for (const DescCase& c : cases) {
    SCOPED_TRACE(c.what);
    describe(GRDDED3, 2, 3, 4, 5);
    c.change(FDESC3);
    const auto lines = log_of(lib, [&] { EXPECT_EQ(chkfil3(1), c.ok); });
    // A matching description writes nothing to the log at all.
    if (c.ok)
      EXPECT_TRUE(lines.empty());
    else
      EXPECT_TRUE(has_block(lines, with_head(c.lines)));
  }
}

TEST_F(ChkfilTest, VerticalGridOnlyForNetcdfFilesAndUnreadableAttributesSkipped) {
  describe(GRDDED3, 2, 3, 4, 5);
  // The model top differs from the file's, but the call passes because the value cannot be read
  // and so is not compared.
  FDESC3.VGTOP = 1.0f;
  nc::fail_next("nc_get_att_float", NC_ENOTATT);  // VGTOP cannot be read: not compared
  EXPECT_TRUE(chkfil3(1));

  FileSlot& s = open_file_table().slot(1);
  const int ncid = s.NCID3;
  // With the buffer marker as the handle, the vertical grid is not compared, so the differing
  // model top still passes. The real handle is restored afterwards for TearDown.
  s.NCID3 = BUFFILE3;
  EXPECT_TRUE(chkfil3(1));
  s.NCID3 = ncid;
  EXPECT_EQ(count("CHKFIL3"), 0);
}

// For a dictionary slot, the type and variable-count mismatches are each logged once, but the
// check passes and the column count is never compared.
TEST_F(ChkfilTest, DictionaryFileReportsTypeAndCountButPasses) {
  FileSlot& s = open_file_table().slot(1);
  s.FTYPE = DCTNRY3;
  describe(GRDDED3, 3, 3, 4, 5);
  FDESC3.NCOLS = 99;
  EXPECT_TRUE(chkfil3(1));
  EXPECT_EQ(count("Inconsistent file attribute FTYPE"), 1);
  EXPECT_EQ(count("Inconsistent file attribute NVARS"), 1);
  EXPECT_EQ(count("NCOLS"), 0);
}

}  // namespace
}  // namespace vanta::test
