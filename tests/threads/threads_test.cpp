// Calls from several threads at once are taken one at a time by the
// library's lock: two threads reading one file with interp3 and interpx
// while a third writes another file with write3 get exactly what one
// thread alone gets, and the written file reads back whole.  Built with
// ThreadSanitizer too (scripts/sanitize thread), which reports any data
// race of the library's state.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/descriptions.hpp"
#include "support/support.hpp"
#include "vanta/vanta.hpp"

namespace vanta {
namespace {

using test::FreshLibrary;
using test::ScopedEnv;
using test::TempDir;

constexpr int NCOLS = 6, NROWS = 5, NLAYS = 2, SIZE = NCOLS * NROWS * NLAYS, HOURS = 12;
constexpr int SDATE = 2019185;

void describe_hourly() {
  test::describe_grid(GRDDED3, NCOLS, NROWS, NLAYS);
  FDESC3.SDATE = SDATE;
  FDESC3.STIME = 0;
  FDESC3.TSTEP = 10000;
  FDESC3.NVARS = 2;
  test::describe_variable(0, "O3", "ppb", "ozone", M3REAL);
  test::describe_variable(1, "NO2", "ppb", "nitrogen dioxide", M3REAL);
}

// A value of every cell, step and variable that no other shares.
std::vector<float> step_values(int hour, int variable) {
  std::vector<float> v(SIZE);
  for (int i = 0; i < SIZE; ++i) v[static_cast<std::size_t>(i)] = static_cast<float>(variable * 100000 + hour * 1000 + i);
  return v;
}

// Everything one reader reads: whole grids between the steps, and single
// cells and windows, of both variables, forward in time and back.
std::vector<float> read_all() {
  std::vector<float> out;
  std::vector<float> grid(SIZE), window(3 * 2 * 2);
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 0; k < 4 * (HOURS - 1); ++k) {
      const int q = pass == 0 ? k : 4 * (HOURS - 1) - 1 - k;
      const int time = (q / 4) * 10000 + (q % 4) * 1500;  // every quarter of an hour
      for (const char* name : {"O3", "NO2"}) {
        if (!interp3("INFILE", name, "READER", SDATE, time, SIZE, grid.data())) return {};
        out.insert(out.end(), grid.begin(), grid.end());
        float cell = 0;
        if (!interpx("INFILE", name, "READER", 4, 4, 3, 3, 2, 2, SDATE, time, &cell)) return {};
        out.push_back(cell);
        if (!interpx("INFILE", name, "READER", 2, 4, 1, 2, 1, 2, SDATE, time, window.data())) return {};
        out.insert(out.end(), window.begin(), window.end());
      }
    }
  }
  return out;
}

TEST(Threads, TwoReadersAndAWriterGetWhatOneThreadGets) {
  TempDir dir;
  FreshLibrary lib{dir};
  const ScopedEnv in("INFILE", dir.file("in.nc"));
  const ScopedEnv out("OUTFILE", dir.file("out.nc"));
  describe_hourly();
  ASSERT_TRUE(open3("INFILE", FSCREA3, "THREADS"));
  for (int h = 0; h < HOURS; ++h)
    for (int v = 0; v < 2; ++v)
      ASSERT_TRUE(write3("INFILE", v == 0 ? "O3" : "NO2", SDATE, h * 10000, step_values(h, v).data()));
  ASSERT_TRUE(close3("INFILE"));

  const std::vector<float> alone = read_all();
  ASSERT_FALSE(alone.empty()) << lib.log_text();
  ASSERT_TRUE(close3("INFILE"));

  describe_hourly();
  ASSERT_TRUE(open3("OUTFILE", FSCREA3, "THREADS"));
  std::vector<float> first, second;
  bool written = true;
  {
    std::thread reader1([&] { first = read_all(); });
    std::thread reader2([&] { second = read_all(); });
    std::thread writer([&] {
      for (int h = 0; h < HOURS; ++h)
        for (int v = 0; v < 2; ++v)
          written = write3("OUTFILE", v == 0 ? "O3" : "NO2", SDATE, h * 10000, step_values(h + 7, v).data()) && written;
    });
    reader1.join();
    reader2.join();
    writer.join();
  }
  EXPECT_EQ(first, alone);
  EXPECT_EQ(second, alone);
  ASSERT_TRUE(written) << lib.log_text();
  ASSERT_TRUE(close3("OUTFILE"));
  std::vector<float> back(SIZE);
  for (int h = 0; h < HOURS; ++h)
    for (int v = 0; v < 2; ++v) {
      ASSERT_TRUE(interp3("OUTFILE", v == 0 ? "O3" : "NO2", "CHECK", SDATE, h * 10000, SIZE, back.data()));
      EXPECT_EQ(back, step_values(h + 7, v)) << h << " " << v;
    }
  EXPECT_TRUE(shut3());
}

}  // namespace
}  // namespace vanta
