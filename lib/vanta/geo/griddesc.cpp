/*
 * Reads the grid-description file named by GRIDDESC into process-wide tables and answers lookups
 * of grids and coordinate systems by name. ensure_read opens the file, and read_file fills the
 * coordinate-system table and then the grid table, each section ending at a blank name. FIRSTIME
 * stays set until one read succeeds, so a failed read is tried again on the next call. dscgrid and
 * dscoord both go through ensure_read and then search the tables in order. dscgrid also looks up
 * its grid's coordinate system by name in the same tables.
 */
#include "vanta/geo/griddesc.hpp"

#include <limits>
#include <string>

#include "vanta/foundation/env.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/foundation/units.hpp"
#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/geo/internal/griddesc.hpp"

namespace vanta {

GridDescTables& griddesc_tables() {
  static GridDescTables tables;
  return tables;
}

namespace {
// Resetting the Geo layer replaces the tables with default-constructed ones.
const lifecycle::Registration registration{{lifecycle::Layer::Geo, [] { griddesc_tables() = GridDescTables{}; }}};
}  // namespace

namespace {

constexpr std::size_t NAMLEN = 16;

void warn(std::string_view message) { m3warn("DSCGRID", 0, 0, message); }

std::string n7(long long value) { return fmt_i(value, 7); }

// The first value of a name line, cut or padded to 16 characters.
int read_name(int unit, std::string& name) {
  std::string text;
  const ListResult r = read_list(unit, {&text});
  name = pad(text, NAMLEN);
  return r.status;
}

// An empty name, or one beginning with a blank, ends a section.
bool starts_blank(const std::string& name) { return name.empty() || name[0] == ' '; }

// Reads the whole file into the tables; false (with a warning) on failure.
bool read_file(int unit) {
  GridDescTables& t = griddesc_tables();
  std::string header;
  int status = unit_read_line(unit, header);
  if (status != 0) {
    warn("Error " + n7(status) + "  " + " reading coord header at line 1");
    return false;
  }
  // The counts restart at zero, so a read that follows a failed one does not append to what that
  // read left.
  t.NCORDS = 0;
  t.NGRIDS = 0;
  long line = 1;

  for (;;) {
    std::string name;
    status = read_name(unit, name);
    if (status != 0) {
      warn("Error " + n7(status) + "  " + "reading coord names at line" + n7(line + 1));
      return false;
    }
    if (starts_blank(name)) {
      ++line;
      break;
    }
    // The count is raised before the test, so the 33rd system is refused with NCORDS left at 33.
    if (++t.NCORDS > MXCORDS) {
      warn("Max number" + n7(MXCORDS) + "  " + "of coord systems exceeded at line" + n7(line + 1));
      return false;
    }
    const auto n = static_cast<std::size_t>(t.NCORDS - 1);
    t.CNAMES[n] = name;
    const ListResult r = read_list(
        unit, {&t.CTYPES[n], &t.P_ALPS[n], &t.P_BETS[n], &t.P_GAMS[n], &t.XCENTS[n], &t.YCENTS[n]});
    line += 2;
    if (r.status != 0) {
      warn("Error" + n7(r.status) + "  " + "reading coord descriptions at line" + n7(line));
      return false;
    }
  }

  for (;;) {
    std::string name;
    status = read_name(unit, name);
    // A negative status, the end of the file, ends the grid section without a warning; any other
    // failure aborts the read.
    if (status < 0) break;
    if (status != 0) {
      warn("Error" + n7(status) + "  " + "reading grid names at line" + n7(line + 1));
      return false;
    }
    if (starts_blank(name)) break;
    if (++t.NGRIDS > MXGRIDS) {
      warn("Max number" + n7(MXGRIDS) + "  " + "of grids exceeded at line" + n7(line + 1));
      return false;
    }
    const auto n = static_cast<std::size_t>(t.NGRIDS - 1);
    t.GNAMES[n] = name;
    std::string cname;
    const ListResult r = read_list(unit, {&cname, &t.XORIGS[n], &t.YORIGS[n], &t.XCELLS[n], &t.YCELLS[n],
                                          &t.NCOLSS[n], &t.NROWSS[n], &t.NTHIKS[n]});
    // The grid's coordinate-system name is padded like the stored names so that find_coord
    // compares like with like.
    t.CORDSS[n] = pad(cname, NAMLEN);
    line += 2;
    if (r.status != 0) {
      warn("Error" + n7(r.status) + "  " + "reading grid descriptions at line" + n7(line));
      return false;
    }
  }
  return true;
}

// Reads the file while it has not yet been read completely.
bool ensure_read() {
  GridDescTables& t = griddesc_tables();
  if (!t.FIRSTIME) return true;
  const int unit = getefile("GRIDDESC", true, true, "DESCGRID");
  if (unit < 0) {
    std::string path(160, ' ');
    nameval("GRIDDESC", path);
    warn("Could not open GRIDDESC file");
    m3mesg("Path name \"" + std::string(trim(path)) + "\"");
    return false;
  }
  const bool ok = read_file(unit);
  unit_close(unit);
  // FIRSTIME is cleared only after a full read, so a failed open or read is tried again on the
  // next call.
  if (ok) t.FIRSTIME = false;
  return ok;
}

int find_coord(std::string_view name) {
  const GridDescTables& t = griddesc_tables();
  // The second bound keeps the index inside the tables even when the count went past MXCORDS.
  for (int i = 0; i < t.NCORDS && i < MXCORDS; ++i)
    if (same_text(name, t.CNAMES[static_cast<std::size_t>(i)])) return i;
  return -1;
}

void copy_coord(int i, int& ctype, double& p_alp, double& p_bet, double& p_gam, double& xcent,
                double& ycent) {
  const GridDescTables& t = griddesc_tables();
  const auto n = static_cast<std::size_t>(i);
  ctype = t.CTYPES[n];
  p_alp = t.P_ALPS[n];
  p_bet = t.P_BETS[n];
  p_gam = t.P_GAMS[n];
  xcent = t.XCENTS[n];
  ycent = t.YCENTS[n];
}

}  // namespace

bool dscgrid(std::string_view gname, std::string& cname, int& ctype, double& p_alp, double& p_bet,
             double& p_gam, double& xcent, double& ycent, double& xorig, double& yorig, double& xcell,
             double& ycell, int& ncols, int& nrows, int& nthik) {
  const ApiGuard api_guard;
  // Trailing blanks do not count toward the 16 characters here, unlike in dscoord, which takes the
  // raw length.
  const std::size_t length = trimmed_length(gname);
  if (length > NAMLEN) {
    warn("Grid \"" + std::string(gname) + "\" Max name length 16; actual:" + n7(static_cast<long long>(length)));
    return false;
  }
  if (!ensure_read()) return false;
  const GridDescTables& t = griddesc_tables();
  int g = -1;
  // The search is linear, and the first grid with a matching name wins.
  for (int i = 0; i < t.NGRIDS && i < MXGRIDS; ++i)
    if (same_text(gname, t.GNAMES[static_cast<std::size_t>(i)])) {
      g = i;
      break;
    }
  if (g < 0) return false;
  const auto n = static_cast<std::size_t>(g);
  // A grid's cells must be there and fit one int count, the size every
  // reader and writer of a layer takes.
  if (t.NCOLSS[n] < 1 || t.NROWSS[n] < 1 ||
      static_cast<long long>(t.NCOLSS[n]) * t.NROWSS[n] > std::numeric_limits<int>::max()) {
    warn("Grid \"" + std::string(trim(gname)) + "\" has no usable size: NCOLS " + std::to_string(t.NCOLSS[n]) +
         ", NROWS " + std::to_string(t.NROWSS[n]) + " (each at least 1, at most 2147483647 cells in all)");
    return false;
  }
  xorig = t.XORIGS[n];
  yorig = t.YORIGS[n];
  xcell = t.XCELLS[n];
  ycell = t.YCELLS[n];
  ncols = t.NCOLSS[n];
  nrows = t.NROWSS[n];
  nthik = t.NTHIKS[n];
  cname = t.CORDSS[n];
  const int c = find_coord(t.CORDSS[n]);
  if (c >= 0) {
    copy_coord(c, ctype, p_alp, p_bet, p_gam, xcent, ycent);
    return true;
  }
  // A grid whose coordinate system is not in the tables is still returned as found, with NOVALUE3
  // and BADVALUE3 in place of the system's values.
  ctype = NOVALUE3;
  const double bad = static_cast<double>(BADVALUE3);
  p_alp = p_bet = p_gam = xcent = ycent = bad;
  warn("Missing coord system \"" + std::string(trim(t.CORDSS[n])) + "\" for grid \"" +
       std::string(trim(gname)) + "\" in GRIDDEFS");
  return true;
}

bool dscoord(std::string_view cname, int& ctype, double& p_alp, double& p_bet, double& p_gam,
             double& xcent, double& ycent) {
  const ApiGuard api_guard;
  if (cname.size() > NAMLEN) {
    m3warn("DSCOORD", 0, 0,
           "Coord sys \"" + std::string(cname) + "\" Max name length 16; actual:" +
               n7(static_cast<long long>(cname.size())));
    return false;
  }
  if (!ensure_read()) return false;
  const int c = find_coord(cname);
  if (c < 0) return false;
  copy_coord(c, ctype, p_alp, p_bet, p_gam, xcent, ycent);
  return true;
}

}  // namespace vanta
