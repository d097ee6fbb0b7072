// Reads with interpolation whatever the way the steps come in: windows read
// from the file against whole steps, requests in any time order, and the
// bound of the step cache, for every kind of file that can be read with
// interpolation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/descriptions.hpp"
#include "support/support.hpp"
#include "vanta/storage/internal/step_cache.hpp"
#include "vanta/vanta.hpp"

namespace {

using vanta::test::FreshLibrary;
using vanta::test::ScopedEnv;
using vanta::test::TempDir;

constexpr int NC = 24, NR = 20, NL = 5;
constexpr int SIZE = NC * NR * NL;
constexpr int SDATE = 2019185;

// Values whose weighted sums round differently from cell to cell.
double value_at(int v, int c, int r, int l, int h) {
  return 1000.0 * std::sin(0.37 * c + 0.71 * r + 1.3 * l + 0.29 * h + 0.5 * v) + 0.001 * h;
}

template <class T>
std::vector<T> step_values(int v, int h) {
  std::vector<T> values;
  for (int l = 1; l <= NL; ++l)
    for (int r = 1; r <= NR; ++r)
      for (int c = 1; c <= NC; ++c) values.push_back(static_cast<T>(value_at(v, c, r, l, h)));
  return values;
}

struct Window {
  int c0, c1, r0, r1, l0, l1;
  int values() const { return (c1 - c0 + 1) * (r1 - r0 + 1) * (l1 - l0 + 1); }
};

// Windows at every edge and corner of the grid, and inside it.
const std::vector<Window> WINDOWS = {
    {1, 1, 1, 1, 1, 1},     {NC, NC, NR, NR, NL, NL}, {1, 1, NR, NR, 1, NL}, {NC, NC, 1, 1, 1, NL},
    {1, NC, 1, 1, 1, 1},    {1, NC, NR, NR, NL, NL},  {1, 1, 1, NR, 2, 2},   {NC, NC, 1, NR, NL, NL},
    {1, 5, 1, 5, 1, 1},     {NC - 4, NC, NR - 4, NR, NL, NL}, {10, 14, 8, 12, 3, 3}, {7, 7, 9, 9, 1, NL},
};

// Request times: on steps, between them, on the last step.
struct When {
  int date, time;
};
const std::vector<When> TIMES = {{SDATE, 0},      {SDATE, 1500},  {SDATE, 13000}, {SDATE, 24500},
                                 {SDATE, 30000},  {SDATE, 51000}, {SDATE, 60000}, {SDATE, 34000},
                                 {SDATE, 2000},   {SDATE, 44500}};

// A kind of file: how the test files are named and made.
struct Kind {
  const char* name;
  // The value of the logical name of a file (or a member) at `path`.
  std::string (*value)(const std::string& path);
  bool list;  // read through a file list of two members
};

std::string netcdf_value(const std::string& path) { return path + ".nc"; }
std::string binary_value(const std::string& path) { return "BIN:" + path + ".bin"; }

const std::vector<Kind> KINDS = {
    {"netCDF", netcdf_value, false},
    {"native binary", binary_value, false},
    {"file list", netcdf_value, true},
    {"file list of binary files", binary_value, true},
};

class ReadOrderTest : public ::testing::Test {
 protected:
  ReadOrderTest() : lib(dir) {}

  void describe(int nvars, int sdate, bool with_double) {
    auto& d = vanta::test::describe_grid(vanta::GRDDED3, NC, NR, NL);
    d.SDATE = sdate;
    d.TSTEP = 10000;
    d.NVARS = nvars;
    for (int v = 0; v < nvars; ++v)
      vanta::test::describe_variable(v, "V" + std::to_string(v + 1), "ppb", "test variable",
                                     with_double && v == 1 ? vanta::M3DBLE : vanta::M3REAL);
  }

