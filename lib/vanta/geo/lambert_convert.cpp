// Point conversions of the projection families: one engine call each, from
// the family's saved set-up, with engine errors logged as warnings and
// returned as failures.
#include <string>

#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/geo/internal/families.hpp"

namespace vanta {
namespace {

using families::Family;
using families::Side;

// The system code of a UTM side; convert compares an input side's system against it to refuse zone
// 0.
constexpr int UTM_SYSTEM = 1;

// Warning texts for a family that is not set up. Each routine below names its own text, including
// the two-space forms that TRM2LL and EQM2LL log, so a routine's warning stays as written when the
// table is edited.
constexpr std::string_view NOT_INIT = "Projection not initialized";
constexpr std::string_view LAM_NOT_INIT = "Lambert projection not initialized";
constexpr std::string_view POL_NOT_INIT = "Polar projection not initialized";
constexpr std::string_view TRM_NOT_INIT = "Transverse Mercator projection not initialized";
constexpr std::string_view TRM_NOT_INIT2 = "Transverse Mercator  projection not initialized";
constexpr std::string_view EQM_NOT_INIT = "Equatorial Mercator projection not initialized";
constexpr std::string_view EQM_NOT_INIT2 = "Equatorial Mercator  projection not initialized";

// Each call builds a fresh side from the family's current saved set-up, so a conversion sees
// whatever set-up stands when convert calls it.
Side lam() { return families::family(Family::Lambert); }
Side pol() { return families::family(Family::Polar); }
Side trm() { return families::family(Family::TransverseMercator); }
Side eqm() { return families::family(Family::EquatorialMercator); }
Side alb() { return families::family(Family::Albers); }
Side geo() { return families::geographic(); }
Side utm(int zone) { return families::utm(zone); }
// A UTM side of `zone`, read when the conversion runs.
auto utm_of(int zone) {
  // The zone is captured by value and utm() runs only when convert calls the lambda, after the
  // lock is taken.
  return [zone] { return utm(zone); };
}

// One conversion from the side `from()` gives to the side `to()` gives,
// both read under the library's lock: `tested` must be set up, else
// `message` is logged.
template <class From, class To>
bool convert(std::string_view routine, Family tested, std::string_view message, From from, To to, float x, float y,
             float& u, float& v) {
  // Held until return, so both sides read next and the engine run see the same saved set-ups.
  const ApiGuard api_guard;
  // from and to are called here, after the guard, rather than at the call site; this is why they
  // are passed as callables.
  const Side in = from(), out = to();
  // The warning's caller, e.g. "LAMBERT/LL2LAM".
  const std::string caller = "LAMBERT/" + std::string(routine);
  // Only `tested` is checked: for pol2lam that is the Lambert family, whatever the state of the
  // polar one.
  if (!families::is_set_up(tested)) {
    m3warn(caller, 0, 0, message);
    return false;
  }
  // A UTM point in zone 0 has no zone: the engine would take one from
  // element 1, which here carries the sphere's first value, not a point.
  if (in.system == UTM_SYSTEM && in.zone == 0) {
    m3warn(caller, 0, 0, families::engine_status_text(ENGINE_BAD_INZONE));
    return false;
  }
  // The engine works in double; nothing is written to u and v until it succeeds.
  double du = 0, dv = 0;
  // A point the projection cannot take (a latitude beyond a pole, NaN)
  // leaves the engine's empty result, which is no point: the output is
  // left as it was.
  const int status = families::run_engine(in, out, x, y, du, dv);
  if (status != 0) {
    m3warn(caller, 0, 0, families::engine_status_text(status));
    return false;
  }
  // Narrowing to float limits large values: a UTM northing of 4500000.37 m lies between 2^22 and
  // 2^23, where floats are 0.5 apart, so it comes back as 4500000.5.
  u = static_cast<float>(du);
  v = static_cast<float>(dv);
  return true;
}

// Short names for the family tested by each routine in the table below.
constexpr Family L = Family::Lambert;
constexpr Family P = Family::Polar;
constexpr Family T = Family::TransverseMercator;
constexpr Family E = Family::EquatorialMercator;
constexpr Family A = Family::Albers;

}  // namespace

// Lambert routines: those pairing with geographic or UTM coordinates warn NOT_INIT, those pairing
// with another family warn LAM_NOT_INIT.
bool ll2lam(float lon, float lat, float& x, float& y) { return convert("LL2LAM", L, NOT_INIT, geo, lam, lon, lat, x, y); }
bool lam2ll(float x, float y, float& lon, float& lat) { return convert("LAM2LL", L, NOT_INIT, lam, geo, x, y, lon, lat); }
// Input zone 0 is refused in convert; zone 0 on output in lam2utm goes on to the engine.
bool utm2lam(float u, float v, int zone, float& x, float& y) { return convert("UTM2LAM", L, NOT_INIT, utm_of(zone), lam, u, v, x, y); }
bool lam2utm(float x, float y, int zone, float& u, float& v) { return convert("LAM2UTM", L, NOT_INIT, lam, utm_of(zone), x, y, u, v); }
bool pol2lam(float u, float v, float& x, float& y) { return convert("POL2LAM", L, LAM_NOT_INIT, pol, lam, u, v, x, y); }
bool lam2pol(float x, float y, float& u, float& v) { return convert("LAM2POL", L, LAM_NOT_INIT, lam, pol, x, y, u, v); }
bool trm2lam(float u, float v, float& x, float& y) { return convert("TRM2LAM", L, LAM_NOT_INIT, trm, lam, u, v, x, y); }
bool lam2trm(float x, float y, float& u, float& v) { return convert("LAM2TRM", L, LAM_NOT_INIT, lam, trm, x, y, u, v); }
bool eqm2lam(float u, float v, float& x, float& y) { return convert("EQM2LAM", L, LAM_NOT_INIT, eqm, lam, u, v, x, y); }
bool lam2eqm(float x, float y, float& u, float& v) { return convert("LAM2EQM", L, LAM_NOT_INIT, lam, eqm, x, y, u, v); }

// Polar routines test the polar family; the three going from polar to UTM, transverse or
// equatorial Mercator warn with the generic text, the rest with POL_NOT_INIT.
bool ll2pol(float lon, float lat, float& x, float& y) { return convert("LL2POL", P, POL_NOT_INIT, geo, pol, lon, lat, x, y); }
bool pol2ll(float x, float y, float& lon, float& lat) { return convert("POL2LL", P, POL_NOT_INIT, pol, geo, x, y, lon, lat); }
bool utm2pol(float u, float v, int zone, float& x, float& y) { return convert("UTM2POL", P, POL_NOT_INIT, utm_of(zone), pol, u, v, x, y); }
bool pol2utm(float x, float y, int zone, float& u, float& v) { return convert("POL2UTM", P, NOT_INIT, pol, utm_of(zone), x, y, u, v); }
bool trm2pol(float u, float v, float& x, float& y) { return convert("TRM2POL", P, POL_NOT_INIT, trm, pol, u, v, x, y); }
bool pol2trm(float x, float y, float& u, float& v) { return convert("POL2TRM", P, NOT_INIT, pol, trm, x, y, u, v); }
bool eqm2pol(float u, float v, float& x, float& y) { return convert("EQM2POL", P, POL_NOT_INIT, eqm, pol, u, v, x, y); }
bool pol2eqm(float x, float y, float& u, float& v) { return convert("POL2EQM", P, NOT_INIT, pol, eqm, x, y, u, v); }

// Transverse Mercator routines: TRM2LL alone uses the two-space text; the UTM pair uses the
// generic one.
bool ll2trm(float lon, float lat, float& x, float& y) { return convert("LL2TRM", T, TRM_NOT_INIT, geo, trm, lon, lat, x, y); }
bool trm2ll(float x, float y, float& lon, float& lat) { return convert("TRM2LL", T, TRM_NOT_INIT2, trm, geo, x, y, lon, lat); }
bool utm2trm(float u, float v, int zone, float& x, float& y) { return convert("UTM2TRM", T, NOT_INIT, utm_of(zone), trm, u, v, x, y); }
bool trm2utm(float x, float y, int zone, float& u, float& v) { return convert("TRM2UTM", T, NOT_INIT, trm, utm_of(zone), x, y, u, v); }
bool eqm2trm(float u, float v, float& x, float& y) { return convert("EQM2TRM", T, TRM_NOT_INIT, eqm, trm, u, v, x, y); }
bool trm2eqm(float x, float y, float& u, float& v) { return convert("TRM2EQM", T, TRM_NOT_INIT, trm, eqm, x, y, u, v); }

// Equatorial Mercator routines: EQM2LL alone uses the two-space text; the UTM pair uses the
// generic one.
bool ll2eqm(float lon, float lat, float& x, float& y) { return convert("LL2EQM", E, EQM_NOT_INIT, geo, eqm, lon, lat, x, y); }
bool eqm2ll(float x, float y, float& lon, float& lat) { return convert("EQM2LL", E, EQM_NOT_INIT2, eqm, geo, x, y, lon, lat); }
bool utm2eqm(float u, float v, int zone, float& x, float& y) { return convert("UTM2EQM", E, NOT_INIT, utm_of(zone), eqm, u, v, x, y); }
bool eqm2utm(float x, float y, int zone, float& u, float& v) { return convert("EQM2UTM", E, NOT_INIT, eqm, utm_of(zone), x, y, u, v); }

// Albers has only the geographic pair, both with the generic warning.
bool ll2alb(float lon, float lat, float& x, float& y) { return convert("LL2ALB", A, NOT_INIT, geo, alb, lon, lat, x, y); }
bool alb2ll(float x, float y, float& lon, float& lat) { return convert("ALB2LL", A, NOT_INIT, alb, geo, x, y, lon, lat); }

}  // namespace vanta
