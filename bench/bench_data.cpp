// Data of the whole-program benchmarks, of sizes given as arguments.
//
//   bench_data model DIR NCOLS NROWS NLAYS NSPEC NSTEPS NOBS
//     The model dataset of a trackprobe run, written through the library:
//     concentrations (logical name vora_conc, NSPEC variables), layer-top
//     heights (metcro_3d, "ZF") and terrain (gridcro_2d, "HT") on a Lambert
//     grid of 12 km cells centred on 97W 40N, NSTEPS hourly records; and
//     DIR/GRIDDESC (grid BENCH_12KM) and DIR/track.txt, NOBS observations
//     with three observed values each, along a line across the grid over
//     the hours of the dataset.  The file paths come from the environment
//     like any logical name.
//
//   bench_data readall PATH...
//     The floor of a run that samples the files at every step: reads every
//     record of every variable of the netCDF files at PATH... once with
//     nc_get_vara_float and reports the bytes read.
//
//   bench_data fires PATH NRECORDS NCOLS NROWS
//     A fire detection file: a header line and NRECORDS records of column,
//     row and value, about one in twenty outside the grid.
//
//   bench_data days DIR NCOLS NROWS NLAYS NSPEC NDAYS
//     The model dataset as daily files of 25 hourly records each (00:00 to
//     the next 00:00): DIR/conc_K.nc and DIR/met_K.nc under the logical
//     names CONC_K and MET_K (K = 1..NDAYS), DIR/grid2d.nc (gridcro_2d)
//     and DIR/GRIDDESC.
//
//   bench_data track SHAPE PATH NCOLS NROWS NSTEPS NOBS [NDAYS]
//     An observation track of the read benchmarks on the bench grid
//     (GRIDDESC must name the grid's description): flight, stations,
//     stations-by-time, dense, swath or days (tracks.hpp).
//
//   bench_data windows TRACK NLAYS
//     The window floor of a run over TRACK: only the reads each record
//     needs, straight through netCDF (tracks.hpp).
//
//   bench_data evict PATH...
//     Drops the files from the page cache.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <netcdf.h>

#include "tracks.hpp"
#include "vanta/vanta.hpp"

namespace {

const std::string PROGNAME = vanta::pad("BENCH_DATA", vanta::NAMLEN3);
constexpr int SDATE = 2015200;
constexpr double XCELL = 12000.0;

[[noreturn]] void fail(const std::string& what) { vanta::m3exit(PROGNAME, 0, 0, what, 2); }

int number(const char* text) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!end || *end != '\0' || v <= 0 || v > 100000000) {
    std::fprintf(stderr, "bench_data: \"%s\" is not a positive count\n", text);
    std::exit(2);
  }
  return static_cast<int>(v);
}

struct Sizes {
  int ncols, nrows, nlays, nspec, nsteps, nobs;
  double xorig() const { return -0.5 * ncols * XCELL; }
  double yorig() const { return -0.5 * nrows * XCELL; }
};

void describe(const Sizes& z, int nvars, int nlays, int tstep) {
  vanta::FileDescription& d = vanta::FDESC3;
  d = vanta::FileDescription{};
  d.FTYPE = vanta::GRDDED3;
  d.SDATE = SDATE;
  d.TSTEP = tstep;
  d.NVARS = nvars;
  d.NCOLS = z.ncols;
  d.NROWS = z.nrows;
  d.NLAYS = nlays;
  d.NTHIK = 1;
  d.GDTYP = 2;
  d.P_ALP = 33;
  d.P_BET = 45;
  d.P_GAM = d.XCENT = -97;
  d.YCENT = 40;
  d.XORIG = z.xorig();
  d.YORIG = z.yorig();
  d.XCELL = d.YCELL = XCELL;
  d.VGTYP = 2;
  d.VGTOP = 5000;
  for (int k = 0; k <= nlays; ++k)
    d.VGLVLS[static_cast<std::size_t>(k)] = 1.0f - static_cast<float>(k) / static_cast<float>(nlays + 1);
  d.GDNAM = vanta::pad("BENCH_12KM", vanta::NAMLEN3);
}

