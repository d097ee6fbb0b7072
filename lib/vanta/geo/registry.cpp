// The registry of projections: one row per reference system that has one.
// A new projection is one new file under projections/ and one row here.
#include <array>

#include "vanta/geo/internal/projection.hpp"

namespace vanta {

// Each projection file defines its set-up, forward and inverse.
int utm_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
// Every forward and inverse in this list has the same shape. It reads the constants record by
// const reference, takes point in, writes point out, may report through report, and returns an
// int. These two utm functions and utm_setup make up system 1's row, labelled "U T M".
int utm_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int utm_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// Every set-up takes the setup by non-const reference and the record as a reference to a
// unique_ptr. A set-up can therefore change the parameters and hand back a new constants record.
// These three fill system 2's row.
int state_plane_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int state_plane_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int state_plane_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// System 3's row: Albers conical equal-area.
int albers_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int albers_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int albers_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// System 4's row: Lambert conformal conic.
int lambert_conformal_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int lambert_conformal_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int lambert_conformal_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// System 5's row: Mercator.
int mercator_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int mercator_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int mercator_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// System 6's row: polar stereographic.
int polar_stereographic_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int polar_stereographic_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int polar_stereographic_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// These are declared before polyconic but sit in system 9's row, after polyconic (7) and
// equidistant conic (8). The table, not the order of these declarations, fixes every system
// number.
int transverse_mercator_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int transverse_mercator_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int transverse_mercator_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// System 7's row: polyconic.
int polyconic_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int polyconic_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int polyconic_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// System 8's row: equidistant conic.
int equidistant_conic_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int equidistant_conic_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int equidistant_conic_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// Declared here, but the table lists oblique Mercator as system 20, between Van der Grinten (19)
// and Robinson (21).
int oblique_mercator_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int oblique_mercator_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int oblique_mercator_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// System 22's row: space oblique Mercator.
int space_oblique_mercator_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int space_oblique_mercator_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int space_oblique_mercator_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// System 23's row, the last in the table.
int alaska_conformal_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int alaska_conformal_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int alaska_conformal_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// System 10's row: stereographic.
int stereographic_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int stereographic_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int stereographic_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// System 11's row: Lambert azimuthal equal-area.
int lambert_azimuthal_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int lambert_azimuthal_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int lambert_azimuthal_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// System 12's row: azimuthal equidistant.
int azimuthal_equidistant_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int azimuthal_equidistant_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int azimuthal_equidistant_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// System 13's row: gnomonic.
int gnomonic_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int gnomonic_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int gnomonic_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// System 14's row: orthographic.
int orthographic_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int orthographic_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int orthographic_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// System 15's row: general vertical near-side perspective.
int perspective_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int perspective_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int perspective_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// System 16's row: sinusoidal.
int sinusoidal_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int sinusoidal_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int sinusoidal_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// System 17's row: equirectangular.
int equirectangular_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int equirectangular_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int equirectangular_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// System 18's row: Miller cylindrical.
int miller_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int miller_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int miller_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// System 19's row: Van der Grinten I.
int van_der_grinten_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int van_der_grinten_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int van_der_grinten_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
// System 21's row: Robinson.
int robinson_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record);
int robinson_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);
int robinson_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                      const EngineReport& report);

namespace {

// Each row gives a system number, a listing label, the set-up, forward and inverse functions, and
// two further integers. Rows run from system 1 to 23 with no gaps. A new row needs a system number
// that no other row uses. If a number were repeated, BY_SYSTEM is filled in table order, so only
// the later row would be reachable through find_projection.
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
    {10, "STEREOGRAPHIC", stereographic_setup, stereographic_forward,
     stereographic_inverse, 102, 104},
    {11, "LAMBERT AZIMUTHAL EQUAL-AREA", lambert_azimuthal_setup, lambert_azimuthal_forward,
     lambert_azimuthal_inverse, 112, 114},
    {12, "AZIMUTHAL EQUIDISTANT", azimuthal_equidistant_setup, azimuthal_equidistant_forward,
     azimuthal_equidistant_inverse, 122, 124},
    {13, "GNOMONIC", gnomonic_setup, gnomonic_forward, gnomonic_inverse, 132, 134},
    {14, "ORTHOGRAPHIC", orthographic_setup, orthographic_forward, orthographic_inverse, 142, 144},
    {15, "GENERAL VERTICAL NEAR-SIDE PERSPECTIVE", perspective_setup, perspective_forward,
     perspective_inverse, 152, 154},
    {16, "SINUSOIDAL", sinusoidal_setup, sinusoidal_forward, sinusoidal_inverse, 162, 163},
    {17, "EQUIRECTANGULAR", equirectangular_setup, equirectangular_forward,
     equirectangular_inverse, 172, 173},
    {18, "MILLER CYLINDRICAL", miller_setup, miller_forward, miller_inverse, 182, 183},
    {19, "VAN DER GRINTEN I", van_der_grinten_setup, van_der_grinten_forward,
     van_der_grinten_inverse, 192, 193},
    {20, "OBLIQUE MERCATOR 'HOTINE'", oblique_mercator_setup, oblique_mercator_forward, oblique_mercator_inverse,
     204, 206},
    {21, "ROBINSON", robinson_setup, robinson_forward, robinson_inverse, 212, 213},
    {22, "SPACE OBL. MERCATOR", space_oblique_mercator_setup, space_oblique_mercator_forward,
     space_oblique_mercator_inverse, 222, 224},
    {23, "MOD. STEREOGRAPHIC CONFORMAL PROJECTION, ALASKA", alaska_conformal_setup, alaska_conformal_forward,
     alaska_conformal_inverse, 232, 234},
};

// The row of each system (every conversion looks its projections up).
constexpr auto BY_SYSTEM = [] {
  // There is one slot for each system number from 0 to ENGINE_MAXSYS. The {} leaves every slot
  // null, so a number without a row, such as 0, stays null.
  std::array<const ProjectionEntry*, ENGINE_MAXSYS + 1> rows{};
  // Each slot is indexed by the row's own system field, so lookup does not depend on the table's
  // order. This runs in constant evaluation, so a system number above ENGINE_MAXSYS fails to
  // compile instead of writing past the array.
  for (const ProjectionEntry& e : REGISTRY) rows[static_cast<std::size_t>(e.system)] = &e;
  return rows;
}();

}  // namespace

// Returns the rows in table order. The span views the static array, so it and any row pointer stay
// valid for the whole program.
std::span<const ProjectionEntry> projection_registry() { return REGISTRY; }

const ProjectionEntry* find_projection(int system) {
  // The range is checked first, so any int is accepted. For example, find_projection(5) gives the
  // MERCATOR row, while -1, 0 and ENGINE_MAXSYS + 1 all give nullptr, which callers must check
  // for.
  return system >= 0 && system <= ENGINE_MAXSYS ? BY_SYSTEM[static_cast<std::size_t>(system)] : nullptr;
}

}  // namespace vanta
