// Creation of netCDF files from the description record, read back through
// netCDF's C API (and ncdump): header layout per file type, edge cases of the
// description, and failures that must leave neither a file nor a slot.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "store_files.hpp"
#include "support/support.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/binary.hpp"
#include "vanta/store/create.hpp"
#include "vanta/core/internal/ncio.hpp"
#include "vanta/foundation/internal/state.hpp"

namespace vanta::test {
namespace {

using Dim = NcReader::Dim;
using Att = NcReader::Att;

class CreateTest : public ::testing::Test {
 protected:
  TempDir dir;
  // EXECUTION_ID gives the EXEC_ID attribute its value, and it is set before `lib` is built.
  ScopedEnv exec_id{"EXECUTION_ID", "run-42"};
  // VANTA_OFFSET_64 is given no value, so files default to the classic format that the first test
  // checks.
  ScopedEnv offset{"VANTA_OFFSET_64", std::nullopt};
  FreshLibrary lib{dir};

  std::string path(const std::string& name = "out.nc") const { return dir.file(name); }

  // Creates the file for slot `fid` as open3 would, then closes the netCDF
  // id so that the file can be read back.
  bool create(const std::string& file, int fid = 1, bool is_volatile = false) {
    // The file stays open in the slot after crtfil3; callers must close_slot before reading it
    // back with NcReader.
    take_slot(fid, "OUTFILE", is_volatile);
    const bool ok = crtfil3(file, fid, pad("TESTPROG", NAMLEN3));
    return ok;
  }
  // The netCDF id is closed directly rather than through close3, so the slot keeps its contents
  // for the checks that follow.
  void close_slot(int fid = 1) { EXPECT_EQ(nc_close(open_file_table().slot(fid).NCID3), NC_NOERR); }