void name_variable(int v, const std::string& name, const char* units) {
  vanta::FDESC3.VNAME[static_cast<std::size_t>(v)] = vanta::pad(name, vanta::NAMLEN3);
  vanta::FDESC3.UNITS[static_cast<std::size_t>(v)] = vanta::pad(units, vanta::NAMLEN3);
  vanta::FDESC3.VDESC[static_cast<std::size_t>(v)] = vanta::pad("bench " + name, vanta::DESCLEN3);
  vanta::FDESC3.VTYPE[static_cast<std::size_t>(v)] = vanta::M3REAL;
}

template <class Value>
void write_field(const char* lname, const std::string& vname, int date, int time, const Sizes& z, int nlays,
                 std::vector<float>& field, Value value) {
  field.resize(static_cast<std::size_t>(z.ncols) * z.nrows * nlays);
  std::size_t i = 0;
  for (int l = 1; l <= nlays; ++l)
    for (int r = 1; r <= z.nrows; ++r)
      for (int c = 1; c <= z.ncols; ++c) field[i++] = static_cast<float>(value(c, r, l));
  if (!vanta::write3(lname, vname, date, time, field.data())) fail("Could not write " + vname + " to " + lname);
}

void write_model(const Sizes& z) {
  describe(z, z.nspec, z.nlays, 10000);
  for (int v = 0; v < z.nspec; ++v) name_variable(v, "S" + std::to_string(v + 1), "ppbV");
  if (!vanta::open3("vora_conc", vanta::FSCREA3, PROGNAME)) fail("Could not create vora_conc");
  describe(z, 1, z.nlays, 10000);
  name_variable(0, "ZF", "m");
  if (!vanta::open3("metcro_3d", vanta::FSCREA3, PROGNAME)) fail("Could not create metcro_3d");
  describe(z, 1, 1, 0);
  name_variable(0, "HT", "m");
  if (!vanta::open3("gridcro_2d", vanta::FSCREA3, PROGNAME)) fail("Could not create gridcro_2d");

  std::vector<float> field;
  int date = SDATE, time = 0;
  for (int h = 0; h < z.nsteps; ++h) {
    for (int v = 0; v < z.nspec; ++v)
      write_field("vora_conc", "S" + std::to_string(v + 1), date, time, z, z.nlays, field,
                  [&](int c, int r, int l) { return 10.0 * (v + 1) + 0.5 * c + 0.25 * r + 2.0 * l + 0.1 * h; });
    write_field("metcro_3d", "ZF", date, time, z, z.nlays, field,
                [&](int c, int r, int l) { return 20.0 * l * l + 0.5 * c + 0.25 * r + 1.0 * h; });
    vanta::nextime(date, time, 10000);
  }
  write_field("gridcro_2d", "HT", 0, 0, z, 1, field, [](int c, int r, int) { return 10.0 * c + 5.0 * r; });
  for (const char* lname : {"vora_conc", "metcro_3d", "gridcro_2d"})
    if (!vanta::close3(lname)) fail(std::string("Could not close ") + lname);
}

