/*
 * Validates file descriptions in two ways. check_description examines the caller's FDESC3 before
 * creation, collects every problem as a message and fails once at the end. check_recorded_header
 * examines the header kept in an open-file slot and returns at the first fault. Each reads
 * VANTA_CHECK_HEADERS once through its own CheckSwitch in a process-wide CheckState, which a
 * Store-layer lifecycle hook resets. ckdesc3 and ckfile3 run them under the API guard and hand the
 * Outcome to report, and the grid rules are shared helpers that take a per-fault callback.
 */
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
#include "vanta/store/internal/open_checks.hpp"

namespace vanta {
namespace {

using namespace detail;

constexpr std::string_view ENVCHK = "VANTA_CHECK_HEADERS";
constexpr std::string_view FIRST_CHARS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz$_#@-";
// The first-character set plus digits, so a digit is legal anywhere but first.
constexpr std::string_view ALNUM = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz$_#@-0123456789";

// The header-check switch, read once by each of the two description checks.
struct CheckSwitch {
  // Stays true until header_checks has read the environment once; CHKHDR then holds the answer for
  // every later call.
  bool FIRSTIME = true;
  bool CHKHDR = false;
};

// Two switches, so each check does its own first-call output and its own environment read.
struct CheckState {
  CheckSwitch ckdesc;
  CheckSwitch ckfile;
};

CheckState& check_state() {
  static CheckState state;
  return state;
}

// The switch, read the first time; an invalid value's warning goes into
// `outcome`.
bool header_checks(CheckSwitch& sw, const char* caller, Outcome& outcome) {
  // Later calls return the cached answer even if the environment has changed since the first read.
  if (!sw.FIRSTIME) return sw.CHKHDR;
  sw.FIRSTIME = false;
  int status = 0;
  sw.CHKHDR = envyn(ENVCHK, "Perform file-header checks?", false, status);
  // On a bad value CHKHDR keeps whatever envyn returned; only a warning is added.
  if (status > 0) outcome.add(warning(caller, 0, 0, "Invalid value for environment vble \"" + std::string(ENVCHK) + "\""));
  return sw.CHKHDR;
}

}  // namespace

namespace {
// Resetting the state makes both checks read the environment again on their next call.
const lifecycle::Registration registration{{lifecycle::Layer::Store, [] { check_state() = CheckState{}; }}};
}  // namespace

bool ckname(std::string_view name) {
  const ApiGuard api_guard;
  const std::string_view n = trim(name);
  // For example "NO2 " passes after trimming, while "9A" fails on its first character and "NO 2"
  // fails on the inner blank.
  if (n.empty()) return false;
  if (FIRST_CHARS.find(n[0]) == std::string_view::npos) return false;
  return n.find_first_not_of(ALNUM) == std::string_view::npos;
}

bool ckdesc3(std::string_view fname) {
  const ApiGuard api_guard;
  return report(check_description(fname));
}

Outcome check_description(std::string_view fname) {
  Outcome out;
  CheckSwitch& sw = check_state().ckdesc;
  // Only on the first call, and before the switch is read, a block of one 16-blank message is
  // written.
  if (sw.FIRSTIME) write_block(message({std::string(16, ' ')}));
  const bool chkhdr = header_checks(sw, "CKDESC3", out);
  const auto say = [&](std::string text) { out.add(message({std::move(text)})); };
  const FileDescription& d = FDESC3;
  const std::string tail_f = tail_for(fname), tail_i = tail_in(fname);
  const std::string file = trimmed(fname);
  const int nvars = described_vars(d);

  // Negative counts are always refused: every dimension, buffer and offset
  // of the file would be sized from them.  Duplicate names are only reported.
  bool bad = false;
  if (d.NVARS < 0) {
    say(layout1("Illegal negative number of variables:", d.NVARS, tail_f));
    bad = true;
  } else {
    // Every equal pair, later name first: the names as 16-character fields.
    std::vector<std::string> names(d.VNAME.begin(), d.VNAME.begin() + nvars);
    for (std::string& name : names) name = pad(name, NAMLEN3);
    NamesSeen seen;
    for (int i = 1; i <= nvars; ++i)
      for (int j : seen.note(names[static_cast<std::size_t>(i - 1)], i))
        say(layout3("VNAME3D", i, j, d.VNAME[static_cast<std::size_t>(i - 1)], fname));
  }
  // Negative layer, column and row counts are refused only for types that layout::file_type
  // accepts.
  if (layout::file_type(d.FTYPE)) {
    const std::pair<const char*, int> sizes[] = {{"Illegal negative number of layers:", d.NLAYS},
                                                 {"Illegal negative number of columns:", d.NCOLS},
                                                 {"Illegal negative number of rows:", d.NROWS}};
    for (const auto& [label, value] : sizes)
      if (value < 0) {
        say(layout1(label, value, tail_f));
        bad = true;
      }
  }
  // Any number of problems yields one "Bad file description found" failure; the messages gathered
  // so far stay in out.
  const auto verdict = [&] {
    if (bad) out.fail(warning("CKDESC", 0, 0, "Bad file description found"));
    return out;
  };
  // With header checks off, only negative counts and duplicate names are examined.
  if (!chkhdr) return verdict();

  auto at_least_one = [&](int value, const char* label) {
    if (value >= 1) return;
    say(layout1(label, value, tail_f));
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
      // Widened to long long before adding one; with NCOLS 10 and NROWS 5 a width up to 6 in
      // magnitude is accepted.
      if (magnitude(d.NTHIK) > std::min<long long>(d.NCOLS, d.NROWS) + 1) {
        say(layout1("Bad boundary width NTHIK", d.NTHIK, tail_f));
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
      // Each of the three names must appear among the first nvars variables; each missing one gets
      // its own message.
      for (const char* needed : {"AIR_LAT", "AIR_LON", "AIR_ELV"}) {
        const bool found = std::any_of(d.VNAME.begin(), d.VNAME.begin() + nvars,
                                       [&](const std::string& n) { return same_text(n, needed); });
        if (!found) {
          say("Variable " + std::string(needed) + " not found in PTRFLY3-type file " + quoted(file));
          bad = true;
        }
      }
      break;
    case CUSTOM3:
      at_least_one(d.NCOLS, "Bad blob-size NCOLS");
      break;
    case DGRAPH3:
    case DCTNRY3:
      // These types skip the variable, grid and layer checks and keep only the earlier verdict.
      return verdict();
    default:
      // An unknown type fails at once with its own warning instead of the verdict message.
      return out.fail(warning("CKDESC3", 0, 0, layout1("Illegal file type:", d.FTYPE, tail_f)));
  }

  // Zero variables is only a warning and does not set bad.
  if (d.NVARS == 0) say(layout1("WARNING:  number of variables:", 0, tail_f));
  for (int v = 1; v <= nvars; ++v) {
    const std::size_t i = static_cast<std::size_t>(v - 1);
    const std::string name = trimmed(d.VNAME[i]);
    if (!ckname(d.VNAME[i])) {
      say("Illegal variable name " + quoted(name) + " in file " + file + "\"");
      bad = true;
    }
    const int vtype = d.VTYPE[i];
    if (vtype != M3INT && vtype != M3REAL && vtype != M3DBLE) {
      say(layout1("Illegal data type ", vtype, "for variable " + quoted(name) + " in file " + quoted(file)));
      bad = true;
    }
    if (is_blank(d.UNITS[i]) || d.UNITS[i][0] == '\0') {
      say("No UNITS specifier for variable " + quoted(name) + " in file " + quoted(file));
      bad = true;
    }
  }

  const GridValues g{d.GDTYP, d.P_ALP, d.P_BET, d.P_GAM, d.XCENT, d.YCENT, d.XORIG, d.YORIG};
  // Returning true lets the shared rule go on after each fault, so every fault is reported.
  auto report_all = [&](const std::string& text) {
    say(text);
    return true;
  };
  if (!horizontal_ok(g, fname, false, report_all)) bad = true;
  if (d.GDTYP == NOVALUE3)
    say(layout1("WARNING:  Horizontal grid/coordinate type:", NOVALUE3,
                   "\"MISSING\"  in file " + quoted(file)));

  // NLAYS below one is refused only for type codes at or above CUSTOM3; any other count besides 1
  // goes on to the vertical checks.
  if (d.NLAYS < 1 && d.FTYPE >= CUSTOM3) {
    say(layout1("Illegal vertical layer dimension:", d.NLAYS, tail_i));
    bad = true;
  } else if (d.NLAYS != 1) {
    bool levels = true;
    if (d.VGTYP == NOVALUE3) {
      say(layout1("WARNING:  Vertical grid/coordinate type:", NOVALUE3, "\"MISSING\" in file " + quoted(file)));
    } else if (d.VGTYP < 1 || d.VGTYP > 8) {
      say(layout1("Unknown vertical grid/coordinate type:", d.VGTYP, tail_i));
      bad = true;
      levels = false;
    }
    if (levels && !monotonic(d.VGLVLS.data(), d.NLAYS, fname, report_all)) bad = true;
  }

  return verdict();
}

// The pending outcome handed in is empty, so its first-call write has nothing queued.
bool ckfile3(int fid) {
  const ApiGuard api_guard;
  Outcome none;
  return report(check_recorded_header(fid, none));
}

Outcome check_recorded_header(int fid, Outcome& pending) {
  Outcome out;
  // Before the first switch read, the caller's pending output is written, so it comes ahead of any
  // warning that read adds.
  if (check_state().ckfile.FIRSTIME) pending.write_pending();
  // With checks off the result is an empty, successful outcome.
  if (!header_checks(check_state().ckfile, "CKFILE3", out)) return out;
  const FileSlot& s = open_file_table().slot(fid);
  if (s.FTYPE == DGRAPH3 || s.FTYPE == DCTNRY3) return out;
  const std::string lname = trimmed(s.LNAME3);
  const std::string tail_f = tail_for(s.LNAME3), tail_i = tail_in(s.LNAME3);
  auto warn = [&](const std::string& text) { out.add(warning("CKFILE3", 0, 0, text)); };
  // Adds the warning and marks out failed, so a case can end with return failed(...).
  auto failed = [&](const std::string& text) -> Outcome& {
    warn(text);
    return out.fail();
  };
  // A fault found by a shared rule, which stops at the first one.
  auto fault = [&](const std::string& text) {
    // Marks out failed; returning false tells the shared rule to stop.
    failed(text);
    return false;
  };
  // Only logs; the caller decides to fail, and || stops at the first bad size.
  auto below_one = [&](int value, const char* label) {
    if (value >= 1) return false;
    warn(layout1(label, value, tail_f));
    return true;
  };
  auto bad_grid = [&] { return below_one(s.NCOLS, "Bad NCOLS") || below_one(s.NROWS, "Bad NROWS"); };
  // Keeps loops inside the slot's variable list: NVARS 5 with 3 stored gives 3, and a negative
  // NVARS gives 0 until it is refused after the switch.
  const int nvars = std::clamp(s.NVARS, 0, static_cast<int>(s.vars.size()));

  switch (s.FTYPE) {
    case CUSTOM3:
      if (below_one(s.NCOLS, "Bad blob-size NCOLS")) return out.fail();
      break;
    case GRDDED3:
    case TSRIES3:
    case PTRFLY3:
      if (bad_grid()) return out.fail();
      if (s.FTYPE == PTRFLY3) {
        for (const char* needed : {"AIR_LAT", "AIR_LON", "AIR_ELV"}) {
          const bool found = std::any_of(s.vars.begin(), s.vars.begin() + nvars,
                                         [&](const VariableSlot& v) { return same_text(v.VNAME, needed); });
          if (found) continue;
          const std::string message =
              "Variable " + std::string(needed) + " not found in PTRFLY3-type file " + quoted(lname);
          // Stops at the first missing name; a missing AIR_ELV is reported under "CKFILE", the
          // others under "CKFILE3".
          return out.fail(warning(std::string_view(needed) == "AIR_ELV" ? "CKFILE" : "CKFILE3", 0, 0, message));
        }
      }
      break;
    case BNDARY3:
      if (bad_grid()) return out.fail();
      // Integer halving: NCOLS 10 and NROWS 5 allow a width of at most 2 in magnitude.
      if (magnitude(s.NTHIK) > std::min(s.NCOLS, s.NROWS) / 2)
        return failed(layout1("Bad boundary width NTHIK", s.NTHIK, tail_f));
      break;
    case IDDATA3:
      if (below_one(s.NROWS, "Bad max site count NROWS")) return out.fail();
      break;
    case PROFIL3:
      if (below_one(s.NROWS, "Bad max site count NROWS") || below_one(s.NCOLS, "Bad max level count NCOLS"))
        return out.fail();
      break;
    case GRNEST3:
      if (below_one(s.NCOLS, "Bad max cell-count NCOLS") || below_one(s.NROWS, "Bad max nest count NROWS"))
        return out.fail();
      break;
    case SMATRX3:
      if (below_one(s.NCOLS, "Bad max matrix coeff-count NCOLS") || below_one(s.NROWS, "Bad matrix NROWS") ||
          below_one(s.NTHIK, "Bad full-matrix col-count NTHIK"))
        return out.fail();
      break;
    case KFEVNT3:
      if (bad_grid() || below_one(s.NTHIK, "Bad NTHIK"))
        return out.fail();
      break;
    default:
      return failed(layout1("Illegal file type:", s.FTYPE, tail_f));
  }

  // Checked after the type switch, so a bad type or size is reported first.
  if (s.NVARS < 0) return failed(layout1("Illegal number of variables:", s.NVARS, tail_f));
  if (s.NVARS == 0) warn(layout1("WARNING:  number of variables:", 0, tail_f));
  NamesSeen seen;
  for (int v = 1; v <= nvars; ++v) {
    const VariableSlot& var = s.var(v);
    if (!ckname(var.VNAME))
      return failed("Illegal variable name \"" + pad(var.VNAME, NAMLEN3) + "\" in file " + pad(s.LNAME3, NAMLEN3));
    if (var.VTYPE != M3INT && var.VTYPE != M3REAL && var.VTYPE != M3DBLE)
      return failed(layout1("Illegal data type ", var.VTYPE,
                           "for variable " + quoted(trim(var.VNAME)) + " in file " + quoted(lname)));
    const std::vector<int> earlier = seen.note(var.VNAME, v);
    // Only the first earlier match is named, and the check stops there.
    if (!earlier.empty()) return failed(layout3("VLIST3D", v, earlier.front(), var.VNAME, s.LNAME3));
  }

  const GridValues g{s.GDTYP, s.P_ALP, s.P_BET, s.P_GAM, s.XCENT, s.YCENT, s.XORIG, s.YORIG};
  // The callback has already marked out failed and stopped the rule at its first fault.
  if (!horizontal_ok(g, s.LNAME3, true, fault)) return out.fail();
  if (s.GDTYP == NOVALUE3)
    warn(layout1("WARNING:  Horizontal grid/coordinate type:", NOVALUE3, "\"MISSING\"  in file " + quoted(lname)));

  if (s.NLAYS < 1 && s.FTYPE >= CUSTOM3) return failed(layout1("Illegal vertical layer dimension:", s.NLAYS, tail_i));
  if (s.NLAYS > 1) {
    // The file's own values, where the kind keeps a header of its own.
    const VerticalGrid g = slot_file(fid).vertical_grid(false);
    int vgtyp = g.vgtyp;
    // A VGTYP read error only warns and falls back to the slot's value, whereas a VGLVLS read
    // error fails.
    if (g.vgtyp_status != 0) {
      vgtyp = s.VGTYP;
      warn(layout1("netCDF error", g.vgtyp_status, "reading VGTYP for file " + quoted(lname)));
    }
    if (g.levels_status != 0)
      return failed(layout1("netCDF error", g.levels_status, "reading VGLVLS for file " + quoted(lname)));
    // Levels beyond those stored compare as the table's.
    std::vector<float> levels(s.VGLVLS.begin(), s.VGLVLS.end());
    std::copy_n(g.levels.begin(), std::min(g.levels.size(), levels.size()), levels.begin());
    if (!monotonic(levels.data(), s.NLAYS, s.LNAME3, fault))
      return out.fail();
    // The type is checked after the levels, so non-monotonic levels fail before an unknown type.
    if (vgtyp == NOVALUE3)
      warn(layout1("WARNING:  Vertical grid/coordinate type:", NOVALUE3, "\"MISSING\" in file " + quoted(lname)));
    else if (vgtyp < 1 || vgtyp > 8)
      return failed(layout1("Unknown vertical grid/coordinate type:", vgtyp, tail_i));
  }
  // The success path may still carry warnings such as missing grid types or zero variables.
  return out;
}


}  // namespace vanta
