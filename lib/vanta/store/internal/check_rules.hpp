// The rules that the description checks share: the horizontal grid of
// each coordinate system, the direction of the layer boundaries, distinct
// variable names.  Each rule reports its faults through the caller's
// `send`, which writes one message and says whether to go on.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vanta/core/fdesc.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/store/internal/checks.hpp"

namespace vanta::detail {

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


}  // namespace vanta::detail