// Daily files: day k starts at SDATE + k - 1, 00:00, 25 hourly records.
void write_days(const std::string& dir, const Sizes& z, int ndays) {
  std::vector<float> field;
  for (int k = 1; k <= ndays; ++k) {
    const std::string conc = "CONC_" + std::to_string(k), met = "MET_" + std::to_string(k);
    setenv(conc.c_str(), (dir + "/conc_" + std::to_string(k) + ".nc").c_str(), 1);
    setenv(met.c_str(), (dir + "/met_" + std::to_string(k) + ".nc").c_str(), 1);
    const int sdate = SDATE + k - 1;
    describe(z, z.nspec, z.nlays, 10000);
    vanta::FDESC3.SDATE = sdate;
    for (int v = 0; v < z.nspec; ++v) name_variable(v, "S" + std::to_string(v + 1), "ppbV");
    if (!vanta::open3(conc, vanta::FSCREA3, PROGNAME)) fail("Could not create " + conc);
    describe(z, 1, z.nlays, 10000);
    vanta::FDESC3.SDATE = sdate;
    name_variable(0, "ZF", "m");
    if (!vanta::open3(met, vanta::FSCREA3, PROGNAME)) fail("Could not create " + met);
    int date = sdate, time = 0;
    for (int h = 0; h < 25; ++h) {
      const int hour = 24 * (k - 1) + h;
      for (int v = 0; v < z.nspec; ++v)
        write_field(conc.c_str(), "S" + std::to_string(v + 1), date, time, z, z.nlays, field, [&](int c, int r, int l) {
          return 10.0 * (v + 1) + 0.5 * c + 0.25 * r + 2.0 * l + 0.1 * hour;
        });
      write_field(met.c_str(), "ZF", date, time, z, z.nlays, field,
                  [&](int c, int r, int l) { return 20.0 * l * l + 0.5 * c + 0.25 * r + 1.0 * (hour % 24); });
      vanta::nextime(date, time, 10000);
    }
    if (!vanta::close3(conc) || !vanta::close3(met)) fail("Could not close day " + std::to_string(k));
  }
  setenv("gridcro_2d", (dir + "/grid2d.nc").c_str(), 1);
  describe(z, 1, 1, 0);
  name_variable(0, "HT", "m");
  if (!vanta::open3("gridcro_2d", vanta::FSCREA3, PROGNAME)) fail("Could not create gridcro_2d");
  write_field("gridcro_2d", "HT", 0, 0, z, 1, field, [](int c, int r, int) { return 10.0 * c + 5.0 * r; });
  if (!vanta::close3("gridcro_2d")) fail("Could not close gridcro_2d");
}

void write_griddesc(const std::string& path, const Sizes& z) {
  std::ofstream out(path);
  char line[200];
  std::snprintf(line, sizeof line, "'LAM_40N97W'  %.1f  %.1f  %.1f  %.1f  %d  %d  1\n", z.xorig(), z.yorig(), XCELL,
                XCELL, z.ncols, z.nrows);
  out << "! bench grid description\n"
      << "'LAM_40N97W'\n"
      << "  2  33.000  45.000  -97.000  -97.000  40.000\n"
      << "' '\n"
      << "'BENCH_12KM'\n"
      << line << "' '\n";
}

// A line from the south-west to the north-east of the grid's centre part,
// evenly spread in time over the dataset's hours (ending half an hour
// before the last step, so that every hour sampled has its record).
void write_track(const std::string& path, const Sizes& z) {
  std::ofstream out(path);
  out << "JDAY UTC LAT LONG HEIGHT OBS1 OBS2 OBS3\n";
  const double span_s = (z.nsteps - 1) * 3600.0 - 1801.0;
  const double half_lon = 0.3 * z.ncols * XCELL / 85000.0, half_lat = 0.3 * z.nrows * XCELL / 111000.0;
  char line[200];
  for (int i = 0; i < z.nobs; ++i) {
    const double f = z.nobs > 1 ? static_cast<double>(i) / (z.nobs - 1) : 0.0;
    const int utc = static_cast<int>(f * span_s);
    std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.1f %.2f %.2f %.2f\n", SDATE, utc,
                  40.0 - half_lat + 2 * half_lat * f, -97.0 - half_lon + 2 * half_lon * f, 150.0 + 2000.0 * f,
                  40.0 + (i % 17), 12.5 - 0.01 * (i % 100), 0.1 * (i % 7));
    out << line;
  }
}

