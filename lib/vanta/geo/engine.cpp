// gtpz0: the checks of systems and units and the caches of the last call's
// sides around one conversion on the process-default set-ups.
#include "vanta/geo/engine.hpp"

#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/api_lock.hpp"
#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/geo/internal/conversion.hpp"
#include "vanta/geo/internal/engine.hpp"
#include "vanta/geo/internal/report.hpp"

namespace vanta {

namespace {
// At namespace scope, so that reaching it needs no guard (nothing reads it
// during static initialisation).
DefaultEngine engine;
// Resetting the Geo layer puts a default-constructed engine in place, so its set-ups and side
// caches start over.
const lifecycle::Registration registration{{lifecycle::Layer::Geo, [] { engine = DefaultEngine{}; }}};
}  // namespace

DefaultEngine& default_engine() { return engine; }

// Works on the same spheroid that gtpz0 converts on, so a change made here is seen by the next
// conversion.
int sphdz0(int& code, EngineParams& params) { return engine.spheroid.set(code, params, EngineReport::process()); }

EngineOutcome engine_outcome() {
  const ApiGuard api_guard;
  const EngineSettings& st = engine_settings();
  return {st.last_status, st.last_failed_in_setup, st.last_message};
}

// Returns true and stores the new values when anything differs. Parameters are compared only for
// systems above 2, so for geographic, UTM and state plane a changed array alone is no change.
bool SideCache::update(int new_sphere, int new_system, int new_zone, const EngineParams& new_params) {
  const bool same =
      new_sphere == sphere && new_system == system && new_zone == zone && (new_system <= 2 || new_params == params);
  if (same) return false;
  sphere = new_sphere;
  system = new_system;
  zone = new_zone;
  params = new_params;
  return true;
}

namespace {

void clear_setups(DefaultEngine& e) {
  for (SetupSlot& slot : e.setups) slot.clear();
}

// The checks before the conversion: systems, and the units of sides that
// changed; 0 or gtpz0's status.
int check_call(DefaultEngine& e, int insys, int inzone, const EngineParams& tparin, int inunit, int sphere,
               int iosys, int iozone, const EngineParams& tpario, int iounit, const EngineReport& report) {
  if (insys < 0 || insys > ENGINE_MAXSYS) {
    report.own_message({" ILLEGAL SOURCE REFERENCE SYSTEM CODE = " + fmt_i(insys, 6)});
    return ENGINE_BAD_INSYS;
  }
  if (iosys < 0 || iosys > ENGINE_MAXSYS) {
    report.own_message({" ILLEGAL TARGET REFERENCE SYSTEM CODE = " + fmt_i(iosys, 6)});
    return ENGINE_BAD_IOSYS;
  }
  // A new spheroid code drops every system's set-up. It is compared against each cached side
  // before that side is updated.
  if (sphere != e.input.sphere) clear_setups(e);
  // The range check of 0 to 6 on a unit code runs only when its side changed.
  if (e.input.update(sphere, insys, inzone, tparin) && (inunit < 0 || inunit > 6)) {
    report.own_message({" ILLEGAL SOURCE UNIT CODE = " + fmt_i(inunit, 6)});
    return ENGINE_BAD_INUNIT;
  }
  if (sphere != e.output.sphere) clear_setups(e);
  if (e.output.update(sphere, iosys, iozone, tpario) && (iounit < 0 || iounit > 6)) {
    report.own_message({" ILLEGAL TARGET UNIT CODE = " + fmt_i(iounit, 6)});
    return ENGINE_BAD_IOUNIT;
  }
  return 0;
}

}  // namespace

void gtpz0(const EnginePoint& crdin, int insys, int inzone, const EngineParams& tparin, int inunit,
           int inspher, int ipr, int jpr, int lemsg, int lparm, EnginePoint& crdio, int iosys,
           int iozone, const EngineParams& tpario, int iounit, int ln27, int ln83,
           std::string_view fn27, std::string_view fn83, int length, int& iflg) {
  const ApiGuard api_guard;
  // These message and listing settings are process-wide and are overwritten on each call.
  EngineSettings& settings = engine_settings();
  settings.IPEMSG = ipr;
  settings.IPELUN = lemsg;
  settings.IPPARM = jpr;
  settings.IPPLUN = lparm;
  const EngineReport report = EngineReport::process();
  // The file names rarely change between calls.
  StatePlaneFiles& files = engine.zone_files;
  files.unit27 = ln27;
  files.unit83 = ln83;
  files.record_length = length;
  if (files.path27 != fn27) files.path27.assign(fn27);
  if (files.path83 != fn83) files.path83.assign(fn83);
  ++engine.ITER;
  // Only the first call sets the spheroid to code 0, using a scratch array so that no caller data
  // is touched.
  if (!engine.JFLAG) {
    int clarke = 0;
    EngineParams scratch{};
    engine.spheroid.set(clarke, scratch, report);
    engine.JFLAG = true;
  }

  ConversionResult result;
  result.status =
      check_call(engine, insys, inzone, tparin, inunit, inspher, iosys, iozone, tpario, iounit, report);
  if (result.status == 0) {
    // check_call has put insys and iosys within 0..ENGINE_MAXSYS, so each one indexes its system's
    // set-up slot. The side caches' zones go along so that a failed set-up can forget them.
    ConversionSide in{insys, inzone, inunit, tparin, &engine.setups[static_cast<std::size_t>(insys)],
                      &engine.input.zone};
    ConversionSide out{iosys, iozone, iounit, tpario, &engine.setups[static_cast<std::size_t>(iosys)],
                       &engine.output.zone};
    result = convert_point(crdin, in, out, inspher, {engine.spheroid, report, &files}, crdio);
  }
  iflg = result.status;
  // Reached on every path, including after a failed check, so engine_outcome always describes this
  // call.
  record_outcome(result);
}

}  // namespace vanta
