// chkfil3: the description record compared with the file just opened.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "vanta/core/fdesc.hpp"
#include "vanta/core/internal/layout.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/env.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/foundation/internal/state.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/storage/internal/kind.hpp"
#include "vanta/store/checks.hpp"
#include "vanta/store/internal/checks.hpp"
#include "vanta/store/internal/open_checks.hpp"

namespace vanta {
namespace {

using detail::scaled_e;

// The real "missing" marker, as held in single precision.
constexpr double AMISS3 = static_cast<double>(-9.0E36f);

// One mismatch block of chkfil3.
Block mismatch(const std::string& heading, const std::vector<std::string>& lines) {
  std::vector<std::string> texts = {std::string(trim(heading))};
  for (const std::string& line : lines) texts.emplace_back(trim(line));
  return routine_warning("CHKFIL3", std::move(texts), false);
}

std::vector<std::string> pair_lines(const std::string& file, const std::string& caller) {
  // Both labels are 18 characters wide, so the file's value and the caller's value start in the
  // same column.
  return {"Value from file:  " + file, "Value from caller:" + caller};
}

// Relative difference test of two reals; the missing marker on either side
// is never a mismatch.  NaN counts as a mismatch.
bool differ(double a, double b) {
  // AMISS3 is -9e36 as held in a float, and anything at or below it is taken as missing on that
  // side.
  if (a <= AMISS3 || b <= AMISS3) return false;
  // The test is |a-b| / sqrt(a²+b²+1e-5) <= 1e-6, where the 1e-5 keeps the divisor nonzero when
  // both are 0. For example, a=100 and b=100.00005 give 5e-5/141.42 ≈ 3.5e-7, which passes.
  return !(std::fabs(a - b) / std::sqrt(a * a + b * b + 1.0E-5) <= 1.0E-6);
}
bool differ(float a, float b) {
  if (a <= static_cast<float>(AMISS3) || b <= static_cast<float>(AMISS3)) return false;
  // The float overload uses a tolerance ten times looser, 1e-5, in keeping with single precision.
  return !(std::fabs(a - b) / std::sqrt(a * a + b * b + 1.0E-5f) <= 1.0E-5f);
}

// Formats a value as 12 columns, 5 digits after the point, with E as the exponent letter.
std::string real12(float v) { return scaled_e(v, 12, 5, 'E'); }

}  // namespace

bool chkfil3(int fid) {
  const ApiGuard api_guard;
  return report(compare_with_file(fid));
}

Outcome compare_with_file(int fid) {
  Outcome out;
  const FileSlot& s = open_file_table().slot(fid);
  const FileDescription& d = FDESC3;
  // The name is padded to NAMLEN3 once and used in every heading below.
  const std::string lname = pad(s.LNAME3, NAMLEN3);
  const auto block = [&](const std::string& heading, const std::vector<std::string>& lines) {
    out.fail(mismatch(heading, lines));
  };
  auto int_block = [&](const char* field, int file, int caller) {
    block("Inconsistent file attribute " + std::string(field) + " for file " + lname,
          pair_lines(right(file, 9), right(caller, 9)));
  };
  auto compare_int = [&](const char* field, int file, int caller) {
    // Each mismatch fails `out` with a block of its own, and the comparisons keep going, so one
    // call lists every difference.
    if (file != caller) int_block(field, file, caller);
  };

  compare_int("FTYPE", s.FTYPE, d.FTYPE);
  compare_int("NVARS", s.NVARS, d.NVARS);
  // A dictionary passes with what the two counts showed.
  if (s.FTYPE == DCTNRY3) return Outcome().note(out);

  compare_int("TSTEP", s.TSTEP, d.TSTEP);
  // A time-independent description (TSTEP 0) skips this. Otherwise a negative jstep3 for the
  // caller's start, taken against the file's start and step, is reported.
  if (d.TSTEP != 0 && jstep3(d.SDATE, d.STIME, s.SDATE, s.STIME, d.TSTEP) < 0) {
    block("Inconsistent SDATE:STIME for file " + lname,
          pair_lines(right(s.SDATE, 9) + ":" + right_zero(s.STIME, 6, 6),
                     right(d.SDATE, 9) + ":" + right_zero(d.STIME, 6, 6)));
  }
  // These type tests use the caller's FTYPE, which was compared with the file's above and reported
  // if the two differ.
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
  }

  // The vertical grid is compared with the file's own header; an item that
  // cannot be read is not compared.
  const VerticalGrid g = d.NLAYS > 1 ? slot_file(fid).vertical_grid(true) : VerticalGrid{};
  if (g.recorded) {
    if (g.vgtyp_status == 0) compare_int("VGTYP", g.vgtyp, d.VGTYP);
    if (g.vgtop_status == 0 && differ(d.VGTOP, g.vgtop)) {
      block("Inconsistent file attribute VGTOP for file " + lname, pair_lines(real12(g.vgtop), real12(d.VGTOP)));
      }
    if (g.levels_status == 0) {
      // Levels are compared up to the smaller of the boundary count for NLAYS (capped by MAXLAYS3)
      // and the number of levels the file returned, so the file's vector is never read past its
      // end.
      const int n = std::min(layout::layer_boundaries(d.NLAYS, MAXLAYS3), static_cast<int>(g.levels.size()));
      for (int L = 1; L <= n; ++L) {
        const float file = g.levels[static_cast<std::size_t>(L - 1)];
        const float caller = d.VGLVLS[static_cast<std::size_t>(L - 1)];
        if (!differ(caller, file)) continue;
        std::vector<std::string> lines = pair_lines(real12(file), real12(caller));
        // The level number is reported 1-based.
        lines.push_back("Error at level    " + right(L, 9));
        block("Inconsistent attribute VGLVLS for file " + lname, lines);
          }
    }
  }

  if (!same_text(s.GDNAM, d.GDNAM)) {
    block("Inconsistent grid name for file " + lname,
          pair_lines(pad(s.GDNAM, NAMLEN3), pad(d.GDNAM, NAMLEN3)));
  }

  // The count is the smallest of the file's NVARS (a negative one treated as 0), MXVARS3 and the
  // size of the slot's list. For example, NVARS -1 gives 0, and no variable is compared.
  const int nvars = std::min({std::max(s.NVARS, 0), MXVARS3, static_cast<int>(s.vars.size())});
  for (int v = 1; v <= nvars; ++v) {
    const std::size_t i = static_cast<std::size_t>(v - 1);
    const std::string caller_name = pad(d.VNAME[i], NAMLEN3);
    const std::string file_name = pad(s.var(v).VNAME, NAMLEN3);
    // Because of the else-if chain, a variable yields at most one block: an illegal caller name
    // first, then a different name, then a different type.
    if (!ckname(caller_name)) {
      block("Illegal variable name \"" + caller_name + "\" in file " + lname, {});
    } else if (!same_text(file_name, caller_name)) {
      block("Inconsistent variable list for file " + lname,
            {"Value from file:   " + file_name, "Value from caller: " + caller_name});
    } else if (s.var(v).VTYPE != d.VTYPE[i]) {
      block("Inconsistent type for variable " + caller_name + " from file " + lname,
            pair_lines(right(s.var(v).VTYPE, 9), right(d.VTYPE[i], 9)));
    }
  }
  // `out` has failed when any block was added, and it succeeds with no lines otherwise.
  return out;
}

}  // namespace vanta