  // Writes hours h0 .. h1 (from SDATE 00:00) of `nvars` variables (the
  // second one double) to a new file named `name`.
  void write_file(const std::string& name, const std::string& value, int nvars, int h0, int h1) {
    env.emplace_back(std::make_unique<ScopedEnv>(name, value));
    int date = SDATE, time = 0;
    vanta::nextime(date, time, h0 * 10000);
    describe(nvars, date, true);
    vanta::FDESC3.STIME = time;
    ASSERT_TRUE(vanta::open3(name, vanta::FSCREA3, "TEST")) << value;
    for (int h = h0; h <= h1; ++h) {
      for (int v = 0; v < nvars; ++v) {
        const std::string var = "V" + std::to_string(v + 1);
        if (v == 1)
          ASSERT_TRUE(vanta::write3(name, var, date, time, step_values<double>(v, h).data()));
        else
          ASSERT_TRUE(vanta::write3(name, var, date, time, step_values<float>(v, h).data()));
      }
      vanta::nextime(date, time, 10000);
    }
    ASSERT_TRUE(vanta::close3(name));
  }

  // The file of kind `k` holding hours 0 .. 7: its logical name.
  std::string make(const Kind& k, int nvars = 2) {
    if (!k.list) {
      write_file("MODEL", k.value(dir.file("model")), nvars, 0, 7);
      return "MODEL";
    }
    // Members overlapping at 03:00; the step pairs 02:00-03:00 and
    // 03:00-04:00 cross from one to the other.
    write_file("PART1", k.value(dir.file("part1")), nvars, 0, 3);
    write_file("PART2", k.value(dir.file("part2")), nvars, 3, 7);
    env.emplace_back(std::make_unique<ScopedEnv>("MODEL", "LIST:PART1,PART2"));
    return "MODEL";
  }

