// trackprobe: samples a chemistry-transport model's 3-D output along a list
// of observations.
//
// Settings come from the environment (gname, input_data, output_data,
// numberobs, nlayers, tzone, aglopt); the model files are the logical names
// vora_conc (concentrations), metcro_3d (layer-top heights "ZF") and
// gridcro_2d (terrain height "HT").  For every observation inside the grid,
// every model variable is read in the 5 x 5 block of cells around the
// observation's cell at its layer and hour, one table line per value.
#include "trackprobe.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vanta/vanta.hpp"

namespace trackprobe {
namespace {

using vanta::fmt_a;
using vanta::fmt_e;
using vanta::fmt_f;
using vanta::fmt_i;
using vanta::ListLine;

const std::string PROGNAME = vanta::pad("probe_3d", vanta::NAMLEN3);
const std::string CONC = vanta::pad("vora_conc", vanta::NAMLEN3);
const std::string MET3D = vanta::pad("metcro_3d", vanta::NAMLEN3);
const std::string GRID2D = vanta::pad("gridcro_2d", vanta::NAMLEN3);

// The concentration file's variables and grid, from desc3() at start-up.
struct ModelFile {
  std::vector<std::string> names;
  int ncols = 0, nrows = 0;
};

ModelFile& model() {
  static ModelFile file;
  return file;
}

void say(const std::string& line) { vanta::unit_write_line(vanta::STDOUT_UNIT, line); }

// A setting or text file that cannot be used ends the run with a failure
// status.
[[noreturn]] void stop(const std::string& message) {
  say(" " + message);
  std::fflush(stdout);
  quit(2);
}

[[noreturn]] void abnormal_end(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "trackprobe: %s\n", message.c_str());
  quit(2);
}

std::string setting(const char* name, const char* description, const char* defaultval, std::size_t width,
                    const char* error) {
  std::string value(width, ' ');
  int status = 0;
  vanta::envstr(name, description, defaultval, value, status);
  if (status != 0) stop(error);
  return value;
}

int integer_setting(const char* name, const char* description, const char* error) {
  const std::string text = setting(name, description, " ", 20, error);
  int value = 0;
  const vanta::ListResult r = vanta::read_list(text, {&value});
  if (!r.ok())
    abnormal_end(std::string("setting ") + name + ": cannot read \"" + std::string(vanta::trim(text)) +
                 "\" as an integer");
  return value;
}

int nearest(float v) { return static_cast<int>(std::lround(v)); }

// The grid of the run, described once: its size and origin, with the
// coordinate system set up for ll2lam().
struct Grid {
  bool ready = false;
  int ncols = 0, nrows = 0;
  double xorig = 0, yorig = 0, xcell = 0, ycell = 0;
};

const Grid& grid_of(const std::string& gname) {
  static Grid grid;
  if (grid.ready) return grid;
  std::string cname(vanta::NAMLEN3, ' ');
  int ctype = 0, nthik = 0;
  double p_alp, p_bet, p_gam, xcent, ycent;
  if (!vanta::dscgrid(gname, cname, ctype, p_alp, p_bet, p_gam, xcent, ycent, grid.xorig, grid.yorig, grid.xcell,
                      grid.ycell, grid.ncols, grid.nrows, nthik))
    stop("run time error in DSCGRID!");
  float a, b, c, xc, yc;
  if (!vanta::lambert(cname, a, b, c, xc, yc)) stop("run time error in LAMBERT!");
  grid.ready = true;
  return grid;
}

// Longitude and latitude to grid coordinates, 1-based, in cell units.
void latlon2xy(float lon, float lat, const std::string& gname, int& ncols, int& nrows, float& x, float& y) {
  const Grid& g = grid_of(gname);
  ncols = g.ncols;
  nrows = g.nrows;
  float px = 0, py = 0;
  if (!vanta::ll2lam(lon, lat, px, py)) stop("run time error in LL2LAM!");
  x = static_cast<float>((static_cast<double>(px) - g.xorig) / g.xcell + 1.0);
  y = static_cast<float>((static_cast<double>(py) - g.yorig) / g.ycell + 1.0);
}

// The layer holding height h, given the layer-top heights zf[0..n-1].
int find_layer(const std::vector<float>& zf, float h) {
  const int n = static_cast<int>(zf.size());
  int layer = 0;
  for (int k = 1; k <= n - 1; ++k) {
    if (zf[static_cast<std::size_t>(k - 1)] < h && h <= zf[static_cast<std::size_t>(k)]) {
      layer = k + 1;
      break;
    }
    if (0.0f < h && h <= zf[0]) layer = 1;
  }
  if (layer != 0) return layer;
  // Nothing found: above the top layer is the top layer; at or below the
  // ground, or with a single layer, the first.
  return (n >= 2 && h > zf[static_cast<std::size_t>(n - 1)]) ? n : 1;
}

// The start of the table lines of one observation for the cell (col, row):
// everything before the model value.  Built once per cell of the block,
// then shared by the lines of every variable.
std::string line_head(const Observation& o, const Placement& p, int col, int row) {
  std::string head = fmt_i(o.utc, 6) + "," + fmt_i(o.jday, 7) + "," + fmt_f(p.local_time, 10, 4) + "," +
                     fmt_f(o.lat, 10, 4) + "," + fmt_f(o.lon, 10, 4) + "," + fmt_f(p.height_agl, 10, 4) + "," +
                     fmt_i(col, 3) + "," + fmt_i(row, 3) + "," + fmt_i(p.layer, 2) + "," + fmt_i(p.layer, 2) + ",";
  for (float v : o.obs) head += fmt_f(v, 12, 4) + ",";
  return head;
}

}  // namespace

