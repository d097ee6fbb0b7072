// Native binary files through the store's entry routines: a logical name
// whose value starts with "BIN:" is created, written, described, read with
// interpolation, synchronised, closed and reopened like a netCDF file, and
// the values it serves are those of a netCDF file written the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/bytes.hpp"
#include "support/descriptions.hpp"
#include "support/support.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/binary.hpp"
#include "vanta/storage/internal/binary.hpp"
#include "vanta/store/close.hpp"
#include "vanta/core/fdesc.hpp"
#include "vanta/store/open.hpp"
#include "vanta/store/read.hpp"
#include "vanta/store/report.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/store/write.hpp"
#include "vanta/foundation/internal/state.hpp"

namespace vanta {
namespace {

using test::FreshLibrary;
using test::le32;
using test::set_le32;
using test::value_at;
using test::read_file;
using test::ScopedEnv;
using test::TempDir;

constexpr int SDATE = 2019185;

// An hourly description with the given variables; every field the file
// keeps has a value of its own, so that a lost or swapped field shows.
void describe(int ftype, int ncols, int nrows, int nlays, int nthik, const std::vector<std::pair<std::string, int>>& vars) {
  FileDescription& d = test::describe_grid(ftype, ncols, nrows, nlays, nthik);
  d.SDATE = SDATE;
  d.XCENT = -96.5;
  d.YCENT = 40.25;
  d.YORIG = -1728000.125;
  d.YCELL = 11000.0;
  for (int k = 0; k <= nlays; ++k) d.VGLVLS[static_cast<std::size_t>(k)] = 1.0f - 0.125f * static_cast<float>(k);
  d.GDNAM = pad("BINGRID", NAMLEN3);
  d.UPNAM = pad("BINFILES", NAMLEN3);
  d.EXEC_ID = pad("binary files through the entry routines", DESCLEN3);
  for (std::size_t i = 0; i < d.FDESC.size(); ++i) {
    d.FDESC[i] = pad(i == 0 ? "file description" : "", DESCLEN3);
    d.UPDSC[i] = pad(i == 1 ? "update description" : "", DESCLEN3);
  }
  d.NVARS = static_cast<int>(vars.size());
  for (std::size_t v = 0; v < vars.size(); ++v) {
    d.VNAME[v] = pad(vars[v].first, NAMLEN3);
    d.UNITS[v] = pad("unit" + std::to_string(v + 1), NAMLEN3);
    d.VDESC[v] = pad("description of " + vars[v].first, DESCLEN3);
    d.VTYPE[v] = vars[v].second;
  }
}

// Values of one step of a variable: distinct per variable, step and cell.
std::vector<int> int_values(int n, int step) {
  std::vector<int> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = -1000 * step - i;
  return out;
}
std::vector<float> real_values(int n, int step) {
  std::vector<float> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = 100.0f * static_cast<float>(step) + 0.5f * static_cast<float>(i);
  return out;
}
// Needs double precision: 1e9 plus a fraction.
std::vector<double> double_values(int n, int step) {
  std::vector<double> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = 1.0e9 + 10.0 * step + 0.001 * i;
  return out;
}

int time_of(int step) { return 10000 * (step - 1); }

class BinaryFiles : public ::testing::Test {
 protected:
  void SetUp() override { init3(); }

  bool logged(const std::string& text) const {
    for (const std::string& line : lib.log_lines())
      if (line == "     " + text) return true;
    return false;
  }
  bool logged_anywhere(const std::string& text) const { return lib.log_text().find(text) != std::string::npos; }

  bool state_open(int fid) const {
    const BinaryFile* file = binary_file(fid);
    return file && file->state != nullptr;
  }