  bool logged(const std::string& line) const { return has_line(lib.log_lines(), line); }
  bool logged_block(const std::vector<std::string>& block) const { return has_block(lib.log_lines(), block); }
};

bool exists(const std::string& file) { return std::filesystem::exists(file); }

TEST_F(CreateTest, GriddedFileHasTheFullHeaderInOrder) {
  describe(GRDDED3, 2, 3, 4, 5);
  // A double second variable checks that M3DBLE is written as NC_DOUBLE, while V1 stays NC_FLOAT.
  FDESC3.VTYPE[1] = M3DBLE;
  init3();
  // The first scenario line becomes the start of the HISTORY attribute checked below.
  library_state().SCENLINES3[0] = pad("scenario line one", DESCLEN3);
  ASSERT_TRUE(create(path()));
  const FileSlot& s = open_file_table().slot(1);
  // The variable ids are taken before closing so they can be compared with those read back from
  // the file.
  const int tflagid = s.TFLAGID3, v1 = s.var(1).VARID3, v2 = s.var(2).VARID3;
  close_slot();

  NcReader nc(path());
  ASSERT_TRUE(nc.ok());
  int format = -1;
  nc_inq_format(nc.id(), &format);
  EXPECT_EQ(format, NC_FORMAT_CLASSIC);

  const LibraryState& st = library_state();
  // VANTA_VERSION is written at its trimmed length, while EXEC_ID always takes 80 characters.
  std::vector<Att> expected = {{"VANTA_VERSION", NC_CHAR, trim(st.VERSION3).size()}, {"EXEC_ID", NC_CHAR, 80}};
  for (const char* name : {"FTYPE", "CDATE", "CTIME", "WDATE", "WTIME", "SDATE", "STIME", "TSTEP", "NTHIK", "NCOLS",
                           "NROWS", "NLAYS", "NVARS", "GDTYP"})
    expected.push_back({name, NC_INT, 1});
  for (const char* name : {"P_ALP", "P_BET", "P_GAM", "XCENT", "YCENT", "XORIG", "YORIG", "XCELL", "YCELL"})
    expected.push_back({name, NC_DOUBLE, 1});
  // VGLVLS has NLAYS + 1 = 4 boundaries and VAR-LIST 16 characters per variable, 2 x 16 = 32.
  expected.insert(expected.end(), {{"VGTYP", NC_INT, 1},
                                   {"VGTOP", NC_FLOAT, 1},
                                   {"VGLVLS", NC_FLOAT, 4},
                                   {"GDNAM", NC_CHAR, 16},
                                   {"UPNAM", NC_CHAR, 16},
                                   {"VAR-LIST", NC_CHAR, 32},
                                   {"FILEDESC", NC_CHAR, 4800},
                                   {"HISTORY", NC_CHAR, 4800}});
  // Names, types and lengths are compared as a sequence, so the order in which attributes are
  // defined is checked too.
  EXPECT_EQ(nc.atts(NC_GLOBAL), expected);

  EXPECT_EQ(nc.text(NC_GLOBAL, "VANTA_VERSION"), std::string(trim(st.VERSION3)));
  EXPECT_EQ(nc.text(NC_GLOBAL, "EXEC_ID"), pad("run-42", 80));
  EXPECT_EQ(nc.integer("FTYPE"), GRDDED3);
  // Creation and last-write stamps are both taken from the library's run date and time.
  EXPECT_EQ(nc.integer("CDATE"), st.RUNDATE3);
  EXPECT_EQ(nc.integer("WDATE"), st.RUNDATE3);
  EXPECT_EQ(nc.integer("CTIME"), st.RUNTIME3);
  EXPECT_EQ(nc.integer("WTIME"), st.RUNTIME3);
  EXPECT_EQ(nc.integer("SDATE"), 2019185);
  EXPECT_EQ(nc.integer("TSTEP"), 10000);
  EXPECT_EQ(nc.integer("NVARS"), 2);
  EXPECT_EQ(nc.integer("VGTYP"), 7);
  EXPECT_EQ(nc.dbl("P_GAM"), -97.0);
  EXPECT_EQ(nc.dbl("XORIG"), -2556000.0);
  EXPECT_EQ(nc.floats(NC_GLOBAL, "VGTOP"), std::vector<float>{5000.0f});
  EXPECT_EQ(nc.floats(NC_GLOBAL, "VGLVLS"), (std::vector<float>{1.0f, 0.995f, 0.99f, 0.985f}));
  EXPECT_EQ(nc.text(NC_GLOBAL, "GDNAM"), "TESTGRID        ");
  EXPECT_EQ(nc.text(NC_GLOBAL, "UPNAM"), "TESTPROG        ");
  EXPECT_EQ(nc.text(NC_GLOBAL, "VAR-LIST"), "V1              V2              ");
  EXPECT_EQ(nc.text(NC_GLOBAL, "FILEDESC").substr(0, 160), pad("Test file description", 160));
  EXPECT_EQ(nc.text(NC_GLOBAL, "HISTORY").substr(0, 80), pad("scenario line one", 80));

  // Dimensions come in definition order: the unlimited TSTEP first, then DATE-TIME, LAY = NLAYS,
  // VAR = NVARS, ROW and COL.
  EXPECT_EQ(nc.dims(), (std::vector<Dim>{{"TSTEP", 0, true},
                                         {"DATE-TIME", 2, false},
                                         {"LAY", 3, false},
                                         {"VAR", 2, false},
                                         {"ROW", 4, false},
                                         {"COL", 5, false}}));

  EXPECT_EQ(nc.var_type("TFLAG"), NC_INT);
  // TFLAG holds one date-time pair per variable for each step.
  EXPECT_EQ(nc.var_dims("TFLAG"), (std::vector<std::string>{"TSTEP", "VAR", "DATE-TIME"}));
  EXPECT_EQ(nc.atts(nc.varid("TFLAG")),
            (std::vector<Att>{{"units", NC_CHAR, 16}, {"long_name", NC_CHAR, 16}, {"var_desc", NC_CHAR, 80}}));
  EXPECT_EQ(nc.text(nc.varid("TFLAG"), "units"), "<YYYYDDD,HHMMSS>");
  EXPECT_EQ(nc.text(nc.varid("TFLAG"), "long_name"), "TFLAG           ");
  EXPECT_EQ(nc.text(nc.varid("TFLAG"), "var_desc"), pad("Timestep-valid flags:  (1) YYYYDDD or (2) HHMMSS", 80));

  EXPECT_EQ(nc.nvars(), 3);
  EXPECT_EQ(nc.var_type("V1"), NC_FLOAT);
  EXPECT_EQ(nc.var_type("V2"), NC_DOUBLE);
  EXPECT_EQ(nc.var_dims("V2"), (std::vector<std::string>{"TSTEP", "LAY", "ROW", "COL"}));
  const int id = nc.varid("V2");
  // Data variables define long_name before units, the reverse of TFLAG's order.
  EXPECT_EQ(nc.atts(id),
            (std::vector<Att>{{"long_name", NC_CHAR, 16}, {"units", NC_CHAR, 16}, {"var_desc", NC_CHAR, 80}}));
  EXPECT_EQ(nc.text(id, "long_name"), "V2              ");
  EXPECT_EQ(nc.text(id, "units"), "ppmV            ");
  EXPECT_EQ(nc.text(id, "var_desc"), pad("variable 2", 80));

  // The slot describes the file.
  EXPECT_EQ(tflagid, nc.varid("TFLAG"));
  EXPECT_EQ(v1, nc.varid("V1"));
  EXPECT_EQ(v2, nc.varid("V2"));
  // HSIZE3 is one layer's cell count, here 4 rows x 5 columns = 20; MXREC is 0 as no record is
  // written yet.
  EXPECT_EQ(s.HSIZE3, 20);
  EXPECT_EQ(s.MXREC, 0);
  EXPECT_EQ(s.FTYPE, GRDDED3);
  EXPECT_EQ(s.NVARS, 2);
  EXPECT_EQ(s.NLAYS, 3);
  EXPECT_EQ(s.YCELL, 12000.0);
  EXPECT_EQ(s.VGLVLS[3], 0.985f);
  EXPECT_EQ(s.GDNAM, "TESTGRID        ");
  EXPECT_EQ(s.var(2).VNAME, "V2              ");
  EXPECT_EQ(s.var(2).UNITS, "ppmV            ");
  EXPECT_EQ(s.var(2).VTYPE, M3DBLE);
  // Each variable's last-read date starts as NOVALUE3.
  EXPECT_EQ(s.var(2).DATEA3, NOVALUE3);
}

struct AuxVar {
  // role is the 1-based index of the variable's id in the slot's AUXID3.
  int role;
  std::string name;
  nc_type type;
  std::vector<std::string> dims;
};

struct TypeCase {
  int ftype;
  std::vector<Dim> extra_dims;
  std::vector<AuxVar> aux;
  std::vector<std::string> data_dims;
  // Expected HSIZE3 of the slot after creation.
  int hsize;
};

TEST_F(CreateTest, EachFileTypeGetsItsDimensionsAuxiliaryVariablesAndLayerSize) {
  const std::vector<std::string> site = {"TSTEP", "SITE-NO"};
  const std::vector<std::string> cell = {"ROW", "COL", "CELL-EVENT"};
  // Every case uses describe(ftype, 2, 3, 4, 5, 2), so ROW = 4 and COL = 5 give 20 for grids,
  // SITE-NO takes the row count 4, LEVEL and SP-COEF-NO the column count 5.
  const std::vector<TypeCase> cases = {
      {GRDDED3, {{"ROW", 4, false}, {"COL", 5, false}}, {}, {"TSTEP", "LAY", "ROW", "COL"}, 20},
      {TSRIES3, {{"ROW", 4, false}, {"COL", 5, false}}, {}, {"TSTEP", "LAY", "ROW", "COL"}, 20},
      {PTRFLY3, {{"ROW", 4, false}, {"COL", 5, false}}, {}, {"TSTEP", "LAY", "ROW", "COL"}, 20},
      // ring of width 2 around 5 x 4: 2 * 2 * (5 + 4 + 4)
      {BNDARY3, {{"PERIM", 52, false}}, {}, {"TSTEP", "LAY", "PERIM"}, 52},
      {CUSTOM3, {{"COL", 5, false}}, {}, {"TSTEP", "LAY", "COL"}, 5},
      {IDDATA3,
       {{"SITE-NO", 4, false}},
       {{1, "ID-COUNT", NC_INT, {"TSTEP"}}, {2, "ID", NC_INT, site}},
       {"TSTEP", "LAY", "SITE-NO"},
       4},
      {PROFIL3,
       {{"SITE-NO", 4, false}, {"LEVEL", 5, false}},
       {{1, "ID-COUNT", NC_INT, {"TSTEP"}},
        {2, "ID", NC_INT, site},
        {3, "LEVEL-COUNT", NC_INT, site},
        {6, "X", NC_FLOAT, site},
        {7, "Y", NC_FLOAT, site},
        {8, "Z", NC_FLOAT, site}},
       {"TSTEP", "LAY", "SITE-NO", "LEVEL"},
       20},
      {GRNEST3,
       {{"SITE-NO", 4, false}, {"LEVEL", 5, false}},
       {{1, "ID-COUNT", NC_INT, {"TSTEP"}},
        {2, "ID", NC_INT, site},
        {4, "WIN-COLS", NC_INT, site},
        {5, "WIN-ROWS", NC_INT, site},
        {3, "WIN-LEVS", NC_INT, site},
        {6, "X", NC_DOUBLE, site},
        {7, "Y", NC_DOUBLE, site},
        {9, "DX", NC_DOUBLE, site},
        {10, "DY", NC_DOUBLE, site}},
       {"TSTEP", "SITE-NO", "LEVEL"},
       20},
      {SMATRX3,
       {{"ROW-NO", 4, false}, {"SP-COEF-NO", 5, false}},
       {{2, "COL-COUNT", NC_INT, {"TSTEP", "ROW-NO"}}, {3, "COEFF-INDEX", NC_INT, {"TSTEP", "SP-COEF-NO"}}},
       {"TSTEP", "SP-COEF-NO"},
       5},
      {KFEVNT3,
       {{"CELL-EVENT", 2, false}, {"ROW", 4, false}, {"COL", 5, false}},
       {{1, "KFCOUNT", NC_INT, {"ROW", "COL"}},
        {2, "KFEVENT", NC_INT, cell},
        {3, "KFSDATE", NC_INT, cell},
        {6, "KFSTIME", NC_INT, cell},
        {7, "KFLNGTH", NC_INT, cell}},
       {"TSTEP", "LAY"},
       NOVALUE3},  // not set at creation
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE("FTYPE " + std::to_string(c.ftype));
    // Each type gets its own path, since creating over an existing path fails.
    const std::string file = path("type" + std::to_string(c.ftype + 10) + ".nc");
    describe(c.ftype, 2, 3, 4, 5, 2);
    take_slot(1, "OUTFILE");
    // Resetting HSIZE3 first shows that the event case leaves it unset rather than carrying over
    // the previous case's value.
    open_file_table().slot(1).HSIZE3 = NOVALUE3;
    ASSERT_TRUE(crtfil3(file, 1, "TESTPROG"));
    const FileSlot& s = open_file_table().slot(1);
    close_slot();

    NcReader nc(file);
    ASSERT_TRUE(nc.ok());
    const bool events = c.ftype == KFEVNT3;
    // Event files widen DATE-TIME to 5, one value per field named in their flag text: start date,
    // start time, column, row and duration.
    std::vector<Dim> dims = {{"TSTEP", 0, true}, {"DATE-TIME", events ? 5u : 2u, false}, {"LAY", 3, false},
                             {"VAR", 2, false}};
    dims.insert(dims.end(), c.extra_dims.begin(), c.extra_dims.end());
    EXPECT_EQ(nc.dims(), dims);
    // Event flags have no VAR dimension: one flag record per step, not one per variable.
    const std::vector<std::string> flag_dims =
        events ? std::vector<std::string>{"TSTEP", "DATE-TIME"} : std::vector<std::string>{"TSTEP", "VAR", "DATE-TIME"};
    EXPECT_EQ(nc.var_dims("TFLAG"), flag_dims);

    // File variables must come in the order TFLAG, the auxiliary variables in the listed order,
    // then the data variables.
    std::vector<std::string> order = {"TFLAG"};
    for (const AuxVar& a : c.aux) {
      SCOPED_TRACE(a.name);
      order.push_back(a.name);
      // role - 1 maps the 1-based role onto the AUXID3 index.
      EXPECT_EQ(nc.var_name(s.AUXID3[static_cast<std::size_t>(a.role - 1)]), a.name);
      EXPECT_EQ(nc.var_type(a.name), a.type);
      EXPECT_EQ(nc.var_dims(a.name), a.dims);
      // Auxiliary variables carry no attributes.
      EXPECT_TRUE(nc.atts(nc.varid(a.name)).empty());
    }
    order.insert(order.end(), {"V1", "V2"});
    std::vector<std::string> names;
    for (int v = 0; v < nc.nvars(); ++v) names.push_back(nc.var_name(v));
    EXPECT_EQ(names, order);
    EXPECT_EQ(nc.var_dims("V1"), c.data_dims);
    EXPECT_EQ(s.HSIZE3, c.hsize);
  }
}

TEST_F(CreateTest, TimeStepDimensionFollowsTheStep) {
  const struct {
    int ftype, tstep;
    Dim expected;
  } cases[] = {
      {GRDDED3, 10000, {"TSTEP", 0, true}},     // stepped: unlimited
      {GRDDED3, 0, {"TSTEP", 1, false}},        // time-independent: one record
      {GRDDED3, -10000, {"TSTEP", 2, false}},   // negative step: two alternating records
      {KFEVNT3, 0, {"TSTEP", 0, true}},         // event files always unlimited
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tstep);
    const std::string file = path("t" + std::to_string(n++) + ".nc");
    describe(c.ftype, 1, 1, 2, 3);
    FDESC3.TSTEP = c.tstep;
    ASSERT_TRUE(create(file));
    // The slot keeps the step as given in the description, whichever form the dimension takes.
    EXPECT_EQ(open_file_table().slot(1).TSTEP, c.tstep);
    close_slot();
    NcReader nc(file);
    EXPECT_EQ(nc.dims().at(0), c.expected);
    EXPECT_EQ(nc.integer("TSTEP"), c.tstep);
  }
}

TEST_F(CreateTest, EventFileFlagTextsAndKfcountClearedInPiecesOf8192) {
  // 2 rows by 20000 columns gives KFCOUNT 40000 cells, more than one 8192-value piece per row.
  describe(KFEVNT3, 1, 1, 2, 20000, 1);
  // Only the data writes made during creation are counted, by taking the difference from this
  // starting value.
  const long writes = nc::counters().data_writes;
  ASSERT_TRUE(create(path()));
  // two rows of 20000 columns: 8192 + 8192 + 3616 each
  EXPECT_EQ(nc::counters().data_writes - writes, 6);
  close_slot();

  NcReader nc(path());
  const int tflag = nc.varid("TFLAG");
  EXPECT_EQ(nc.text(tflag, "units"), "<YYYYDDD,HHMMSS,");
  EXPECT_EQ(nc.text(tflag, "var_desc"),
            pad("Event-valid flags:  start YYYYDDD,HHMMSS; COL,ROW; duration H*MMSS>", 80));
  // Cleared, not the fill value.
  std::vector<int> kfcount(40000, -1);
  ASSERT_EQ(nc_get_var_int(nc.id(), nc.varid("KFCOUNT"), kfcount.data()), NC_NOERR);
  EXPECT_EQ(std::count(kfcount.begin(), kfcount.end(), 0), 40000);
}

TEST_F(CreateTest, VariableCountLimits) {
  // No variables: VAR still has size 1, no VAR-LIST, only TFLAG.
  describe(GRDDED3, 0, 1, 2, 3);
  ASSERT_TRUE(create(path("none.nc")));
  close_slot();
  {
    NcReader nc(path("none.nc"));
    // Index 3 is VAR, which keeps size 1 even with no variables.
    EXPECT_EQ(nc.dims().at(3), (Dim{"VAR", 1, false}));
    // No VAR-LIST is written, so the reader gives its absent marker.
    EXPECT_EQ(nc.text(NC_GLOBAL, "VAR-LIST"), "<absent>");
    EXPECT_EQ(nc.nvars(), 1);
  }

  describe(GRDDED3, MXVARS3, 1, 2, 3);
  ASSERT_TRUE(create(path("full.nc")));
  close_slot();
  {
    NcReader nc(path("full.nc"));
    // MXVARS3 data variables plus TFLAG.
    EXPECT_EQ(nc.nvars(), MXVARS3 + 1);
    EXPECT_EQ(nc.dims().at(3), (Dim{"VAR", 2048, false}));
    // VAR-LIST takes 16 characters per variable.
    EXPECT_EQ(nc.text(NC_GLOBAL, "VAR-LIST").size(), 16u * 2048u);
    EXPECT_EQ(nc.var_name(MXVARS3), "V2048");
  }

  describe(GRDDED3, MXVARS3, 1, 2, 3);
  // One variable over the limit is refused before any file is created.
  FDESC3.NVARS = MXVARS3 + 1;
  EXPECT_FALSE(create(path("over.nc")));
  EXPECT_FALSE(exists(path("over.nc")));
  EXPECT_TRUE(logged("     Max NVARS for this build exceeded"));
}

TEST_F(CreateTest, AtMostOneHundredLayerBoundariesAreWritten) {
  // Boundaries stored are NLAYS + 1, capped at 100: 99 layers give 100, 100 and 150 are capped at
  // 100, and 1 layer gives 2.
  for (const auto& [nlays, stored] : {std::pair{99, 100}, {100, 100}, {150, 100}, {1, 2}}) {
    SCOPED_TRACE(nlays);
    const std::string file = path("l" + std::to_string(nlays) + ".nc");
    describe(GRDDED3, 1, nlays, 2, 3);
    take_slot(1, "OUTFILE");
    // Filling with -1 shows that entries beyond the stored count are left untouched in the slot.
    open_file_table().slot(1).VGLVLS.fill(-1.0f);
    ASSERT_TRUE(crtfil3(file, 1, "TESTPROG"));
    const FileSlot& s = open_file_table().slot(1);
    EXPECT_EQ(s.VGLVLS[static_cast<std::size_t>(stored - 1)], FDESC3.VGLVLS[static_cast<std::size_t>(stored - 1)]);
    EXPECT_EQ(s.VGLVLS[static_cast<std::size_t>(stored)], -1.0f);  // not copied
    close_slot();
    NcReader nc(file);
    const std::vector<float> levels = nc.floats(NC_GLOBAL, "VGLVLS");
    EXPECT_EQ(levels.size(), static_cast<std::size_t>(stored));
    EXPECT_EQ(levels.back(), FDESC3.VGLVLS[static_cast<std::size_t>(stored - 1)]);
  }
}

TEST_F(CreateTest, StartIsNormalisedButStepKept) {
  describe(GRDDED3, 1, 1, 2, 3);
  FDESC3.SDATE = 2011365;
  // A start at 240000 on a year's last day becomes 0 on day 1 of the next year, while the step of
  // 250000 is kept as given.
  FDESC3.STIME = 240000;
  FDESC3.TSTEP = 250000;
  ASSERT_TRUE(create(path()));
  const FileSlot& s = open_file_table().slot(1);
  EXPECT_EQ(s.SDATE, 2012001);
  EXPECT_EQ(s.STIME, 0);
  EXPECT_EQ(s.TSTEP, 250000);
  close_slot();
  NcReader nc(path());
  EXPECT_EQ(nc.integer("SDATE"), 2012001);
  EXPECT_EQ(nc.integer("STIME"), 0);
  EXPECT_EQ(nc.integer("TSTEP"), 250000);
}

TEST_F(CreateTest, TypeSevenVariablesCarryTheirExtraAttributes) {
  describe(TSRIES3, 2, 1, 2, 3);
  // Extra attributes are given only to the first variable; V2 gets a natts of 0 and no extra
  // floats.
  FATTS3.vars[0].count = 2;
  FATTS3.vars[0].names[0] = pad("SCALE", NAMLEN3);
  FATTS3.vars[0].values[0] = 2.5f;
  FATTS3.vars[0].names[1] = pad("OFFSET", NAMLEN3);
  FATTS3.vars[0].values[1] = -1.0f;
  ASSERT_TRUE(create(path()));
  close_slot();
  NcReader nc(path());
  const int v1 = nc.varid("V1"), v2 = nc.varid("V2");
  EXPECT_EQ(nc.atts(v1), (std::vector<Att>{{"long_name", NC_CHAR, 16},
                                           {"units", NC_CHAR, 16},
                                           {"var_desc", NC_CHAR, 80},
                                           {"natts", NC_INT, 1},
                                           {"SCALE", NC_FLOAT, 1},
                                           {"OFFSET", NC_FLOAT, 1}}));
  // natts holds the count of extra attributes that follow it.
  EXPECT_EQ(nc.integer("natts", v1), 2);
  EXPECT_EQ(nc.floats(v1, "SCALE"), std::vector<float>{2.5f});
  EXPECT_EQ(nc.floats(v1, "OFFSET"), std::vector<float>{-1.0f});
  EXPECT_EQ(nc.integer("natts", v2), 0);
  // V2 has its three standard attributes plus natts.
  EXPECT_EQ(nc.atts(v2).size(), 4u);
}

TEST_F(CreateTest, OffsetSwitchIsReadOnceAtTheFirstCreation) {
  {
    ScopedEnv on("VANTA_OFFSET_64", "Y");
    describe(GRDDED3, 1, 1, 2, 3);
    ASSERT_TRUE(create(path("a.nc"), 1));
  }
  // Switching the variable to N after the first creation has no effect: both files come out in the
  // 64-bit offset format.
  ScopedEnv off("VANTA_OFFSET_64", "N");
  ASSERT_TRUE(create(path("b.nc"), 2));
  close_slot(1);
  close_slot(2);
  for (const char* name : {"a.nc", "b.nc"}) {
    NcReader nc(path(name));
    int format = -1;
    nc_inq_format(nc.id(), &format);
    EXPECT_EQ(format, NC_FORMAT_64BIT_OFFSET) << name;
  }
}

TEST_F(CreateTest, InvalidOffsetSwitchFallsBackToClassic) {
  // A value that reads as neither true nor false is reported and treated as false.
  ScopedEnv bad("VANTA_OFFSET_64", "maybe");
  describe(GRDDED3, 1, 1, 2, 3);
  ASSERT_TRUE(create(path()));
  close_slot();
  EXPECT_TRUE(logged("     Bad value for environment variable VANTA_OFFSET_64; using default FALSE"));
  NcReader nc(path());
  int format = -1;
  nc_inq_format(nc.id(), &format);
  EXPECT_EQ(format, NC_FORMAT_CLASSIC);
}

TEST_F(CreateTest, ExistingPathIsNeverOverwritten) {
  // Any existing file makes creation fail with NC_EEXIST (-35), and its content is left as it was.
  write_file(path(), "keep me");
  describe(GRDDED3, 1, 1, 2, 3);
  EXPECT_FALSE(create(path()));
  EXPECT_EQ(read_file(path()), "keep me");
  EXPECT_TRUE(logged_block({"     Error creating netCDF file",
                            "     netCDF error number  -35  processing file \"OUTFILE\"",
                            "     " + std::string(nc_strerror(NC_EEXIST)), "     " + path()}));
}

// A freed slot has its name back to QMARK3 and no netCDF id.
void expect_slot_freed() {
  const FileSlot& s = open_file_table().slot(1);
  EXPECT_EQ(s.LNAME3, QMARK3);
  EXPECT_EQ(s.NCID3, 0);
}

TEST_F(CreateTest, IllegalDataTypeOrFileTypeAbandonsTheFile) {
  describe(GRDDED3, 3, 1, 2, 3);
  // Data type 3 is refused when V3 is defined, after the file exists, so the file is removed and
  // the slot freed.
  FDESC3.VTYPE[2] = 3;
  EXPECT_FALSE(create(path()));
  EXPECT_FALSE(exists(path()));
  expect_slot_freed();
  EXPECT_TRUE(logged_block({"", "", "     >>> WARNING in subroutine CRTFIL3 <<<",
                            "     Error creating netCDF variable V3              for file OUTFILE",
                            "     Illegal data type    3", "", ""}));

  // DGRAPH3 as well as the out-of-range values are reported as illegal file types, with the type
  // printed in a field of width 5.
  for (int ftype : {DGRAPH3, 9, -4}) {
    SCOPED_TRACE(ftype);
    describe(ftype, 1, 1, 2, 3);
    EXPECT_FALSE(create(path()));
    EXPECT_FALSE(exists(path()));
    expect_slot_freed();
    EXPECT_TRUE(logged_block({"     >>> WARNING in subroutine CRTFIL3 <<<",
                              "     File creation error for file OUTFILE",
                              "     ILLEGAL FILE TYPE." + fmt_i(ftype, 5), "", ""}));
  }
}

TEST_F(CreateTest, UnitsFailureAbandonsTheFileWithItsOwnReport) {
  describe(GRDDED3, 1, 1, 2, 3);
  // text attributes before the first units: 7 global, 3 of TFLAG, long_name
  nc::fail_next("nc_put_att_text", NC_ENOMEM, 1, 11);
  EXPECT_FALSE(create(path()));
  EXPECT_FALSE(exists(path()));
  expect_slot_freed();
  EXPECT_TRUE(logged_block({"     >>> WARNING in subroutine CRTFIL3 <<<",
                            "     Error creating V1               attribute UNITS for file OUTFILE",
                            "     netCDF error number  -61", "", ""}));
}

TEST_F(CreateTest, FailureAfterCreationLeavesNoFileAndFreesTheSlot) {
  const struct {
    int ftype;
    const char* operation;
    int after;
    bool is_volatile;
    const char* message;
  } cases[] = {
      {GRDDED3, "nc_put_att_text", 0, false, "Error creating netCDF file attribute VANTA_VERSION"},
      {GRDDED3, "nc_put_att_int", 0, false, "Error creating netCDF file attribute FTYPE"},
      {GRDDED3, "nc_put_att_double", 8, false, "Error creating netCDF file attribute YCELL"},
      {GRDDED3, "nc_put_att_text", 4, false, "Error creating attribute VAR-LIST"},
      {GRDDED3, "nc_def_dim", 2, false, "Error creating netCDF dimension LAY"},
      {GRDDED3, "nc_def_dim", 4, false, "Error creating netCDF dimension ROW"},
      {GRDDED3, "nc_def_var", 0, false, "Error creating netCDF variable TFLAG"},
      {GRDDED3, "nc_put_att_text", 7, false, "Error creating FLAG attribute \"units\""},
      {GRDDED3, "nc_put_att_text", 8, false, "Error creating FLAG attribute \"long_name\""},
      {GRDDED3, "nc_def_var", 1, false, "Error creating netCDF variable V1"},
      {GRDDED3, "nc_put_att_text", 9, false, "Error creating FLAG attribute VAR_DESC"},
      {GRDDED3, "nc_put_att_text", 10, false, "Error creating  attribute LONG_NAME for variable V1"},
      {GRDDED3, "nc_put_att_text", 12, false, "Error creating  attribute VAR_DESC for variable V1"},
      {GRDDED3, "nc_enddef", 0, false, "Error putting netCDF file into data mode."},
      {GRDDED3, "nc_sync", 0, true, "Error with disk synchronization"},
      {KFEVNT3, "nc_def_var", 2, false, "Error creating netcdf variable KFEVENT"},
      {KFEVNT3, "nc_put_vara_int", 0, false, "Error initializing KFCOUNT"},
      {IDDATA3, "nc_def_dim", 4, false, "Error creating netCDF dimension SITE-NO"},
      {IDDATA3, "nc_def_var", 2, false, "Error creating netCDF variable ID"},
      // VGTOP and VGLVLS are the float attributes before the extra one
      {TSRIES3, "nc_put_att_float", 2, false, "Error creating  attribute SCALE for variable V1"},
      // 15 global integer attributes come first
      {TSRIES3, "nc_put_att_int", 15, false, "Error creating  attribute \"natts\" for variable V1"},
  };
  // One extra attribute is set for V1 in every case, but only the TSRIES3 cases write it.
  FATTS3.vars[0].count = 1;
  FATTS3.vars[0].names[0] = "SCALE";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    describe(c.ftype, 1, 1, 2, 3);
    // Each case fails its operation after c.after successful calls of the same kind, counted from
    // this point.
    nc::fail_next(c.operation, NC_ENOMEM, 1, c.after);
    // The volatile case is the one that reaches nc_sync after creation.
    EXPECT_FALSE(create(path(), 1, c.is_volatile));
    // The failure is cleared even if creation stopped before reaching it, so it cannot leak into
    // the next case.
    nc::clear_failures();
    EXPECT_FALSE(exists(path()));
    expect_slot_freed();
    EXPECT_TRUE(logged_block({"     " + std::string(c.message),
                              "     netCDF error number  -61  processing file \"OUTFILE\""}));
  }
  // The same path can then be created.
  describe(GRDDED3, 1, 1, 2, 3);
  // Every failed case removed its file, so the same path can be created here.
  EXPECT_TRUE(create(path()));
  close_slot();
}