void write_fires(const std::string& path, int nrecords, int ncols, int nrows) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (!out) {
    std::perror(path.c_str());
    std::exit(2);
  }
  std::fprintf(out, "Fire detections (col row FRP)\n");
  unsigned state = 12345;
  auto next = [&] { return state = state * 1103515245u + 12345u, (state >> 8) & 0xffffff; };
  for (int i = 0; i < nrecords; ++i) {
    const int col = static_cast<int>(next() % static_cast<unsigned>(ncols + 2));  // 0 and ncols+1 lie outside
    const int row = static_cast<int>(next() % static_cast<unsigned>(nrows)) + 1;
    std::fprintf(out, "%d %d %.2f\n", col, row, 0.01 * static_cast<double>(next() % 20000));
  }
  std::fclose(out);
}

int read_all(const std::string& path, long long& bytes) {
  int ncid = 0, nvars = 0;
  if (nc_open(path.c_str(), NC_NOWRITE, &ncid) != NC_NOERR || nc_inq_nvars(ncid, &nvars) != NC_NOERR) return 2;
  std::vector<float> step;
  for (int varid = 0; varid < nvars; ++varid) {
    nc_type type{};
    int ndims = 0, dimids[NC_MAX_VAR_DIMS];
    nc_inq_var(ncid, varid, nullptr, &type, &ndims, dimids, nullptr);
    if (type != NC_FLOAT || ndims != 4) continue;
    std::size_t count[4], start[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) nc_inq_dimlen(ncid, dimids[k], &count[k]);
    const std::size_t nrecords = count[0];
    count[0] = 1;
    step.resize(count[1] * count[2] * count[3]);
    for (std::size_t r = 0; r < nrecords; ++r) {
      start[0] = r;
      if (nc_get_vara_float(ncid, varid, start, count, step.data()) != NC_NOERR) return 2;
      bytes += static_cast<long long>(step.size() * sizeof(float));
    }
  }
  nc_close(ncid);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "model" && argc == 9) {
    const Sizes z{number(argv[3]), number(argv[4]), number(argv[5]), number(argv[6]), number(argv[7]),
                  number(argv[8])};
    const std::string dir = argv[2];
    write_model(z);
    write_griddesc(dir + "/GRIDDESC", z);
    write_track(dir + "/track.txt", z);
    return 0;
  }
  if (what == "readall" && argc >= 3) {
    long long bytes = 0;
    for (int i = 2; i < argc; ++i)
      if (read_all(argv[i], bytes) != 0) return 2;
    std::printf("%lld\n", bytes);
    return 0;
  }
  if (what == "fires" && argc == 6) {
    write_fires(argv[2], number(argv[3]), number(argv[4]), number(argv[5]));
    return 0;
  }
  if (what == "days" && argc == 8) {
    const Sizes z{number(argv[3]), number(argv[4]), number(argv[5]), number(argv[6]), 25, 1};
    write_days(argv[2], z, number(argv[7]));
    write_griddesc(std::string(argv[2]) + "/GRIDDESC", z);
    return 0;
  }
  if (what == "track" && (argc == 8 || argc == 9)) {
    const bench::TrackGrid g{number(argv[4]), number(argv[5]), SDATE, number(argv[6]), argc == 9 ? number(argv[8]) : 1};
    if (bench::write_track(argv[2], argv[3], g, number(argv[7]))) return 0;
    std::fprintf(stderr, "bench_data: unknown track shape \"%s\"\n", argv[2]);
    return 2;
  }
  if (what == "windows" && argc == 4) return bench::read_windows(argv[2], number(argv[3])) ? 0 : 2;
  if (what == "evict" && argc >= 3) {
    for (int i = 2; i < argc; ++i)
      if (!bench::evict(argv[i])) return 2;
    return 0;
  }
  std::fprintf(stderr,
               "usage: bench_data model DIR NCOLS NROWS NLAYS NSPEC NSTEPS NOBS\n"
               "       bench_data days DIR NCOLS NROWS NLAYS NSPEC NDAYS\n"
               "       bench_data track SHAPE PATH NCOLS NROWS NSTEPS NOBS [NDAYS]\n"
               "       bench_data windows TRACK NLAYS\n"
               "       bench_data evict PATH...\n"
               "       bench_data readall PATH...\n"
               "       bench_data fires PATH NRECORDS NCOLS NROWS\n");
  return 2;
}
