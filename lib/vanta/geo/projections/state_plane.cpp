// State plane coordinates (system 2).  The spheroid code names the datum:
// 0 NAD 1927, 8 NAD 1983.  The zone code is looked up in that datum's table,
// the zone's record is read from the datum's file (record layout in
// state_plane.hpp) and the zone is set up as its projection, on the
// spheroid of the record, in a record of constants of its own: a zone's
// set-up leaves the projection's own set-up (and its cached zone) alone.
// The forward and inverse are those of the zone's projection.
//
// Set-up failures give code 21, except those of the zone's projection,
// which keep their own codes (a projection without a routine gives
// 10 * system + 1, "PROJECTION NOT AVAILABLE").
#include "vanta/geo/internal/state_plane.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/foundation/units.hpp"
#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta {
namespace {

constexpr int SETUP_ERROR = 21;

// What each kind of zone is: its projection, and which of P1 to P4 are
// angles (DDDMMSS.SS) rather than plain numbers.
struct ZoneKind {
  int system;
  std::array<bool, 4> angle;
};
constexpr std::array<ZoneKind, 4> KINDS = {{
    {9, {false, false, true, true}},   // transverse Mercator
    {4, {true, true, true, true}},     // Lambert conformal conic
    {7, {false, false, true, true}},   // polyconic
    {20, {false, true, true, true}},   // oblique Mercator, azimuth form
}};

struct ZoneRecord {
  std::string name;
  int kind = 0;
  std::array<double, 9> values{};  // A, ES, P1-P5, false easting, northing
};

struct StatePlaneConstants : ProjectionConstants {
  int system = 0;  // projection of the zone
  std::unique_ptr<ProjectionConstants> projection;
};


void setup_error(const EngineReport& report, const std::string& line) { report.message({pj_error_title(2), line}); }

int illegal_zone(const EngineReport& report, int zone, int spheroid) {
  setup_error(report, " ILLEGAL ZONE NO. : " + fmt_i(zone, 8) + " FOR SPHEROID NO. : " + fmt_i(spheroid, 4));
  return SETUP_ERROR;
}

// Reads record `number` of the datum's file on the datum's unit; the unit
// is closed again before returning.  Returns 0 or writes the failure and
// returns the set-up error.
int read_zone_record(const StatePlaneFiles& files, const EngineReport& report, bool nad83, int number,
                     ZoneRecord& rec) {
  const int unit = nad83 ? files.unit83 : files.unit27;
  const std::string path(trim(nad83 ? files.path83 : files.path27));
  if (files.record_length < ZONE_RECORD_BYTES) {
    setup_error(report, " ILLEGAL STATE PLANE RECORD LENGTH =" + fmt_i(files.record_length, 6));
    return SETUP_ERROR;
  }
  const int status = unit_open(unit, path, UnitOptions{UnitStatus::Old, UnitAction::Read, false});
  if (status != 0) {
    report.message({pj_error_title(2),
                    " CANNOT OPEN STATE PLANE FILE ON UNIT" + fmt_i(unit, 4) + "   I/O STATUS =" + fmt_i(status, 6),
                    " FILE = " + path});
    return SETUP_ERROR;
  }
  std::array<unsigned char, ZONE_RECORD_BYTES> bytes{};
  std::FILE* f = unit_stream(unit);
  const long offset = static_cast<long>(number - 1) * files.record_length;
  const bool whole = std::fseek(f, offset, SEEK_SET) == 0 && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  unit_close(unit);
  if (!whole) {
    report.message({pj_error_title(2),
                    " CANNOT READ RECORD" + fmt_i(number, 4) + " OF STATE PLANE FILE ON UNIT" + fmt_i(unit, 4),
                    " FILE = " + path});
    return SETUP_ERROR;
  }
  rec.name.assign(reinterpret_cast<const char*>(bytes.data()), 32);
  // Names written from C may be padded with zero bytes.
  std::replace(rec.name.begin(), rec.name.end(), '\0', ' ');
  std::int32_t kind = 0;
  std::memcpy(&kind, bytes.data() + 32, sizeof kind);
  rec.kind = kind;
  std::memcpy(rec.values.data(), bytes.data() + 36, sizeof rec.values);
  return 0;
}

// A record whose numbers the projection could not work with: a spheroid
// that is not one, a value that is not a number, an angle field out of
// range (which would otherwise end the process).
bool record_usable(const ZoneRecord& rec, const ZoneKind& kind) {
  const auto& v = rec.values;
  if (!std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); })) return false;
  if (!(v[0] > 0) || !(v[1] >= 0 && v[1] < 1)) return false;
  for (std::size_t k = 0; k < 4; ++k) {
    if (kind.angle[k] && !packed_angle_valid(pakcz0(v[2 + k]))) return false;
  }
  return true;
}

