// The read benchmarks' tracks and their window floor.
#include "tracks.hpp"

#include <fcntl.h>
#include <netcdf.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "vanta/vanta.hpp"

namespace bench {
namespace {

// Cell size in metres; it turns grid coordinates in cells into projection metres in position.
constexpr double XCELL = 12000.0;
constexpr double LON0 = -97.0, LAT0 = 40.0;

// Latitude and longitude of the point at grid coordinates (x, y), cell
// units from the grid's centre, through the grid's own projection.
void position(const TrackGrid& g, double x, double y, float& lat, float& lon) {
  // The Lambert projection named by cname is set up by the first call only; every later call goes
  // straight to lam2ll. x = 1, y = 0 is 12000 m east of the projection's centre.
  static bool ready = false;
  if (!ready) {
    float a, b, c, xc, yc;
    std::string cname = vanta::pad("LAM_40N97W", vanta::NAMLEN3);
    vanta::lambert(cname, a, b, c, xc, yc);
    ready = true;
  }
  (void)g;
  vanta::lam2ll(static_cast<float>(x * XCELL), static_cast<float>(y * XCELL), lon, lat);
}

// One track line: date, seconds of the day, position and height.
struct Record {
  int jday, utc;
  float lat, lon, height;
};

// Writes a header, then one line per record. The three observation columns are made from the
// record's index: i = 20 gives 43.00, 12.30 and 0.60.
void write_records(const std::string& path, const std::vector<Record>& records) {
  std::ofstream out(path);
  out << "JDAY UTC LAT LONG HEIGHT OBS1 OBS2 OBS3\n";
  char line[200];
  long i = 0;
  for (const Record& r : records) {
    std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.1f %.2f %.2f %.2f\n", r.jday, r.utc, r.lat, r.lon, r.height,
                  40.0 + static_cast<double>(i % 17), 12.5 - 0.01 * static_cast<double>(i % 100),
                  0.1 * static_cast<double>(i % 7));
    out << line;
    ++i;
  }
}

// Linear congruential step; it returns bits 8 to 31 of the new state, a 24-bit number. uniform
// divides this by 2^24, which gives a value in [0, 1). The fixed seed gives the same sites on
// every run.
unsigned next(unsigned& state) { return state = state * 1103515245u + 12345u, (state >> 8) & 0xffffff; }
double uniform(unsigned& state) { return static_cast<double>(next(state)) / static_cast<double>(0x1000000); }

}  // namespace

