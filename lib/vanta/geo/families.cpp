#include "vanta/geo/internal/families.hpp"

#include <algorithm>
#include <array>

#include "vanta/foundation/internal/lifecycle.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/geo/internal/conversion.hpp"
#include "vanta/geo/internal/report.hpp"
#include "vanta/geo/spheres.hpp"

namespace vanta {

ProjectionFamilies& projection_families() {
  static ProjectionFamilies state;
  return state;
}

namespace {

// The set-ups the families' conversions keep: one per family, one for UTM
// sides, and the spheroid they are made on.
struct FamilySetups {
  std::array<SetupSlot, 5> family;
  SetupSlot utm;
  CurrentSpheroid spheroid;
};

FamilySetups setups;

const lifecycle::Registration registration{{lifecycle::Layer::Geo, [] {
                                              projection_families() = ProjectionFamilies{};
                                              setups = FamilySetups{};
                                            }}};

}  // namespace

namespace families {

// The counters start at 61 to 65 (distinct modulo 5) and a set-up adds 5,
// so a family has been set up once its counter exceeds 65.  (Testing for
// 64 would let the Albers and equatorial Mercator families, which start at
// 65 and 64, convert with all-zero parameters before any set-up.)
constexpr int LAST_INITIAL_ZONE = 65;

int engine_system(Family f) {
  switch (f) {
    case Family::Lambert: return 4;
    case Family::Polar: return 6;
    case Family::TransverseMercator: return 9;
    case Family::EquatorialMercator: return 5;
    case Family::Albers: return 3;
  }
  return 0;
}

int& zone_counter(Family f) {
  ProjectionFamilies& s = projection_families();
  switch (f) {
    case Family::Lambert: return s.LZONE;
    case Family::Polar: return s.PZONE;
    case Family::TransverseMercator: return s.TZONE;
    case Family::EquatorialMercator: return s.EZONE;
    case Family::Albers: return s.AZONE;
  }
  return s.LZONE;
}

bool is_set_up(Family f) { return zone_counter(f) > LAST_INITIAL_ZONE; }

Side geographic() { return Side{0, 0, 4, {}}; }

Side utm(int zone) { return Side{1, zone, 2, {}, &setups.utm}; }

Side family(Family f) {
  const ProjectionFamilies& s = projection_families();
  Side side{engine_system(f), zone_counter(f), 2, {}, &setups.family[static_cast<std::size_t>(f)]};
  EngineParams& p = side.params;
  switch (f) {
    case Family::Lambert:
      p[2] = s.P_ALPL, p[3] = s.P_BETL, p[4] = s.P_GAML, p[5] = s.YCENTL;
      break;
    case Family::Albers:
      p[2] = s.P_ALPA, p[3] = s.P_BETA, p[4] = s.P_GAMA, p[5] = s.YCENTA;
      break;
    case Family::Polar:
      p[4] = s.P_GAMP, p[5] = s.P_BETP, p[6] = s.XCENTP, p[7] = s.YCENTP;
      break;
    case Family::TransverseMercator:
      p[2] = s.P_BETT, p[4] = s.P_GAMT, p[5] = s.P_ALPT, p[6] = s.XCENTT, p[7] = s.YCENTT;
      break;
    case Family::EquatorialMercator:
      p[4] = s.P_GAME, p[5] = s.P_ALPE, p[6] = s.XCENTE, p[7] = s.YCENTE;
      break;
  }
  return side;
}

int run_engine(Side in, Side out, double x, double y, double& u, double& v) {
  int sphere = 0;
  spheredat(sphere, in.params.data(), out.params.data());
  const int logdev = init3();
  // The engine's projection messages are written, its own messages and the
  // listings are not.
  EngineSettings& settings = engine_settings();
  settings.IPEMSG = 0;
  settings.IPELUN = logdev;
  settings.IPPARM = 1;
  settings.IPPLUN = logdev;
  EnginePoint crdio = {0, 0};
  const ConversionResult result =
      convert_point({x, y}, in, out, sphere, {setups.spheroid, EngineReport::process(), nullptr}, crdio);
  record_outcome(result);
  u = crdio[0];
  v = crdio[1];
  return result.status;
}

std::string_view engine_status_text(int status) {
  static constexpr std::array<std::string_view, 9> GMESG = {
      "Illegal  input system code INSYS",
      "Illegal output system code IOSYS",
      "Illegal  input unit code INUNIT",
      "Illegal output unit code IOUNIT",
      "Inconsistent unit and system codes for  input",
      "Inconsistent unit and system codes for output",
      "Illegal  input zone code INZONE",
      "Illegal output zone code IOZONE",
      "Projection-specific error"};
  return GMESG[static_cast<std::size_t>(std::clamp(status, 1, 9) - 1)];
}

}  // namespace families
}  // namespace vanta
