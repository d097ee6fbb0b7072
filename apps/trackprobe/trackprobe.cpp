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
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/cells.hpp"
#include "chunks.hpp"
#include "common/sampling.hpp"
#include "vanta/vanta.hpp"

namespace trackprobe {
namespace {

using vanta::fmt_a;
using vanta::ListLine;

const std::string CONC = vanta::pad("vora_conc", vanta::NAMLEN3);
const std::string MET3D = vanta::pad("metcro_3d", vanta::NAMLEN3);
const std::string GRID2D = vanta::pad("gridcro_2d", vanta::NAMLEN3);

// The concentration file's variables and grid, from desc3() at start-up.
struct ModelFile {
  std::vector<std::string> names;  // 16-character fields
  int ncols = 0, nrows = 0;
  int gdtyp = 0;
  double p_alp = 0, p_bet = 0, p_gam = 0, xcent = 0, ycent = 0;
  double xorig = 0, yorig = 0, xcell = 0, ycell = 0;
  std::string gdnam;
};

// The grid of the run, described once: its size and origin, with the
// coordinate system set up for ll2lam().
struct Grid {
  bool ready = false;
  int ctype = 0, ncols = 0, nrows = 0;
  double p_alp = 0, p_bet = 0, p_gam = 0, xcent = 0, ycent = 0;
  double xorig = 0, yorig = 0, xcell = 0, ycell = 0;
};

// What one run learns as it goes; a new run starts from nothing.
struct RunState {
  const Host* host = nullptr;
  ModelFile model;
  Grid grid;
  std::vector<float> zf, terrain;  // keep their room from one record to the next
  int terrain_date = -1, terrain_time = -1;  // the step `terrain` holds
  std::string end_message;                   // what end_run() last said
  int observations = -1;                     // the observation file's unit
};

RunState& state() {
  static RunState s;
  return s;
}

ModelFile& model() { return state().model; }

void say(const std::string& line) {
  if (const Host* h = state().host) {
    if (h->progress) h->progress(line);
    return;
  }
  vanta::unit_write_line(vanta::STDOUT_UNIT, line);
}

// A setting or text file that cannot be used ends the run with a failure
// status.
[[noreturn]] void stop(const std::string& message) {
  say(" " + message);
  std::fflush(stdout);
  quit(2, message);
}

}  // namespace

void abnormal_end(const std::string& message) {
  if (!state().host) {
    std::fflush(stdout);
    std::fprintf(stderr, "trackprobe: %s\n", message.c_str());
  }
  quit(2, message);
}

namespace {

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
    abnormal_end(std::string("setting ") + name + ": cannot read " + vanta::quoted(vanta::trim(text)) +
                 " as an integer");
  return value;
}

// The largest time-zone shift in hours either way: a local day may begin
// at most one day from its UTC day.
constexpr int MAX_TZONE = 24;

// True when the whole text is a number: a value that cannot be read as
// whole seconds but is a number all the same.
bool is_number(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

// An observed value in its cell of 12 columns: F12.4 when that shows it
// with at least three significant digits, else E12.4 (the width is the
// same, and both read back as numbers).  Zero is exact in F12.4.
char* put_observed(char* out, float v) {
  char* end = vanta::put_f(out, v, 12, 4);
  if (v == 0.0f) return end;
  int significant = 0;
  for (const char* c = out; c < end; ++c) {
    if (*c == '*') return vanta::put_e(out, v, 12, 4);
    if (*c >= '1' && *c <= '9') ++significant;
    else if (*c == '0' && significant > 0) ++significant;
  }
  return significant >= 3 ? end : vanta::put_e(out, v, 12, 4);
}

const Grid& grid_of(const std::string& gname) {
  Grid& grid = state().grid;
  if (grid.ready) return grid;
  std::string cname(vanta::NAMLEN3, ' ');
  int nthik = 0;
  if (!vanta::dscgrid(gname, cname, grid.ctype, grid.p_alp, grid.p_bet, grid.p_gam, grid.xcent, grid.ycent,
                      grid.xorig, grid.yorig, grid.xcell, grid.ycell, grid.ncols, grid.nrows, nthik))
    stop("run time error in DSCGRID!");
  float a, b, c, xc, yc;
  if (!vanta::lambert(cname, a, b, c, xc, yc)) stop("run time error in LAMBERT!");
  grid.ready = true;
  return grid;
}

// Longitude and latitude to grid coordinates, 1-based, in cell units;
// false when the projection cannot convert the position (the grid's
// projection was set up at start-up, so that is the only failure left).
bool latlon2xy(float lon, float lat, const std::string& gname, int& ncols, int& nrows, float& x, float& y) {
  const Grid& g = grid_of(gname);
  ncols = g.ncols;
  nrows = g.nrows;
  float px = 0, py = 0;
  if (!vanta::ll2lam(lon, lat, px, py)) return false;
  x = static_cast<float>((static_cast<double>(px) - g.xorig) / g.xcell + 1.0);
  y = static_cast<float>((static_cast<double>(py) - g.yorig) / g.ycell + 1.0);
  return true;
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

// A table line: the cells before the model value (UTC, JDAY, four reals,
// column and row, the two layers, the observed values), then the value and
// the variable's name; the line end comes after.
std::size_t line_head_size(std::size_t nobs) { return 6 + 1 + 7 + 1 + 4 * 11 + 2 * 4 + 2 * 3 + 13 * nobs; }
constexpr std::size_t LINE_TAIL_SIZE = 12 + 1 + vanta::NAMLEN3;
constexpr std::size_t BLOCK_CELLS = 25;  // the 5 x 5 block of a record

// A name field as messages show it: trailing blanks and NUL bytes dropped.
std::string shown(std::string_view field) {
  std::string text(field);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return vanta::printable(text);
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
  if (s.tzone < -MAX_TZONE || s.tzone > MAX_TZONE)
    abnormal_end("setting tzone: " + std::to_string(s.tzone) + " hours is outside -24..24");
  s.aglopt = integer_setting("aglopt", "above ground level", "Error in getting AGL flag!");
  say((ListLine() << "above ground level obs?(1=YES,0=MSL):" << s.aglopt).str());
  return s;
}

int open_observations(const Settings& s) {
  const int unit = vanta::getefile(s.input_name, true, true, PROGNAME);
  if (unit < 0) stop("ERROR in opening input data file!");
  state().observations = unit;
  return unit;
}

void open_model() {
  if (!vanta::open3(CONC, vanta::FSREAD3, PROGNAME)) end_run(0, 0, "Could not open file \"" + CONC + "\" for input", 2);
  if (!vanta::desc3(CONC)) end_run(0, 0, "Could not get desc of \"" + CONC + "\"", 2);
  const vanta::FileDescription& d = vanta::FDESC3;
  ModelFile& m = model();
  m.ncols = d.NCOLS;
  m.nrows = d.NROWS;
  m.gdtyp = d.GDTYP;
  m.p_alp = d.P_ALP;
  m.p_bet = d.P_BET;
  m.p_gam = d.P_GAM;
  m.xcent = d.XCENT;
  m.ycent = d.YCENT;
  m.xorig = d.XORIG;
  m.yorig = d.YORIG;
  m.xcell = d.XCELL;
  m.ycell = d.YCELL;
  m.gdnam = shown(d.GDNAM);
  m.names.clear();
  for (int v = 0; v < d.NVARS; ++v) m.names.push_back(vanta::pad(d.VNAME[static_cast<std::size_t>(v)], vanta::NAMLEN3));
}

void open_meteorology() {
  for (const auto& [name, suffix] : {std::pair{&MET3D, ":INTERPX"}, std::pair{&GRID2D, ":INTERP3"}})
    if (vanta::name2fid(*name) <= 0) vanta::open3(*name, vanta::FSREAD3, vanta::pad("probe_3d" + std::string(suffix), 24));
}

void check_grid(const Settings& s) {
  const Grid& g = grid_of(s.gname);
  const ModelFile& m = model();
  // Placement takes the projection and the grid's origin and cell size; the
  // size may differ (the inside test and the file's own bounds apply).
  // Values agree within a relative 1e-6: files and description files are
  // often written from single-precision values.  Origins are measured
  // against the cell size, so that an origin at 0 is no exception.
  struct Value {
    const char* name;
    double described, in_file, scale;
  };
  const Value values[] = {
      {"GDTYP", static_cast<double>(g.ctype), static_cast<double>(m.gdtyp), 0.0},
      {"P_ALP", g.p_alp, m.p_alp, 1.0},
      {"P_BET", g.p_bet, m.p_bet, 1.0},
      {"P_GAM", g.p_gam, m.p_gam, 1.0},
      {"XCENT", g.xcent, m.xcent, 1.0},
      {"YCENT", g.ycent, m.ycent, 1.0},
      {"XORIG", g.xorig, m.xorig, std::fabs(m.xcell)},
      {"YORIG", g.yorig, m.yorig, std::fabs(m.ycell)},
      {"XCELL", g.xcell, m.xcell, 0.0},
      {"YCELL", g.ycell, m.ycell, 0.0},
  };
  for (const Value& v : values) {
    const double size = std::max({std::fabs(v.described), std::fabs(v.in_file), v.scale});
    if (std::fabs(v.described - v.in_file) <= 1e-6 * size) continue;
    const std::string file_grid = m.gdnam.empty() ? "the grid of vora_conc" : "grid \"" + m.gdnam + "\" of vora_conc";
    const std::string message = "grid \"" + shown(s.gname) + "\" (gname) does not place points as " + file_grid +
                                ": " + v.name + " " + vanta::shortest(v.described) + " against " +
                                vanta::shortest(v.in_file);
    vanta::m3mesg(message);
    abnormal_end(message);
  }
}

namespace {

// Appends a cell right-aligned in its width, after a comma unless it is the first.
void add_cell(std::string& line, std::string_view text, int width) {
  if (!line.empty()) line += ',';
  line += fmt_a(text, width);
}

}  // namespace

void write_header(const Settings& s) {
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
  table().write_line(units);
  table().write_line(names);
}

vanta::ListResult read_record(int unit, const Settings& s, Observation& o) {
  o.obs.assign(static_cast<std::size_t>(std::max(0, s.nobs)), 0.0f);
  std::vector<vanta::ListTarget> targets = {&o.jday, &o.utc, &o.lat, &o.lon, &o.height};
  for (float& v : o.obs) targets.emplace_back(&v);
  const vanta::ListResult r = vanta::read_list(unit, targets);
  o.first_line = r.first_line;
  o.last_line = r.line;
  return r;
}

bool read_observation(int unit, const Settings& s, Observation& o) {
  const vanta::ListResult r = read_record(unit, s, o);
  if (r.status < 0) {  // the end of the file; a partial last record is dropped
    o.incomplete = r.values_read > 0;
    return false;
  }
  if (r.conversion_error() && r.values_read == 1 && is_number(r.bad_text))
    abnormal_end("observation file line " + std::to_string(r.line) + ": UTC " + vanta::quoted(r.bad_text) +
                 " is not a whole number: whole seconds are needed");
  if (r.conversion_error())
    abnormal_end("observation file line " + std::to_string(r.line) + ": cannot read " + vanta::quoted(r.bad_text));
  if (!r.ok()) abnormal_end("observation file line " + std::to_string(r.line) + ": read error");
  return true;
}

Placement locate(const Settings& s, const Observation& o, bool progress) {
  // The progress lines are put together only when they are written: the
  // split of a run into chunks locates every record without them.
  auto tell = [&](auto&& line) {
    if (progress) say(line().str());
  };
  Placement p;
  p.local_time = static_cast<float>(o.utc) / 3600.0f - static_cast<float>(s.tzone);
  switch (vanta::program::sampling_instant(o.jday, o.utc, p.local_time, p.sdate, p.stime)) {
    case vanta::program::SamplingFault::utc: p.skip = Skip::utc; return p;
    case vanta::program::SamplingFault::jday: p.skip = Skip::jday; return p;
    case vanta::program::SamplingFault::none: break;
  }
  tell([&] { return ListLine() << "jtime_utc:" << p.stime << "jtimereal_pst:" << p.local_time; });

  float x = 0, y = 0;
  if (!latlon2xy(o.lon, o.lat, s.gname, p.ncols, p.nrows, x, y)) {
    p.skip = Skip::position;
    return p;
  }
  x -= 0.5f;
  y -= 0.5f;
  tell([&] { return ListLine() << o.lat << o.lon << s.gname << p.ncols << p.nrows; });
  tell([&] { return ListLine() << "x_cord:" << x << "y_cord:" << y; });
  if (!vanta::program::cell_number(x, p.col) || !vanta::program::cell_number(y, p.row)) {
    p.skip = Skip::outside;  // farther out than any grid reaches
    return p;
  }
  tell([&] { return ListLine() << "stcol:" << p.col << "endcol:" << p.col; });
  tell([&] { return ListLine() << "strow:" << p.row << "endrow:" << p.row; });
  if (p.col < 1 || p.col > p.ncols || p.row < 1 || p.row > p.nrows) p.skip = Skip::outside;
  return p;
}

Placement place(const Settings& s, const Observation& o) {
  Placement p = locate(s, o, true);
  if (p.skip != Skip::none) return p;

  RunState& run = state();
  std::vector<float>& zf = run.zf;
  std::vector<float>& terrain = run.terrain;
  zf.assign(static_cast<std::size_t>(std::max(0, s.nlays)), 0.0f);
  if (!vanta::interpx(MET3D, "ZF", PROGNAME, p.col, p.col, p.row, p.row, 1, s.nlays, p.sdate, p.stime, zf.data()))
    end_run(p.sdate, p.stime, "Could not read zf from " + MET3D, 1);
  // The terrain field of a date and hour is the same at every read: it is
  // read again only when they change.
  int& terrain_date = run.terrain_date;
  int& terrain_time = run.terrain_time;
  if (p.sdate != terrain_date || p.stime != terrain_time) {
    terrain_date = terrain_time = -1;
    try {
      terrain.resize(static_cast<std::size_t>(p.ncols) * static_cast<std::size_t>(p.nrows));
    } catch (const std::bad_alloc&) {
      abnormal_end("grid " + vanta::quoted(vanta::trim(s.gname)) + " (gname): no memory for its terrain of " +
                   std::to_string(p.ncols) + " x " + std::to_string(p.nrows) + " cells");
    }
    if (!vanta::interp3(GRID2D, "HT", PROGNAME, p.sdate, p.stime, p.ncols * p.nrows, terrain.data()))
      end_run(p.sdate, p.stime, "Could not read HT from " + GRID2D, 2);
    terrain_date = p.sdate;
    terrain_time = p.stime;
  }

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

long long record_table_bytes(const Settings& s) {
  const std::size_t line = line_head_size(static_cast<std::size_t>(std::max(0, s.nobs))) + LINE_TAIL_SIZE + 1;
  return static_cast<long long>(BLOCK_CELLS * line) * static_cast<long long>(model().names.size());
}

long sample(const Settings&, const Observation& o, const Placement& p) {
  const ModelFile& m = model();
  using vanta::put_f;
  using vanta::put_i;

  // The block's cells in table order (columns outer, rows inner), each with
  // the start of its lines: everything before the model value.  The lines
  // of a cell differ only in the value and the variable's name.
  constexpr int BLOCK = 5, CELLS = BLOCK * BLOCK;
  static_assert(CELLS == BLOCK_CELLS);
  const std::size_t head_size = line_head_size(o.obs.size());
  static std::vector<char> heads;
  heads.resize(head_size * CELLS);
  char common[6 + 1 + 7 + 1 + 4 * 11];
  char* q = put_i(common, o.utc, 6);
  *q++ = ',';
  q = put_i(q, o.jday, 7);
  *q++ = ',';
  for (float v : {p.local_time, o.lat, o.lon, p.height_agl}) {
    q = put_f(q, v, 10, 4);
    *q++ = ',';
  }
  // The layers and observed values follow the cell: built once, after the
  // first cell's column and row.
  const std::size_t cell_at = sizeof common, tail_at = cell_at + 8, tail_size = head_size - tail_at;
  char* first = heads.data();
  q = put_i(first + tail_at, p.layer, 2);
  *q++ = ',';
  q = put_i(q, p.layer, 2);
  *q++ = ',';
  for (float v : o.obs) {
    q = put_observed(q, v);
    *q++ = ',';
  }
  for (int k = 0; k < CELLS; ++k) {
    char* h = heads.data() + head_size * static_cast<std::size_t>(k);
    std::memcpy(h, common, sizeof common);
    char* c = put_i(h + cell_at, p.col - 2 + k / BLOCK, 3);
    *c++ = ',';
    c = put_i(c, p.row - 2 + k % BLOCK, 3);
    *c++ = ',';
    if (k > 0) std::memcpy(h + tail_at, first + tail_at, tail_size);
  }

  // The block's cells inside the model's grid, read in one window per
  // variable (the values are those of single-cell reads: the same steps,
  // weights and arithmetic per value).  Cells beyond the grid are written
  // as missing.
  const int c0 = std::max(1, p.col - 2), c1 = std::min(m.ncols, p.col + 2);
  const int r0 = std::max(1, p.row - 2), r1 = std::min(m.nrows, p.row + 2);
  const bool any_inside = c0 <= c1 && r0 <= r1;
  const int inside_cells = any_inside ? (c1 - c0 + 1) * (r1 - r0 + 1) : 0;
  std::array<float, CELLS> window{};
  std::array<float, CELLS> values{};
  const std::size_t line_size = head_size + LINE_TAIL_SIZE;
  for (const std::string& name : m.names) {
    if (any_inside && !vanta::interpx(CONC, name, PROGNAME, c0, c1, r0, r1, p.layer, p.layer, p.sdate, p.stime,
                                      window.data()))
      end_run(p.sdate, p.stime, "Could not read " + shown(name) + " from " + CONC, 1);
    for (int k = 0; k < CELLS; ++k) {
      const int c = p.col - 2 + k / BLOCK, r = p.row - 2 + k % BLOCK;
      values[static_cast<std::size_t>(k)] =
          (c < c0 || c > c1 || r < r0 || r > r1)
              ? vanta::BADVALUE3
              : window[static_cast<std::size_t>((r - r0) * (c1 - c0 + 1) + (c - c0))];
    }
    for (int k = 0; k < CELLS; ++k) {
      char* line = table().room(line_size);
      std::memcpy(line, heads.data() + head_size * static_cast<std::size_t>(k), head_size);
      char* end = vanta::put_e(line + head_size, values[static_cast<std::size_t>(k)], 12, 4);
      *end++ = ',';
      std::memcpy(end, name.data(), vanta::NAMLEN3);
      table().end_line(end + vanta::NAMLEN3);
    }
  }
  const long missing = static_cast<long>(CELLS - inside_cells) * static_cast<long>(m.names.size());
  if (inside_cells < CELLS)
    vanta::m3warn(PROGNAME, p.sdate, p.stime,
                  "Cells of the sampling block around column " + std::to_string(p.col) + ", row " +
                      std::to_string(p.row) + " lie outside the model grid: written as missing values");
  return missing;
}

void end_run(int jdate, int jtime, const std::string& message, int status) {
  table().discard();
  state().end_message = message;
  vanta::m3exit(PROGNAME, jdate, jtime, message, status);
}

Tally process(int observations, const Settings& s, long limit, ChunkRun* chunk) {
  Tally tally;
  Observation o;
  // A warning given once per run; a chunk's run notes where its lines lie.
  auto once = [&](Once kind, auto&& warn) {
    if (chunk)
      chunk->warned_once(kind, warn);
    else
      warn();
  };
  while ((limit < 0 || tally.read < limit) && read_observation(observations, s, o)) {
    ++tally.read;
    // Records may take several lines; one that does usually means that
    // numberobs asks for more values than the lines hold.
    if (o.last_line > o.first_line && tally.run_on++ == 0)
      once(Once::run_on, [&] {
      vanta::m3warn(PROGNAME, 0, 0,
                    "The observation record on line " + std::to_string(o.first_line) + " runs on to line " +
                        std::to_string(o.last_line) + ": a record holds 5 + numberobs = " +
                        std::to_string(5 + std::max(0, s.nobs)) +
                        " values; later records that run on are counted in the summary");
      });
    const Placement p = place(s, o);
    switch (p.skip) {
      case Skip::none:
        tally.missing += sample(s, o, p);
        ++tally.used;
        break;
      case Skip::outside:
        ++tally.outside;
        break;
      case Skip::position:
        if (tally.position++ == 0)
          once(Once::position, [&] {
          vanta::m3warn(PROGNAME, 0, 0,
                        "The observation record on line " + std::to_string(o.first_line) +
                            " has a position the projection cannot convert (LAT " + vanta::shortest(o.lat) +
                            ", LONG " + vanta::shortest(o.lon) +
                            "): skipped; later records like it are counted in the summary");
          });
        break;
      case Skip::utc:
      case Skip::jday:
        if (tally.time++ == 0)
          once(Once::time, [&] {
          vanta::m3warn(PROGNAME, 0, 0,
                        "The observation record on line " + std::to_string(o.first_line) + " has " +
                            (p.skip == Skip::utc ? "UTC " + std::to_string(o.utc) + " outside 0..86399"
                                                 : "JDAY " + std::to_string(o.jday) + ", which is not a date") +
                            ": skipped; later records like it are counted in the summary");
          });
        break;
    }
    say("");
  }
  tally.incomplete = o.incomplete;
  return tally;
}

std::string summary(const Tally& t) {
  // The reasons that a run rarely meets are named only when they occur.
  std::string text = std::to_string(t.read) + " observation records read, " + std::to_string(t.used) + " used, " +
                     std::to_string(t.outside) + " skipped (outside the grid)";
  if (t.position > 0) text += ", " + std::to_string(t.position) + " skipped (position not convertible)";
  if (t.time > 0) text += ", " + std::to_string(t.time) + " skipped (UTC or JDAY not valid)";
  text += "; " + std::to_string(t.run_on) + " ran on past their line; " + std::to_string(t.missing) +
          " missing values written";
  if (t.incomplete) text += "; an incomplete last record dropped";
  vanta::m3mesg(text);
  return text;
}

}  // namespace trackprobe

namespace trackprobe {

void quit(int status, std::string message) { throw Stop{status, std::move(message)}; }

const Host* host() { return state().host; }

const std::string& end_run_message() { return state().end_message; }

void release(bool store_open) {
  RunState& run = state();
  if (run.observations >= 0 && vanta::unit_is_open(run.observations)) vanta::unit_close(run.observations);
  run.observations = -1;
  if (!store_open) return;
  for (const std::string& name : {CONC, MET3D, GRID2D})
    if (vanta::name2fid(name) > 0) vanta::close3(name);
}

void skip_header(int observations) {
  std::string header;
  if (const int status = vanta::unit_read_line(observations, header); status != 0)
    abnormal_end(status < 0 ? std::string("the observation file has no header line")
                            : std::string("cannot read the observation file: ") + std::strerror(status));
}

std::string run(const Host* host, const Records& records) {
  state() = RunState{};
  state().host = host;
  const Settings settings = read_settings();
  const int observations = open_observations(settings);
  open_model();
  check_grid(settings);
  // The inputs are known and open: the table may be none of them.
  if (!host) check_table_is_no_input(settings);
  table().open(settings);
  write_header(settings);
  skip_header(observations);
  const Tally tally = records ? records(observations, settings) : process(observations, settings);
  table().close();
  return summary(tally);
}

}  // namespace trackprobe
