// The spheroid table and the spheroid set-up.
#include "vanta/geo/internal/spheroid.hpp"

#include <array>
#include <cmath>

#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/internal/failure.hpp"
#include "vanta/geo/internal/series.hpp"

namespace vanta {
namespace {

// Semi-major and semi-minor axes of the standard spheroids, metres.
constexpr std::array<double, 22> AXIS = {
    6378206.4, 6378249.145, 6377397.155, 6378157.5, 6378388.0, 6378135.0,
    6377276.3452, 6378145.0, 6378137.0, 6377563.396, 6377304.063, 6377340.189,
    6378137.0, 6378155.0, 6378160.0, 6378245.0, 6378270.0, 6378166.0,
    6378150.0, 6370997.0, 6370000.0, 6371200.0};
constexpr std::array<double, 22> BXIS = {
    6356583.8, 6356514.86955, 6356078.96284, 6356772.2, 6356911.94613, 6356750.519915,
    6356075.4133, 6356759.769356, 6356752.31414, 6356256.91, 6356103.039, 6356034.448,
    6356752.314245, 6356773.3205, 6356774.719, 6356863.0188, 6356794.343479, 6356784.283666,
    6356768.337303, 6370997.0, 6370000.0, 6371200.0};

// Radius the sphere-only projections use on a standard ellipsoid.
constexpr double NOMINAL_RADIUS = 6370000.0;

}  // namespace

void derive_spheroid_terms(Ellipsoid& el) {
  // E4 is derived from E, not ES, so E has to be set first.
  el.E = std::sqrt(el.ES);
  el.E0 = e0fnz0(el.ES);
  el.E1 = e1fnz0(el.ES);
  el.E2 = e2fnz0(el.ES);
  el.E3 = e3fnz0(el.ES);
  el.E4 = e4fnz0(el.E);
}

void CurrentSpheroid::derive_terms() {
  // The terms are recomputed only when ES differs from the last ES derived. Otherwise the cached
  // terms are copied unchanged.
  if (terms_es_ != el_.ES) {
    terms_es_ = el_.ES;
    terms_.ES = el_.ES;
    derive_spheroid_terms(terms_);
  }
  el_.E = terms_.E;
  el_.E0 = terms_.E0;
  el_.E1 = terms_.E1;
  el_.E2 = terms_.E2;
  el_.E3 = terms_.E3;
  el_.E4 = terms_.E4;
}

int CurrentSpheroid::change(int& code, EngineParams& params, const EngineReport& report) {
  int status = 0;
  const auto table_entry = [&](int k) {
    el_.A = AXIS[static_cast<std::size_t>(k)];
    const double b = BXIS[static_cast<std::size_t>(k)] / el_.A;
    // ES comes from the axis ratio. For code 8, b = 6356752.31414/6378137, so ES ≈ 0.0066944.
    el_.ES = 1.0 - b * b;
    // Only a true sphere (equal axes, codes 19 to 21) gives its own radius to the sphere-only
    // projections. Ellipsoids give NOMINAL_RADIUS.
    sphere_radius_ = el_.ES == 0.0 ? el_.A : NOMINAL_RADIUS;
  };
  if (code < 0) {
    // NONE is recorded so that a later standard code always reloads the table.
    code_ = NONE;
    const double p1 = std::fabs(params[0]);
    const double p2 = std::fabs(params[1]);
    if (p1 > 0 && p2 > 0) {
      el_.A = p1;
      // A second value of at most 1 is taken as the eccentricity squared, and a larger one as the
      // minor axis. 6378137 with 6356752.31414 gives ES ≈ 0.0066944.
      el_.ES = p2 <= 1.0 ? p2 : 1.0 - (p2 / p1) * (p2 / p1);
      sphere_radius_ = 0;
    } else if (p1 > 0) {
      el_.A = p1;
      el_.ES = 0;
      sphere_radius_ = p1;
    } else if (p2 > 0) {
      table_entry(0);
      sphere_radius_ = 0;
    } else {
      table_entry(0);
    }
  } else if (code > 21 || code != code_) {
    if (code > 21) {
      report.message({engine_error_heading("SPHDZ0:  SPHEROID CODE OF") + fmt_i(code, 5) + " RESET TO 0"});
      status = ENGINE_BAD_SPHEROID;
      code = 0;
    }
    table_entry(code);
    code_ = code;
  }
  derive_terms();
  // Parameters 0 and 1 are overwritten with A and ES, so callers see the figure actually used.
  params[0] = el_.A;
  params[1] = el_.ES;
  return status;
}

void EllipsoidalTerms::take_spheroid(const Ellipsoid& el) {
  A = el.A;
  E = el.E;
  ES = el.ES;
  E0 = el.E0;
  E1 = el.E1;
  E2 = el.E2;
  E3 = el.E3;
  E4 = el.E4;
  // The conformal series depends only on E, copied just above.
  conformal = ConformalSeries::of(E);
}

void EllipsoidalTerms::take_false_origin(const EngineParams& p) {
  X0 = p[6];
  Y0 = p[7];
}

void EllipsoidalTerms::report(EngineParams& p) const {
  p[0] = A;
  p[1] = ES;
}

}  // namespace vanta