Settings read_settings() {
  Settings s;
  s.gname = setting("gname", "name of grid", "who knows", 20, "Error in getting grid name!");
  s.input_name = setting("input_data", "input data file", " ", 120, "Error in getting input data file name!");
  s.output_name = setting("output_data", "output data file", " ", 120, "Error in getting output data file name!");
  s.nobs = integer_setting("numberobs", "# of obs", "Error in getting NOBS!");
  say((ListLine() << "Number of observations:" << s.nobs).str());
  s.nlays = integer_setting("nlayers", "# of vert. layers", "Error in getting NLAY_MET!");
  say((ListLine() << "Number of vertical layers:" << s.nlays).str());
  s.tzone = integer_setting("tzone", "time zone shift", "Error in getting PST_SFT!");
  say((ListLine() << "time zone shift:" << s.tzone).str());
  s.aglopt = integer_setting("aglopt", "above ground level", "Error in getting AGL flag!");
  say((ListLine() << "above ground level obs?(1=YES,0=MSL):" << s.aglopt).str());
  return s;
}

int open_observations(const Settings& s) {
  const int unit = vanta::getefile(s.input_name, true, true, PROGNAME);
  if (unit < 0) stop("ERROR in opening input data file!");
  return unit;
}

int open_table(const Settings& s) {
  const int unit = vanta::getefile(s.output_name, false, true, PROGNAME);
  if (unit < 0) stop("ERROR in opening output data file!");
  return unit;
}

void open_model() {
  if (!vanta::open3(CONC, vanta::FSREAD3, PROGNAME))
    vanta::m3exit(PROGNAME, 0, 0, "Could not open file \"" + CONC + "\" for input", 2);
  if (!vanta::desc3(CONC)) vanta::m3exit(PROGNAME, 0, 0, "Could not get desc of \"" + CONC + "\"", 2);
  ModelFile& m = model();
  m.ncols = vanta::FDESC3.NCOLS;
  m.nrows = vanta::FDESC3.NROWS;
  m.names.clear();
  for (int v = 0; v < vanta::FDESC3.NVARS; ++v)
    m.names.push_back(vanta::pad(vanta::FDESC3.VNAME[static_cast<std::size_t>(v)], vanta::NAMLEN3));
}

namespace {

// Appends a cell right-aligned in its width, after a comma unless it is the first.
void add_cell(std::string& line, std::string_view text, int width) {
  if (!line.empty()) line += ',';
  line += fmt_a(text, width);
}

}  // namespace

void write_header(int table, const Settings& s) {
  std::string units;
  add_cell(units, "s", 6);
  add_cell(units, "day ", 5);
  add_cell(units, "hour ", 12);
  for (const char* cell : {"deg", "deg", "m", "col", "row", "lay", "lay"}) add_cell(units, cell, 12);
  for (int i = 0; i < s.nobs; ++i) add_cell(units, "unknown", 12);
  units += ",unknown,unknown";
  std::string names;
  add_cell(names, "UTC", 6);
  add_cell(names, "JDAY", 5);
  for (const char* cell : {"Time", "LAT", "LONG", "Height", "COL", "ROW", "OBSLAY"}) add_cell(names, cell, 12);
  add_cell(names, "MODLAY", 8);
  for (int i = 0; i < s.nobs; ++i) add_cell(names, "OBS", 8);
  names += ",MODEL,SPECNAME";
  vanta::unit_write_line(table, units);
  vanta::unit_write_line(table, names);
}

