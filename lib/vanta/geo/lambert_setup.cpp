// Set-ups of the projection families, from a name in the grid description
// file or from values: checks, the packed angles the conversions hand to
// the engine, and for the polar and Mercator families the false easting
// and northing that put the centre point at the origin.
#include <cmath>
#include <string>

#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/geo/internal/families.hpp"
#include "vanta/geo/griddesc.hpp"
#include "vanta/geo/spheres.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

using families::Family;

// Values of a set-up: P_ALP, P_BET, P_GAM, XCENT, YCENT.
struct Values {
  double a, b, c, x, y;
};

// The general numeric form of set-up warnings: 14 columns, 5 significant
// digits, exponent form with one digit before the point.
std::string g14(double value) {
  const std::string text = fmt_g(value, 14, 5);
  if (text.find('E') == std::string::npos) return text;
  return fmt_a(strprintf("%.4E", value), 14);
}

// Converts the centre point into the family's projection (false easting
// and northing still 0) and stores the offsets that bring it to the origin.
bool centre_step(Family f, const Values& v, std::string_view caller) {
  families::Side out = families::family(f);
  out.params[6] = 0;
  out.params[7] = 0;
  double cx = 0, cy = 0;
  const int status = families::run_engine(families::geographic(), out, v.x, v.y, cx, cy);
  if (status != 0) {
    m3warn(caller, 0, 0, families::engine_status_text(status));
    return false;
  }
  families::zone_counter(f) += 5;
  ProjectionFamilies& s = projection_families();
  switch (f) {
    case Family::Polar:
      s.XCENTP = static_cast<float>(-cx);
      s.YCENTP = static_cast<float>(-cy);
      break;
    case Family::TransverseMercator:
      s.XCENTT = -cx;
      s.YCENTT = -cy;
      break;
    case Family::EquatorialMercator:
      s.XCENTE = -cx;
      s.YCENTE = -cy;
      break;
    default:
      break;
  }
  return true;
}

// The packed angles the two conic families keep: both standard parallels,
// the central meridian and the latitude of the origin.
void save_conic(const Values& v, double& alp, double& bet, double& gam, double& ycent) {
  alp = pack_degrees(v.a);
  bet = pack_degrees(v.b);
  gam = pack_degrees(v.c);
  ycent = pack_degrees(v.y);
}

// Saves the set-up of family `f` (counter first, then the packed angles)
// and runs the centre step where the family has one.
bool apply(Family f, const Values& v, std::string_view caller) {
  families::zone_counter(f) += 5;
  ProjectionFamilies& s = projection_families();
  switch (f) {
    case Family::Lambert:
      save_conic(v, s.P_ALPL, s.P_BETL, s.P_GAML, s.YCENTL);
      return true;
    case Family::Albers:
      save_conic(v, s.P_ALPA, s.P_BETA, s.P_GAMA, s.YCENTA);
      return true;
    case Family::Polar:
      // The pole (P_ALP, +-1) chooses the hemisphere through the sign of the
      // latitude of true scale.
      s.P_BETP = pack_degrees(v.a < 0 ? -v.b : v.b);
      s.P_GAMP = pack_degrees(v.c);
      break;
    case Family::TransverseMercator:
      s.P_ALPT = pack_degrees(v.a);
      s.P_BETT = v.b;
      s.P_GAMT = pack_degrees(v.c);
      break;
    case Family::EquatorialMercator:
      s.P_ALPE = pack_degrees(v.a);
      s.P_GAME = pack_degrees(v.c);
      break;
  }
  return centre_step(f, v, caller);
}

struct NameSetup {
  Family family;
  int type;                     // coordinate-system type required
  std::string_view not_found;   // caller of "Projection not found in GRIDDESC"
  std::string_view caller;      // caller of the other warnings
  std::string_view sphere_text;
  std::string_view wrong_type;
};

bool setup_from_name(const NameSetup& n, std::string& name, float& a, float& b, float& c, float& x,
                     float& y) {
  if (!initspheres()) m3warn(n.caller, 0, 0, n.sphere_text);
  int ctype = 0;
  Values v{};
  if (!dscoord(name, ctype, v.a, v.b, v.c, v.x, v.y)) {
    std::string cname(16, ' ');
    double xorig, yorig, xcell, ycell;
    int ncols, nrows, nthik;
    if (!dscgrid(name, cname, ctype, v.a, v.b, v.c, v.x, v.y, xorig, yorig, xcell, ycell, ncols, nrows,
                 nthik)) {
      m3warn(n.not_found, 0, 0, "Projection not found in GRIDDESC");
      return false;
    }
    name = pad(cname, 16);
  }
  if (ctype != n.type) {
    m3warn(n.caller, 0, 0, std::string(n.wrong_type) + fmt_i(ctype, 10));
    return false;
  }
  a = static_cast<float>(v.a);
  b = static_cast<float>(v.b);
  c = static_cast<float>(v.c);
  x = static_cast<float>(v.x);
  y = static_cast<float>(v.y);
  return apply(n.family, v, n.caller);
}

// One check of a set-up from values; `ok` is written so that NaN fails.
struct Check {
  bool ok;
  std::string message;
};

bool setup_from_values(Family f, std::string_view caller, std::initializer_list<Check> checks,
                       const Values& v) {
  if (!initspheres()) m3warn(caller, 0, 0, "Bad geodetic sphere");
  for (const Check& check : checks) {
    if (!check.ok) {
      m3warn(caller, 0, 0, check.message);
      return false;
    }
  }
  return apply(f, v, caller);
}

