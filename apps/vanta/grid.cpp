// vanta grid: longitude and latitude to grid cells of a grid of the grid
// description file, and back.  The cell arithmetic is the observation
// sampler's: X = (x - XORIG) / XCELL + 1 in 64 bits, kept as a 32-bit float,
// and the column is the nearest whole number to X - 0.5 (halves away from
// zero), so cell i holds i <= X < i + 1.
#include <cmath>
#include <string>

#include "cli.hpp"
#include "common/cells.hpp"
#include "textio.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/geo/griddesc.hpp"
#include "vanta/geo/lambert.hpp"
#include "vanta/core/parms.hpp"

namespace vanta::cli {

namespace {

struct Grid {
  std::string name;
  std::string cname;
  double xorig = 0, yorig = 0, xcell = 0, ycell = 0;
};

Grid find_grid(std::string_view name) {
  if (name.size() > static_cast<std::size_t>(NAMLEN3))
    throw UsageError("grid: grid name longer than 16 characters: \"" + std::string(name) + "\"");
  Grid g;
  g.name = std::string(name);
  g.cname.assign(NAMLEN3, ' ');
  int ctype = 0, ncols = 0, nrows = 0, nthik = 0;
  double p_alp, p_bet, p_gam, xcent, ycent;
  if (!dscgrid(name, g.cname, ctype, p_alp, p_bet, p_gam, xcent, ycent, g.xorig, g.yorig, g.xcell, g.ycell, ncols,
               nrows, nthik))
    throw UsageError("grid: no grid \"" + g.name + "\" in the grid description file (GRIDDESC), or one without a "
                     "usable size (see the log)");
  // Sets the Lambert conformal conic projection of the grid up (the
  // parameters it returns are not needed here).
  std::string cname = g.cname;
  float a, b, c, x, y;
  if (!lambert(cname, a, b, c, x, y))
    throw UsageError("grid: cannot set up a Lambert conformal conic projection for the coordinate system \"" +
                     std::string(trim(g.cname)) + "\" of grid \"" + g.name + "\" (see the log)");
  return g;
}

// Nine significant digits carry a float exactly (printf's %.9g).
void append_number(std::string& line, float v) { append_general(line, static_cast<double>(v), 9); }

}  // namespace

int run_grid(std::span<const std::string_view> args) {
  if (wants_help(args)) {
    std::fputs(GRID_USAGE, out());
    return 0;
  }
  bool inverse = false;
  std::string_view name;
  for (std::string_view a : args) {
    if (a == "--inverse") {
      inverse = true;
    } else if (a.starts_with("-")) {
      throw UsageError("grid: unknown option \"" + std::string(a) + "\" (try vanta grid --help)");
    } else if (name.empty()) {
      name = a;
    } else {
      throw UsageError("grid: more than one grid name");
    }
  }
  if (name.empty()) throw UsageError("grid: missing grid name (try vanta grid --help)");
  const Grid g = find_grid(name);

  std::string line;
  read_pairs("grid", [&](double u, double v, long number_of_line) {
    const auto where = [&] { return "grid: line " + std::to_string(number_of_line); };
    line.clear();
    if (inverse) {
      const float x = static_cast<float>((u - 1.0) * g.xcell + g.xorig);
      const float y = static_cast<float>((v - 1.0) * g.ycell + g.yorig);
      float lon = 0, lat = 0;
      if (!lam2ll(x, y, lon, lat))
        throw UsageError(where() + ": the projection cannot convert the point (see the log)");
      append_number(line, lon);
      line.push_back(' ');
      append_number(line, lat);
    } else {
      float px = 0, py = 0;
      if (!ll2lam(static_cast<float>(u), static_cast<float>(v), px, py))
        throw UsageError(where() + ": the projection cannot convert the point (see the log)");
      const float x = static_cast<float>((static_cast<double>(px) - g.xorig) / g.xcell + 1.0);
      const float y = static_cast<float>((static_cast<double>(py) - g.yorig) / g.ycell + 1.0);
      append_number(line, x);
      const std::size_t x_end = line.size();
      line.push_back(' ');
      append_number(line, y);
      int col = 0, row = 0;
      if (!program::cell_number(x - 0.5f, col) || !program::cell_number(y - 0.5f, row))
        throw UsageError(where() + ": the point has no cell (X " + line.substr(0, x_end) + ", Y " +
                         line.substr(x_end + 1) + ")");
      line.push_back(' ');
      append_integer(line, col);
      line.push_back(' ');
      append_integer(line, row);
    }
    say(line);
  });
  return 0;
}

}  // namespace vanta::cli
