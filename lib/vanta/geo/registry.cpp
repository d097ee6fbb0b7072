// The registry of projections: one row per reference system that has one.
// A new projection is one new file under projections/ and one row here.
#include <algorithm>

#include "vanta/geo/projection.hpp"

namespace vanta {

// Each projection file defines its set-up, forward and inverse.
int utm_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int utm_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int utm_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int state_plane_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int state_plane_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int state_plane_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int albers_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int albers_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int albers_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int lambert_conformal_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int lambert_conformal_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int lambert_conformal_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int mercator_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int mercator_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int mercator_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int polar_stereographic_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int polar_stereographic_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int polar_stereographic_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int transverse_mercator_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int transverse_mercator_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int transverse_mercator_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int polyconic_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int polyconic_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int polyconic_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int equidistant_conic_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int equidistant_conic_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int equidistant_conic_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int oblique_mercator_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int oblique_mercator_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int oblique_mercator_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int space_oblique_mercator_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int space_oblique_mercator_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int space_oblique_mercator_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int alaska_conformal_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int alaska_conformal_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);
int alaska_conformal_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out);

namespace {

constexpr ProjectionEntry REGISTRY[] = {
    {1, "U T M", utm_setup, utm_forward, utm_inverse, 13, 14},
    {2, "STATE PLANE", state_plane_setup, state_plane_forward, state_plane_inverse, 23, 25},
    {3, "ALBERS CONICAL EQUAL-AREA", albers_setup, albers_forward, albers_inverse, 33, 34},
    {4, "LAMBERT CONFORMAL CONIC", lambert_conformal_setup, lambert_conformal_forward,
     lambert_conformal_inverse, 43, 45},
    {5, "MERCATOR", mercator_setup, mercator_forward, mercator_inverse, 52, 54},
    {6, "POLAR STEREOGRAPHIC", polar_stereographic_setup, polar_stereographic_forward,
     polar_stereographic_inverse, 62, 63},
    {7, "POLYCONIC", polyconic_setup, polyconic_forward, polyconic_inverse, 72, 73},
    {8, "EQUIDISTANT CONIC", equidistant_conic_setup, equidistant_conic_forward, equidistant_conic_inverse, 83,
     84},
    {9, "TRANSVERSE MERCATOR", transverse_mercator_setup, transverse_mercator_forward,
     transverse_mercator_inverse, 92, 94},
    {20, "OBLIQUE MERCATOR 'HOTINE'", oblique_mercator_setup, oblique_mercator_forward, oblique_mercator_inverse,
     204, 206},
    {22, "SPACE OBL. MERCATOR", space_oblique_mercator_setup, space_oblique_mercator_forward,
     space_oblique_mercator_inverse, 222, 224},
    {23, "MOD. STEREOGRAPHIC CONFORMAL PROJECTION, ALASKA", alaska_conformal_setup, alaska_conformal_forward,
     alaska_conformal_inverse, 232, 234},
};

}  // namespace

std::span<const ProjectionEntry> projection_registry() { return REGISTRY; }

const ProjectionEntry* find_projection(int system) {
  const auto it = std::find_if(std::begin(REGISTRY), std::end(REGISTRY),
                               [system](const ProjectionEntry& e) { return e.system == system; });
  return it == std::end(REGISTRY) ? nullptr : &*it;
}

}  // namespace vanta
