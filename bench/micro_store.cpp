// The store's data paths beside the raw netCDF calls for the same data:
// write3() of a whole gridded step, a fresh interp3() (two records read and
// interpolated), and a cached single-cell interpx() call.
//
// The files go to the directory named by BENCH_DIR (default: the current
// directory); the grid is 150 x 120 cells, 25 layers.
#include <benchmark/benchmark.h>
#include <netcdf.h>

#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <string>
#include <vector>

#include "vanta/vanta.hpp"

namespace {

constexpr int NCOLS = 150, NROWS = 120, NLAYS = 25;
constexpr int SDATE = 2015200, TSTEP = 10000;
constexpr std::size_t STEP = static_cast<std::size_t>(NCOLS) * NROWS * NLAYS;
const std::string PROGNAME = vanta::pad("BENCH", vanta::NAMLEN3);

// Joins texts (g++ 12 at -O3 warns falsely about string + literal).
std::string join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out.append(part);
  return out;
}

std::string bench_dir() {
  const char* dir = std::getenv("BENCH_DIR");
  return dir && *dir ? dir : ".";
}

// Points logical name `lname` at a fresh path in the bench directory.
std::string bind(const std::string& lname, const std::string& file) {
  const std::string path = join({bench_dir(), "/", file});
  setenv(lname.c_str(), path.c_str(), 1);
  std::remove(path.c_str());
  return path;
}

void describe(int nvars, int ncols, int nrows, int nlays) {
  vanta::FileDescription& d = vanta::FDESC3;
  d = vanta::FileDescription{};
  d.FTYPE = vanta::GRDDED3;
  d.SDATE = SDATE;
  d.TSTEP = TSTEP;
  d.NVARS = nvars;
  d.NCOLS = ncols;
  d.NROWS = nrows;
  d.NLAYS = nlays;
  d.NTHIK = 1;
  d.GDTYP = 2;
  d.P_ALP = 33;
  d.P_BET = 45;
  d.P_GAM = d.XCENT = -97;
  d.YCENT = 40;
  d.XORIG = -900000;
  d.YORIG = -720000;
  d.XCELL = d.YCELL = 12000;
  d.VGTYP = 2;
  d.VGTOP = 5000;
  for (int k = 0; k <= nlays; ++k) d.VGLVLS[static_cast<std::size_t>(k)] = 1.0f - 0.03f * static_cast<float>(k);
  d.GDNAM = vanta::pad("BENCH_12KM", vanta::NAMLEN3);
  for (int v = 0; v < nvars; ++v) {
    d.VNAME[static_cast<std::size_t>(v)] = vanta::pad(join({"V", std::to_string(v + 1)}), vanta::NAMLEN3);
    d.UNITS[static_cast<std::size_t>(v)] = vanta::pad("ppmV", vanta::NAMLEN3);
    d.VDESC[static_cast<std::size_t>(v)] = vanta::pad("bench variable", vanta::DESCLEN3);
    d.VTYPE[static_cast<std::size_t>(v)] = vanta::M3REAL;
  }
}

std::vector<float> field(std::size_t n, float base) {
  std::vector<float> f(n);
  for (std::size_t i = 0; i < n; ++i) f[i] = base + 0.001f * static_cast<float>(i % 1000);
  return f;
}

int date_of(int record, int& time) {
  int date = SDATE;
  time = 0;
  for (int r = 1; r < record; ++r) vanta::nextime(date, time, TSTEP);
  return date;
}

// Writes `nrecords` steps of every variable through the library.
std::string make_file(const std::string& lname, int nvars, int ncols, int nrows, int nlays, int nrecords) {
  const std::string path = bind(lname, join({lname, ".nc"}));
  describe(nvars, ncols, nrows, nlays);
  if (!vanta::open3(lname, vanta::FSCREA3, PROGNAME)) std::abort();
  const std::size_t n = static_cast<std::size_t>(ncols) * nrows * nlays;
  for (int r = 1; r <= nrecords; ++r) {
    int time = 0;
    const int date = date_of(r, time);
    for (int v = 1; v <= nvars; ++v) {
      const std::vector<float> f = field(n, static_cast<float>(r + v));
      if (!vanta::write3(lname, join({"V", std::to_string(v)}), date, time, f.data())) std::abort();
    }
  }
  if (!vanta::close3(lname)) std::abort();
  return path;
}

// ------------------------------------------------------------------ write3

constexpr int WRITE_RECORDS = 8;  // records written in turn

void BM_write3_step(benchmark::State& state) {
  vanta::init3();
  bind("BENCHW", "benchw.nc");
  describe(1, NCOLS, NROWS, NLAYS);
  if (!vanta::open3("BENCHW", vanta::FSCREA3, PROGNAME)) std::abort();
  const std::vector<float> f = field(STEP, 1.0f);
  int record = 0;
  for (auto _ : state) {
    int time = 0;
    const int date = date_of(record % WRITE_RECORDS + 1, time);
    if (!vanta::write3("BENCHW", "V1", date, time, f.data())) state.SkipWithError("write3 failed");
    ++record;
  }
  vanta::close3("BENCHW");
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(STEP * 4));
}
BENCHMARK(BM_write3_step)->Unit(benchmark::kMillisecond);

