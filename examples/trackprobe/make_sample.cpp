// Writes the sample model dataset of the trackprobe example through the
// library itself: the concentration file (logical name vora_conc), the 3-D
// meteorology file (metcro_3d, variable "ZF"), the 2-D grid file
// (gridcro_2d, variable "HT"), a grid description file and an observation
// track.  The paths come from the environment like any logical name; the
// grid description and track go to the paths given as arguments.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "sample_model.hpp"
#include "vanta/vanta.hpp"

namespace {

// Used as the caller name for open3 and m3exit, padded to the library's name width.
const std::string PROGNAME = vanta::pad("MAKE_SAMPLE", vanta::NAMLEN3);

// Resets the shared FDESC3 record before filling it, so each call wipes the variables of the
// previous file; name_variable must follow describe and come before create. The grid values are
// the ones write_griddesc puts under SAMPLE_12KM: 40 x 30 cells of 12000 m from (-240000,
// -180000), coordinate type 2.
void describe(int nvars, int nlays, int tstep) {
  vanta::FileDescription& d = vanta::FDESC3;
  d = vanta::FileDescription{};
  d.FTYPE = vanta::GRDDED3;
  d.SDATE = sample::SDATE;
  d.STIME = sample::STIME;
  d.TSTEP = tstep;
  d.NVARS = nvars;
  d.NCOLS = sample::NCOLS;
  d.NROWS = sample::NROWS;
  d.NLAYS = nlays;
  d.NTHIK = 1;
  d.GDTYP = 2;
  d.P_ALP = sample::P_ALP;
  d.P_BET = sample::P_BET;
  d.P_GAM = sample::P_GAM;
  d.XCENT = sample::XCENT;
  d.YCENT = sample::YCENT;
  d.XORIG = sample::XORIG;
  d.YORIG = sample::YORIG;
  d.XCELL = d.YCELL = sample::XCELL;
  d.VGTYP = 2;
  d.VGTOP = 5000.0f;
  // There are nlays + 1 levels, one more than the layers. For 6 layers they run 1.0, 0.9, ... 0.4;
  // for the 2-D file they are 1.0 and 0.9.
  for (int k = 0; k <= nlays; ++k) d.VGLVLS[static_cast<std::size_t>(k)] = 1.0f - 0.1f * static_cast<float>(k);
  d.GDNAM = vanta::pad("SAMPLE_12KM", vanta::NAMLEN3);
}

// Fills slot v of FDESC3, so v must be below the NVARS that describe set.
void name_variable(int v, const char* name, const char* units, const char* description) {
  vanta::FDESC3.VNAME[static_cast<std::size_t>(v)] = vanta::pad(name, vanta::NAMLEN3);
  vanta::FDESC3.UNITS[static_cast<std::size_t>(v)] = vanta::pad(units, vanta::NAMLEN3);
  vanta::FDESC3.VDESC[static_cast<std::size_t>(v)] = vanta::pad(description, vanta::DESCLEN3);
  vanta::FDESC3.VTYPE[static_cast<std::size_t>(v)] = vanta::M3REAL;
}

[[noreturn]] void fail(const std::string& what) { vanta::m3exit(PROGNAME, 0, 0, what, 2); }

// Each file is created from whatever FDESC3 holds at this call. That is why every create comes
// right after its own describe and name_variable calls.
void create(const char* lname) {
  if (!vanta::open3(lname, vanta::FSCREA3, PROGNAME)) fail(std::string("Could not create ") + lname);
}

template <class Value>
void write_field(const char* lname, const char* vname, int date, int time, int nlays, Value value) {
  // The field is packed columns fastest, then rows, then layers, and value gets 1-based indices.
  // Cell (c, r, l) lands at ((l-1)*NROWS + (r-1))*NCOLS + (c-1); for example, (1, 1, 2) lands at
  // 1200.
  std::vector<float> field(static_cast<std::size_t>(sample::NCOLS * sample::NROWS * nlays));
  std::size_t i = 0;
  for (int l = 1; l <= nlays; ++l)
    for (int r = 1; r <= sample::NROWS; ++r)
      for (int c = 1; c <= sample::NCOLS; ++c) field[i++] = static_cast<float>(value(c, r, l));
  if (!vanta::write3(lname, vname, date, time, field.data()))
    fail(std::string("Could not write ") + vname + " to " + lname);
}

void write_model_files() {
  // The concentration file has three species on 6 layers, with a step of 20000 (two hours).
  describe(static_cast<int>(sample::SPECIES.size()), sample::NLAYS, sample::CONC_TSTEP);
  for (std::size_t v = 0; v < sample::SPECIES.size(); ++v)
    name_variable(static_cast<int>(v), std::string(sample::SPECIES[v]).c_str(), "ppbV", "sample concentration");
  create("vora_conc");
  // This describe clears the species set above, so the meteorology file holds ZF alone.
  describe(1, sample::NLAYS, sample::MET_TSTEP);
  name_variable(0, "ZF", "m", "height of layer top above ground");
  create("metcro_3d");
  // A time step of 0 makes the grid file time-independent, which is why its single record is
  // written at date 0, time 0.
  describe(1, 1, 0);
  name_variable(0, "HT", "m", "terrain height above sea level");
  create("gridcro_2d");

  int date = sample::SDATE, time = sample::STIME;
  for (int step = 0; step < sample::CONC_NSTEPS; ++step) {
    // Each step is two hours, so step 12 gives h = 24, the end of the day; conc takes hours after
    // the start.
    const int h = 2 * step;
    for (std::size_t v = 0; v < sample::SPECIES.size(); ++v)
      write_field("vora_conc", std::string(sample::SPECIES[v]).c_str(), date, time, sample::NLAYS,
                  [&](int c, int r, int l) { return sample::conc(static_cast<int>(v), c, r, l, h); });
    vanta::nextime(date, time, sample::CONC_TSTEP);
  }
  // The concentration loop advanced date and time, so they start over for the hourly file.
  date = sample::SDATE;
  time = sample::STIME;
  // There are 25 hourly steps, h = 0 to 24, covering the same day as the 13 two-hourly
  // concentration steps.
  for (int h = 0; h < sample::MET_NSTEPS; ++h) {
    write_field("metcro_3d", "ZF", date, time, sample::NLAYS,
                [&](int c, int r, int l) { return sample::zf(c, r, l, h); });
    vanta::nextime(date, time, sample::MET_TSTEP);
  }
  write_field("gridcro_2d", "HT", 0, 0, 1, [](int c, int r, int) { return sample::ht(c, r); });
  for (const char* lname : {"vora_conc", "metcro_3d", "gridcro_2d"})
    if (!vanta::close3(lname)) fail(std::string("Could not close ") + lname);
}

// The coordinate-system entry LAM_40N97W repeats the sample projection parameters, and the grid
// entry SAMPLE_12KM repeats the files' origin, cell size and 40 x 30 shape. A lookup by the files'
// GDNAM therefore finds this grid. A blank name ends each of the two sections.
void write_griddesc(const std::string& path) {
  std::ofstream out(path);
  out << "! sample grid description\n"
      << "'LAM_40N97W'\n"
      << "  2  33.000  45.000  -97.000  -97.000  40.000\n"
      << "' '\n"
      << "'SAMPLE_12KM'\n"
      << "'LAM_40N97W'  -240000.0  -180000.0  12000.0  12000.0  40  30  1\n"
      << "' '\n";
}

// A track from south-west to north-east across the grid over the day, with
// three observed values per record; the last two records lie outside.
void write_track(const std::string& path) {
  std::ofstream out(path);
  out << "JDAY UTC LAT LONG HEIGHT OBS1 OBS2 OBS3\n";
  char line[160];
  for (int i = 0; i < 12; ++i) {
    const int utc = 1800 + i * 5400;
    // The 12 records run from latitude 38.9, longitude -98.6 at i = 0 to 40.88, -95.63 at i = 11,
    // with heights from 150 to 1140 m.
    const double lat = 38.9 + 0.18 * i, lon = -98.6 + 0.27 * i;
    const double height = 150.0 + 90.0 * i;
    std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.1f %.2f %.2f %.2f\n", sample::SDATE, utc, lat, lon,
                  height, 40.0 + i, 12.5 - 0.5 * i, 0.1 * i);
    out << line;
  }
  out << sample::SDATE << " 80000 45.5 -80.0 500.0 1.0 2.0 3.0\n";
  out << sample::SDATE << " 81000 30.0 -110.0 500.0 1.0 2.0 3.0\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_sample GRIDDESC-PATH TRACK-PATH\n");
    return 2;
  }
  // The model files are written first, to paths taken from the environment by logical name; the
  // two text files then go to the argument paths.
  write_model_files();
  write_griddesc(argv[1]);
  write_track(argv[2]);
  return 0;
}
