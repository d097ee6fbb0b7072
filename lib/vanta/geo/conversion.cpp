// One point through the two halves of a conversion.
#include "vanta/geo/internal/conversion.hpp"

#include <cmath>
#include <limits>

#include "vanta/foundation/fortran_io.hpp"
#include "vanta/geo/internal/angles.hpp"
#include "vanta/geo/internal/state_plane.hpp"
#include "vanta/geo/internal/units.hpp"

namespace vanta {

// Copies the ellipsoid's A and ES into elements 13 and 14, the last two of the 15, so the UTM
// side's parameter array carries its spheroid.
void utm_spheroid_elements(const Ellipsoid& el, EngineParams& params) {
  params[13] = el.A;
  params[14] = el.ES;
}

int utm_input_elements(CurrentSpheroid& spheroid, int& sphere, int zone, EngineParams& params,
                       const EngineReport& report) {
  // set takes its array by reference; handing it a copy keeps whatever it writes out of params.
  EngineParams axes = params;
  const int status = spheroid.set(sphere, axes, report);
  if (zone != 0) {
    // A nonzero zone gives the central meridian 6*zone-183 degrees, packed: zone 17 gives -81. The
    // zone's sign picks the latitude, -40 for a negative zone and 40 otherwise.
    params[0] = pack_degrees(6.0 * zone - 183.0);
    params[1] = pack_degrees(zone < 0 ? -40.0 : 40.0);
  } else if (sphere < 0 || params[0] == 0) {
    // With zone 0, a negative sphere code or an element 0 of 0 leaves element 0 NaN; otherwise the
    // caller's element 0 stays.
    params[0] = std::numeric_limits<double>::quiet_NaN();
  }
  utm_spheroid_elements(spheroid.ellipsoid(), params);
  return status;
}

int inverse_half(const Projection& in, int system, EnginePoint& work, const EngineReport& report) {
  EnginePoint geo{};
  // On failure work keeps its input and the projection's code is returned; on success the
  // longitude goes through adjlz0 into [-pi, pi] before it replaces work.
  if (const int rc = in.inverse(system, work, geo, report); rc != 0) return rc;
  work = {adjlz0(geo[0]), geo[1]};
  return 0;
}

int outside_geographic_domain(const EnginePoint& p, const EngineReport& report) {
  report.own_message({" POINT OUTSIDE THE GEOGRAPHIC DOMAIN: LONGITUDE =" + fmt_e(p[0], 25, 16) +
                      "   LATITUDE =" + fmt_e(p[1], 25, 16)});
  return ENGINE_BAD_POINT;
}

int result_not_finite(const EngineReport& report) {
  report.own_message({" POINT CANNOT BE CONVERTED: THE RESULT IS NOT A FINITE NUMBER"});
  return ENGINE_BAD_POINT;
}

namespace {

// Sets one side up in its slot; a failed set-up forgets the side's cached
// zone.
int setup_side(ConversionSide& side, int sphere, int inspher, const ConversionContext& context) {
  // Nothing is redone when the slot has no new set-up due for this zone, spheroid code and
  // parameters.
  if (!side.slot->due(side.zone, sphere, side.params)) return 0;
  ProjectionSetup setup{side.system,
                        side.zone,
                        side.params,
                        context.spheroid.ellipsoid(),
                        context.spheroid.sphere_radius(),
                        context.report,
                        inspher,
                        context.zone_files};
  const int rc = side.slot->renew(setup, sphere);
  // Forgetting the cached zone makes the next gtpz0 call see this side as changed, so its unit
  // check runs again.
  if (rc != 0 && side.cached_zone) *side.cached_zone = NONE_CACHED;
  return rc;
}

}  // namespace

ConversionResult convert_point(const EnginePoint& crdin, ConversionSide& in, ConversionSide& out, int inspher,
                               const ConversionContext& context, EnginePoint& crdio) {
  const EngineReport& report = context.report;
  int sphere = inspher;
  ConversionResult result;

  // The legal unit of a state plane zone; without one unit 6 stays and
  // fails as a unit without factors.
  if (in.unit == 6 && in.system == 2) in.unit = state_plane_legal_unit(sphere, in.zone);
  if (out.unit == 6 && out.system == 2) out.unit = state_plane_legal_unit(sphere, out.zone);

  double factor_in = 1.0, factor_out = 1.0;
  int status = 0;
  // factor_in converts from the caller's input unit to the input system's unit, and both
  // coordinates are scaled before any projection; factor_out goes from the output system's unit to
  // the caller's output unit.
  untfz0(in.unit, system_unit(in.system), factor_in, status, report);
  if (status != 0) return {ENGINE_INCONSISTENT_IN, false};
  EnginePoint work = {crdin[0] * factor_in, crdin[1] * factor_in};
  untfz0(system_unit(out.system), out.unit, factor_out, status, report);
  if (status != 0) return {ENGINE_INCONSISTENT_OUT, false};

  // A computed point that is not a finite number is a failure; a spheroid
  // code above 21 has been replaced by Clarke 1866 (sphdz0's message says
  // so) and the point is handed back computed on it, with the status that
  // tells.
  const bool bad_spheroid = inspher > 21;
  bool used_spheroid = false;
  const auto finish = [&](double x, double y) {
    result.at_point = true;
    crdio = {x, y};
    if (const int rc = check_result(x, y, report); rc != 0) {
      result.status = rc;
    } else if (bad_spheroid && used_spheroid) {
      result.status = ENGINE_BAD_SPHEROID;
    }
    return result;
  };

  // The same system and the same positive zone on both sides need no projection: the point is only
  // rescaled by factor_in and then factor_out.
  if (in.system == out.system && in.zone == out.zone && in.zone > 0)
    return finish(work[0] * factor_out, work[1] * factor_out);

  // Inverse half: the input system to geographic radians.
  if (in.system != 0) {
    // Every system but UTM (1) needs a zone of 61 or more; UTM takes its zone as given.
    if (in.zone < 61 && in.system != 1) {
      report.own_message({" ILLEGAL SOURCE ZONE NUMBER = " + fmt_i(in.zone, 6)});
      return {ENGINE_BAD_INZONE, false};
    }
    if (in.system == 1) {
      utm_input_elements(context.spheroid, sphere, in.zone, in.params, report);
      used_spheroid = true;
    } else if (takes_spheroid(in.system)) {
      context.spheroid.set(sphere, in.params, report);
      used_spheroid = true;
    }
    if (const int rc = setup_side(in, sphere, inspher, context); rc != 0) return {rc, false};
    // at_point is set before the inverse runs, so a failure inside the projection counts as the
    // point's, not the set-up's.
    result.at_point = true;
    if (const int rc = inverse_half(in.slot->projection(), in.system, work, report); rc != 0)
      return {rc, true};
  }
  // Geographic output is the inverse half's radians, or the scaled input itself when that was
  // geographic, scaled to the output unit.
  if (out.system == 0) return finish(work[0] * factor_out, work[1] * factor_out);

  // Forward half: geographic radians to the output system.
  if (out.zone < 61 && out.system != 1) {
    report.own_message({" ILLEGAL TARGET ZONE NUMBER = " + fmt_i(out.zone, 6)});
    return {ENGINE_BAD_IOZONE, result.at_point};
  }
  if (const int rc = check_geographic(work, report); rc != 0) return {rc, true};
  if (takes_spheroid(out.system)) {
    context.spheroid.set(sphere, out.params, report);
    used_spheroid = true;
  }
  if (out.system == 1) {
    // A UTM output side gets the geographic point itself in elements 0 and 1, and the spheroid in
    // 13 and 14, before its set-up.
    out.params[0] = work[0];
    out.params[1] = work[1];
    utm_spheroid_elements(context.spheroid.ellipsoid(), out.params);
  }
  // A failed output set-up reports at_point as the inverse half left it: true once an input
  // projection has taken the point.
  if (const int rc = setup_side(out, sphere, inspher, context); rc != 0) return {rc, result.at_point};
  EnginePoint projected{};
  result.at_point = true;
  if (const int rc = out.slot->projection().forward(out.system, work, projected, report); rc != 0)
    return {rc, true};
  return finish(projected[0] * factor_out, projected[1] * factor_out);
}

}  // namespace vanta
