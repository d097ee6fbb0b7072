// Headers at the edges, as the structure-aware fuzz target of tests/fuzz
// wrote them: dates, steps and counts at the ends of int, boundary rings
// beyond 64 bits, variables of another rank than their layout gives, a
// dictionary whose variables are not a dictionary's.  Each file is made
// with netCDF's C API and driven through the entry routines; each must be
// served as it stands or refused with a line that says why, and none may
// fault or pass for sound.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/open_files.hpp"
#include "store/store_files.hpp"
#include "support/descriptions.hpp"
#include "support/support.hpp"
#include "vanta/vanta.hpp"

namespace vanta {
namespace {

using test::FreshLibrary;
using test::Layout;
using test::ScopedEnv;
using test::TempDir;

struct Int {
  const char* name;
  int value;
};

class HeaderEdges : public ::testing::Test {
 protected:
  TempDir dir;
  FreshLibrary lib{dir};
  std::string path = dir.file("edges.nc");
  ScopedEnv value{"EDGES", path};

  void TearDown() override { shut3(); }

  // Changes a finished file through the C API, in define mode.
  void rewrite(const std::function<void(int)>& change) {
    int ncid = -1;
    ASSERT_EQ(nc_open(path.c_str(), NC_WRITE, &ncid), NC_NOERR);
    ASSERT_EQ(nc_redef(ncid), NC_NOERR);
    change(ncid);
    ASSERT_EQ(nc_close(ncid), NC_NOERR);
  }

  // A file of the layout made by the store, whose integer attributes are
  // then set.
  void make(const Layout& l, const std::vector<Int>& ints) {
    test::describe(l);
    ASSERT_TRUE(open3("EDGES", FSCREA3, "TEST"));
    ASSERT_TRUE(close3("EDGES"));
    rewrite([&](int ncid) {
      for (const Int& i : ints) EXPECT_EQ(nc_put_att_int(ncid, NC_GLOBAL, i.name, NC_INT, 1, &i.value), NC_NOERR);
    });
  }

  // A variable (re)defined over the named dimensions, with its units.
  static void define(int ncid, const char* name, const std::vector<const char*>& dims) {
    std::vector<int> ids;
    for (const char* d : dims) {
      int id = -1;
      EXPECT_EQ(nc_inq_dimid(ncid, d, &id), NC_NOERR) << d;
      ids.push_back(id);
    }
    int varid = -1;
    ASSERT_EQ(nc_def_var(ncid, name, NC_FLOAT, static_cast<int>(ids.size()), ids.data(), &varid), NC_NOERR);
    ASSERT_EQ(nc_put_att_text(ncid, varid, "units", 16, "ppmV            "), NC_NOERR);
  }