// Returns false for an unknown shape and writes no file. hx and hy leave three cells at each edge:
// with 150 columns, hx is 72.
bool write_track(const std::string& shape, const std::string& path, const TrackGrid& g, int nobs) {
  std::vector<Record> records;
  const double hx = 0.5 * g.ncols - 3.0, hy = 0.5 * g.nrows - 3.0;  // half the interior, cells
  if (shape == "flight") {
    // An aircraft over seven hours from 01:00 in a box of 44 x 44 cells at
    // the centre: loops around the box while climbing to 8 km and back.
    const double box = std::min({22.0, hx, hy});
    for (int i = 0; i < nobs; ++i) {
      // f runs from 0 to 1 (0 when nobs is 1). t makes 3.5 turns, and the height is 300 m at both
      // ends and 8000 m at the middle.
      const double f = nobs > 1 ? static_cast<double>(i) / (nobs - 1) : 0.0;
      const double t = 2 * M_PI * 3.5 * f;
      // Seconds run from 3599 at f = 0 to 28799 at f = 1.
      Record r{g.sdate, 3600 + static_cast<int>(f * 7 * 3600 - 1), 0, 0,
               static_cast<float>(300.0 + 7700.0 * std::sin(M_PI * f))};
      position(g, 0.9 * box * std::sin(t), 0.9 * box * std::sin(1.3 * t + 0.4), r.lat, r.lon);
      records.push_back(r);
    }
  } else if (shape == "stations" || shape == "stations-by-time") {
    // Sites at fixed places in the interior, a record every hour of the day.
    const int sites = std::max(1, nobs / 24);
    unsigned state = 4242;
    for (int s = 0; s < sites; ++s) {
      const double x = (2 * uniform(state) - 1) * hx, y = (2 * uniform(state) - 1) * hy;
      float lat, lon;
      position(g, x, y, lat, lon);
      for (int h = 0; h < 24; ++h) records.push_back(Record{g.sdate, h * 3600 + 600, lat, lon, 10.0f});
    }
    // The stable sort orders by hour and keeps site order within each hour; all records share one
    // date.
    if (shape == "stations-by-time")
      std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.utc < b.utc; });
  } else if (shape == "dense" || shape == "days") {
    // A line across the grid's centre part, evenly over the hours (of every
    // day for a multi-day track), ending half an hour before the last step.
    const int days = shape == "days" ? g.ndays : 1;
    // With nsteps 25, a dense track spans 86400 − 1801 = 84599 s. The whole days in seconds are
    // added to sdate, and the remainder becomes the time of day.
    const double span = shape == "days" ? days * 86400.0 - 1801.0 : (g.nsteps - 1) * 3600.0 - 1801.0;
    for (int i = 0; i < nobs; ++i) {
      const double f = nobs > 1 ? static_cast<double>(i) / (nobs - 1) : 0.0;
      const int seconds = static_cast<int>(f * span);
      Record r{g.sdate + seconds / 86400, seconds % 86400, 0, 0, static_cast<float>(150.0 + 2000.0 * f)};
      position(g, (2 * f - 1) * 0.6 * hx, (2 * f - 1) * 0.6 * hy, r.lat, r.lon);
      records.push_back(r);
    }
  } else if (shape == "swath") {
    // A satellite's swath: scan lines across the grid, one after the other
    // northwards, within seven minutes from 03:00.
    const int per_line = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(nobs))));
    for (int i = 0; i < nobs; ++i) {
      const double across = static_cast<double>(i % per_line) / std::max(1, per_line - 1);
      const double along = static_cast<double>(i / per_line) / std::max(1, (nobs - 1) / per_line);
      Record r{g.sdate, 3 * 3600 + static_cast<int>(420.0 * i / nobs), 0, 0, 500.0f};
      position(g, (2 * across - 1) * 0.8 * hx, (2 * along - 1) * 0.8 * hy, r.lat, r.lon);
      records.push_back(r);
    }
  } else {
    return false;
  }
  write_records(path, records);
  return true;
}

namespace {

// Opens the path held in the environment variable named logical. id stays -1 when the variable is
// unset, and the destructor closes only an id of 0 or more.
struct NcFile {
  int id = -1;
  explicit NcFile(const char* logical) {
    const char* path = std::getenv(logical);
    if (path) nc_open(path, NC_NOWRITE, &id);
  }
  ~NcFile() {
    if (id >= 0) nc_close(id);
  }
  int var(const char* name) const {
    int varid = -1;
    nc_inq_varid(id, name, &varid);
    return varid;
  }
};

}  // namespace

