// Map transforms through the C API: a vanta_transform is a vanta::Transform.
#include <algorithm>

#include "vanta/capi/internal/boundary.hpp"
#include "vanta/geo/engine.hpp"
#include "vanta/geo/transform.hpp"
#include "vanta/vanta.h"

// The C handle wraps one vanta::Transform; it is made only by vanta_transform_new and released by
// vanta_transform_free.
struct vanta_transform {
  vanta::Transform transform;
};

namespace {

// A C parameter array (NULL: all zero) as the engine's.
vanta::EngineParams params_in(const double* params) {
  // Value-initialised, so a NULL array gives all zeros; a non-NULL array is read for exactly
  // ENGINE_NPARMS doubles.
  vanta::EngineParams p{};
  if (params) std::copy(params, params + vanta::ENGINE_NPARMS, p.begin());
  return p;
}

}  // namespace

using vanta::capi::guarded;

extern "C" {

vanta_transform* vanta_transform_new(int in_system, int in_zone, const double in_params[VANTA_ENGINE_NPARMS],
                                     int out_system, int out_zone, const double out_params[VANTA_ENGINE_NPARMS],
                                     int spheroid) {
  // NULL is the value handed to guarded for this pointer result.
  return guarded("vanta_transform_new", static_cast<vanta_transform*>(nullptr), [&] {
    return new vanta_transform{vanta::Transform(in_system, in_zone, params_in(in_params), out_system, out_zone,
                                                params_in(out_params), spheroid)};
  });
}

int vanta_transform_setup_status(const vanta_transform* transform) {
  // A NULL handle gives -1 without entering guarded, the same value guarded is handed.
  if (!transform) return -1;
  return guarded("vanta_transform_setup_status", -1, [&] { return transform->transform.setup_status(); });
}

int vanta_transform_point(const vanta_transform* transform, double x, double y, double* out_x, double* out_y) {
  if (!transform) return -1;
  return guarded("vanta_transform_point", -1, [&] {
    const vanta::TransformedPoint p = transform->transform.forward(x, y);
    // Either output pointer may be NULL; the status is returned whether or not the coordinates are
    // stored.
    if (out_x) *out_x = p.x;
    if (out_y) *out_y = p.y;
    return p.status;
  });
}

// Deleting NULL does nothing, so a NULL handle is accepted.
void vanta_transform_free(vanta_transform* transform) { delete transform; }

}  // extern "C"