  bool logged(std::string_view line) const { return test::has_line(lib.log_lines(), "     " + std::string(line)); }
};

// The fuzz target's first finding: a start date of INT_MIN made the open
// report's date text overflow.  Dates, times and steps at the ends of int
// open, are reported and described as the file holds them; a step of the
// file is written and read back where one exists, and refused with the
// usual line where the date cannot be a step.
TEST_F(HeaderEdges, DatesTimesAndStepsAtTheEndsOfIntAreTakenAsTheyStand) {
  struct Case {
    const char* name;
    int FileDescription::*field;
    int value;
    bool served;  // a step at the file's start is written and read back
    const char* report;
  } cases[] = {
      {"SDATE", &FileDescription::SDATE, INT_MIN, false,
       "Starting date and time-2147483648:000000 (0:00:00   <DATE ERROR>)"},
      {"SDATE", &FileDescription::SDATE, INT_MAX, false,
       "Starting date and time2147483647:000000 (0:00:00   <DATE ERROR>)"},
      {"STIME", &FileDescription::STIME, INT_MIN, false, nullptr},
      {"TSTEP", &FileDescription::TSTEP, INT_MIN, true,
       "Timestep                     -2147483648 (<TIMERROR> hh:mm:ss)"},
      {"TSTEP", &FileDescription::TSTEP, INT_MAX, true,
       "Timestep                      2147483647 (<TIMERROR> hh:mm:ss)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + std::to_string(c.value));
    Layout l;
    l.vars = {{"O3", M3REAL, "ppmV"}};
    make(l, {{c.name, c.value}});
    ASSERT_TRUE(open3("EDGES", FSRDWR3, "TEST")) << lib.log_text();
    if (c.report) {
      EXPECT_TRUE(logged(c.report)) << lib.log_text();
    }
    ASSERT_TRUE(desc3("EDGES"));
    const FileDescription d = FDESC3;
    EXPECT_EQ(d.*c.field, c.value);

    const std::vector<float> values(60, 2.5f);
    std::vector<float> back(60, 0.0f);
    EXPECT_EQ(write3("EDGES", "O3", d.SDATE, d.STIME, values.data()), c.served);
    EXPECT_EQ(interp3("EDGES", "O3", "TEST", d.SDATE, d.STIME, 60, back.data()), c.served);
    if (c.served) {
      EXPECT_EQ(back, values);
    } else {
      EXPECT_TRUE(logged("Time step error writing file:  EDGES")) << lib.log_text();
    }
    ASSERT_TRUE(close3("EDGES"));
  }
}

// A boundary ring of three values near INT_MIN overflowed 64 bits and then
// passed as a small layer size.  Layer sizes the store cannot hold, below
// zero or beyond 32 bits, are refused when the file is opened.
TEST_F(HeaderEdges, LayerSizesTheStoreCannotHoldAreRefusedAtOpen) {
  const int far = -1760094441;
  struct Case {
    int ftype;
    std::vector<Int> ints;
    const char* line;
  } cases[] = {
      {BNDARY3,
       {{"NCOLS", far}, {"NROWS", far}, {"NTHIK", far}},
       "Negative layer size for file \"EDGES\" (NCOLS -1760094441, NROWS -1760094441, NLAYS 3, NTHIK -1760094441)"},
      {BNDARY3,
       {{"NTHIK", INT_MAX}},
       "Time step too large for file \"EDGES\": NCOLS 5, NROWS 4, NLAYS 3, NTHIK 2147483647 give more than "
       "2147483647 values of one variable"},
      {GRDDED3, {{"NCOLS", -5}}, "Negative layer size for file \"EDGES\" (NCOLS -5, NROWS 4, NLAYS 3, NTHIK 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Layout l;
    l.ftype = c.ftype;
    make(l, c.ints);
    const int descriptors = test::open_descriptors();  // the log is open by now
    EXPECT_FALSE(open3("EDGES", FSREAD3, "TEST"));
    EXPECT_TRUE(logged(c.line)) << lib.log_text();
    EXPECT_EQ(name2fid("EDGES"), 0);
    EXPECT_EQ(test::open_descriptors(), descriptors);
  }
}

// NLAYS of INT_MAX in a file of no cells: its layer boundaries were counted
// as NLAYS + 1 in int.  The description gets every boundary the file holds.
TEST_F(HeaderEdges, LayerCountAtTheEndOfIntIsDescribed) {
  Layout l;
  l.ncols = 0;
  l.nlays = INT_MAX;
  l.cmode = NC_NETCDF4;  // a dimension of that length
  test::make_file(path, l);
  ASSERT_TRUE(open3("EDGES", FSREAD3, "TEST")) << lib.log_text();
  FDESC3.VGLVLS.fill(7.0f);
  // The grid comes from the table whatever the file lacks of the stamps
  // and texts that desc3() reads besides.
  desc3("EDGES");
  EXPECT_EQ(FDESC3.NLAYS, INT_MAX);
  const std::vector<float> levels(FDESC3.VGLVLS.begin(), FDESC3.VGLVLS.begin() + 5);
  EXPECT_EQ(levels, (std::vector<float>{1.0f, 0.99f, 0.97f, 0.9f, 0.0f}));
}

// A data variable with a fifth dimension made netCDF read a start and a
// count the store never set; one over (TSTEP, LAY, COL, ROW) on a square
// grid was read transposed; a COL of 1000 under NCOLS 40 was read as 40.
// Every variable the store addresses by hyperslab must have its layout's
// dimensions, by name, in order and of the header's lengths, or the file
// is refused with one line naming the variable, what it has and what it
// needs.
TEST_F(HeaderEdges, VariablesOfAnotherShapeAreRefusedAtOpen) {
  struct Case {
    int ftype;
    int ncols, nrows;
    const char* variable;                      // redefined over `dims`; none when null
    std::vector<const char*> dims;
    std::vector<Int> ints;                     // header values set afterwards
    const char* line;
  } cases[] = {
      {GRDDED3, 5, 4, "O3", {"TSTEP", "LAY", "ROW", "COL", "LAY"}, {},
       "Variable O3 of file \"EDGES\" has dimensions (TSTEP 2, LAY 3, ROW 4, COL 5, LAY 3); its layout needs "
       "(TSTEP 2, LAY 3, ROW 4, COL 5)"},
      {GRDDED3, 5, 4, "O3", {"TSTEP", "COL"}, {},
       "Variable O3 of file \"EDGES\" has dimensions (TSTEP 2, COL 5); its layout needs (TSTEP 2, LAY 3, ROW 4, COL 5)"},
      {GRDDED3, 4, 4, "O3", {"TSTEP", "LAY", "COL", "ROW"}, {},
       "Variable O3 of file \"EDGES\" has dimensions (TSTEP 2, LAY 3, COL 4, ROW 4); its layout needs "
       "(TSTEP 2, LAY 3, ROW 4, COL 4)"},
      {GRDDED3, 1000, 4, nullptr, {}, {{"NCOLS", 40}},
       "Variable O3 of file \"EDGES\" has dimensions (TSTEP 2, LAY 3, ROW 4, COL 1000); its layout needs "
       "(TSTEP 2, LAY 3, ROW 4, COL 40)"},
      {GRDDED3, 5, 4, "TFLAG", {"TSTEP", "VAR", "DATE-TIME", "LAY"}, {},
       "Variable TFLAG of file \"EDGES\" has dimensions (TSTEP 0, VAR 2, DATE-TIME 2, LAY 3); its layout needs "
       "(TSTEP 0, VAR 2, DATE-TIME 2)"},
      {GRDDED3, 5, 4, nullptr, {}, {{"NVARS", 1}},
       "Variable TFLAG of file \"EDGES\" has dimensions (TSTEP 2, VAR 2, DATE-TIME 2); its layout needs "
       "(TSTEP 2, VAR 1, DATE-TIME 2)"},
      {BNDARY3, 5, 4, nullptr, {}, {{"NTHIK", 2}},
       "Variable O3 of file \"EDGES\" has dimensions (TSTEP 2, LAY 3, PERIM 22); its layout needs "
       "(TSTEP 2, LAY 3, PERIM 52)"},
      {IDDATA3, 5, 4, "ID", {"TSTEP", "SITE-NO", "LAY"}, {},
       "Variable ID of file \"EDGES\" has dimensions (TSTEP 2, SITE-NO 4, LAY 3); its layout needs "
       "(TSTEP 2, SITE-NO 4)"},
      {PROFIL3, 5, 4, "X", {"TSTEP", "LEVEL"}, {},
       "Variable X of file \"EDGES\" has dimensions (TSTEP 2, LEVEL 5); its layout needs (TSTEP 2, SITE-NO 4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Layout l;
    l.ftype = c.ftype;
    l.ncols = c.ncols;
    l.nrows = c.nrows;
    if (c.variable) l.omit = {c.variable};
    l.records = 2;
    test::make_file(path, l);
    rewrite([&](int ncid) {
      if (c.variable) define(ncid, c.variable, c.dims);
      for (const Int& i : c.ints) EXPECT_EQ(nc_put_att_int(ncid, NC_GLOBAL, i.name, NC_INT, 1, &i.value), NC_NOERR);
    });
    EXPECT_FALSE(open3("EDGES", FSREAD3, "TEST"));
    EXPECT_TRUE(logged(c.line)) << lib.log_text();
    EXPECT_EQ(name2fid("EDGES"), 0);
    // A reader that opens the file itself is refused the same way.
    std::vector<float> back(60);
    EXPECT_FALSE(interp3("EDGES", "O3", "TEST", 2011001, 0, 60, back.data()));
    EXPECT_EQ(name2fid("EDGES"), 0);
  }
}

// NVARS -1 was taken at open; NLAYS -3 or NCOLS and NROWS both negative
// still make a layer size.  A header count below zero is refused at open,
// for a netCDF file, a dictionary and a native binary file alike.
TEST_F(HeaderEdges, NegativeCountsAreRefusedAtOpen) {
  struct Case {
    int ftype;
    std::vector<Int> ints;
    const char* line;
  } cases[] = {
      {GRDDED3, {{"NVARS", -1}}, "Negative NVARS -1 in the header of file \"EDGES\""},
      {DCTNRY3, {{"NVARS", -1}}, "Negative NVARS -1 in the header of file \"EDGES\""},
      {GRDDED3, {{"NLAYS", -3}}, "Negative NLAYS -3 in the header of file \"EDGES\""},
      {GRDDED3, {{"NCOLS", -5}, {"NROWS", -4}}, "Negative NCOLS -5 in the header of file \"EDGES\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Layout l;
    l.ftype = c.ftype;
    make(l, c.ints);
    EXPECT_FALSE(open3("EDGES", FSREAD3, "TEST"));
    EXPECT_TRUE(logged(c.line)) << lib.log_text();
    EXPECT_EQ(name2fid("EDGES"), 0);
  }

  // The native binary header's counts, at their byte offsets.
  const std::string bin = dir.file("edges.bin");
  ScopedEnv binary("EDGEBIN", "BIN:" + bin);
  for (const auto& [offset, line] : {std::pair{80, "SET_FSTATE:  invalid NVARS -1"},
                                     std::pair{72, "SET_FSTATE:  invalid dimensions NCOLS 5 NROWS 4 NLAYS -1"}}) {
    SCOPED_TRACE(line);
    test::describe(Layout{});
    ASSERT_TRUE(open3("EDGEBIN", FSCREA3, "TEST"));
    ASSERT_TRUE(close3("EDGEBIN"));
    std::string bytes = test::read_file(bin);
    const std::int32_t minus_one = -1;
    bytes.replace(static_cast<std::size_t>(offset), 4, reinterpret_cast<const char*>(&minus_one), 4);
    test::write_file(bin, bytes);
    EXPECT_FALSE(open3("EDGEBIN", FSREAD3, "TEST"));
    EXPECT_TRUE(logged(line)) << lib.log_text();
  }
}

// A description of negative counts made a file whose header recorded them:
// it is refused before anything is made, whatever the header-check switch
// says, for every kind that makes a file.
TEST_F(HeaderEdges, NegativeCountsAreRefusedBeforeCreation) {
  const std::string bin = dir.file("edges.bin");
  ScopedEnv binary("EDGEBIN", "BIN:" + bin);
  ScopedEnv buffered("EDGEBUF", "BUFFERED");
  for (int FileDescription::*field : {&FileDescription::NVARS, &FileDescription::NLAYS, &FileDescription::NROWS}) {
    for (const char* name : {"EDGES", "EDGEBIN", "EDGEBUF"}) {
      SCOPED_TRACE(name);
      test::describe(Layout{});
      FDESC3.*field = -1;
      EXPECT_FALSE(open3(name, FSUNKN3, "TEST"));
      EXPECT_EQ(name2fid(name), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(bin));
  }
  EXPECT_TRUE(logged("Illegal negative number of variables:        -1  for file \"EDGES\"")) << lib.log_text();
}

// A dictionary whose NVARS leaves out its last entry variable made the
// entry writer index past the variables it had read.  An entry is written
// only to a dictionary whose variables are a dictionary's; nothing is
// written otherwise.
TEST_F(HeaderEdges, DictionaryWithoutItsEntryVariablesTakesNoEntry) {
  test::describe_grid(DCTNRY3, 3, 2, 1);
  ASSERT_TRUE(open3("EDGES", FSCREA3, "TEST"));
  test::describe_grid(GRDDED3, 3, 2, 1);
  ASSERT_TRUE(write3("EDGES", "FIRST", 0, 0, nullptr));
  ASSERT_TRUE(close3("EDGES"));
  rewrite([](int ncid) {
    const int nvars = 25;
    EXPECT_EQ(nc_put_att_int(ncid, NC_GLOBAL, "NVARS", NC_INT, 1, &nvars), NC_NOERR);
  });

  ASSERT_TRUE(open3("EDGES", FSRDWR3, "TEST")) << lib.log_text();
  EXPECT_FALSE(write3("EDGES", "SECOND", 0, 0, nullptr));
  EXPECT_TRUE(test::has_block(lib.log_lines(), {"     Dictionary file:  EDGES; entry requested:SECOND          ",
                                                "     Variable 26 of the file is not VTYPE"}))
      << lib.log_text();
  ASSERT_TRUE(close3("EDGES"));
  test::NcReader file(path);
  EXPECT_EQ(file.dims().front(), (test::NcReader::Dim{"FINDX3", 1, true}));
}

}  // namespace
}  // namespace vanta