// For each track line: finds the cell, picks the layer from the ZF column above terrain, and reads
// a 5×5 window of every 4-D variable there. The window centres are summed as a checksum. Lines off
// the projection or near the edge are skipped; a failed read returns false.
bool read_windows(const std::string& track, int nlays) {
  NcFile conc("vora_conc"), met("metcro_3d"), grid("gridcro_2d");
  if (conc.id < 0 || met.id < 0 || grid.id < 0) return false;
  int nvars = 0;
  nc_inq_nvars(conc.id, &nvars);
  std::vector<int> species;
  for (int v = 0; v < nvars; ++v) {
    int ndims = 0;
    nc_inq_varndims(conc.id, v, &ndims);
    if (ndims == 4) species.push_back(v);
  }
  int sdate = 0, ncols = 0, nrows = 0;
  nc_get_att_int(conc.id, NC_GLOBAL, "SDATE", &sdate);
  nc_get_att_int(conc.id, NC_GLOBAL, "NCOLS", &ncols);
  nc_get_att_int(conc.id, NC_GLOBAL, "NROWS", &nrows);
  const char* gname = std::getenv("gname");
  std::string cname(vanta::NAMLEN3, ' ');
  int ctype = 0, gcols = 0, grows = 0, nthik = 0;
  double a, b, c, xc, yc, xorig, yorig, xcell, ycell;
  // dscgrid gives the grid's origin, cell sizes and projection name; lambert sets up that
  // projection for ll2lam.
  if (!gname || !vanta::dscgrid(gname, cname, ctype, a, b, c, xc, yc, xorig, yorig, xcell, ycell, gcols, grows, nthik))
    return false;
  float pa, pb, pc, pxc, pyc;
  if (!vanta::lambert(cname, pa, pb, pc, pxc, pyc)) return false;

  std::ifstream in(track);
  std::string header;
  std::getline(in, header);
  int jday, utc;
  float lat, lon, height, o1, o2, o3;
  const int zf = met.var("ZF"), ht = grid.var("HT");
  std::vector<float> column(static_cast<std::size_t>(nlays));
  float window[25];
  double sum = 0;
  long windows = 0;
  while (in >> jday >> utc >> lat >> lon >> height >> o1 >> o2 >> o3) {
    // utc 5400 rounds to hour 2. A line one day after sdate at 01:00 reads record 25.
    const int hour = static_cast<int>(std::lround(utc / 3600.0));
    const long record = static_cast<long>(jday - sdate) * 24 + hour;  // same year in the bench data
    float px, py;
    if (!vanta::ll2lam(lon, lat, px, py)) continue;
    // The column is 1-based: px − xorig = 30000 with 12000 m cells gives floor(2.5) + 1 = 3.
    const int col = static_cast<int>(std::floor((px - xorig) / xcell)) + 1;
    const int row = static_cast<int>(std::floor((py - yorig) / ycell)) + 1;
    // The window reaches two cells on each side, so it starts at 0-based index col − 3.
    if (col < 3 || row < 3 || col > ncols - 2 || row > nrows - 2) continue;
    const std::size_t zs[4] = {static_cast<std::size_t>(record), 0, static_cast<std::size_t>(row - 1),
                               static_cast<std::size_t>(col - 1)};
    const std::size_t zc[4] = {1, static_cast<std::size_t>(nlays), 1, 1};
    float terrain = 0;
    const std::size_t hs[4] = {0, 0, static_cast<std::size_t>(row - 1), static_cast<std::size_t>(col - 1)};
    const std::size_t one[4] = {1, 1, 1, 1};
    if (nc_get_vara_float(met.id, zf, zs, zc, column.data()) != NC_NOERR ||
        nc_get_vara_float(grid.id, ht, hs, one, &terrain) != NC_NOERR)
      return false;
    // The height above ground is at least 1 m. The layer is one plus the last k with ZF[k−1] < h:
    // with ZF 20, 60, 120 and h = 70, it is layer 3.
    const float h = std::max(1.0f, height - terrain);
    int layer = 1;
    for (int k = 1; k < nlays; ++k)
      if (column[static_cast<std::size_t>(k - 1)] < h) layer = k + 1;
    const std::size_t ws[4] = {static_cast<std::size_t>(record), static_cast<std::size_t>(layer - 1),
                               static_cast<std::size_t>(row - 3), static_cast<std::size_t>(col - 3)};
    const std::size_t wc[4] = {1, 1, 5, 5};
    for (int v : species) {
      if (nc_get_vara_float(conc.id, v, ws, wc, window) != NC_NOERR) return false;
      // Index 12 is the window's centre: row 2, column 2 of 5×5.
      sum += window[12];
      ++windows;
    }
  }
  std::printf("%ld windows read (checksum %.6g)\n", windows, sum);
  return true;
}

// Flushes the file's data, then asks the kernel to drop its cached pages so the next read comes
// from the disk. Returns false if the open or the advice fails.
bool evict(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  ::fdatasync(fd);
  const bool ok = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
  ::close(fd);
  return ok;
}

}  // namespace bench
