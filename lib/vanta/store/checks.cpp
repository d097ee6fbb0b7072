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
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/kind.hpp"
#include "vanta/store/internal/check_rules.hpp"
#include "vanta/store/internal/checks.hpp"

namespace vanta {
namespace {

using namespace detail;

constexpr std::string_view ENVCHK = "VANTA_CHECK_HEADERS";
constexpr std::string_view FIRST_CHARS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz$_#@-";
constexpr std::string_view ALNUM = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz$_#@-0123456789";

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

}  // namespace

namespace {
const lifecycle::Registration registration{{lifecycle::Layer::Store, [] { check_state() = CheckState{}; }}};
}  // namespace

bool ckname(std::string_view name) {
  const ApiGuard api_guard;
  const std::string_view n = trim(name);
  if (n.empty()) return false;
  if (FIRST_CHARS.find(n[0]) == std::string_view::npos) return false;
  return n.find_first_not_of(ALNUM) == std::string_view::npos;
}

bool ckdesc3(std::string_view fname) {
  const ApiGuard api_guard;
  CheckSwitch& sw = check_state().ckdesc;
  if (sw.FIRSTIME) m3msg2(std::string(16, ' '));
  const bool chkhdr = header_checks(sw, "CKDESC3");
  const FileDescription& d = FDESC3;
  const std::string tail_f = tail_for(fname), tail_i = tail_in(fname);
  const std::string file = trimmed(fname);
  const int nvars = described_vars(d);

  // Negative counts are always refused: every dimension, buffer and offset
  // of the file would be sized from them.  Duplicate names are only reported.
  bool bad = false;
  if (d.NVARS < 0) {
    m3msg2(layout1("Illegal negative number of variables:", d.NVARS, tail_f));
    bad = true;
  } else {
    // Every equal pair, later name first: the names as 16-character fields.
    std::vector<std::string> names(d.VNAME.begin(), d.VNAME.begin() + nvars);
    for (std::string& name : names) name = pad(name, NAMLEN3);
    NamesSeen seen;
    for (int i = 1; i <= nvars; ++i)
      for (int j : seen.note(names[static_cast<std::size_t>(i - 1)], i))
        m3msg2(layout3("VNAME3D", i, j, d.VNAME[static_cast<std::size_t>(i - 1)], fname));
  }
  if (layout::file_type(d.FTYPE)) {
    const std::pair<const char*, int> sizes[] = {{"Illegal negative number of layers:", d.NLAYS},
                                                 {"Illegal negative number of columns:", d.NCOLS},
                                                 {"Illegal negative number of rows:", d.NROWS}};
    for (const auto& [label, value] : sizes)
      if (value < 0) {
        m3msg2(layout1(label, value, tail_f));
        bad = true;
      }
  }
  const auto verdict = [&] {
    if (!bad) return true;
    m3warn("CKDESC", 0, 0, "Bad file description found");
    return false;
  };
  if (!chkhdr) return verdict();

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
      return verdict();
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

  return verdict();
}

bool ckfile3(int fid) {
  const ApiGuard api_guard;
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
    const VerticalGrid g = slot_file(fid).vertical_grid(false);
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


}  // namespace vanta
