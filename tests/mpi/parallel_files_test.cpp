// Files written and read by every process of an MPI run at once, against
// the same files written and read by this process alone.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "parallel.hpp"
#include "support/descriptions.hpp"
#include "support/support.hpp"
#include "vanta/core/fdesc.hpp"
#include "vanta/store/close.hpp"
#include "vanta/store/mpi.hpp"
#include "vanta/store/open.hpp"
#include "vanta/store/read.hpp"
#include "vanta/store/write.hpp"

namespace vanta::test {
namespace {

constexpr int NCOLS = 7, NROWS = 5, NLAYS = 3;
constexpr int SDATE = 2019185;

// The test field: every value tells its variable, step and cell.
double field(int v, int step, int c, int r, int l) { return 1000.0 * v + 100 * l + 10 * r + c + 0.25 * step; }

void describe() {
  describe_grid(GRDDED3, NCOLS, NROWS, NLAYS);
  FDESC3.NVARS = 3;
  describe_variable(0, "O3", "ppmV", "ozone", M3REAL);
  describe_variable(1, "NO2", "ppmV", "nitrogen dioxide", M3DBLE);
  describe_variable(2, "COUNT", "1", "samples", M3INT);
}

// Variable v's values over a block and layers lay0..lay1 as 4-byte words
// (doubles take two).
std::vector<unsigned char> window_words(int v, int step, const Block& b, int lay0, int lay1) {
  std::vector<unsigned char> words;
  for (int l = lay0; l <= lay1; ++l)
    for (int r = b.row0; r <= b.row1; ++r)
      for (int c = b.col0; c <= b.col1; ++c) {
        const double x = field(v, step, c, r, l);
        unsigned char bytes[8];
        std::size_t n = 4;
        if (v == 0) {
          const float f = static_cast<float>(x);
          std::memcpy(bytes, &f, 4);
        } else if (v == 1) {
          std::memcpy(bytes, &x, 8);
          n = 8;
        } else {
          const int i = static_cast<int>(x);
          std::memcpy(bytes, &i, 4);
        }
        words.insert(words.end(), bytes, bytes + n);
      }
  return words;
}

const char* const VARS[] = {"O3", "NO2", "COUNT"};

// The same writes, by the blocks given: step 1 "ALL" by window, step 2 one
// variable at a time (COUNT in layer 1 only, the rest of it never
// written), step 3 O3 by write3 (whole) and nothing else.
bool write_steps(const char* name, const std::vector<Block>& mine) {
  bool ok = true;
  for (const Block& b : mine) {
    std::vector<unsigned char> all;
    for (int v = 0; v < 3; ++v) {
      const std::vector<unsigned char> w = window_words(v, 1, b, 1, NLAYS);
      all.insert(all.end(), w.begin(), w.end());
    }
    ok = write3_window(name, "ALL", SDATE, 0, b.col0, b.col1, b.row0, b.row1, 1, NLAYS, all.data()) && ok;
    for (int v = 0; v < 3; ++v) {
      const int lay1 = v == 2 ? 1 : NLAYS;
      const std::vector<unsigned char> w = window_words(v, 2, b, 1, lay1);
      ok = write3_window(name, VARS[v], SDATE, 10000, b.col0, b.col1, b.row0, b.row1, 1, lay1, w.data()) && ok;
    }
  }
  const std::vector<unsigned char> whole = window_words(0, 3, Block{1, NCOLS, 1, NROWS}, 1, NLAYS);
  return write3(name, "O3", SDATE, 20000, whole.data()) && ok;
}

class ParallelFiles : public testing::Test {
 protected:
  void SetUp() override {
    library_ = std::make_unique<FreshLibrary>(own_, "vanta.log");
    ASSERT_TRUE(init_mpi(MPI_COMM_WORLD));
  }
  void TearDown() override {
    init_mpi(MPI_COMM_NULL);
    shut3();
    if (HasFailure()) std::cerr << "log of rank " << rank() << ":\n" << log();
  }

  // This process's log: LOGFILE on rank 0, LOGFILE.N on rank N.
  std::string log() const {
    std::fflush(nullptr);
    return read_file(own_.file(rank() == 0 ? "vanta.log" : "vanta.log." + std::to_string(rank())));
  }

  // The file `name` written by every process of the run, each its block,
  // and the same file written by this process alone, block after block.
  void write_both(const std::string& parallel, const std::string& serial) {
    setenv("PARALLEL", parallel.c_str(), 1);
    setenv("SERIAL", serial.c_str(), 1);
    describe();
    ASSERT_TRUE(everywhere(open3("PARALLEL", FSNEW3, "TESTMPI")));
    const std::vector<Block> all = blocks(NCOLS, NROWS, processes());
    EXPECT_TRUE(everywhere(write_steps("PARALLEL", {all[static_cast<std::size_t>(rank())]})));
    ASSERT_TRUE(everywhere(close3("PARALLEL")));

    ASSERT_TRUE(init_mpi(MPI_COMM_NULL));
    if (rank() == 0) {
      describe();
      ASSERT_TRUE(open3("SERIAL", FSNEW3, "TESTMPI"));
      EXPECT_TRUE(write_steps("SERIAL", all));
      ASSERT_TRUE(close3("SERIAL"));
    }
    MPI_Barrier(MPI_COMM_WORLD);
  }

