// Dictionary files: the schema and the entries read back with netCDF's C
// API, overwriting an entry, the entry limit, switching between dictionary
// files and reopening one, and the failure blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/store_files.hpp"
#include "support/support.hpp"
#include "vanta/core/internal/ncio.hpp"
#include "vanta/vanta.hpp"

namespace {

using vanta::test::FreshLibrary;
using vanta::test::has_block;
using vanta::test::has_line;
using vanta::test::log_of;
using vanta::test::NcReader;
using vanta::test::ScopedEnv;
using vanta::test::TempDir;

// Reads a text hyperslab whose buffer length is the product of the counts, e.g. {2, 16} gives 32
// characters; a failed lookup or read is recorded by EXPECT and the zero-filled buffer is still
// returned.
std::string text_of(int ncid, const char* var, std::vector<std::size_t> start, std::vector<std::size_t> count) {
  std::size_t n = 1;
  for (std::size_t c : count) n *= c;
  std::string out(n, '\0');
  int id = -1;
  EXPECT_EQ(nc_inq_varid(ncid, var, &id), NC_NOERR) << var;
  EXPECT_EQ(nc_get_vara_text(ncid, id, start.data(), count.data(), out.data()), NC_NOERR) << var;
  return out;
}

// Reads one int at `start`; -1 comes back when the variable lookup or the read fails.
int int_of(int ncid, const char* var, std::vector<std::size_t> start) {
  int id = -1, value = -1;
  EXPECT_EQ(nc_inq_varid(ncid, var, &id), NC_NOERR) << var;
  EXPECT_EQ(nc_get_var1_int(ncid, id, start.data(), &value), NC_NOERR) << var;
  return value;
}

// The buffer is sized from nc_inq_attlen with no terminator added, so results compare directly
// against the library's blank-padded strings.
std::string att_text(int ncid, int varid, const char* name) {
  std::size_t length = 0;
  EXPECT_EQ(nc_inq_attlen(ncid, varid, name, &length), NC_NOERR) << name;
  std::string out(length, '\0');
  nc_get_att_text(ncid, varid, name, out.data());
  return out;
}

// Each test gets its own temporary directory and library state, and the logical names DICT1 and
// DICT2 point at files inside that directory.
class DictTest : public ::testing::Test {
 protected:
  // Creates the dictionary `lname` through open3.
  void create(const std::string& lname) {
    // FDESC3 must describe a dictionary before open3 creates the file, because creation takes its
    // type from the current description.
    vanta::test::describe(vanta::DCTNRY3, 1, 1, 1, 1);
    ASSERT_TRUE(vanta::open3(lname, vanta::FSCREA3, "TEST")) << lib.log_text();
  }

  // The description to store: a grid of `nlays` layers and `nvars` variables.
  void entry(int nlays, int nvars) { vanta::test::describe(vanta::GRDDED3, nvars, nlays, 4, 5); }