  TempDir dir;
  FreshLibrary lib{dir};
  std::string path = dir.file("grid.bin");
  ScopedEnv name{"BINGRID", "BIN:" + path};
};

// The file of the round trip: 4 x 3 cells, 2 layers, one variable of each
// supported data type.  S = 12, H = 19884 + 3 x 112 = 20220,
// R = 3 x 8 + 2 x 12 x (4 + 4 + 8) = 408.
constexpr int CELLS = 24;
constexpr std::size_t H = 20220, R = 408;

TEST_F(BinaryFiles, EveryDataTypeRoundTripsThroughTheEntryRoutines) {
  describe(GRDDED3, 4, 3, 2, 0, {{"IVAL", M3INT}, {"RVAL", M3REAL}, {"DVAL", M3DBLE}});
  const FileDescription written = FDESC3;
  ASSERT_TRUE(open3("BINGRID", FSNEW3, "BINWRITER"));
  EXPECT_TRUE(logged("File name \"" + path + "\""));
  EXPECT_TRUE(logged("Native-binary file opened as READWRITE"));
  const int fid = name2fid("BINGRID");
  EXPECT_EQ(open_file_table().slot(fid).NCID3, BINFILE3);

  // Steps 1 and 2 variable by variable, step 3 as "ALL".
  for (int step = 1; step <= 2; ++step) {
    ASSERT_TRUE(write3("BINGRID", "IVAL", SDATE, time_of(step), int_values(CELLS, step).data()));
    ASSERT_TRUE(write3("BINGRID", "RVAL", SDATE, time_of(step), real_values(CELLS, step).data()));
    ASSERT_TRUE(write3("BINGRID", "DVAL", SDATE, time_of(step), double_values(CELLS, step).data()));
  }
  std::vector<unsigned char> all(CELLS * 16);
  std::memcpy(all.data(), int_values(CELLS, 3).data(), CELLS * 4);
  std::memcpy(all.data() + CELLS * 4, real_values(CELLS, 3).data(), CELLS * 4);
  std::memcpy(all.data() + CELLS * 8, double_values(CELLS, 3).data(), CELLS * 8);
  ASSERT_TRUE(write3("BINGRID", "ALL", SDATE, time_of(3), all.data()));
  EXPECT_EQ(open_file_table().slot(fid).MXREC, 3);
  ASSERT_TRUE(close3("BINGRID"));
  EXPECT_FALSE(state_open(fid));

  // The file's bytes: three records, every value where the layout puts it.
  const std::string b = read_file(path);
  ASSERT_EQ(b.size(), H + 3 * R);
  EXPECT_EQ(le32(b, 0), 3);
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    const std::size_t rec = H + static_cast<std::size_t>(step - 1) * R;
    for (int v = 0; v < 3; ++v) {
      EXPECT_EQ(le32(b, rec + 8 * static_cast<std::size_t>(v)), SDATE);
      EXPECT_EQ(le32(b, rec + 8 * static_cast<std::size_t>(v) + 4), time_of(step));
    }
    for (int i = 0; i < CELLS; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      EXPECT_EQ(le32(b, rec + 24 + 4 * k), int_values(CELLS, step)[k]);
      EXPECT_EQ(value_at<float>(b, rec + 24 + 96 + 4 * k), real_values(CELLS, step)[k]);
      EXPECT_EQ(value_at<double>(b, rec + 24 + 192 + 8 * k), double_values(CELLS, step)[k]);
    }
  }

  // Read-only: the description comes back whole.
  FDESC3 = FileDescription{};
  ASSERT_TRUE(open3("BINGRID", FSREAD3, "BINREADER"));
  EXPECT_TRUE(logged("\"BINGRID\" opened as OLD:READ-ONLY"));
  EXPECT_TRUE(logged("Native-binary file opened as READONLY"));
  ASSERT_TRUE(desc3("BINGRID"));
  const FileDescription& d = FDESC3;
  const LibraryState& st = library_state();
  EXPECT_EQ(d.FTYPE, GRDDED3);
  EXPECT_EQ(d.MXREC, 3);
  EXPECT_EQ(d.CDATE, st.RUNDATE3);
  EXPECT_EQ(d.CTIME, st.RUNTIME3);
  EXPECT_EQ(d.WDATE, st.RUNDATE3);
  const int ints[][2] = {{d.SDATE, written.SDATE}, {d.STIME, written.STIME}, {d.TSTEP, written.TSTEP},
                         {d.NCOLS, 4},           {d.NROWS, 3},              {d.NLAYS, 2},
                         {d.NTHIK, 0},           {d.NVARS, 3},              {d.GDTYP, 2},
                         {d.VGTYP, 7}};
  for (const auto& [got, want] : ints) EXPECT_EQ(got, want);
  const double doubles[][2] = {{d.P_ALP, written.P_ALP}, {d.P_BET, written.P_BET}, {d.P_GAM, written.P_GAM},
                               {d.XCENT, written.XCENT}, {d.YCENT, written.YCENT}, {d.XORIG, written.XORIG},
                               {d.YORIG, written.YORIG}, {d.XCELL, written.XCELL}, {d.YCELL, written.YCELL}};
  for (const auto& [got, want] : doubles) EXPECT_EQ(got, want);
  EXPECT_EQ(d.VGTOP, 5000.0f);
  for (int k = 0; k <= 2; ++k) EXPECT_EQ(d.VGLVLS[static_cast<std::size_t>(k)], written.VGLVLS[static_cast<std::size_t>(k)]);
  EXPECT_EQ(d.GDNAM, written.GDNAM);
  EXPECT_EQ(d.UPNAM, written.UPNAM);
  EXPECT_EQ(d.EXEC_ID, written.EXEC_ID);
  EXPECT_EQ(d.FDESC, written.FDESC);
  EXPECT_EQ(d.UPDSC, written.UPDSC);
  for (std::size_t v = 0; v < 3; ++v) {
    EXPECT_EQ(d.VNAME[v], written.VNAME[v]);
    EXPECT_EQ(d.UNITS[v], written.UNITS[v]);
    EXPECT_EQ(d.VDESC[v], written.VDESC[v]);
    EXPECT_EQ(d.VTYPE[v], written.VTYPE[v]);
  }