  TempDir own_;
  SharedDir shared_;
  std::unique_ptr<FreshLibrary> library_;
};

TEST_F(ParallelFiles, BlocksOfEveryProcessMakeTheFileOneProcessWrites) {
  const std::string parallel = shared_.file("parallel.nc"), serial = shared_.file("serial.nc");
  write_both(parallel, serial);
  if (rank() != 0) return;
  // Byte for byte: the header (the same run's creation stamps), the values,
  // the flags, and the fill values of what no process wrote.
  EXPECT_EQ(read_file(parallel), read_file(serial));

  // And the values are the field's, through netCDF's own C API.
  int ncid = -1, varid = -1, format = 0;
  ASSERT_EQ(nc_open(parallel.c_str(), NC_NOWRITE, &ncid), NC_NOERR);
  EXPECT_EQ(nc_inq_format(ncid, &format), NC_NOERR);
  EXPECT_EQ(format, NC_FORMAT_CLASSIC);
  ASSERT_EQ(nc_inq_varid(ncid, "NO2", &varid), NC_NOERR);
  std::vector<double> no2(NCOLS * NROWS * NLAYS);
  const std::size_t start[4] = {1, 0, 0, 0}, count[4] = {1, NLAYS, NROWS, NCOLS};
  ASSERT_EQ(nc_get_vara_double(ncid, varid, start, count, no2.data()), NC_NOERR);
  for (int l = 1; l <= NLAYS; ++l)
    for (int r = 1; r <= NROWS; ++r)
      for (int c = 1; c <= NCOLS; ++c)
        EXPECT_EQ(no2[static_cast<std::size_t>(((l - 1) * NROWS + r - 1) * NCOLS + c - 1)], field(1, 2, c, r, l));
  int count_var = -1, never[1] = {0};
  ASSERT_EQ(nc_inq_varid(ncid, "COUNT", &count_var), NC_NOERR);
  const std::size_t layer2[4] = {1, 1, 0, 0};
  ASSERT_EQ(nc_get_var1_int(ncid, count_var, layer2, never), NC_NOERR);
  EXPECT_EQ(never[0], NC_FILL_INT);
  nc_close(ncid);
}

TEST_F(ParallelFiles, WindowsReadByEveryProcessEqualReadsOfTheSerialFile) {
  const std::string parallel = shared_.file("parallel.nc"), serial = shared_.file("serial.nc");
  write_both(parallel, serial);
  ASSERT_TRUE(init_mpi(MPI_COMM_WORLD));
  const Block b = blocks(NCOLS, NROWS, processes())[static_cast<std::size_t>(rank())];
  const std::size_t n = static_cast<std::size_t>(b.cols() * b.rows() * 2);
  // At a step, between two steps, and the last step of NO2; layers 2 and 3.
  const int times[] = {0, 3000, 10000};
  std::vector<std::vector<double>> shared_reads;
  for (int t : times) {
    std::vector<double> w(n);
    EXPECT_TRUE(everywhere(interpx("PARALLEL", "NO2", "TESTMPI", b.col0, b.col1, b.row0, b.row1, 2, 3, SDATE, t,
                                   w.data())));
    shared_reads.push_back(w);
  }
  std::vector<float> o3(n);
  EXPECT_TRUE(everywhere(
      interpx("PARALLEL", "O3", "TESTMPI", b.col0, b.col1, b.row0, b.row1, 2, 3, SDATE, 15000, o3.data())));
  ASSERT_TRUE(everywhere(close3("PARALLEL")));

  ASSERT_TRUE(init_mpi(MPI_COMM_NULL));
  for (std::size_t i = 0; i < std::size(times); ++i) {
    std::vector<double> w(n);
    ASSERT_TRUE(interpx("SERIAL", "NO2", "TESTMPI", b.col0, b.col1, b.row0, b.row1, 2, 3, SDATE, times[i], w.data()));
    EXPECT_EQ(w, shared_reads[i]) << "time " << times[i];
  }
  std::vector<float> serial_o3(n);
  ASSERT_TRUE(
      interpx("SERIAL", "O3", "TESTMPI", b.col0, b.col1, b.row0, b.row1, 2, 3, SDATE, 15000, serial_o3.data()));
  EXPECT_EQ(serial_o3, o3);
}

// The format follows the sizes, as a serial creation's: the classic one
// while the variables fit (a record variable of any size fits last), 64-bit
// offsets for two records of 3.2 GB, and 64-bit data only for two of
// 4.4 GB.  Only the header is written.
TEST_F(ParallelFiles, ALargerFormatOnlyWhenTheVariablesNeedIt) {
  const struct {
    int ncols, nvars;
    int format;
  } cases[] = {{1100, 1, NC_FORMAT_CLASSIC}, {800, 2, NC_FORMAT_64BIT_OFFSET}, {1100, 2, NC_FORMAT_CDF5}};
  for (const auto& c : cases) {
    const std::string path = shared_.file("large" + std::to_string(c.ncols) + "x" + std::to_string(c.nvars) + ".nc");
    setenv("LARGE", path.c_str(), 1);
    describe_grid(GRDDED3, c.ncols, 1000, 1000);
    FDESC3.NVARS = c.nvars;
    describe_variable(0, "O3", "ppmV", "ozone", M3REAL);
    describe_variable(1, "NO2", "ppmV", "nitrogen dioxide", M3REAL);
    ASSERT_TRUE(everywhere(open3("LARGE", FSNEW3, "TESTMPI"))) << c.ncols << " x " << c.nvars;
    ASSERT_TRUE(everywhere(close3("LARGE")));
    if (rank() == 0) {
      int ncid = -1, format = 0;
      ASSERT_EQ(nc_open(path.c_str(), NC_NOWRITE, &ncid), NC_NOERR);
      EXPECT_EQ(nc_inq_format(ncid, &format), NC_NOERR);
      EXPECT_EQ(format, c.format) << c.ncols << " columns, " << c.nvars << " variables";
      nc_close(ncid);
    }
    MPI_Barrier(MPI_COMM_WORLD);
  }
}

// A window outside the grid on the last process: every process's write or
// read is refused (none waits for it in the collective call), and they stay
// in step for the next one.
TEST_F(ParallelFiles, AWindowOutsideTheGridOnOneProcessStopsTheWriteOnAll) {
  setenv("PARALLEL", shared_.file("refused.nc").c_str(), 1);
  describe();
  ASSERT_TRUE(everywhere(open3("PARALLEL", FSNEW3, "TESTMPI")));
  const Block b = blocks(NCOLS, NROWS, processes())[static_cast<std::size_t>(rank())];
  const std::vector<unsigned char> words = window_words(0, 1, b, 1, NLAYS + 1);
  const int lay1 = rank() == processes() - 1 ? NLAYS + 1 : NLAYS;
  EXPECT_FALSE(write3_window("PARALLEL", "O3", SDATE, 0, b.col0, b.col1, b.row0, b.row1, 1, lay1, words.data()));
  EXPECT_TRUE(everywhere(
      write3_window("PARALLEL", "O3", SDATE, 0, b.col0, b.col1, b.row0, b.row1, 1, NLAYS, words.data())));
  // And so for a read of windows.
  std::vector<float> read(static_cast<std::size_t>(b.cols() * b.rows() * (NLAYS + 1)));
  EXPECT_FALSE(interpx("PARALLEL", "O3", "TESTMPI", b.col0, b.col1, b.row0, b.row1, 1, lay1, SDATE, 0, read.data()));
  EXPECT_TRUE(everywhere(
      interpx("PARALLEL", "O3", "TESTMPI", b.col0, b.col1, b.row0, b.row1, 1, NLAYS, SDATE, 0, read.data())));
  EXPECT_TRUE(everywhere(close3("PARALLEL")));
}

// Two runs at once: the processes split into two halves, each with its own
// communicator.  The first half's processes all write the file they
// created; the second half is refused it, both to write and to replace,
// until the first has closed it.
TEST_F(ParallelFiles, AFileWrittenByOneRunIsRefusedToAnother) {
  if (processes() < 2) GTEST_SKIP() << "needs two runs of at least one process";
  const std::string path = shared_.file("held.nc");
  setenv("HELD", path.c_str(), 1);
  const int run = rank() % 2;
  MPI_Comm half = MPI_COMM_NULL;
  MPI_Comm_split(MPI_COMM_WORLD, run, rank(), &half);
  ASSERT_TRUE(init_mpi(half));
  describe();
  if (run == 0) {
    EXPECT_TRUE(everywhere_in(half, open3("HELD", FSNEW3, "TESTMPI")));
  }
  MPI_Barrier(MPI_COMM_WORLD);
  if (run == 1) {
    EXPECT_FALSE(open3("HELD", FSRDWR3, "TESTMPI"));
    EXPECT_FALSE(open3("HELD", FSCREA3, "TESTMPI"));
    if (rank() == 1) {
      EXPECT_NE(log().find("is being written elsewhere"), std::string::npos);
    }
  }
  MPI_Barrier(MPI_COMM_WORLD);
  if (run == 0) {
    int n = 0, me = 0;
    MPI_Comm_size(half, &n);
    MPI_Comm_rank(half, &me);
    const std::vector<Block> split = blocks(NCOLS, NROWS, n);
    EXPECT_TRUE(everywhere_in(half, write_steps("HELD", {split[static_cast<std::size_t>(me)]})));
    EXPECT_TRUE(everywhere_in(half, close3("HELD")));
  }
  MPI_Barrier(MPI_COMM_WORLD);
  // The file is whole and free again.
  if (run == 1) {
    EXPECT_TRUE(everywhere_in(half, open3("HELD", FSRDWR3, "TESTMPI")));
  }
  init_mpi(MPI_COMM_NULL);
  shut3();
  MPI_Comm_free(&half);
}

}  // namespace
}  // namespace vanta::test
