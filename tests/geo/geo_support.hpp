// Helpers of the projection tests: engine calls in degrees and metres, and
// the independent reference library.
#pragma once

#include <proj.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "vanta/geo/engine.hpp"

namespace vanta::test {

inline constexpr double DEG = 0.017453292519943295;

// Difference of two longitudes in degrees, reduced to [-180, 180].
inline double lon_diff(double a, double b) { return std::remainder(a - b, 360.0); }

// Packed angle of whole or fractional degrees (exact for the values used).
inline double packed(double degrees) {
  const double d = std::trunc(degrees);
  const double m = (degrees - d) * 60.0;
  const double wm = std::trunc(m);
  return d * 1000000.0 + wm * 1000.0 + (m - wm) * 60.0;
}

// Engine parameters from named values (angles in degrees).
struct ProjParams {
  double a1 = 0, a2 = 0;  // elements 1, 2 (explicit spheroid)
  double e3 = 0;          // element 3 as given (standard parallel packed by caller, or scale)
  double e4 = 0;
  double lon0 = 0, lat0 = 0;
  double x0 = 0, y0 = 0;
};

inline EngineParams params_of(const ProjParams& p) {
  EngineParams e{};
  e[0] = p.a1;
  e[1] = p.a2;
  e[2] = p.e3;
  e[3] = p.e4;
  e[4] = packed(p.lon0);
  e[5] = packed(p.lat0);
  e[6] = p.x0;
  e[7] = p.y0;
  return e;
}

struct EngineResult {
  int status = 0;
  double x = 0, y = 0;
};

// Geographic degrees to system `sys` metres.
inline EngineResult to_projection(int sys, int zone, const EngineParams& params, int sphere, double lon,
                                  double lat, int msgunit = 6) {
  EngineResult r;
  EnginePoint out{0, 0};
  gtpz0({lon, lat}, 0, 0, EngineParams{}, 4, sphere, 0, 1, msgunit, msgunit, out, sys, zone, params, 2, 0,
        0, "", "", 0, r.status);
  r.x = out[0];
  r.y = out[1];
  return r;
}

// System `sys` metres to geographic degrees.
inline EngineResult to_geographic(int sys, int zone, const EngineParams& params, int sphere, double x,
                                  double y, int msgunit = 6) {
  EngineResult r;
  EnginePoint out{0, 0};
  gtpz0({x, y}, sys, zone, params, 2, sphere, 0, 1, msgunit, msgunit, out, 0, 0, EngineParams{}, 4, 0, 0,
        "", "", 0, r.status);
  r.x = out[0];
  r.y = out[1];
  return r;
}

// A projection of the reference library from its definition text.
class RefProjection {
 public:
  explicit RefProjection(const std::string& definition) {
    ctx_ = proj_context_create();
    pj_ = proj_create(ctx_, definition.c_str());
    if (!pj_) {
      proj_context_destroy(ctx_);
      throw std::runtime_error("reference projection refused: " + definition);
    }
  }
  ~RefProjection() {
    proj_destroy(pj_);
    proj_context_destroy(ctx_);
  }
  RefProjection(const RefProjection&) = delete;
  RefProjection& operator=(const RefProjection&) = delete;

  std::array<double, 2> forward(double lon_deg, double lat_deg) const {
    const PJ_COORD c = proj_trans(pj_, PJ_FWD, proj_coord(lon_deg * DEG, lat_deg * DEG, 0, 0));
    return {c.xy.x, c.xy.y};
  }
  std::array<double, 2> inverse(double x, double y) const {
    const PJ_COORD c = proj_trans(pj_, PJ_INV, proj_coord(x, y, 0, 0));
    return {c.lp.lam / DEG, c.lp.phi / DEG};
  }

 private:
  PJ_CONTEXT* ctx_ = nullptr;
  PJ* pj_ = nullptr;
};

}  // namespace vanta::test