  // Values at steps and between them.
  std::vector<float> reals(CELLS);
  ASSERT_TRUE(interp3("BINGRID", "RVAL", "TEST", SDATE, time_of(2), CELLS, reals.data()));
  EXPECT_EQ(reals, real_values(CELLS, 2));
  ASSERT_TRUE(interp3("BINGRID", "RVAL", "TEST", SDATE, 13000, CELLS, reals.data()));
  for (int i = 0; i < CELLS; ++i)
    EXPECT_FLOAT_EQ(reals[static_cast<std::size_t>(i)], 250.0f + 0.5f * static_cast<float>(i));
  std::vector<double> dbles(CELLS);
  ASSERT_TRUE(interp3("BINGRID", "DVAL", "TEST", SDATE, time_of(3), CELLS, dbles.data()));
  EXPECT_EQ(dbles, double_values(CELLS, 3));
  ASSERT_TRUE(interp3("BINGRID", "DVAL", "TEST", SDATE, 4500, CELLS, dbles.data()));
  for (int i = 0; i < CELLS; ++i) EXPECT_NEAR(dbles[static_cast<std::size_t>(i)], 1.0e9 + 17.5 + 0.001 * i, 1e-6);
  // Columns 2..3 of row 3 in layer 2 of step 1.
  double window[2];
  ASSERT_TRUE(interpx("BINGRID", "DVAL", "TEST", 2, 3, 3, 3, 2, 2, SDATE, 0, window));
  EXPECT_EQ(window[0], double_values(CELLS, 1)[12 + 8 + 1]);
  EXPECT_EQ(window[1], double_values(CELLS, 1)[12 + 8 + 2]);
  EXPECT_FALSE(interp3("BINGRID", "IVAL", "TEST", SDATE, 0, CELLS, reals.data()));
  EXPECT_TRUE(logged_anywhere("Variable \"IVAL\" not of type REAL/DOUBLE in file BINGRID"));
  EXPECT_FALSE(interp3("BINGRID", "RVAL", "TEST", SDATE, 23000, CELLS, reals.data()));

  // A read-only file is not written.
  EXPECT_FALSE(write3("BINGRID", "RVAL", SDATE, time_of(4), reals.data()));
  EXPECT_TRUE(logged("File:  BINGRID IS READ-ONLY."));
  EXPECT_EQ(read_file(path).size(), H + 3 * R);