TEST_F(CreateTest, EmptyDimensionIsRefusedNotMadeUnlimited) {
  // netCDF takes a size of 0 as "unlimited": a time-independent file would
  // otherwise get LAY (or ROW) as its record dimension.
  const struct {
    int nlays, nrows;
    const char* message;
  } cases[] = {{0, 2, "     Error creating netCDF dimension LAY"}, {1, 0, "     Error creating netCDF dimension ROW"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    describe(GRDDED3, 1, c.nlays, c.nrows, 3);
    // A zero step keeps TSTEP from being the record dimension, which is the case the comment above
    // covers.
    FDESC3.TSTEP = 0;
    EXPECT_FALSE(create(path()));
    EXPECT_FALSE(exists(path()));
    EXPECT_TRUE(logged_block({c.message, "     netCDF error number  -63  processing file \"OUTFILE\""}));
  }
}

TEST_F(CreateTest, DictionaryFileGoesToItsOwnCreatorAfterSevenAttributes) {
  describe(DCTNRY3, 1, 1, 2, 3);
  // The seven leading attributes are written by the common path before the dictionary's own
  // creator takes over.
  ASSERT_TRUE(create(path("dict.nc")));
  ASSERT_EQ(nc_close(open_file_table().slot(1).NCID3), NC_NOERR);
  NcReader nc(path("dict.nc"));
  std::vector<std::string> names;
  for (const Att& a : nc.atts(NC_GLOBAL)) names.push_back(a.name);
  // The dictionary's own schema follows the seven leading attributes; none
  // of the gridded layout's attributes is written.
  EXPECT_EQ(names, (std::vector<std::string>{"VANTA_VERSION", "EXEC_ID", "FTYPE", "CDATE", "CTIME", "WDATE", "WTIME",
                                             "NVARS", "VAR-LIST"}));
  // -99 is the reader's result for a missing variable: the dictionary layout defines FLAG instead
  // of TFLAG.
  EXPECT_EQ(nc.varid("TFLAG"), -99);
  EXPECT_NE(nc.varid("FLAG"), -99);
}

TEST_F(CreateTest, BinaryFileGoesToTheBinaryLayer) {
  describe(GRDDED3, 1, 1, 2, 3);
  take_slot(1, "OUTFILE");
  FileSlot& s = open_file_table().slot(1);
  s.NCID3 = BINFILE3;
  ASSERT_TRUE(crtfil3(path("bin.dat"), 1, "TESTPROG"));
  EXPECT_TRUE(exists(path("bin.dat")));
  EXPECT_EQ(s.NCID3, BINFILE3);
  // HSIZE3 is still rows x columns, 2 x 3 = 6, for a binary file.
  EXPECT_EQ(s.HSIZE3, 6);
  int ncid = -1;
  EXPECT_NE(nc_open(path("bin.dat").c_str(), NC_NOWRITE, &ncid), NC_NOERR);  // not a netCDF file
  // closebin3 returns 1 when it releases the binary file for slot 1.
  EXPECT_EQ(closebin3(1), 1);

  // The variable limit comes first: nothing is created.
  describe(GRDDED3, MXVARS3, 1, 2, 3);
  FDESC3.NVARS = MXVARS3 + 1;
  // The slot is claimed again and `s` still refers to slot 1, so the BINFILE3 marker can be set
  // anew.
  take_slot(1, "OUTFILE");
  s.NCID3 = BINFILE3;
  EXPECT_FALSE(crtfil3(path("big.dat"), 1, "TESTPROG"));
  EXPECT_FALSE(exists(path("big.dat")));
}

TEST_F(CreateTest, NcdumpReadsTheHeader) {
  const std::string ncdump = find_program("ncdump");
  if (ncdump.empty()) GTEST_SKIP() << "ncdump not installed";
  // Ring width 1 around 5 columns by 4 rows gives PERIM 2 x 1 x (5 + 4 + 2) = 22.
  describe(BNDARY3, 1, 2, 4, 5, 1);
  ASSERT_TRUE(create(path()));
  close_slot();
  const ProcessResult r = run_process({ncdump, "-h", path()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line : {"\tTSTEP = UNLIMITED ; // (0 currently)", "\tPERIM = 22 ;", "\tint TFLAG(TSTEP, VAR, DATE-TIME) ;",
                           "\t\tTFLAG:units = \"<YYYYDDD,HHMMSS>\" ;", "\tfloat V1(TSTEP, LAY, PERIM) ;",
                           "\t\t:FTYPE = 2 ;", "\t\t:VAR-LIST = \"V1              \" ;"})
    EXPECT_NE(r.out.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << r.out;
}

TEST_F(CreateTest, PythonNetcdfReaderOpensTheFile) {
  // Debian's own interpreter carries the distribution's netCDF4 module.
  const std::string python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : find_program("python3");
  if (python.empty() || run_process({python, "-c", "import netCDF4"}).status != 0)
    GTEST_SKIP() << "python3 with netCDF4 not available";
  describe(GRDDED3, 2, 3, 4, 5);
  ASSERT_TRUE(create(path()));
  close_slot();
  const ProcessResult r = run_process(
      {python, "-c",
       "import sys, netCDF4\n"
       "d = netCDF4.Dataset(sys.argv[1])\n"
       "print(d.FTYPE, d.NVARS, d.variables['V1'].dimensions, d.variables['TFLAG'].units)\n",
       path()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The printed FTYPE 1 is GRDDED3's value as stored in the file.
  EXPECT_EQ(r.out, "1 2 ('TSTEP', 'LAY', 'ROW', 'COL') <YYYYDDD,HHMMSS>\n");
}

}  // namespace
}  // namespace vanta::test
