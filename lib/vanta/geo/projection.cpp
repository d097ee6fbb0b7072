// Projection set-ups and the slots that keep them between conversions.
#include "vanta/geo/internal/projection.hpp"

#include "vanta/geo/internal/report.hpp"

namespace vanta {

double sphere_only_radius(const ProjectionSetup& setup) {
  return setup.sphere_radius > 0 ? setup.sphere_radius : setup.ellipsoid.A;
}

int Projection::set_up(ProjectionSetup& setup) {
  reset();
  const ProjectionEntry* entry = find_projection(setup.system);
  if (!entry) {
    setup.report.message({pj_error_title(setup.system), " PROJECTION NOT AVAILABLE"});
    return 10 * setup.system + 1;
  }
  std::unique_ptr<ProjectionConstants> record;
  if (const int rc = entry->setup(setup, record); rc != 0) return rc;
  entry_ = entry;
  record_ = std::move(record);
  zone_ = setup.zone;
  return 0;
}

namespace {

int not_set(int system, bool inverse, const EngineReport& report) {
  const ProjectionEntry* entry = find_projection(system);
  if (!entry) return 10 * system + 1;
  report.message({pj_error_title(system), " PROJECTION WAS NOT INITIALIZED"});
  return inverse ? entry->inverse_not_set : entry->forward_not_set;
}

}  // namespace

int Projection::forward(int system, const EnginePoint& in, EnginePoint& out, const EngineReport& report) const {
  if (!record_ || entry_->system != system) return not_set(system, false, report);
  return entry_->forward(*record_, in, out, report);
}

int Projection::inverse(int system, const EnginePoint& in, EnginePoint& out, const EngineReport& report) const {
  if (!record_ || entry_->system != system) return not_set(system, true, report);
  return entry_->inverse(*record_, in, out, report);
}

bool SetupSlot::due(int zone, int sphere, const EngineParams& params) const {
  const int current = projection_.zone();
  if (current == 0 || zone != current || sphere != sphere_) return true;
  return projection_.record()->stale(params);
}

int SetupSlot::obtain(ProjectionSetup& setup, int sphere) {
  if (!due(setup.zone, sphere, setup.params)) return 0;
  sphere_ = sphere;
  return projection_.set_up(setup);
}

}  // namespace vanta