// The spheroid of the zone record.
Ellipsoid record_ellipsoid(double a, double es) {
  Ellipsoid el;
  el.A = a;
  el.ES = es;
  derive_spheroid_terms(el);
  return el;
}

// Parameter array of the zone's projection.
EngineParams zone_parameters(const ZoneRecord& rec, const ZoneKind& kind) {
  const auto& v = rec.values;
  EngineParams p{};
  p[0] = v[0];
  p[1] = v[1];
  for (std::size_t k = 0; k < 4; ++k) p[2 + k] = kind.angle[k] ? pakcz0(v[2 + k]) : v[2 + k];
  p[6] = v[7];
  p[7] = v[8];
  if (kind.system == 20) p[12] = 1;  // the azimuth form
  return p;
}

}  // namespace

int state_plane_setup(ProjectionSetup& setup, std::unique_ptr<ProjectionConstants>& record) {
  const EngineReport& report = setup.report;
  const int spheroid = setup.spheroid;
  const int zone = setup.zone;
  if (state_plane_zone_codes(spheroid).empty()) {
    setup_error(report, " SPHEROID NO. " + fmt_i(spheroid, 4) + " IS INVALID FOR STATE PLANE TRANSFORMATIONS");
    return SETUP_ERROR;
  }
  const int number = state_plane_record_number(spheroid, zone);
  if (number == 0) return illegal_zone(report, zone, spheroid);
  // Only gtpz0 names the zone files.
  if (!setup.zone_files) return SETUP_ERROR;

  ZoneRecord rec;
  if (const int rc = read_zone_record(*setup.zone_files, report, spheroid == NAD83_SPHEROID, number, rec); rc != 0)
    return rc;
  if (rec.kind < 1 || rec.kind > static_cast<int>(KINDS.size())) return illegal_zone(report, zone, spheroid);
  const ZoneKind& kind = KINDS[static_cast<std::size_t>(rec.kind - 1)];
  if (!record_usable(rec, kind)) {
    setup_error(report, " BAD STATE PLANE RECORD FOR ZONE NO. : " + fmt_i(zone, 8));
    return SETUP_ERROR;
  }

  const ProjectionEntry* entry = find_projection(kind.system);
  if (!entry) {
    report.message({pj_error_title(kind.system), " PROJECTION NOT AVAILABLE"});
    return 10 * kind.system + 1;
  }
  EngineParams params = zone_parameters(rec, kind);
  const Ellipsoid el = record_ellipsoid(params[0], params[1]);
  ProjectionSetup inner{kind.system, zone, params, el, el.A, report};
  auto fresh = std::make_unique<StatePlaneConstants>();
  if (const int rc = entry->setup(inner, fresh->projection); rc != 0) return rc;
  fresh->system = kind.system;
  record = std::move(fresh);

  if (report.listing_wanted()) {
    report.listing_line(" INITIALIZATION PARAMETERS (STATE PLANE PROJECTION)");
    report.listing_line(" ZONE NUMBER = " + fmt_i(zone, 4) + "     " + " ZONE NAME = " + rec.name);
  }
  setup.params[0] = el.A;
  setup.params[1] = el.ES;
  return 0;
}

int state_plane_forward(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                        const EngineReport& report) {
  const auto& c = static_cast<const StatePlaneConstants&>(record);
  return find_projection(c.system)->forward(*c.projection, in, out, report);
}

int state_plane_inverse(const ProjectionConstants& record, const EnginePoint& in, EnginePoint& out,
                        const EngineReport& report) {
  const auto& c = static_cast<const StatePlaneConstants&>(record);
  return find_projection(c.system)->inverse(*c.projection, in, out, report);
}

}  // namespace vanta