// The same data written by nc_put_vara_float into a file of the same
// layout (made by the library), opened the way the library opens it.
void BM_raw_put_vara_float(benchmark::State& state) {
  vanta::init3();
  const std::string path = bind("BENCHR", "benchr.nc");
  describe(1, NCOLS, NROWS, NLAYS);
  if (!vanta::open3("BENCHR", vanta::FSCREA3, PROGNAME) || !vanta::close3("BENCHR")) std::abort();
  int ncid = 0, varid = 0;
  if (nc_open(path.c_str(), NC_WRITE | NC_SHARE, &ncid) != NC_NOERR || nc_inq_varid(ncid, "V1", &varid) != NC_NOERR)
    std::abort();
  const std::vector<float> f = field(STEP, 1.0f);
  int record = 0;
  for (auto _ : state) {
    const std::size_t start[4] = {static_cast<std::size_t>(record % WRITE_RECORDS), 0, 0, 0};
    const std::size_t count[4] = {1, NLAYS, NROWS, NCOLS};
    if (nc_put_vara_float(ncid, varid, start, count, f.data()) != NC_NOERR) state.SkipWithError("put failed");
    ++record;
  }
  nc_close(ncid);
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(STEP * 4));
}
BENCHMARK(BM_raw_put_vara_float)->Unit(benchmark::kMillisecond);

// ----------------------------------------------------------- fresh interp3

constexpr int READ_RECORDS = 25;

// The record pair of request i: jumps of three steps, so that no held step
// can be used and both records are read every time.
int first_record(long i) { return static_cast<int>((3 * i) % (READ_RECORDS - 2)) + 1; }

const std::string& read_file() {
  static const std::string path = [] {
    vanta::init3();
    return make_file("BENCHI", 1, NCOLS, NROWS, NLAYS, READ_RECORDS);
  }();
  return path;
}

void BM_interp3_fresh(benchmark::State& state) {
  read_file();
  std::vector<float> out(STEP);
  long i = 0;
  for (auto _ : state) {
    int time = 0;
    int date = date_of(first_record(i++), time);
    vanta::nextime(date, time, 1500);  // a quarter of the way to the next step
    if (!vanta::interp3("BENCHI", "V1", PROGNAME, date, time, static_cast<int>(STEP), out.data()))
      state.SkipWithError("interp3 failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(2 * STEP * 4));
}
BENCHMARK(BM_interp3_fresh)->Unit(benchmark::kMillisecond);

// Both records by nc_get_vara_float, then the same weighted sum.
void BM_raw_get_vara_float_2rec(benchmark::State& state) {
  const std::string& path = read_file();
  int ncid = 0, varid = 0;
  if (nc_open(path.c_str(), NC_NOWRITE, &ncid) != NC_NOERR || nc_inq_varid(ncid, "V1", &varid) != NC_NOERR)
    std::abort();
  std::vector<float> both(2 * STEP), out(STEP);
  const float p = 0.75f, q = 0.25f;
  long i = 0;
  for (auto _ : state) {
    const std::size_t start[4] = {static_cast<std::size_t>(first_record(i++) - 1), 0, 0, 0};
    const std::size_t count[4] = {2, NLAYS, NROWS, NCOLS};
    if (nc_get_vara_float(ncid, varid, start, count, both.data()) != NC_NOERR) state.SkipWithError("get failed");
    const float* a = both.data();
    const float* b = both.data() + STEP;
    for (std::size_t k = 0; k < STEP; ++k) out[k] = p * a[k] + q * b[k];
    benchmark::DoNotOptimize(out.data());
  }
  nc_close(ncid);
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) * static_cast<long long>(2 * STEP * 4));
}
BENCHMARK(BM_raw_get_vara_float_2rec)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------- cached interpx call

// A file of 40 variables like a chemistry run's, and other files open
// before it, so that the name lookups have work to do: the cell of the
// last variable of the file in the sixth slot.
void BM_interpx_cached_cell(benchmark::State& state) {
  static const bool made = [] {
    vanta::init3();
    for (int k = 1; k <= 5; ++k) make_file(join({"BENCHO", std::to_string(k)}), 1, 4, 3, 1, 1);
    make_file("BENCHX", 40, 40, 30, 6, 3);
    for (int k = 1; k <= 5; ++k)
      if (!vanta::open3(join({"BENCHO", std::to_string(k)}), vanta::FSREAD3, PROGNAME)) std::abort();
    return true;
  }();
  benchmark::DoNotOptimize(made);
  int date = SDATE, time = 0;
  vanta::nextime(date, time, 1500);
  float value = 0;
  // The first call reads the pair; the timed ones find it held.
  if (!vanta::interpx("BENCHX", "V40", PROGNAME, 7, 7, 9, 9, 3, 3, date, time, &value)) std::abort();
  for (auto _ : state) {
    if (!vanta::interpx("BENCHX", "V40", PROGNAME, 7, 7, 9, 9, 3, 3, date, time, &value))
      state.SkipWithError("interpx failed");
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_interpx_cached_cell);

}  // namespace