  ASSERT_TRUE(shut3());
  EXPECT_FALSE(state_open(fid));
}

// Reopened for writing, by status 2 and by status 4, a file takes further
// steps; status 4 with a description that disagrees with the header is
// refused and leaves the file as it was.
TEST_F(BinaryFiles, ReopenedFilesTakeFurtherStepsAndStatusFourChecksTheHeader) {
  describe(GRDDED3, 4, 3, 2, 0, {{"RVAL", M3REAL}});
  ASSERT_TRUE(open3("BINGRID", FSCREA3, "BINWRITER"));
  ASSERT_TRUE(write3("BINGRID", "RVAL", SDATE, time_of(1), real_values(CELLS, 1).data()));
  ASSERT_TRUE(close3("BINGRID"));

  ASSERT_TRUE(open3("BINGRID", FSRDWR3, "BINWRITER"));
  EXPECT_TRUE(logged("Native-binary file opened as READWRITE"));
  EXPECT_EQ(open_file_table().slot(name2fid("BINGRID")).MXREC, 1);
  ASSERT_TRUE(write3("BINGRID", "RVAL", SDATE, time_of(2), real_values(CELLS, 2).data()));
  // Written values are read back through the same open file.
  std::vector<float> reals(CELLS);
  ASSERT_TRUE(interp3("BINGRID", "RVAL", "TEST", SDATE, 3000, CELLS, reals.data()));
  EXPECT_FLOAT_EQ(reals[1], 150.5f);
  ASSERT_TRUE(close3("BINGRID"));

  ASSERT_TRUE(open3("BINGRID", FSUNKN3, "BINWRITER"));
  ASSERT_TRUE(write3("BINGRID", "RVAL", SDATE, time_of(3), real_values(CELLS, 3).data()));
  ASSERT_TRUE(close3("BINGRID"));
  const std::string three = read_file(path);
  EXPECT_EQ(le32(three, 0), 3);
  EXPECT_EQ(three.size(), 19884u + 112u + 3u * (8u + 96u));

  FDESC3.NCOLS = 5;
  EXPECT_FALSE(open3("BINGRID", FSUNKN3, "BINWRITER"));
  EXPECT_TRUE(logged("Inconsistent file attribute NCOLS for file BINGRID"));
  EXPECT_EQ(name2fid("BINGRID"), 0);
  for (int fid = 1; fid <= MAXFILES3; ++fid) EXPECT_FALSE(state_open(fid)) << fid;
  EXPECT_TRUE(read_file(path) == three);

  // Status 3 leaves an existing file alone; status 5 makes it anew.
  describe(GRDDED3, 4, 3, 2, 0, {{"RVAL", M3REAL}});
  EXPECT_FALSE(open3("BINGRID", FSNEW3, "BINWRITER"));
  EXPECT_TRUE(read_file(path) == three);
  ASSERT_TRUE(open3("BINGRID", FSCREA3, "BINWRITER"));
  EXPECT_EQ(open_file_table().slot(name2fid("BINGRID")).MXREC, 0);
  // Status 5 again while it is open: closed, removed and made anew.
  ASSERT_TRUE(write3("BINGRID", "RVAL", SDATE, time_of(1), real_values(CELLS, 1).data()));
  ASSERT_TRUE(open3("BINGRID", FSCREA3, "BINWRITER"));
  EXPECT_TRUE(logged("File BINGRID already opened. Closing, deleting, and re-opening it"));
  EXPECT_EQ(open_file_table().slot(name2fid("BINGRID")).MXREC, 0);
  ASSERT_TRUE(close3("BINGRID"));
  EXPECT_EQ(read_file(path).size(), 19884u + 112u);

  // A missing file is reported with the path that follows the prefix.
  std::filesystem::remove(path);
  for (const int status : {FSREAD3, FSRDWR3}) {
    EXPECT_FALSE(open3("BINGRID", status, "BINREADER"));
    EXPECT_TRUE(logged("BINGRID:" + path));
    EXPECT_EQ(name2fid("BINGRID"), 0);
  }
  EXPECT_TRUE(logged("File not available."));
}

// A volatile file's steps reach the disk as they are written, so that
// another process reading the file sees them; a file that is not volatile
// gets there through syncfid() or shut3().
TEST_F(BinaryFiles, StepsReachTheDiskOfVolatileFilesAtOnceAndOfOthersOnRequest) {
  ScopedEnv volatile_name("BINVOL", "BIN:" + dir.file("volatile.bin") + " -v");
  describe(GRDDED3, 4, 3, 2, 0, {{"RVAL", M3REAL}, {"DVAL", M3DBLE}});
  ASSERT_TRUE(open3("BINVOL", FSCREA3, "BINWRITER"));
  ASSERT_TRUE(open3("BINGRID", FSCREA3, "BINWRITER"));
  const int vfid = name2fid("BINVOL");
  EXPECT_TRUE(open_file_table().slot(vfid).VOLATILE3);
  EXPECT_TRUE(logged("File name \"" + dir.file("volatile.bin") + "\""));
  EXPECT_TRUE(logged("Native-binary file opened as VOLATILE READWRITE"));
  // The header reached the disk at creation.
  EXPECT_EQ(read_file(dir.file("volatile.bin")).size(), 19884u + 224u);

  std::vector<unsigned char> all(CELLS * 12);
  std::memcpy(all.data(), real_values(CELLS, 1).data(), CELLS * 4);
  std::memcpy(all.data() + CELLS * 4, double_values(CELLS, 1).data(), CELLS * 8);
  ASSERT_TRUE(write3("BINVOL", "ALL", SDATE, 0, all.data()));
  ASSERT_TRUE(write3("BINGRID", "ALL", SDATE, 0, all.data()));
  const std::size_t record = 16 + CELLS * 12;
  const std::string on_disk = read_file(dir.file("volatile.bin"));
  ASSERT_EQ(on_disk.size(), 19884u + 224u + record);
  EXPECT_EQ(le32(on_disk, 0), 1);
  EXPECT_EQ(value_at<double>(on_disk, 19884 + 224 + 16 + CELLS * 4 + 8 * 5), double_values(CELLS, 1)[5]);

  ASSERT_TRUE(syncfid(name2fid("BINGRID")));
  const std::string synced = read_file(path);
  EXPECT_EQ(le32(synced, 0), 1);
  EXPECT_TRUE(synced.substr(19884 + 224) == on_disk.substr(19884 + 224));

  // desc3 and the readers work on the volatile file as on any other.
  ASSERT_TRUE(desc3("BINVOL"));
  EXPECT_EQ(FDESC3.MXREC, 1);
  std::vector<double> dbles(CELLS);
  ASSERT_TRUE(interp3("BINVOL", "DVAL", "TEST", SDATE, 0, CELLS, dbles.data()));
  EXPECT_EQ(dbles, double_values(CELLS, 1));

  // One variable of step 2: its flag pair and values end the file.
  ASSERT_TRUE(write3("BINGRID", "RVAL", SDATE, time_of(2), real_values(CELLS, 2).data()));
  ASSERT_TRUE(shut3());
  EXPECT_FALSE(state_open(vfid));
  const std::string closed = read_file(path);
  EXPECT_EQ(le32(closed, 0), 2);
  ASSERT_EQ(closed.size(), on_disk.size() + 16 + CELLS * 4);
  EXPECT_EQ(value_at<float>(closed, closed.size() - 4), real_values(CELLS, 2).back());
}

// The binary and netCDF forms of the same file, written with the same
// calls, give the same values, for every file type that can be read with
// interpolation.
TEST_F(BinaryFiles, ReadsLikeTheNetcdfFileWrittenTheSameWay) {
  ScopedEnv twin("NCGRID", dir.file("twin.nc"));
  struct Case {
    const char* what;
    int ftype, ncols, nrows, nthik;
    int values;  // per layer
  };
  const Case cases[] = {
      {"GRDDED3", GRDDED3, 4, 3, 0, 12},
      {"CUSTOM3", CUSTOM3, 7, 1, 0, 7},
      {"BNDARY3 with a negative ring", BNDARY3, 4, 3, -1, 2 * (4 + 3 - 2)},
      {"BNDARY3", BNDARY3, 4, 3, 2, 4 * (4 + 3 + 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int nlays = 3, n = c.values * nlays;
    describe(c.ftype, c.ncols, c.nrows, nlays, c.nthik, {{"RVAL", M3REAL}, {"DVAL", M3DBLE}});
    for (const char* file : {"BINGRID", "NCGRID"}) {
      ASSERT_TRUE(open3(file, FSCREA3, "BINWRITER"));
      for (int step = 1; step <= 3; ++step) {
        ASSERT_TRUE(write3(file, "RVAL", SDATE, time_of(step), real_values(n, step).data()));
        ASSERT_TRUE(write3(file, "DVAL", SDATE, time_of(step), double_values(n, step).data()));
      }
      ASSERT_TRUE(close3(file));
      ASSERT_TRUE(open3(file, FSREAD3, "BINREADER"));
    }
    EXPECT_EQ(open_file_table().slot(name2fid("BINGRID")).HSIZE3, c.values);
    for (const int time : {0, 4500, 10000, 13000, 20000}) {
      SCOPED_TRACE(time);
      std::vector<float> bin_r(static_cast<std::size_t>(n)), nc_r(bin_r.size());
      std::vector<double> bin_d(bin_r.size()), nc_d(bin_r.size());
      ASSERT_TRUE(interp3("BINGRID", "RVAL", "TEST", SDATE, time, n, bin_r.data()));
      ASSERT_TRUE(interp3("NCGRID", "RVAL", "TEST", SDATE, time, n, nc_r.data()));
      ASSERT_TRUE(interp3("BINGRID", "DVAL", "TEST", SDATE, time, n, bin_d.data()));
      ASSERT_TRUE(interp3("NCGRID", "DVAL", "TEST", SDATE, time, n, nc_d.data()));
      EXPECT_EQ(bin_r, nc_r);
      EXPECT_EQ(bin_d, nc_d);
      if (c.ftype == BNDARY3) continue;
      float bin_w[4], nc_w[4];
      const int row = c.ftype == GRDDED3 ? 2 : 1;
      ASSERT_TRUE(interpx("BINGRID", "RVAL", "TEST", 2, 3, row, row, 2, 3, SDATE, time, bin_w));
      ASSERT_TRUE(interpx("NCGRID", "RVAL", "TEST", 2, 3, row, row, 2, 3, SDATE, time, nc_w));
      EXPECT_EQ(std::vector<float>(bin_w, bin_w + 4), std::vector<float>(nc_w, nc_w + 4));
    }
    ASSERT_TRUE(close3("BINGRID"));
    ASSERT_TRUE(close3("NCGRID"));
  }
}

// A time-independent file: one record with flags (0, 0), read once.
TEST_F(BinaryFiles, TimeIndependentFileKeepsOneRecord) {
  describe(GRDDED3, 4, 3, 2, 0, {{"RVAL", M3REAL}});
  FDESC3.TSTEP = 0;
  ASSERT_TRUE(open3("BINGRID", FSCREA3, "BINWRITER"));
  ASSERT_TRUE(write3("BINGRID", "RVAL", 2020001, 120000, real_values(CELLS, 1).data()));
  ASSERT_TRUE(write3("BINGRID", "RVAL", 2021001, 0, real_values(CELLS, 2).data()));
  ASSERT_TRUE(close3("BINGRID"));
  const std::string b = read_file(path);
  ASSERT_EQ(b.size(), 19884u + 112u + 8u + 96u);
  EXPECT_EQ(le32(b, 0), 1);
  EXPECT_EQ(le32(b, 19996), 0);
  EXPECT_EQ(le32(b, 20000), 0);
  std::vector<float> reals(CELLS);
  ASSERT_TRUE(interp3("BINGRID", "RVAL", "TEST", 2030100, 50000, CELLS, reals.data()));
  EXPECT_EQ(reals, real_values(CELLS, 2));
}

// Types with lists in front of the values: the lists stay in the caller's
// buffer, the values go to the record after its type-specific block.  A
// named variable of a sparse matrix is written alone.
TEST_F(BinaryFiles, TypesWithListsWriteTheirValuesAfterTheTypeBlock) {
  struct Case {
    const char* what;
    int ftype, ncols, nrows;
    int list_words;  // in the caller's buffer
    int block;       // bytes in the record
    int size;        // S
  };
  const Case cases[] = {
      {"IDDATA3", IDDATA3, 1, 4, 1 + 4, 5 * 4, 4},
      {"PROFIL3", PROFIL3, 3, 2, 1 + 5 * 2, 5 * 4 + 6 * 8, 6},
      {"SMATRX3", SMATRX3, 5, 3, 3 + 5, 8 * 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    describe(c.ftype, c.ncols, c.nrows, 1, 0, {{"V1", M3REAL}, {"V2", M3DBLE}});
    ASSERT_TRUE(open3("BINGRID", FSCREA3, "BINWRITER"));
    const std::size_t lists = 4 * static_cast<std::size_t>(c.list_words);
    const std::size_t values = 12 * static_cast<std::size_t>(c.size);
    std::vector<unsigned char> buffer(lists + values, 0x7f);
    std::memcpy(buffer.data() + lists, real_values(c.size, 1).data(), 4 * static_cast<std::size_t>(c.size));
    std::memcpy(buffer.data() + lists + 4 * static_cast<std::size_t>(c.size), double_values(c.size, 1).data(),
                8 * static_cast<std::size_t>(c.size));
    ASSERT_TRUE(write3("BINGRID", "ALL", SDATE, 0, buffer.data()));
    const std::size_t data = 19884 + 224 + 16 + static_cast<std::size_t>(c.block);
    std::string b = read_file(path);
    if (c.ftype == SMATRX3) {
      // V2 alone: lists, then its values.
      std::vector<unsigned char> one(lists + 8 * static_cast<std::size_t>(c.size), 0x7f);
      std::memcpy(one.data() + lists, double_values(c.size, 2).data(), 8 * static_cast<std::size_t>(c.size));
      ASSERT_TRUE(write3("BINGRID", "V2", SDATE, 0, one.data()));
      std::memcpy(buffer.data() + lists + 4 * static_cast<std::size_t>(c.size), one.data() + lists,
                  8 * static_cast<std::size_t>(c.size));
    } else {
      EXPECT_FALSE(write3("BINGRID", "V1", SDATE, 0, buffer.data()));
      EXPECT_TRUE(logged_anywhere("of type " + std::string(c.what) + " WRITE BY VARIABLE not supported."));
    }
    ASSERT_TRUE(close3("BINGRID"));
    b = read_file(path);
    ASSERT_EQ(b.size(), data + values);
    EXPECT_EQ(le32(b, 0), 1);
    EXPECT_EQ(le32(b, 19884 + 224), SDATE);
    EXPECT_EQ(le32(b, 19884 + 224 + 12), 0);
    EXPECT_EQ(0, std::memcmp(b.data() + data, buffer.data() + lists, values));

    ASSERT_TRUE(open3("BINGRID", FSREAD3, "BINREADER"));
    ASSERT_TRUE(desc3("BINGRID"));
    EXPECT_EQ(FDESC3.FTYPE, c.ftype);
    EXPECT_EQ(FDESC3.MXREC, 1);
    std::vector<float> reals(static_cast<std::size_t>(c.size));
    EXPECT_FALSE(interp3("BINGRID", "V1", "TEST", SDATE, 0, c.size, reals.data()));
    EXPECT_TRUE(logged_anywhere("Can not interpolate:  file \"BINGRID\" of type "));
    ASSERT_TRUE(close3("BINGRID"));
  }
}

// A record beyond the first 4 GiB of a file (a sparse one: only its header
// and that record are written) is written, found and read back.
TEST_F(BinaryFiles, RecordsBeyondFourGigabytes) {
  describe(GRDDED3, 100, 100, 10, 0, {{"RVAL", M3REAL}});
  const int n = 100 * 100 * 10;
  constexpr int STEP = 11000;  // starts at 19996 + 10999 x 400008 = 4399707988
  int date = SDATE, time = 0;
  for (int k = 1; k < STEP; ++k) nextime(date, time, 10000);
  ASSERT_TRUE(open3("BINGRID", FSCREA3, "BINWRITER"));
  ASSERT_TRUE(write3("BINGRID", "RVAL", date, time, real_values(n, 7).data()));
  EXPECT_EQ(open_file_table().slot(name2fid("BINGRID")).MXREC, STEP);
  ASSERT_TRUE(close3("BINGRID"));
  EXPECT_EQ(std::filesystem::file_size(path), 4399707988ull + 400008ull);

  std::vector<float> back(static_cast<std::size_t>(n));
  ASSERT_TRUE(interp3("BINGRID", "RVAL", "TEST", date, time, n, back.data()));
  EXPECT_EQ(back, real_values(n, 7));
  ASSERT_TRUE(desc3("BINGRID"));
  EXPECT_EQ(FDESC3.MXREC, STEP);
}

// Damaged files and unsupported descriptions through open3: refused with
// the layer's message, no slot and no file state left behind.
TEST_F(BinaryFiles, DamagedFilesAndUnsupportedDescriptionsAreRefusedByOpen3) {
  describe(GRDDED3, 4, 3, 2, 0, {{"RVAL", M3REAL}, {"DVAL", M3DBLE}});
  ASSERT_TRUE(open3("BINGRID", FSCREA3, "BINWRITER"));
  for (int step = 1; step <= 2; ++step) {
    ASSERT_TRUE(write3("BINGRID", "RVAL", SDATE, time_of(step), real_values(CELLS, step).data()));
    ASSERT_TRUE(write3("BINGRID", "DVAL", SDATE, time_of(step), double_values(CELLS, step).data()));
  }
  ASSERT_TRUE(close3("BINGRID"));
  const std::string good = read_file(path);
  const std::size_t header = 19884 + 224;

  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    std::string message;
  };
  const Case cases[] = {
      {"empty file", [](std::string& b) { b.clear(); }, "OPNBIN3:  truncated file:  0 bytes; the fixed header needs 19884"},
      {"cut in the variable names", [&](std::string& b) { b.resize(header - 100); },
       "OPNBIN3:  truncated file:  20008 bytes; the header needs 20108"},
      {"second record missing", [&](std::string& b) { b.resize(header + 300); },
       "OPNBIN3:  truncated file:  20408 bytes; 2 records need 20420"},
      {"other byte order",
       [](std::string& b) {
         for (std::size_t at = 0; at < 96; at += 4)
           if (at < 4 || at >= 20) std::swap(b[at], b[at + 3]), std::swap(b[at + 1], b[at + 2]);
       },
       "CRTBIN3:  max NVARS exceeded for this build"},
      {"nested-grid type", [](std::string& b) { set_le32(b, 52, GRNEST3); }, "CRTBIN3():  unsupported FTYPE 5"},
      {"unknown type", [](std::string& b) { set_le32(b, 52, 9); }, "CRTBIN3():  unsupported FTYPE 9"},
      {"integer of two bytes", [](std::string& b) { set_le32(b, 1984, 3); }, "Variable 1:  invalid type 3"},
      {"grid text damaged", [](std::string& b) { b[96 + 5 * 28 + 3] = 'x'; },
       "OPNBIN3:  invalid number text in HEADER at byte 236"},
  };
  for (const Case& c : cases) {
    for (const int status : {FSREAD3, FSRDWR3, FSUNKN3}) {
      SCOPED_TRACE(std::string(c.what) + ", status " + std::to_string(status));
      std::string bytes = good;
      c.damage(bytes);
      test::write_file(path, bytes);
      const std::size_t before = lib.log_lines().size();
      EXPECT_FALSE(open3("BINGRID", status, "BINREADER"));
      const std::vector<std::string> lines = lib.log_lines();
      const std::vector<std::string> added(lines.begin() + static_cast<long>(before), lines.end());
      EXPECT_NE(std::find(added.begin(), added.end(), "     " + c.message), added.end());
      // Nothing is reported about a file that the opener already dropped.
      EXPECT_EQ(std::find(added.begin(), added.end(), "     CLOSEBIN3:  file not yet open"), added.end());
      EXPECT_EQ(name2fid("BINGRID"), 0);
      EXPECT_FALSE(state_open(1));
      EXPECT_TRUE(read_file(path) == bytes);
    }
  }

  // Descriptions that have no binary layout are not created.
  for (const int ftype : {GRNEST3, TSRIES3, PTRFLY3}) {
    SCOPED_TRACE(ftype);
    describe(ftype, 4, 3, 2, 0, {{"RVAL", M3REAL}});
    std::filesystem::remove(path);
    EXPECT_FALSE(open3("BINGRID", FSCREA3, "BINWRITER"));
    EXPECT_TRUE(logged("CRTBIN3():  unsupported FTYPE " + std::to_string(ftype)));
    EXPECT_EQ(name2fid("BINGRID"), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

// A read that fails part-way must not leave the held steps naming data
// that never arrived: asked again, the reader fails again rather than
// serving stale values.
TEST_F(BinaryFiles, FailedReadLeavesNothingHeld) {
  describe(GRDDED3, 4, 3, 2, 0, {{"RVAL", M3REAL}});
  ASSERT_TRUE(open3("BINGRID", FSCREA3, "BINWRITER"));
  for (int step = 1; step <= 2; ++step)
    ASSERT_TRUE(write3("BINGRID", "RVAL", SDATE, time_of(step), real_values(CELLS, step).data()));
  ASSERT_TRUE(close3("BINGRID"));
  // Record 2 keeps its flags but loses the end of its values.
  std::filesystem::resize_file(path, 19884 + 112 + 104 + 8 + 40);

  ASSERT_TRUE(open3("BINGRID", FSREAD3, "BINREADER"));
  std::vector<float> reals(CELLS, -1.0f);
  EXPECT_FALSE(interp3("BINGRID", "RVAL", "TEST", SDATE, 3000, CELLS, reals.data()));
  EXPECT_TRUE(logged("RDBVARS:  fread( TIMESTEP ) failure"));
  EXPECT_TRUE(logged_anywhere("Error reading RVAL from BINGRID"));
  EXPECT_FALSE(interp3("BINGRID", "RVAL", "TEST", SDATE, 3000, CELLS, reals.data()));
  EXPECT_EQ(reals, std::vector<float>(CELLS, -1.0f));
}

// desc3 of a file whose header has gone from under the open stream.
TEST_F(BinaryFiles, DescriptionOfAVanishedHeaderFails) {
  describe(GRDDED3, 4, 3, 2, 0, {{"RVAL", M3REAL}});
  ASSERT_TRUE(open3("BINGRID", FSCREA3, "BINWRITER"));
  ASSERT_TRUE(close3("BINGRID"));
  ASSERT_TRUE(open3("BINGRID", FSREAD3, "BINREADER"));
  std::filesystem::resize_file(path, 100);
  EXPECT_FALSE(desc3("BINGRID"));
  EXPECT_TRUE(logged("DSCBIN3:  fread( HEADER ) failure"));
  EXPECT_TRUE(logged("Error reading header for BINFIL3 file BINGRID"));
}

}  // namespace
}  // namespace vanta