  TempDir dir;
  FreshLibrary lib;
  std::vector<std::unique_ptr<ScopedEnv>> env;
};

template <class T>
std::vector<T> window_of(const std::vector<T>& whole, const Window& w) {
  std::vector<T> out;
  for (int l = w.l0; l <= w.l1; ++l)
    for (int r = w.r0; r <= w.r1; ++r)
      for (int c = w.c0; c <= w.c1; ++c)
        out.push_back(whole[static_cast<std::size_t>(((l - 1) * NR + (r - 1)) * NC + (c - 1))]);
  return out;
}

template <class T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// A window read from the file as a window and the same window taken out of
// the whole step are the same bits, for every kind, window and time.
TEST_F(ReadOrderTest, WindowReadsAndWholeStepReadsGiveTheSameBits) {
  for (const Kind& k : KINDS) {
    const std::string name = make(k);
    for (const When& t : TIMES) {
      std::vector<float> whole(SIZE);
      std::vector<double> whole_d(SIZE);
      vanta::step_cache().set_bound(std::size_t{1} << 30);
      ASSERT_TRUE(vanta::interp3(name, "V1", "TEST", t.date, t.time, SIZE, whole.data())) << k.name;
      ASSERT_TRUE(vanta::interp3(name, "V2", "TEST", t.date, t.time, SIZE, whole_d.data())) << k.name;
      for (const Window& w : WINDOWS) {
        // No step kept: every request reads its own window from the file.
        vanta::step_cache().set_bound(0);
        std::vector<float> window(static_cast<std::size_t>(w.values()));
        std::vector<double> window_d(window.size());
        ASSERT_TRUE(vanta::interpx(name, "V1", "TEST", w.c0, w.c1, w.r0, w.r1, w.l0, w.l1, t.date, t.time,
                                   window.data()));
        ASSERT_TRUE(vanta::interpx(name, "V2", "TEST", w.c0, w.c1, w.r0, w.r1, w.l0, w.l1, t.date, t.time,
                                   window_d.data()));
        EXPECT_TRUE(same_bits(window, window_of(whole, w)))
            << k.name << " at " << t.time << " window " << w.c0 << ".." << w.c1 << ", " << w.r0 << ".." << w.r1
            << ", " << w.l0 << ".." << w.l1;
        EXPECT_TRUE(same_bits(window_d, window_of(whole_d, w))) << k.name << " (double) at " << t.time;
      }
    }
    vanta::step_cache().set_bound(std::size_t{1} << 30);
    ASSERT_TRUE(vanta::close3(name)) << k.name;
    env.clear();
  }
}

// One answer per request: the requests of a track in time order, then
// backwards, shuffled and at random, with the cache large and small.
TEST_F(ReadOrderTest, RequestsInAnyTimeOrderGiveTheValuesOfTimeOrder) {
  struct Request {
    When when;
    Window window;
    int var;
  };
  std::vector<Request> requests;
  for (const When& t : TIMES)
    for (const Window& w : WINDOWS)
      for (int v : {1, 2}) requests.push_back(Request{t, w, v});
  std::stable_sort(requests.begin(), requests.end(), [](const Request& a, const Request& b) {
    return a.when.time < b.when.time;
  });
  auto read = [](const std::string& name, const Request& q) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(q.window.values()) * (q.var == 2 ? 8 : 4));
    const Window& w = q.window;
    EXPECT_TRUE(vanta::interpx(name, "V" + std::to_string(q.var), "TEST", w.c0, w.c1, w.r0, w.r1, w.l0, w.l1,
                               q.when.date, q.when.time, bytes.data()));
    return bytes;
  };
  for (const Kind& k : KINDS) {
    const std::string name = make(k);
    std::vector<std::vector<unsigned char>> in_time_order;
    for (const Request& q : requests) in_time_order.push_back(read(name, q));

    std::vector<std::size_t> order(requests.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<std::pair<std::string, std::vector<std::size_t>>> orders;
    orders.emplace_back("backwards", std::vector<std::size_t>(order.rbegin(), order.rend()));
    std::mt19937 random(27);
    std::shuffle(order.begin(), order.end(), random);
    orders.emplace_back("shuffled", order);
    std::vector<std::size_t> drawn;
    for (int i = 0; i < 300; ++i) drawn.push_back(random() % requests.size());
    orders.emplace_back("drawn at random", drawn);

    for (const std::size_t bound : {std::size_t{1} << 30, std::size_t{6000}}) {
      for (const auto& [how, sequence] : orders) {
        // A fresh file: nothing held from the earlier walk.
        ASSERT_TRUE(vanta::close3(name));
        vanta::step_cache().set_bound(bound);
        for (std::size_t i : sequence)
          EXPECT_EQ(read(name, requests[i]), in_time_order[i])
              << k.name << ", " << how << ", cache " << bound << ": request " << i;
        EXPECT_LE(vanta::step_cache().bytes(), bound);
      }
    }
    vanta::step_cache().set_bound(std::size_t{1} << 30);
    ASSERT_TRUE(vanta::close3(name));
    env.clear();
  }
}

// Many variables through a small cache: the values stay right, and the
// cache never holds more than its bound between requests.
TEST_F(ReadOrderTest, TheCacheBoundHoldsWhateverTheNumberOfVariables) {
  constexpr int NVARS = 60;
  const std::string name = make(KINDS[0], NVARS);
  const std::size_t bound = 3 * SIZE * sizeof(float);  // three steps of a variable
  vanta::step_cache().set_bound(bound);
  std::mt19937 random(5);
  for (int i = 0; i < 400; ++i) {
    const int v = static_cast<int>(random() % NVARS);
    const int h = static_cast<int>(random() % 7);
    const bool whole = random() % 3 == 0;
    if (v == 1) continue;  // the double variable
    // At the hour and a quarter past: copies and weighted sums.
    for (const int quarter : {0, 1}) {
      const int time = h * 10000 + quarter * 1500;
      const auto a = step_values<float>(v, h), b = step_values<float>(v, h + 1);
      std::vector<float> expect(SIZE);
      for (int j = 0; j < SIZE; ++j) {
        const std::size_t k = static_cast<std::size_t>(j);
        expect[k] = quarter == 0 ? a[k] : 0.75f * a[k] + 0.25f * b[k];
      }
      if (whole) {
        std::vector<float> got(SIZE);
        ASSERT_TRUE(vanta::interp3(name, "V" + std::to_string(v + 1), "TEST", SDATE, time, SIZE, got.data()));
        EXPECT_TRUE(same_bits(got, expect)) << "V" << v + 1 << " at " << time;
      } else {
        const Window w{3, 9, 2, 6, 2, 4};
        std::vector<float> got(static_cast<std::size_t>(w.values()));
        ASSERT_TRUE(vanta::interpx(name, "V" + std::to_string(v + 1), "TEST", w.c0, w.c1, w.r0, w.r1, w.l0, w.l1,
                                   SDATE, time, got.data()));
        EXPECT_TRUE(same_bits(got, window_of(expect, w))) << "V" << v + 1 << " at " << time;
      }
      EXPECT_LE(vanta::step_cache().bytes(), bound);
    }
  }
}

