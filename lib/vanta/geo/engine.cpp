// gtpz0: the two halves of a conversion, the set-up caches and the unit
// conversion around them.
#include "vanta/geo/engine.hpp"

#include <cmath>
#include <limits>

#include "vanta/foundation/fortran_io.hpp"
#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/state_plane.hpp"
#include "vanta/geo/internal/support.hpp"
#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/geo/internal/engine.hpp"

namespace vanta {

namespace {
// At namespace scope, so that reaching it needs no guard (nothing reads it
// during static initialisation).
EngineState state;
}  // namespace

EngineState& engine_state() { return state; }

EngineOutcome engine_outcome() {
  const EngineState& st = engine_state();
  return {st.last_status, st.last_failed_in_setup, st.last_message};
}

namespace {
const lifecycle::Registration registration{{lifecycle::Layer::Geo, [] { engine_state() = EngineState{}; }}};
}  // namespace

namespace {

// Internal unit of each system: radians for geographic, metres otherwise.
int system_unit(int system) { return system == 0 ? 0 : 2; }

// Systems whose set-up takes the current spheroid from the spheroid code.
// UTM does so as well: it must run on the spheroid the caller names.
bool takes_spheroid(int system) { return system == 1 || system > 2; }

// A set-up is due for a projection not set up, for a new zone, and when the
// projection's own record asks for one.
bool setup_due(const EngineState& st, int system, int zone, const EngineParams& params) {
  const int current = st.SWITCH[static_cast<std::size_t>(system)];
  if (current == 0 || zone != current) return true;
  const auto& record = st.records[static_cast<std::size_t>(system)];
  return record && record->stale(params);
}

// Sets projection `system` up for `zone` unless it already is; returns 0 or
// an error code.
int pjinit(int system, int zone, EngineParams& params) {
  EngineState& st = engine_state();
  const auto k = static_cast<std::size_t>(system);
  if (!setup_due(st, system, zone, params)) return 0;
  st.SWITCH[k] = 0;
  const ProjectionEntry* entry = find_projection(system);
  if (!entry) {
    engine_message({pj_error_title(system), " PROJECTION NOT AVAILABLE"});
    return 10 * system + 1;
  }
  ProjectionSetup setup{system, zone, params, st.ellipsoid, st.sphere_radius};
  st.IERROR = 0;
  const int rc = entry->setup(setup, st.records[k]);
  if (rc != 0) {
    st.records[k].reset();
    return rc;
  }
  st.SWITCH[k] = setup.zone;
  return 0;
}

// pjinit for one side of a conversion; a failed set-up forgets the side's
// cached zone, so that the next call with the same side sets it up again.
int setup_side(int system, int zone, EngineParams& params, int& cached_zone) {
  const int rc = pjinit(system, zone, params);
  if (rc != 0) cached_zone = EngineState::NONE;
  return rc;
}

// Runs the projection routine of `system` in one direction.
int project(int system, bool inverse, const EnginePoint& in, EnginePoint& out) {
  EngineState& st = engine_state();
  const auto k = static_cast<std::size_t>(system);
  const ProjectionEntry* entry = find_projection(system);
  if (!entry) return 10 * system + 1;
  if (st.SWITCH[k] == 0 || !st.records[k]) {
    engine_message({pj_error_title(system), " PROJECTION WAS NOT INITIALIZED"});
    return inverse ? entry->inverse_not_set : entry->forward_not_set;
  }
  st.IERROR = 0;
  const int rc = (inverse ? entry->inverse : entry->forward)(*st.records[k], in, out);
  st.IERROR = rc;
  return rc;
}

// UTM set-ups read A and ES from elements 14 and 15.
void utm_spheroid_elements(EngineParams& params) {
  const Ellipsoid& el = engine_state().ellipsoid;
  params[13] = el.A;
  params[14] = el.ES;
}

// The input side of UTM: the spheroid from the code, without touching
// elements 1 and 2, which carry the point whose zone zone 0 takes
// (longitude in radians; a negative latitude picks the south).  With a
// negative code those elements are the spheroid's axes, and element 1 = 0
// marks no point: zone 0 then has no point to take its zone from, which
// the set-up refuses as an illegal zone.  Other zones set the elements to
// a point of the zone (packed degrees; the set-up does not read them).
void utm_input_elements(int& sphere, int zone, EngineParams& params) {
  EngineParams axes = params;
  sphdz0(sphere, axes);
  if (zone != 0) {
    params[0] = pack_degrees(6.0 * zone - 183.0);
    params[1] = pack_degrees(zone < 0 ? -40.0 : 40.0);
  } else if (sphere < 0 || params[0] == 0) {
    params[0] = std::numeric_limits<double>::quiet_NaN();
  }
  utm_spheroid_elements(params);
}

// A geographic point the forward projections can work with: finite, the
// latitude within the poles (a degree value of exactly 90 converts to a
// hair above pi/2).
bool geographic_point_valid(const EnginePoint& p) {
  return std::isfinite(p[0]) && std::fabs(p[1]) <= HALF_PI + EPSLN;
}

// Tests one side's cache; a new side is remembered and its unit tested.
bool side_changed(int sphere, int system, int zone, const EngineParams& params, int& csp, int& cpj,
                  int& czn, EngineParams& cpar) {
  const bool same = sphere == csp && system == cpj && zone == czn && (system <= 2 || params == cpar);
  if (same) return false;
  csp = sphere;
  cpj = system;
  czn = zone;
  cpar = params;
  return true;
}

}  // namespace

void gtpz0(const EnginePoint& crdin, int insys, int inzone, const EngineParams& tparin, int inunit,
           int inspher, int ipr, int jpr, int lemsg, int lparm, EnginePoint& crdio, int iosys,
           int iozone, const EngineParams& tpario, int iounit, int ln27, int ln83,
           std::string_view fn27, std::string_view fn83, int length, int& iflg) {
  EngineState& st = engine_state();
  // Records the outcome whichever way the call ends.
  struct Outcome {
    EngineState& st;
    const int& status;
    bool at_point = false;  // a projection routine has taken the point
    ~Outcome() {
      st.last_status = status;
      st.last_failed_in_setup = status != 0 && (!at_point || status == ENGINE_BAD_SPHEROID);
    }
  } outcome{st, iflg};
  st.IPEMSG = ipr;
  st.IPELUN = lemsg;
  st.IPPARM = jpr;
  st.IPPLUN = lparm;
  st.ISYS = insys;
  // The file names rarely change between calls.
  st.spcs.spheroid = inspher;
  st.spcs.unit27 = ln27;
  st.spcs.unit83 = ln83;
  st.spcs.record_length = length;
  if (st.spcs.path27 != fn27) st.spcs.path27.assign(fn27);
  if (st.spcs.path83 != fn83) st.spcs.path83.assign(fn83);
  ++st.ITER;
  if (!st.JFLAG) {
    int clarke = 0;
    EngineParams scratch{};
    sphdz0(clarke, scratch);
    st.JFLAG = true;
  }
  iflg = 0;

  if (insys < 0 || insys > ENGINE_MAXSYS) {
    engine_own_message({" ILLEGAL SOURCE REFERENCE SYSTEM CODE = " + fmt_i(insys, 6)});
    iflg = ENGINE_BAD_INSYS;
    return;
  }
  if (iosys < 0 || iosys > ENGINE_MAXSYS) {
    engine_own_message({" ILLEGAL TARGET REFERENCE SYSTEM CODE = " + fmt_i(iosys, 6)});
    iflg = ENGINE_BAD_IOSYS;
    return;
  }

  int sphere = inspher;
  EngineParams pin = tparin;
  EngineParams pout = tpario;

  if (sphere != st.INSP) st.SWITCH.fill(0);
  if (side_changed(sphere, insys, inzone, pin, st.INSP, st.INPJ, st.INZN, st.PDIN) &&
      (inunit < 0 || inunit > 6)) {
    engine_own_message({" ILLEGAL SOURCE UNIT CODE = " + fmt_i(inunit, 6)});
    iflg = ENGINE_BAD_INUNIT;
    return;
  }
  if (sphere != st.IOSP) st.SWITCH.fill(0);
  if (side_changed(sphere, iosys, iozone, pout, st.IOSP, st.IOPJ, st.IOZN, st.PDIO) &&
      (iounit < 0 || iounit > 6)) {
    engine_own_message({" ILLEGAL TARGET UNIT CODE = " + fmt_i(iounit, 6)});
    iflg = ENGINE_BAD_IOUNIT;
    return;
  }

  // The legal unit of a state plane zone; without one unit 6 stays and
  // fails as a unit without factors.
  if (inunit == 6 && insys == 2) inunit = state_plane_legal_unit(sphere, inzone);
  if (iounit == 6 && iosys == 2) iounit = state_plane_legal_unit(sphere, iozone);

  double factor_in = 1.0, factor_out = 1.0;
  int status = 0;
  untfz0(inunit, system_unit(insys), factor_in, status);
  if (status != 0) {
    iflg = ENGINE_INCONSISTENT_IN;
    return;
  }
  EnginePoint work = {crdin[0] * factor_in, crdin[1] * factor_in};
  untfz0(system_unit(iosys), iounit, factor_out, status);
  if (status != 0) {
    iflg = ENGINE_INCONSISTENT_OUT;
    return;
  }

  // A computed point that is not a finite number is a failure; a spheroid
  // code above 21 has been replaced by Clarke 1866 (sphdz0's message says
  // so) and the point is handed back computed on it, with the status that
  // tells.
  const bool bad_spheroid = inspher > 21;
  bool used_spheroid = false;
  const auto finish = [&](double x, double y) {
    outcome.at_point = true;
    crdio = {x, y};
    if (!std::isfinite(x) || !std::isfinite(y)) {
      engine_own_message({" POINT CANNOT BE CONVERTED: THE RESULT IS NOT A FINITE NUMBER"});
      iflg = ENGINE_BAD_POINT;
    } else if (bad_spheroid && used_spheroid) {
      iflg = ENGINE_BAD_SPHEROID;
    }
  };

  if (insys == iosys && inzone == iozone && inzone > 0) {
    finish(work[0] * factor_out, work[1] * factor_out);
    return;
  }

  // Inverse half: the input system to geographic radians.
  if (insys != 0) {
    if (inzone < 61 && insys != 1) {
      engine_own_message({" ILLEGAL SOURCE ZONE NUMBER = " + fmt_i(inzone, 6)});
      iflg = ENGINE_BAD_INZONE;
      return;
    }
    if (insys == 1) {
      utm_input_elements(sphere, inzone, pin);
      used_spheroid = true;
    } else if (takes_spheroid(insys)) {
      sphdz0(sphere, pin);
      used_spheroid = true;
    }
    if (const int rc = setup_side(insys, inzone, pin, st.INZN); rc != 0) {
      iflg = rc;
      return;
    }
    EnginePoint geo{};
    outcome.at_point = true;
    iflg = project(insys, true, work, geo);
    if (iflg != 0) return;
    geo[0] = adjlz0(geo[0]);
    work = geo;
  }
  if (iosys == 0) {
    finish(work[0] * factor_out, work[1] * factor_out);
    return;
  }

  // Forward half: geographic radians to the output system.
  if (iozone < 61 && iosys != 1) {
    engine_own_message({" ILLEGAL TARGET ZONE NUMBER = " + fmt_i(iozone, 6)});
    iflg = ENGINE_BAD_IOZONE;
    return;
  }
  if (!geographic_point_valid(work)) {
    outcome.at_point = true;
    engine_own_message({" POINT OUTSIDE THE GEOGRAPHIC DOMAIN: LONGITUDE =" + fmt_e(work[0], 25, 16) +
                        "   LATITUDE =" + fmt_e(work[1], 25, 16)});
    iflg = ENGINE_BAD_POINT;
    return;
  }
  if (takes_spheroid(iosys)) {
    sphdz0(sphere, pout);
    used_spheroid = true;
  }
  if (iosys == 1) {
    pout[0] = work[0];
    pout[1] = work[1];
    utm_spheroid_elements(pout);
  }
  if (const int rc = setup_side(iosys, iozone, pout, st.IOZN); rc != 0) {
    iflg = rc;
    return;
  }
  EnginePoint projected{};
  outcome.at_point = true;
  iflg = project(iosys, false, work, projected);
  if (iflg != 0) return;
  finish(projected[0] * factor_out, projected[1] * factor_out);
}

}  // namespace vanta
