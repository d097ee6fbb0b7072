// Transform: both set-ups made once, then one point at a time through them.
#include "vanta/geo/transform.hpp"

#include <limits>

#include "vanta/geo/internal/conversion.hpp"
#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/report.hpp"
#include "vanta/geo/internal/spheroid.hpp"
#include "vanta/geo/internal/units.hpp"

namespace vanta {

// What a Transform holds: the outcome of its set-up, the unit factors
// (degrees or metres to the systems' own units and back), and the two
// set-ups; for UTM output in zone 0, what each point's set-up needs.
struct Transform::Plan {
  int status = 0;
  int in_system = 0, out_system = 0;
  double factor_in = 1, factor_out = 1;
  bool same = false;  // the same set-up on both sides: units only
  Projection in, out;
  bool utm_by_point = false;
  Ellipsoid out_ellipsoid;
  double out_radius = 0;
  EngineParams out_params{};
};

namespace {

// Degrees for geographic coordinates, metres otherwise.
int caller_unit(int system) { return system == 0 ? 4 : 2; }

int set_up_side(Projection& projection, int system, int zone, EngineParams& params, int code,
                const CurrentSpheroid& spheroid, const EngineReport& report) {
  ProjectionSetup setup{system, zone, params, spheroid.ellipsoid(), spheroid.sphere_radius(), report, code};
  return projection.set_up(setup);
}

// The plan of a conversion, in the order of gtpz0's checks; the first
// failure ends it.
int plan(Transform::Plan& p, int in_system, int in_zone, EngineParams in_params, int out_system, int out_zone,
         EngineParams out_params, int spheroid) {
  const EngineReport report = EngineReport::silent();
  if (in_system < 0 || in_system > ENGINE_MAXSYS) return ENGINE_BAD_INSYS;
  if (out_system < 0 || out_system > ENGINE_MAXSYS) return ENGINE_BAD_IOSYS;
  p.in_system = in_system;
  p.out_system = out_system;
  int status = 0;
  untfz0(caller_unit(in_system), system_unit(in_system), p.factor_in, status, report);
  untfz0(system_unit(out_system), caller_unit(out_system), p.factor_out, status, report);
  // Only one set-up on both sides is an identity.  gtpz0 takes a system
  // and zone met again for the set-up it already holds; a Transform holds
  // both of its set-ups, so two different ones under one zone number are
  // converted like any other pair.
  p.same = in_system == out_system && in_zone == out_zone && in_zone > 0 &&
           (in_system == 1 || in_params == out_params);
  if (p.same) return 0;

  if (spheroid > 21 && (takes_spheroid(in_system) || takes_spheroid(out_system))) return ENGINE_BAD_SPHEROID;
  CurrentSpheroid figure;
  int sphere = spheroid;
  if (in_system != 0) {
    if (in_zone < 61 && in_system != 1) return ENGINE_BAD_INZONE;
    if (in_system == 1) {
      utm_input_elements(figure, sphere, in_zone, in_params, report);
    } else if (takes_spheroid(in_system)) {
      figure.set(sphere, in_params, report);
    }
    if (const int rc = set_up_side(p.in, in_system, in_zone, in_params, spheroid, figure, report); rc != 0) return rc;
  }
  if (out_system == 0) return 0;

  if (out_zone < 61 && out_system != 1) return ENGINE_BAD_IOZONE;
  if (takes_spheroid(out_system)) figure.set(sphere, out_params, report);
  if (out_system == 1) {
    out_params[0] = 0;
    out_params[1] = 0;
    utm_spheroid_elements(figure.ellipsoid(), out_params);
    if (out_zone == 0) {
      p.utm_by_point = true;
      p.out_ellipsoid = figure.ellipsoid();
      p.out_radius = figure.sphere_radius();
      p.out_params = out_params;
      return 0;
    }
  }
  return set_up_side(p.out, out_system, out_zone, out_params, spheroid, figure, report);
}

TransformedPoint failed(int status) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return {nan, nan, status};
}

}  // namespace

Transform::Transform(int in_system, int in_zone, const EngineParams& in_params, int out_system, int out_zone,
                     const EngineParams& out_params, int spheroid) {
  auto p = std::make_shared<Plan>();
  p->status = plan(*p, in_system, in_zone, in_params, out_system, out_zone, out_params, spheroid);
  plan_ = std::move(p);
}

Transform::~Transform() = default;

int Transform::setup_status() const { return plan_->status; }

TransformedPoint Transform::forward(double x, double y) const {
  const Plan& p = *plan_;
  if (p.status != 0) return failed(p.status);
  const EngineReport report = EngineReport::silent();
  EnginePoint work = {x * p.factor_in, y * p.factor_in};
  if (!p.same) {
    if (p.in_system != 0) {
      if (const int rc = inverse_half(p.in, p.in_system, work, report); rc != 0) return failed(rc);
    }
    if (p.out_system != 0) {
      if (const int rc = check_geographic(work, report); rc != 0) return failed(rc);
      const Projection* out = &p.out;
      Projection by_point;
      if (p.utm_by_point) {
        EngineParams params = p.out_params;
        params[0] = work[0];
        params[1] = work[1];
        ProjectionSetup setup{1, 0, params, p.out_ellipsoid, p.out_radius, report};
        if (const int rc = by_point.set_up(setup); rc != 0) return failed(rc);
        out = &by_point;
      }
      EnginePoint projected{};
      if (const int rc = out->forward(p.out_system, work, projected, report); rc != 0) return failed(rc);
      work = projected;
    }
  }
  const TransformedPoint result{work[0] * p.factor_out, work[1] * p.factor_out, 0};
  if (const int rc = check_result(result.x, result.y, report); rc != 0) return failed(rc);
  return result;
}

}  // namespace vanta
