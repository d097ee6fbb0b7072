#include "vanta/store/checks.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vanta/core/fdesc.hpp"
#include "vanta/core/internal/layout.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/env.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/kind.hpp"
#include "vanta/store/internal/checks.hpp"

namespace vanta {
namespace {

constexpr std::string_view ENVCHK = "VANTA_CHECK_HEADERS";
constexpr std::string_view FIRST_CHARS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz$_#@-";
constexpr std::string_view ALNUM = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz$_#@-0123456789";
// The real "missing" marker, as held in single precision.
constexpr double AMISS3 = static_cast<double>(-9.0E36f);

// The header-check switch, read once by each of the two description checks.
struct CheckSwitch {
  bool FIRSTIME = true;
  bool CHKHDR = false;
};

struct CheckState {
  CheckSwitch ckdesc;
  CheckSwitch ckfile;
};

CheckState& check_state() {
  static CheckState state;
  return state;
}

bool header_checks(CheckSwitch& sw, const char* caller) {
  if (!sw.FIRSTIME) return sw.CHKHDR;
  sw.FIRSTIME = false;
  int status = 0;
  sw.CHKHDR = envyn(ENVCHK, "Perform file-header checks?", false, status);
  if (status > 0) m3warn(caller, 0, 0, "Invalid value for environment vble \"" + std::string(ENVCHK) + "\"");
  return sw.CHKHDR;
}

// d.ddd...E+xx with one digit before the point and `d` after, right-aligned
// in `w` columns; exponents beyond two digits drop the letter.
std::string scaled_e(double value, int w, int d, char letter) {
  if (!std::isfinite(value)) return fmt_e(value, w, d);
  std::string text = strprintf("%.*E", d, value);
  const std::size_t e = text.find('E');
  const int exponent = std::atoi(text.c_str() + e + 1);
  const int mag = std::abs(exponent);
  std::string tail = mag <= 99 ? strprintf("%c%c%02d", letter, exponent < 0 ? '-' : '+', mag)
                               : strprintf("%c%03d", exponent < 0 ? '-' : '+', mag);
  text = text.substr(0, e) + tail;
  if (static_cast<int>(text.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

std::string trimmed(std::string_view text) { return std::string(trim(text)); }

// The four message layouts of the description checks.
std::string layout1(std::string_view label, long long value, std::string_view tail) {
  return std::string(label) + right(value, 10) + "  " + std::string(tail);
}
std::string layout2(std::string_view label, double value, std::string_view tail) {
  return std::string(label) + detail::general_field(value) + "  " + std::string(tail);
}
std::string layout3(std::string_view list, int later, int earlier, std::string_view name, std::string_view file) {
  return "Variable name " + std::string(list) + "(" + right(later, 5) + "  ) = " + quoted(trim(name)) +
         " duplicates " + std::string(list) + "(" + right(earlier, 5) + "  ) = " + quoted(trim(name)) +
         " in file " + quoted(trim(file));
}

std::string tail_for(std::string_view file) { return "for file " + quoted(trim(file)); }
std::string tail_in(std::string_view file) { return "in file " + quoted(trim(file)); }

bool in_range(double v, double lo, double hi) { return lo <= v && v <= hi; }  // false for NaN

// The size of a count whatever its sign (the most negative int has none
// in int).
long long magnitude(int value) { return std::llabs(static_cast<long long>(value)); }

// The horizontal-grid tests shared by both checks.  `send` writes one
// message; the result is false when a test failed.
struct GridValues {
  int GDTYP;
  double P_ALP, P_BET, P_GAM, XCENT, YCENT, XORIG, YORIG;
};

template <class Send>
bool horizontal_ok(const GridValues& g, std::string_view file, bool strict, Send&& send) {
  bool ok = true;
  const std::string tail = tail_in(file);
  auto test = [&](bool pass, const char* label, double value) {
    if (pass) return true;
    ok = false;
    return send(layout2(label, value, tail));
  };
  // Each test returns whether to go on (ckfile3 stops at the first fault).
  auto centre = [&] {
    return test(in_range(g.XCENT, -180, 180), "Bad X-Y origin", g.XCENT) &&
           test(in_range(g.YCENT, -90, 90), "Bad X-Y origin", g.YCENT);
  };
  auto alpha = [&] { return test(in_range(g.P_ALP, -90, 90), "Bad PROJ-ALPHA", g.P_ALP); };
  auto beta = [&](double lo, double hi) { return test(in_range(g.P_BET, lo, hi), "Bad PROJ-BETA", g.P_BET); };
  auto gamma = [&] { return test(in_range(g.P_GAM, -180, 180), "Bad PROJ-GAMMA", g.P_GAM); };
  // The header check knows only the systems 1 to 6.
  if (strict && g.GDTYP >= 7 && g.GDTYP <= 10) {
    send(layout1("Illegal horizontal grid/coordinate type:", g.GDTYP, tail));
    return false;
  }
  switch (g.GDTYP) {
    case 1:
      (void)(test(in_range(g.XORIG, -180, 180), "Bad grid origin", g.XORIG) &&
             test(in_range(g.YORIG, -90, 90), "Bad grid origin", g.YORIG));
      break;
    case 2:
    case 9:
      (void)(centre() && alpha() && beta(g.P_ALP, 90) && gamma());
      break;
    case 3:
      (void)(centre() && alpha() && beta(-180, 180) && gamma());
      break;
    case 4:
      (void)(centre() && alpha() && beta(-180, 180) && (!strict || gamma()));
      break;
    case 5: {
      const bool whole = std::fabs(g.P_ALP - std::round(g.P_ALP)) <= 0.01;
      (void)test(in_range(g.P_ALP, 0.9, 36.1) && whole, "Bad PROJ-ALPHA", g.P_ALP);
      break;
    }
    case 6: {
      const bool polar = strict ? (g.P_ALP == 1.0 || g.P_ALP == -1.0) : std::fabs(std::fabs(g.P_ALP) - 1.0) <= 1.0E-5;
      (void)(centre() && test(polar, "Bad PROJ-ALPHA", g.P_ALP) && beta(-90, 90) && gamma());
      break;
    }
    case 7:
    case 10:
      (void)(centre() && alpha() && gamma());
      break;
    case 8:
      (void)(centre() && gamma());
      break;
    case NOVALUE3:
      break;  // the caller warns
    default:
      send(layout1("Illegal horizontal grid/coordinate type:", g.GDTYP, tail));
      return false;
  }
  return ok;
}

// Layer boundaries must keep the direction of the first pair; every pair
// L = 2..n that does not is reported through `send` until it says stop.
template <class Send>
bool monotonic(const float* level, int nlays, std::string_view file, Send&& send) {
  const int n = std::min(nlays, MAXLAYS3);
  const bool falling = level[1] <= level[0];
  bool ok = true;
  for (int L = 2; L <= n; ++L) {
    const bool pair_falling = level[L] <= level[L - 1];
    if (pair_falling != falling) {
      ok = false;
      if (!send(layout1("Bad layer monotonicity at layer", L, tail_in(file)))) break;
    }
  }
  return ok;
}

// The names seen so far of a variable list, trailing blanks ignored: the
// earlier variables (1-based, ascending) of each name, so that equal names
// are found without comparing every pair.  The names must outlive it.
class NamesSeen {
 public:
  // The earlier variables of `name`, then `v` is noted as one of them.
  std::vector<int> note(std::string_view name, int v) {
    std::vector<int>& earlier = seen_[trim(name)];
    std::vector<int> before = earlier;
    earlier.push_back(v);
    return before;
  }

 private:
  std::unordered_map<std::string_view, std::vector<int>> seen_;
};

// Variable names VNAME(1..n) of the caller's description.
int described_vars(const FileDescription& d) { return std::clamp(d.NVARS, 0, MXVARS3); }

}  // namespace

namespace detail {

std::string general_field(double value) {
  if (!std::isfinite(value)) return fmt_e(value, 14, 6);
  int k = 0;  // decimal exponent of the value rounded to 7 digits: in [10^(k-1), 10^k)
  if (value != 0.0) {
    const std::string sci = strprintf("%.6e", std::fabs(value));
    k = std::atoi(sci.c_str() + sci.find('e') + 1) + 1;
  }
  if (value != 0.0 && k >= 0 && k <= 7) return fmt_f(value, 10, 7 - k) + "    ";
  return scaled_e(value, 14, 6, 'E');
}

}  // namespace detail

namespace {
const lifecycle::Registration registration{{lifecycle::Layer::Store, [] { check_state() = CheckState{}; }}};
}  // namespace

bool ckname(std::string_view name) {
  const std::string_view n = trim(name);
  if (n.empty()) return false;
  if (FIRST_CHARS.find(n[0]) == std::string_view::npos) return false;
  return n.find_first_not_of(ALNUM) == std::string_view::npos;
}

bool ckdesc3(std::string_view fname) {
  CheckSwitch& sw = check_state().ckdesc;
  if (sw.FIRSTIME) m3msg2(std::string(16, ' '));
  const bool chkhdr = header_checks(sw, "CKDESC3");
  const FileDescription& d = FDESC3;
  const std::string tail_f = tail_for(fname), tail_i = tail_in(fname);
  const std::string file = trimmed(fname);
  const int nvars = described_vars(d);

  // Negative counts and duplicate names are always reported, never fatal here.
  if (d.NVARS < 0) {
    m3msg2(layout1("Illegal negative number of variables:", d.NVARS, tail_f));
  } else {
    // Every equal pair, later name first: the names as 16-character fields.
    std::vector<std::string> names(d.VNAME.begin(), d.VNAME.begin() + nvars);
    for (std::string& name : names) name = pad(name, NAMLEN3);
    NamesSeen seen;
    for (int i = 1; i <= nvars; ++i)
      for (int j : seen.note(names[static_cast<std::size_t>(i - 1)], i))
        m3msg2(layout3("VNAME3D", i, j, d.VNAME[static_cast<std::size_t>(i - 1)], fname));
  }
  if (!chkhdr) return true;

  bool bad = false;
  auto at_least_one = [&](int value, const char* label) {
    if (value >= 1) return;
    m3msg2(layout1(label, value, tail_f));
    bad = true;
  };
  auto grid_size = [&] {  // columns and rows of a grid
    at_least_one(d.NCOLS, "Bad NCOLS");
    at_least_one(d.NROWS, "Bad NROWS");
  };
  switch (d.FTYPE) {
    case GRDDED3:
    case TSRIES3:
    case KFEVNT3:
      grid_size();
      break;
    case BNDARY3:
      grid_size();
      if (magnitude(d.NTHIK) > std::min<long long>(d.NCOLS, d.NROWS) + 1) {
        m3msg2(layout1("Bad boundary width NTHIK", d.NTHIK, tail_f));
        bad = true;
      }
      break;
    case IDDATA3:
      at_least_one(d.NROWS, "Bad max site count NROWS");
      break;
    case PROFIL3:
      at_least_one(d.NROWS, "Bad max site count NROWS");
      at_least_one(d.NCOLS, "Bad max level count NCOLS");
      break;
    case GRNEST3:
      at_least_one(d.NCOLS, "Bad max cell-count NCOLS");
      at_least_one(d.NROWS, "Bad max nest count NROWS");
      break;
    case SMATRX3:
      at_least_one(d.NCOLS, "Bad max matrix coeff-count NCOLS");
      at_least_one(d.NROWS, "Bad matrux NROWS");
      at_least_one(d.NTHIK, "Bad full-matrix col-count NTHIK");
      break;
    case PTRFLY3:
      grid_size();
      for (const char* needed : {"AIR_LAT", "AIR_LON", "AIR_ELV"}) {
        const bool found = std::any_of(d.VNAME.begin(), d.VNAME.begin() + nvars,
                                       [&](const std::string& n) { return same_text(n, needed); });
        if (!found) {
          m3msg2("Variable " + std::string(needed) + " not found in PTRFLY3-type file " + quoted(file));
          bad = true;
        }
      }
      break;
    case CUSTOM3:
      at_least_one(d.NCOLS, "Bad blob-size NCOLS");
      break;
    case DGRAPH3:
    case DCTNRY3:
      return true;
    default:
      m3warn("CKDESC3", 0, 0, layout1("Illegal file type:", d.FTYPE, tail_f));
      return false;
  }

  if (d.NVARS == 0) m3msg2(layout1("WARNING:  number of variables:", 0, tail_f));
  for (int v = 1; v <= nvars; ++v) {
    const std::size_t i = static_cast<std::size_t>(v - 1);
    const std::string name = trimmed(d.VNAME[i]);
    if (!ckname(d.VNAME[i])) {
      m3msg2("Illegal variable name " + quoted(name) + " in file " + file + "\"");
      bad = true;
    }
    const int vtype = d.VTYPE[i];
    if (vtype != M3INT && vtype != M3REAL && vtype != M3DBLE) {
      m3msg2(layout1("Illegal data type ", vtype, "for variable " + quoted(name) + " in file " + quoted(file)));
      bad = true;
    }
    if (is_blank(d.UNITS[i]) || d.UNITS[i][0] == '\0') {
      m3msg2("No UNITS specifier for variable " + quoted(name) + " in file " + quoted(file));
      bad = true;
    }
  }

  const GridValues g{d.GDTYP, d.P_ALP, d.P_BET, d.P_GAM, d.XCENT, d.YCENT, d.XORIG, d.YORIG};
  auto report_all = [](const std::string& message) {
    m3msg2(message);
    return true;
  };
  if (!horizontal_ok(g, fname, false, report_all)) bad = true;
  if (d.GDTYP == NOVALUE3)
    m3msg2(layout1("WARNING:  Horizontal grid/coordinate type:", NOVALUE3,
                   "\"MISSING\"  in file " + quoted(file)));

  if (d.NLAYS < 1 && d.FTYPE >= CUSTOM3) {
    m3msg2(layout1("Illegal vertical layer dimension:", d.NLAYS, tail_i));
    bad = true;
  } else if (d.NLAYS != 1) {
    bool levels = true;
    if (d.VGTYP == NOVALUE3) {
      m3msg2(layout1("WARNING:  Vertical grid/coordinate type:", NOVALUE3, "\"MISSING\" in file " + quoted(file)));
    } else if (d.VGTYP < 1 || d.VGTYP > 8) {
      m3msg2(layout1("Unknown vertical grid/coordinate type:", d.VGTYP, tail_i));
      bad = true;
      levels = false;
    }
    if (levels && !monotonic(d.VGLVLS.data(), d.NLAYS, fname, report_all)) bad = true;
  }

  if (bad) {
    m3warn("CKDESC", 0, 0, "Bad file description found");
    return false;
  }
  return true;
}

bool ckfile3(int fid) {
  if (!header_checks(check_state().ckfile, "CKFILE3")) return true;
  const FileSlot& s = open_file_table().slot(fid);
  if (s.FTYPE == DGRAPH3 || s.FTYPE == DCTNRY3) return true;
  const std::string lname = trimmed(s.LNAME3);
  const std::string tail_f = tail_for(s.LNAME3), tail_i = tail_in(s.LNAME3);
  auto warn = [](const std::string& message) { m3warn("CKFILE3", 0, 0, message); };
  auto fault = [&](const std::string& message) {
    warn(message);
    return false;
  };
  auto below_one = [&](int value, const char* label) {
    if (value >= 1) return false;
    warn(layout1(label, value, tail_f));
    return true;
  };
  auto bad_grid = [&] { return below_one(s.NCOLS, "Bad NCOLS") || below_one(s.NROWS, "Bad NROWS"); };
  const int nvars = std::clamp(s.NVARS, 0, static_cast<int>(s.vars.size()));

  switch (s.FTYPE) {
    case CUSTOM3:
      if (below_one(s.NCOLS, "Bad blob-size NCOLS")) return false;
      break;
    case GRDDED3:
    case TSRIES3:
    case PTRFLY3:
      if (bad_grid()) return false;
      if (s.FTYPE == PTRFLY3) {
        for (const char* needed : {"AIR_LAT", "AIR_LON", "AIR_ELV"}) {
          const bool found = std::any_of(s.vars.begin(), s.vars.begin() + nvars,
                                         [&](const VariableSlot& v) { return same_text(v.VNAME, needed); });
          if (found) continue;
          const std::string message =
              "Variable " + std::string(needed) + " not found in PTRFLY3-type file " + quoted(lname);
          m3warn(std::string_view(needed) == "AIR_ELV" ? "CKFILE" : "CKFILE3", 0, 0, message);
          return false;
        }
      }
      break;
    case BNDARY3:
      if (bad_grid()) return false;
      if (magnitude(s.NTHIK) > std::min(s.NCOLS, s.NROWS) / 2)
        return fault(layout1("Bad boundary width NTHIK", s.NTHIK, tail_f));
      break;
    case IDDATA3:
      if (below_one(s.NROWS, "Bad max site count NROWS")) return false;
      break;
    case PROFIL3:
      if (below_one(s.NROWS, "Bad max site count NROWS") || below_one(s.NCOLS, "Bad max level count NCOLS"))
        return false;
      break;
    case GRNEST3:
      if (below_one(s.NCOLS, "Bad max cell-count NCOLS") || below_one(s.NROWS, "Bad max nest count NROWS"))
        return false;
      break;
    case SMATRX3:
      if (below_one(s.NCOLS, "Bad max matrix coeff-count NCOLS") || below_one(s.NROWS, "Bad matrix NROWS") ||
          below_one(s.NTHIK, "Bad full-matrix col-count NTHIK"))
        return false;
      break;
    case KFEVNT3:
      if (bad_grid() || below_one(s.NTHIK, "Bad NTHIK"))
        return false;
      break;
    default:
      return fault(layout1("Illegal file type:", s.FTYPE, tail_f));
  }

  if (s.NVARS < 0) return fault(layout1("Illegal number of variables:", s.NVARS, tail_f));
  if (s.NVARS == 0) warn(layout1("WARNING:  number of variables:", 0, tail_f));
  NamesSeen seen;
  for (int v = 1; v <= nvars; ++v) {
    const VariableSlot& var = s.var(v);
    if (!ckname(var.VNAME))
      return fault("Illegal variable name \"" + pad(var.VNAME, NAMLEN3) + "\" in file " + pad(s.LNAME3, NAMLEN3));
    if (var.VTYPE != M3INT && var.VTYPE != M3REAL && var.VTYPE != M3DBLE)
      return fault(layout1("Illegal data type ", var.VTYPE,
                           "for variable " + quoted(trim(var.VNAME)) + " in file " + quoted(lname)));
    const std::vector<int> earlier = seen.note(var.VNAME, v);
    if (!earlier.empty()) return fault(layout3("VLIST3D", v, earlier.front(), var.VNAME, s.LNAME3));
  }

  const GridValues g{s.GDTYP, s.P_ALP, s.P_BET, s.P_GAM, s.XCENT, s.YCENT, s.XORIG, s.YORIG};
  if (!horizontal_ok(g, s.LNAME3, true, [&](const std::string& message) { return fault(message); })) return false;
  if (s.GDTYP == NOVALUE3)
    warn(layout1("WARNING:  Horizontal grid/coordinate type:", NOVALUE3, "\"MISSING\"  in file " + quoted(lname)));

  if (s.NLAYS < 1 && s.FTYPE >= CUSTOM3) return fault(layout1("Illegal vertical layer dimension:", s.NLAYS, tail_i));
  if (s.NLAYS > 1) {
    // The file's own values, where the kind keeps a header of its own.
    const VerticalGrid g = file_of(fid).vertical_grid(false);
    int vgtyp = g.vgtyp;
    if (g.vgtyp_status != 0) {
      vgtyp = s.VGTYP;
      warn(layout1("netCDF error", g.vgtyp_status, "reading VGTYP for file " + quoted(lname)));
    }
    if (g.levels_status != 0)
      return fault(layout1("netCDF error", g.levels_status, "reading VGLVLS for file " + quoted(lname)));
    // Levels beyond those stored compare as the table's.
    std::vector<float> levels(s.VGLVLS.begin(), s.VGLVLS.end());
    std::copy_n(g.levels.begin(), std::min(g.levels.size(), levels.size()), levels.begin());
    if (!monotonic(levels.data(), s.NLAYS, s.LNAME3, [&](const std::string& message) { return fault(message); }))
      return false;
    if (vgtyp == NOVALUE3)
      warn(layout1("WARNING:  Vertical grid/coordinate type:", NOVALUE3, "\"MISSING\" in file " + quoted(lname)));
    else if (vgtyp < 1 || vgtyp > 8)
      return fault(layout1("Unknown vertical grid/coordinate type:", vgtyp, tail_i));
  }
  return true;
}

// ---------------------------------------------------------------- chkfil3

namespace {

// One mismatch block of chkfil3, written straight to the log.
void block(const std::string& heading, const std::vector<std::string>& lines) {
  std::vector<std::string> texts = {std::string(trim(heading))};
  for (const std::string& line : lines) texts.emplace_back(trim(line));
  write_block(routine_warning("CHKFIL3", std::move(texts), false));
}

std::vector<std::string> pair_lines(const std::string& file, const std::string& caller) {
  return {"Value from file:  " + file, "Value from caller:" + caller};
}

// Relative difference test of two reals; the missing marker on either side
// is never a mismatch.  NaN counts as a mismatch.
bool differ(double a, double b) {
  if (a <= AMISS3 || b <= AMISS3) return false;
  return !(std::fabs(a - b) / std::sqrt(a * a + b * b + 1.0E-5) <= 1.0E-6);
}
bool differ(float a, float b) {
  if (a <= static_cast<float>(AMISS3) || b <= static_cast<float>(AMISS3)) return false;
  return !(std::fabs(a - b) / std::sqrt(a * a + b * b + 1.0E-5f) <= 1.0E-5f);
}

std::string real12(float v) { return scaled_e(v, 12, 5, 'E'); }

}  // namespace

bool chkfil3(int fid) {
  const FileSlot& s = open_file_table().slot(fid);
  const FileDescription& d = FDESC3;
  const std::string lname = pad(s.LNAME3, NAMLEN3);
  bool ok = true;
  auto int_block = [&](const char* field, int file, int caller) {
    block("Inconsistent file attribute " + std::string(field) + " for file " + lname,
          pair_lines(right(file, 9), right(caller, 9)));
    ok = false;
  };
  auto compare_int = [&](const char* field, int file, int caller) {
    if (file != caller) int_block(field, file, caller);
  };

  compare_int("FTYPE", s.FTYPE, d.FTYPE);
  compare_int("NVARS", s.NVARS, d.NVARS);
  if (s.FTYPE == DCTNRY3) return true;

  compare_int("TSTEP", s.TSTEP, d.TSTEP);
  if (d.TSTEP != 0 && jstep3(d.SDATE, d.STIME, s.SDATE, s.STIME, d.TSTEP) < 0) {
    block("Inconsistent SDATE:STIME for file " + lname,
          pair_lines(right(s.SDATE, 9) + ":" + right_zero(s.STIME, 6, 6),
                     right(d.SDATE, 9) + ":" + right_zero(d.STIME, 6, 6)));
    ok = false;
  }
  if (d.FTYPE == BNDARY3) compare_int("NTHIK", s.NTHIK, d.NTHIK);
  if (d.FTYPE != IDDATA3) compare_int("NCOLS", s.NCOLS, d.NCOLS);
  if (d.FTYPE != CUSTOM3) compare_int("NROWS", s.NROWS, d.NROWS);
  compare_int("NLAYS", s.NLAYS, d.NLAYS);
  compare_int("GDTYP", s.GDTYP, d.GDTYP);

  const struct {
    const char* name;
    double file, caller;
  } reals[] = {{"P_ALP", s.P_ALP, d.P_ALP}, {"P_BET", s.P_BET, d.P_BET}, {"P_GAM", s.P_GAM, d.P_GAM},
               {"XCENT", s.XCENT, d.XCENT}, {"YCENT", s.YCENT, d.YCENT}, {"XORIG", s.XORIG, d.XORIG},
               {"YORIG", s.YORIG, d.YORIG}, {"XCELL", s.XCELL, d.XCELL}, {"YCELL", s.YCELL, d.YCELL}};
  for (const auto& r : reals) {
    if (!differ(r.caller, r.file)) continue;
    block("Inconsistent file attribute " + std::string(r.name) + " for file " + lname,
          pair_lines(scaled_e(r.file, 24, 17, 'D'), scaled_e(r.caller, 24, 17, 'D')));
    ok = false;
  }

  // The vertical grid is compared with the file's own header; an item that
  // cannot be read is not compared.
  const VerticalGrid g = d.NLAYS > 1 ? file_of(fid).vertical_grid(true) : VerticalGrid{};
  if (g.recorded) {
    if (g.vgtyp_status == 0) compare_int("VGTYP", g.vgtyp, d.VGTYP);
    if (g.vgtop_status == 0 && differ(d.VGTOP, g.vgtop)) {
      block("Inconsistent file attribute VGTOP for file " + lname, pair_lines(real12(g.vgtop), real12(d.VGTOP)));
      ok = false;
    }
    if (g.levels_status == 0) {
      const int n = std::min(layout::layer_boundaries(d.NLAYS, MAXLAYS3), static_cast<int>(g.levels.size()));
      for (int L = 1; L <= n; ++L) {
        const float file = g.levels[static_cast<std::size_t>(L - 1)];
        const float caller = d.VGLVLS[static_cast<std::size_t>(L - 1)];
        if (!differ(caller, file)) continue;
        std::vector<std::string> lines = pair_lines(real12(file), real12(caller));
        lines.push_back("Error at level    " + right(L, 9));
        block("Inconsistent attribute VGLVLS for file " + lname, lines);
        ok = false;
      }
    }
  }

  if (!same_text(s.GDNAM, d.GDNAM)) {
    block("Inconsistent grid name for file " + lname,
          pair_lines(pad(s.GDNAM, NAMLEN3), pad(d.GDNAM, NAMLEN3)));
    ok = false;
  }

  const int nvars = std::min({std::max(s.NVARS, 0), MXVARS3, static_cast<int>(s.vars.size())});
  for (int v = 1; v <= nvars; ++v) {
    const std::size_t i = static_cast<std::size_t>(v - 1);
    const std::string caller_name = pad(d.VNAME[i], NAMLEN3);
    const std::string file_name = pad(s.var(v).VNAME, NAMLEN3);
    if (!ckname(caller_name)) {
      block("Illegal variable name \"" + caller_name + "\" in file " + lname, {});
    } else if (!same_text(file_name, caller_name)) {
      block("Inconsistent variable list for file " + lname,
            {"Value from file:   " + file_name, "Value from caller: " + caller_name});
    } else if (s.var(v).VTYPE != d.VTYPE[i]) {
      block("Inconsistent type for variable " + caller_name + " from file " + lname,
            pair_lines(right(s.var(v).VTYPE, 9), right(d.VTYPE[i], 9)));
    } else {
      continue;
    }
    ok = false;
  }
  return ok;
}

}  // namespace vanta