bool within(double value, double lo, double hi) { return value >= lo && value <= hi; }

// Checks shared by the two conic families.
bool conic_from_values(Family f, std::string_view caller, const Values& v) {
  return setup_from_values(
      f, caller,
      {{v.a >= -90.0, "Bad first latitude A =" + g14(v.a)},
       {v.a <= v.b, "Bad latitudes A " + g14(v.a) + "B =" + g14(v.b)},
       {v.b < 90.0, "Bad second latitude B =" + g14(v.b)},
       {within(v.c, -180.0, 180.0), "Bad central longitude C =" + g14(v.c)},
       {within(v.x, -180.0, 180.0), "Bad origin longitude X =" + g14(v.x)},
       {v.y >= -90.0 && v.y < 90.0, "Bad origin latitude Y =" + g14(v.y)}},
      v);
}

}  // namespace

bool lambert(std::string& name, float& a, float& b, float& c, float& x, float& y) {
  const ApiGuard api_guard;
  return setup_from_name({Family::Lambert, 2, "LAMBERT", "LAMBERT", "Bad geodetic sphere info",
                          "Projection not Lambert:  type "},
                         name, a, b, c, x, y);
}

bool albers(std::string& name, float& a, float& b, float& c, float& x, float& y) {
  const ApiGuard api_guard;
  return setup_from_name({Family::Albers, 9, "ALBERS", "LAMBERT/ALBERS", "Bad geodetic sphere info",
                          "Projection not Albers:  type "},
                         name, a, b, c, x, y);
}

bool polste(std::string& name, float& a, float& b, float& c, float& x, float& y) {
  const ApiGuard api_guard;
  return setup_from_name({Family::Polar, 6, "LAMBERT/POLSTE", "LAMBERT/POLSTE", "Bad geodetic sphere",
                          "Projection not POLSTE:  type "},
                         name, a, b, c, x, y);
}

bool trmerc(std::string& name, float& a, float& b, float& c, float& x, float& y) {
  const ApiGuard api_guard;
  return setup_from_name({Family::TransverseMercator, 8, "LAMBERT/TRMERC", "LAMBERT/TRMERC",
                          "Bad geodetic sphere", "Projection not TRMERC:  type "},
                         name, a, b, c, x, y);
}

bool eqmerc(std::string& name, float& a, float& b, float& c, float& x, float& y) {
  const ApiGuard api_guard;
  return setup_from_name({Family::EquatorialMercator, 7, "LAMBERT/EQMERC", "LAMBERT/EQMERC",
                          "Bad geodetic sphere", "Projection not EQMERC:  type "},
                         name, a, b, c, x, y);
}

bool setlam(float a, float b, float c, float x, float y) {
  const ApiGuard api_guard;
  return conic_from_values(Family::Lambert, "LAMBERT/SETLAM", {a, b, c, x, y});
}

bool setalb(float a, float b, float c, float x, float y) {
  const ApiGuard api_guard;
  return conic_from_values(Family::Albers, "LAMBERT/SETALB", {a, b, c, x, y});
}

bool setpol(float a, float b, float c, float x, float y) {
  const ApiGuard api_guard;
  const Values v{a, b, c, x, y};
  return setup_from_values(
      Family::Polar, "LAMBERT/SETPOL",
      {{std::fabs(std::round(v.a)) == 1.0, "Bad pole A =" + g14(v.a)},
       {within(v.b, 0.0, 90.0), "Bad secant latitude B =" + g14(v.b)},
       {within(v.c, -180.0, 180.0), "Bad central longitude C =" + g14(v.c)},
       {within(v.x, -180.0, 180.0), "Bad origin longitude X =" + g14(v.x)},
       {within(v.y, 0.0, 90.0), "Bad origin latitude Y =" + g14(v.y)}},
      v);
}

bool settrm(float a, float b, float c, float x, float y) {
  const ApiGuard api_guard;
  const Values v{a, b, c, x, y};
  return setup_from_values(
      Family::TransverseMercator, "LAMBERT/SETTRM",
      {{std::fabs(v.a) <= 90.0, "Bad origin latitude" + g14(v.a)},
       {v.b > 0.0 && v.b <= 1.0, "Bad scale factor B =" + g14(v.b)},
       {std::fabs(v.c) <= 180.0, "Bad central longitude C =" + g14(v.c)},
       {std::fabs(v.x) <= 180.0, "Bad origin longitude X =" + g14(v.x)},
       {v.y >= 0.0 && v.y < 90.0, "Bad origin latitude Y =" + g14(v.y)}},
      v);
}

bool seteqm(float a, float b, float c, float x, float y) {
  const ApiGuard api_guard;
  const Values v{a, b, c, x, y};
  return setup_from_values(
      Family::EquatorialMercator, "LAMBERT/SETEQM",
      {{std::fabs(v.a) < 90.0, "Bad latitude of true scale A =" + g14(v.a)},
       {within(v.c, -180.0, 180.0), "Bad central longitude C =" + g14(v.c)},
       {within(v.x, -180.0, 180.0), "Bad origin longitude X =" + g14(v.x)},
       {v.y >= 0.0 && v.y < 90.0, "Bad origin latitude Y =" + g14(v.y)}},
      v);
}

}  // namespace vanta