bool read_observation(int unit, const Settings& s, Observation& o) {
  o.obs.assign(static_cast<std::size_t>(std::max(0, s.nobs)), 0.0f);
  std::vector<vanta::ListTarget> targets = {&o.jday, &o.utc, &o.lat, &o.lon, &o.height};
  for (float& v : o.obs) targets.emplace_back(&v);
  const vanta::ListResult r = vanta::read_list(unit, targets);
  if (r.status < 0) return false;  // the end of the file; a partial last record is dropped
  if (r.conversion_error())
    abnormal_end("observation file line " + std::to_string(r.line) + ": cannot read \"" + r.bad_text + "\"");
  if (!r.ok()) abnormal_end("observation file line " + std::to_string(r.line) + ": read error");
  return true;
}

Placement place(const Settings& s, const Observation& o) {
  Placement p;
  const float utc_hours = static_cast<float>(o.utc) / 3600.0f;
  p.stime = nearest(utc_hours) * 10000;
  p.local_time = utc_hours - static_cast<float>(s.tzone);
  p.sdate = p.local_time < 0.0f ? o.jday + 1 : o.jday;
  say((ListLine() << "jtime_utc:" << p.stime << "jtimereal_pst:" << p.local_time).str());

  float x = 0, y = 0;
  latlon2xy(o.lon, o.lat, s.gname, p.ncols, p.nrows, x, y);
  x -= 0.5f;
  y -= 0.5f;
  say((ListLine() << o.lat << o.lon << s.gname << p.ncols << p.nrows).str());
  say((ListLine() << "x_cord:" << x << "y_cord:" << y).str());
  p.col = nearest(x);
  p.row = nearest(y);
  say((ListLine() << "stcol:" << p.col << "endcol:" << p.col).str());
  say((ListLine() << "strow:" << p.row << "endrow:" << p.row).str());
  p.inside = p.col >= 1 && p.col <= p.ncols && p.row >= 1 && p.row <= p.nrows;
  if (!p.inside) return p;

  std::vector<float> zf(static_cast<std::size_t>(std::max(0, s.nlays)));
  if (!vanta::interpx(MET3D, "ZF", PROGNAME, p.col, p.col, p.row, p.row, 1, s.nlays, p.sdate, p.stime, zf.data()))
    vanta::m3exit(PROGNAME, p.sdate, p.stime, "Could not read zf from " + MET3D, 1);
  std::vector<float> terrain(static_cast<std::size_t>(p.ncols) * static_cast<std::size_t>(p.nrows));
  if (!vanta::interp3(GRID2D, "HT", PROGNAME, p.sdate, p.stime, p.ncols * p.nrows, terrain.data()))
    vanta::m3err(PROGNAME, p.sdate, p.stime, "Could not read HT from " + GRID2D, true);

  if (s.aglopt == 1) {
    p.height_agl = o.height;
  } else {
    const std::size_t cell = static_cast<std::size_t>(p.row - 1) * static_cast<std::size_t>(p.ncols) +
                             static_cast<std::size_t>(p.col - 1);
    p.height_agl = o.height - terrain[cell];
    if (p.height_agl <= 0.0f) p.height_agl = 1.0f;
  }
  p.layer = find_layer(zf, p.height_agl);
  say((ListLine() << "height=" << p.height_agl << "is at layer" << p.layer).str());
  return p;
}

void sample(int table, const Settings&, const Observation& o, const Placement& p) {
  const ModelFile& m = model();
  // The block's cells in table order (columns outer, rows inner), each with
  // its line head; the lines differ only in the value and variable name.
  struct Cell {
    int col, row;
    std::string head;
  };
  std::vector<Cell> cells;
  cells.reserve(25);
  bool outside = false;
  for (int c = p.col - 2; c <= p.col + 2; ++c)
    for (int r = p.row - 2; r <= p.row + 2; ++r) cells.push_back({c, r, line_head(o, p, c, r)});
  std::string line;
  for (const std::string& name : m.names) {
    for (const Cell& cell : cells) {
      float value = vanta::BADVALUE3;
      // Cells of the block beyond the model grid are written as missing.
      if (cell.col < 1 || cell.col > m.ncols || cell.row < 1 || cell.row > m.nrows) {
        outside = true;
      } else if (!vanta::interpx(CONC, name, PROGNAME, cell.col, cell.col, cell.row, cell.row, p.layer, p.layer,
                                 p.sdate, p.stime, &value)) {
        vanta::m3exit(PROGNAME, p.sdate, p.stime,
                      "Could not read " + std::string(vanta::trim(name)) + " from " + CONC, 1);
      }
      line.assign(cell.head);
      line += fmt_e(value, 12, 4);
      line += ',';
      line += name;
      vanta::unit_write_line(table, line);
    }
  }
  if (outside)
    vanta::m3warn(PROGNAME, p.sdate, p.stime,
                  "Cells of the sampling block around column " + std::to_string(p.col) + ", row " +
                      std::to_string(p.row) + " lie outside the model grid: written as missing values");
}

}  // namespace trackprobe