  // Declared first so it is constructed before `lib`, which is built from it.
  TempDir dir;
  FreshLibrary lib{dir};
  // The environment variables map the logical names to paths, and the fixture restores them when
  // the test ends.
  ScopedEnv d1{"DICT1", dir.file("dict1.nc")}, d2{"DICT2", dir.file("dict2.nc")};
};

// A, B, then A again with a different description: the third write replaces record 0 instead of
// appending.
TEST_F(DictTest, EntriesAreStoredAndAnEntryWrittenAgainIsOverwritten) {
  create("DICT1");
  entry(3, 2);
  ASSERT_TRUE(vanta::write3("DICT1", "A", 0, 0, nullptr));
  entry(2, 1);
  ASSERT_TRUE(vanta::write3("DICT1", "B", 0, 0, nullptr));
  entry(4, 3);
  // Index 2 is A's third variable; entry(4, 3) gave it three.
  vanta::FDESC3.VNAME[2] = vanta::pad("O3", 16);
  const auto lines = log_of(lib, [] { ASSERT_TRUE(vanta::write3("DICT1", "A", 0, 0, nullptr)); });
  EXPECT_TRUE(has_line(lines, "     File description A                being overwritten")) << lib.log_text();
  // The record count stays at 2 because the rewrite of A reused A's record.
  EXPECT_EQ(vanta::open_file_table().slot(vanta::name2fid("DICT1")).MXREC, 2);
  ASSERT_TRUE(vanta::close3("DICT1"));

  NcReader nc(dir.file("dict1.nc"));
  ASSERT_TRUE(nc.ok());
  const int id = nc.id();
  using Dim = NcReader::Dim;
  // FINDX3 is the only unlimited dimension, and it holds one record per entry.
  EXPECT_EQ(nc.dims(), (std::vector<Dim>{{"FINDX3", 2, true},
                                         {"VINDX", 2048, false},
                                         {"ZINDX", 101, false},
                                         {"NAME-POS", 16, false},
                                         {"DESC-POS", 80, false},
                                         {"DLINE-NUM", 60, false}}));
  // There are 27 variables but only 26 are named in NVARS and VAR-LIST, because FLAG, at index 0,
  // is not among them.
  EXPECT_EQ(nc.nvars(), 27);
  EXPECT_EQ(nc.var_name(0), "FLAG");
  EXPECT_EQ(nc.var_name(26), "VTYPE");
  EXPECT_EQ(att_text(id, nc.varid("FLAG"), "units"), "5461 or not");
  EXPECT_EQ(att_text(id, nc.varid("FLAG"), "var_desc"), "Record-valid flags:  OKFLAG3=5461, or not");
  EXPECT_EQ(att_text(id, nc.varid("TSTEP"), "units"), vanta::pad("hhmmss", 16));
  EXPECT_EQ(att_text(id, nc.varid("YCELL"), "var_desc"), vanta::pad("Y-coordinate cell size  variable", 80));
  int nvars = 0;
  ASSERT_EQ(nc_get_att_int(id, NC_GLOBAL, "NVARS", &nvars), NC_NOERR);
  EXPECT_EQ(nvars, 26);
  const std::string list = att_text(id, NC_GLOBAL, "VAR-LIST");
  // 26 names of 16 characters each give 416; the last name starts at 25 × 16 = 400.
  ASSERT_EQ(list.size(), 416u);
  EXPECT_EQ(list.substr(0, 32), vanta::pad("FNAME", 16) + vanta::pad("FTYPE", 16));
  EXPECT_EQ(list.substr(400), vanta::pad("VTYPE", 16));

  // Layer boundaries are kept per entry, with a description of their own.
  EXPECT_EQ(nc.var_dims("VGLVS"), (std::vector<std::string>{"FINDX3", "ZINDX"}));
  EXPECT_EQ(att_text(id, nc.varid("VGLVS"), "var_desc"), vanta::pad("vertical layer boundaries variable", 80));

  // Entry names are stored in the order they were first written.
  EXPECT_EQ(text_of(id, "FNAME", {0, 0}, {2, 16}), vanta::pad("A", 16) + vanta::pad("B", 16));
  EXPECT_EQ(int_of(id, "FLAG", {0}), 5461);
  EXPECT_EQ(int_of(id, "FLAG", {1}), 5461);
  EXPECT_EQ(int_of(id, "NLAYS", {0}), 4);  // the second description of A
  EXPECT_EQ(int_of(id, "NLAYS", {1}), 2);
  EXPECT_EQ(int_of(id, "FTYPE", {0}), vanta::GRDDED3);
  // {0, 2} is entry A, variable 3, which is the variable renamed O3 above.
  EXPECT_EQ(int_of(id, "VTYPE", {0, 2}), vanta::M3REAL);
  EXPECT_EQ(text_of(id, "VNAME", {0, 0, 0}, {1, 3, 16}),
            vanta::pad("V1", 16) + vanta::pad("V2", 16) + vanta::pad("O3", 16));
  EXPECT_EQ(text_of(id, "FDESC", {1, 0, 0}, {1, 1, 80}), vanta::pad("Test file description", 80));
  EXPECT_EQ(text_of(id, "GDNAM", {1, 0}, {1, 16}), vanta::pad("TESTGRID", 16));
  // A was rewritten with 4 layers, so it has 5 boundaries; B has 2 layers and so 3 boundaries.
  std::vector<double> levels(5), levels_b(3);
  const std::size_t start_a[2] = {0, 0}, count_a[2] = {1, 5}, start_b[2] = {1, 0}, count_b[2] = {1, 3};
  ASSERT_EQ(nc_get_vara_double(id, nc.varid("VGLVS"), start_a, count_a, levels.data()), NC_NOERR);
  ASSERT_EQ(nc_get_vara_double(id, nc.varid("VGLVS"), start_b, count_b, levels_b.data()), NC_NOERR);
  // Expected values are computed in float and then widened, matching levels that were stored from
  // float data.
  for (std::size_t k = 0; k < levels.size(); ++k) EXPECT_DOUBLE_EQ(levels[k], 1.0f - 0.005f * static_cast<float>(k));
  EXPECT_DOUBLE_EQ(levels_b[2], 1.0f - 0.005f * 2.0f);
  double xcell = 0;
  const std::size_t rec[1] = {1};
  ASSERT_EQ(nc_get_var1_double(id, nc.varid("XCELL"), rec, &xcell), NC_NOERR);
  // Grid values are stored per record, so B's record holds the cell size from its own description.
  EXPECT_EQ(xcell, 12000.0);
}

// Another writer's record count says the file holds 2048 entries: the
// next new name is refused, and nothing is written.
TEST_F(DictTest, The2049thEntryIsRefused) {
  create("DICT1");
  entry(1, 1);
  ASSERT_TRUE(vanta::write3("DICT1", "A", 0, 0, nullptr));
  // Forcing the slot's record count to MXVARS3 makes the library treat the file as full without
  // writing 2048 entries.
  vanta::open_file_table().slot(vanta::name2fid("DICT1")).MXREC = vanta::MXVARS3;
  const auto lines = log_of(lib, [] { EXPECT_FALSE(vanta::write3("DICT1", "NEW", 0, 0, nullptr)); });
  EXPECT_TRUE(has_block(lines, {"     >>> WARNING in subroutine WRDICT3 <<<",
                                "     Dictionary file:  DICT1; entry requested:NEW             ",
                                "     Maximum record number exceeded"}))
      << lib.log_text();
  ASSERT_TRUE(vanta::close3("DICT1"));
  NcReader nc(dir.file("dict1.nc"));
  // Only A's record is on disk; the refused entry added nothing to the unlimited dimension.
  EXPECT_EQ(nc.dims()[0].size, 1u);
}

TEST_F(DictTest, SwitchingOrReopeningFilesReReadsTheirNames) {
  create("DICT1");
  create("DICT2");
  entry(1, 1);
  ASSERT_TRUE(vanta::write3("DICT1", "A", 0, 0, nullptr));
  ASSERT_TRUE(vanta::write3("DICT2", "X", 0, 0, nullptr));
  ASSERT_TRUE(vanta::write3("DICT2", "Y", 0, 0, nullptr));
  // Returning to DICT1 after DICT2 still finds A, so each file's own names are consulted.
  auto lines = log_of(lib, [] { ASSERT_TRUE(vanta::write3("DICT1", "A", 0, 0, nullptr)); });
  EXPECT_TRUE(has_line(lines, "     File description A                being overwritten")) << lib.log_text();
  ASSERT_TRUE(vanta::write3("DICT1", "Y", 0, 0, nullptr));  // a name of the other file is new here

  // Closed and opened again: the slot has no record count of its own, the
  // names come from the file.
  ASSERT_TRUE(vanta::close3("DICT1"));
  // The file is reopened read-write; the overwrite message that follows shows that Y was found by
  // reading the names from the file.
  ASSERT_TRUE(vanta::open3("DICT1", vanta::FSRDWR3, "TEST"));
  lines = log_of(lib, [] { ASSERT_TRUE(vanta::write3("DICT1", "Y", 0, 0, nullptr)); });
  EXPECT_TRUE(has_line(lines, "     File description Y                being overwritten")) << lib.log_text();
  ASSERT_TRUE(vanta::close3("DICT1"));
  ASSERT_TRUE(vanta::close3("DICT2"));

  NcReader one(dir.file("dict1.nc")), two(dir.file("dict2.nc"));
  EXPECT_EQ(text_of(one.id(), "FNAME", {0, 0}, {2, 16}), vanta::pad("A", 16) + vanta::pad("Y", 16));
  EXPECT_EQ(text_of(two.id(), "FNAME", {0, 0}, {2, 16}), vanta::pad("X", 16) + vanta::pad("Y", 16));
}

TEST_F(DictTest, FailuresWriteTheirWarningBlocks) {
  // A failed definition abandons the file.
  vanta::nc::fail_next("nc_def_dim", NC_EMAXDIMS, 1, 2);
  vanta::test::describe(vanta::DCTNRY3, 1, 1, 1, 1);
  auto lines = log_of(lib, [] { EXPECT_FALSE(vanta::open3("DICT1", vanta::FSCREA3, "TEST")); });
  // Clearing here keeps the injected failure from reaching the later create and writes.
  vanta::nc::clear_failures();
  EXPECT_TRUE(has_block(lines, {"     >>> WARNING in subroutine CRDICT3 <<<", "     Error creating netCDF dimension ZINDX",
                                "     File name DICT1           ", "     netCDF error number  -41"}))
      << lib.log_text();
  // The half-made file is removed, and fid 0 shows the name holds no slot.
  EXPECT_FALSE(std::filesystem::exists(dir.file("dict1.nc")));
  EXPECT_EQ(vanta::name2fid("DICT1"), 0);

  // A failed write names the variable, most with " in file:  ", some with " in file ".
  create("DICT1");
  entry(1, 1);
  // `operation` is the netCDF call to fail, `after` is passed through to fail_next, and `line` is
  // the message expected in the WRDICT3 block.
  struct Case {
    const char* operation;
    int after;
    const char* line;
  };
  for (const Case& c : {Case{"nc_put_vara_int", 0, "     Error writing netCDF dictionary variable FTYPE in file:  DICT1"},
                        Case{"nc_put_vara_double", 0, "     Error writing netCDF dictionary variable VGLVS in file DICT1"},
                        Case{"nc_put_vara_text", 2, "     Error writing netCDF dictionary variable FILEDESC in file:  DICT1"},
                        Case{"nc_put_vara_int", 10, "     Error writing netCDF file record flag in file:  DICT1"}}) {
    // Each case rewrites entry A, so every failure hits an existing entry rather than adding a
    // record.
    vanta::nc::fail_next(c.operation, NC_EIO, 1, c.after);
    lines = log_of(lib, [] { EXPECT_FALSE(vanta::write3("DICT1", "A", 0, 0, nullptr)); });
    vanta::nc::clear_failures();
    EXPECT_TRUE(has_block(lines, {"     >>> WARNING in subroutine WRDICT3 <<<", c.line})) << c.line << lib.log_text();
  }
}

}  // namespace