// A step larger than the whole cache is still served, and not kept.
TEST_F(ReadOrderTest, AStepLargerThanTheCacheIsServedAndNotKept) {
  const std::string name = make(KINDS[0]);
  vanta::step_cache().set_bound(1000);
  std::vector<float> got(SIZE);
  ASSERT_TRUE(vanta::interp3(name, "V1", "TEST", SDATE, 13000, SIZE, got.data()));
  const auto a = step_values<float>(0, 1), b = step_values<float>(0, 2);
  for (int j = 0; j < SIZE; ++j) {
    const std::size_t k = static_cast<std::size_t>(j);
    EXPECT_EQ(got[k], 0.5f * a[k] + 0.5f * b[k]);
  }
  EXPECT_EQ(vanta::step_cache().bytes(), 0u);
}

// A buffered file's steps are the file itself: a cache that keeps nothing
// takes nothing from it.
TEST_F(ReadOrderTest, ABufferedFileKeepsItsStepsWhateverTheCache) {
  const ScopedEnv value("MEMORY", "BUFFERED");
  describe(1, SDATE, false);
  ASSERT_TRUE(vanta::open3("MEMORY", vanta::FSUNKN3, "TEST"));
  vanta::step_cache().set_bound(0);
  ASSERT_TRUE(vanta::write3("MEMORY", "V1", SDATE, 10000, step_values<float>(0, 1).data()));
  ASSERT_TRUE(vanta::write3("MEMORY", "V1", SDATE, 20000, step_values<float>(0, 2).data()));
  const auto a = step_values<float>(0, 1), b = step_values<float>(0, 2);
  for (const Window& w : WINDOWS) {
    std::vector<float> got(static_cast<std::size_t>(w.values()));
    ASSERT_TRUE(vanta::interpx("MEMORY", "V1", "TEST", w.c0, w.c1, w.r0, w.r1, w.l0, w.l1, SDATE, 14500, got.data()));
    std::vector<float> expect(SIZE);
    for (std::size_t k = 0; k < expect.size(); ++k) expect[k] = 0.25f * a[k] + 0.75f * b[k];
    EXPECT_TRUE(same_bits(got, window_of(expect, w)));
  }
  std::vector<float> whole(SIZE);
  ASSERT_TRUE(vanta::interp3("MEMORY", "V1", "TEST", SDATE, 20000, SIZE, whole.data()));
  EXPECT_TRUE(same_bits(whole, b));
  EXPECT_EQ(vanta::step_cache().bytes(), 0u);
}

// The bound comes from VANTA_STEP_CACHE, in MiB; a value that is not a
// whole number of MiB leaves the default with a line in the log.
TEST_F(ReadOrderTest, TheBoundIsTheSettingInMiB) {
  struct Case {
    const char* value;
    std::size_t mib;
    bool complaint;
  };
  for (const Case& c : {Case{"64", 64, false}, Case{"0", 0, false}, Case{"lots", 512, true}, Case{"-3", 512, true}}) {
    const std::size_t before = lib.log_text().size();
    const ScopedEnv setting("VANTA_STEP_CACHE", c.value);
    vanta::StepCache cache;  // as a run starts: the setting not read yet
    EXPECT_EQ(cache.bound(), c.mib << 20) << c.value;
    EXPECT_EQ(lib.log_text().find("Bad value for environment variable VANTA_STEP_CACHE", before) != std::string::npos,
              c.complaint)
        << c.value;
  }
}

}  // namespace
