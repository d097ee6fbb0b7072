// Projection set-ups and the slots that keep them between conversions.
#include "vanta/geo/internal/projection.hpp"

#include "vanta/geo/internal/report.hpp"

namespace vanta {

// The set-up's sphere radius when it is positive; zero or negative falls back to the ellipsoid's
// A.
double sphere_only_radius(const ProjectionSetup& setup) {
  return setup.sphere_radius > 0 ? setup.sphere_radius : setup.ellipsoid.A;
}

int Projection::set_up(ProjectionSetup& setup) {
  // Reset first, so a failed set-up leaves the slot empty rather than holding the previous
  // projection.
  reset();
  const ProjectionEntry* entry = find_projection(setup.system);
  if (!entry) {
    setup.report.message({pj_error_title(setup.system), " PROJECTION NOT AVAILABLE"});
    // For an unknown system, e.g. system 7, the code is 71.
    return 10 * setup.system + 1;
  }
  std::unique_ptr<ProjectionConstants> record;
  if (const int rc = entry->setup(setup, record); rc != 0) return rc;
  entry_ = entry;
  record_ = std::move(record);
  zone_ = setup.zone;
  return 0;
}

int Projection::not_set(int system, bool inverse, const EngineReport& report) {
  const ProjectionEntry* entry = find_projection(system);
  // An unknown system returns 10 * system + 1 and logs nothing.
  if (!entry) return 10 * system + 1;
  report.message({pj_error_title(system), " PROJECTION WAS NOT INITIALIZED"});
  return inverse ? entry->inverse_not_set : entry->forward_not_set;
}

int SetupSlot::renew(ProjectionSetup& setup, int sphere) {
  // The sphere is recorded before the set-up runs and is kept even when the set-up fails.
  sphere_ = sphere;
  return projection_.set_up(setup);
}

}  // namespace vanta
