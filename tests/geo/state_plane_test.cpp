// State plane coordinates (system 2): the datums' zone tables and legal
// units, zone records read from a file the test writes, conversions against
// the reference library with the zones' own parameters, the set-up cache,
// listings, and the set-up failures.
//
// The zones used are real ones with their published defining parameters:
// NAD 1927 Texas Central (Lambert) and Illinois East (transverse Mercator),
// NAD 1983 Colorado North (Lambert) and Arizona Central (transverse
// Mercator).  Tolerance: the Lambert formulas are closed and the transverse
// Mercator ones the same series as the reference's "+approx" form, so both
// agree to well under 1 mm within a zone; 1 mm (3.3E-3 ft) is asserted.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "geo/geo_support.hpp"
#include "support/support.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/foundation/units.hpp"
#include "vanta/geo/engine.hpp"
#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/state_plane.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta::test {
namespace {

constexpr double US_FOOT = 1200.0 / 3937.0;
constexpr double CLARKE_A = 6378206.4;
const double CLARKE_ES = 1 - std::pow(6356583.8 / 6378206.4, 2);
constexpr double GRS80_A = 6378137.0;
constexpr double GRS80_ES = 0.00669438002290;

// One zone record: name, kind, then A, ES, P1-P5, false easting, northing.
struct Zone {
  int code;
  std::string name;
  std::int32_t kind;
  std::array<double, 9> v;
};

const Zone TEXAS_CENTRAL{4203, "TEXAS CENTRAL", 2,
                         {CLARKE_A, CLARKE_ES, 315300.0, 300700.0, -1002000.0, 294000.0, 0, 2000000 * US_FOOT, 0}};
const Zone ILLINOIS_EAST{1201, "ILLINOIS EAST", 1,
                         {CLARKE_A, CLARKE_ES, 0.999975, 0, -882000.0, 364000.0, 0, 500000 * US_FOOT, 0}};
const Zone COLORADO_NORTH{501, "COLORADO NORTH", 2,
                          {GRS80_A, GRS80_ES, 404700.0, 394300.0, -1053000.0, 392000.0, 0, 914401.8289, 304800.6096}};
const Zone ARIZONA_CENTRAL{202, "ARIZONA CENTRAL", 1,
                           {GRS80_A, GRS80_ES, 0.9999, 0, -1115500.0, 310000.0, 0, 213360.0, 0}};

constexpr int RECORD_LENGTH = 128;
constexpr int UNIT27 = 41, UNIT83 = 42;

// Writes the records of `zones` at their record numbers of the datum of
// `spheroid`; positions in between stay zero bytes.
void write_zone_file(const std::string& path, int spheroid, const std::vector<Zone>& zones,
                     int length = RECORD_LENGTH) {
  std::string bytes;
  for (const Zone& z : zones) {
    const int n = state_plane_record_number(spheroid, z.code);
    ASSERT_GT(n, 0) << z.code;
    const std::size_t at = static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(length);
    if (bytes.size() < at + static_cast<std::size_t>(length)) bytes.resize(at + static_cast<std::size_t>(length), '\0');
    std::string name = z.name;
    name.resize(32, ' ');
    std::memcpy(&bytes[at], name.data(), 32);
    std::memcpy(&bytes[at + 32], &z.kind, 4);
    std::memcpy(&bytes[at + 36], z.v.data(), 72);
  }
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ref_degrees(double ddmmss) {
  const double a = std::fabs(ddmmss);
  const double deg = std::trunc(a / 10000) + std::trunc(std::fmod(a, 10000) / 100) / 60 + std::fmod(a, 100) / 3600;
  return strprintf("%.12f", ddmmss < 0 ? -deg : deg);
}

// The reference projection of a zone record, output in `units`.
std::string reference_of(const Zone& z, const std::string& units) {
  const auto& v = z.v;
  std::string def = strprintf("+a=%.4f +es=%.17g +x_0=%.10f +y_0=%.10f ", v[0], v[1], v[7], v[8]);
  if (z.kind == 2) {
    def += "+proj=lcc +lat_1=" + ref_degrees(v[2]) + " +lat_2=" + ref_degrees(v[3]);
  } else {
    def += "+proj=tmerc +approx +k_0=" + strprintf("%.10f", v[2]);
  }
  def += " +lon_0=" + ref_degrees(v[4]) + " +lat_0=" + ref_degrees(v[5]);
  return def + (units.empty() ? "" : " +units=" + units);
}

class StatePlaneTest : public ::testing::Test {
 protected:
  TempDir dir;
  FreshLibrary lib{dir};
  int logunit = init3();
  std::string nad27 = dir.file("nad27.dat");
  std::string nad83 = dir.file("nad83.dat");
  int length = RECORD_LENGTH;
  int unit27 = UNIT27, unit83 = UNIT83;
  int msgflag = 0;  // set-up messages
  int printflag = 1;

  void SetUp() override {
    write_zone_file(nad27, 0, {TEXAS_CENTRAL, ILLINOIS_EAST});
    write_zone_file(nad83, 8, {COLORADO_NORTH, ARIZONA_CENTRAL});
  }

  // The log being written: the fixture's, or a fresh library's of a case.
  const FreshLibrary* log = &lib;

  std::size_t mark() const { return log->log_lines().size(); }
  std::vector<std::string> lines_since(std::size_t from) const {
    const auto all = log->log_lines();
    return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
  }

  EngineResult convert(const EnginePoint& in, int insys, int inzone, int inunit, int sphere, int iosys, int iozone,
                       int iounit) {
    EngineResult r;
    EnginePoint out{0, 0};
    gtpz0(in, insys, inzone, EngineParams{}, inunit, sphere, msgflag, printflag, logunit, logunit, out, iosys,
          iozone, EngineParams{}, iounit, unit27, unit83, nad27, nad83, length, r.status);
    r.x = out[0];
    r.y = out[1];
    return r;
  }
  // Degrees to the zone's coordinates and back.
  EngineResult to_plane(int zone, int sphere, double lon, double lat, int unit = 6) {
    return convert({lon, lat}, 0, 0, 4, sphere, 2, zone, unit);
  }
  EngineResult to_geo(int zone, int sphere, double x, double y, int unit = 6) {
    return convert({x, y}, 2, zone, unit, sphere, 0, 0, 4);
  }
};

// ------------------------------------------------------------ zone tables

TEST(StatePlaneTables, EachDatumListsItsZonesOnceInRecordOrder) {
  struct Row {
    int spheroid;
    std::size_t zones;
    std::vector<int> only_here;  // zones of this datum alone
  } rows[] = {
      {0, 134, {407, 2101, 2103, 2501, 2602, 3902, 5202, 5300, 5400}},
      {8, 124, {1600, 2500, 2600, 3900, 5200}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.spheroid);
    const auto codes = state_plane_zone_codes(r.spheroid);
    ASSERT_EQ(codes.size(), 134u);
    std::set<int> seen;
    for (std::size_t k = 0; k < codes.size(); ++k) {
      if (codes[k] == 0) continue;
      EXPECT_EQ(k, seen.size()) << "a gap before zone " << codes[k];
      EXPECT_TRUE(seen.insert(codes[k]).second) << codes[k];
      EXPECT_EQ(state_plane_record_number(r.spheroid, codes[k]), static_cast<int>(k) + 1);
      EXPECT_GE(codes[k] / 100, 1);
      EXPECT_LE(codes[k] / 100, 54);
    }
    EXPECT_EQ(seen.size(), r.zones);
    const int other = r.spheroid == 0 ? 8 : 0;
    for (int zone : r.only_here) {
      EXPECT_GT(state_plane_record_number(r.spheroid, zone), 0) << zone;
      EXPECT_EQ(state_plane_record_number(other, zone), 0) << zone;
    }
  }
  EXPECT_TRUE(state_plane_zone_codes(12).empty());
  EXPECT_EQ(state_plane_record_number(8, 0), 0);
  EXPECT_EQ(state_plane_record_number(12, 501), 0);
}

TEST(StatePlaneTables, LegalUnitOfAZone) {
  struct Row {
    int spheroid, zone, unit;
  } rows[] = {
      {0, 4203, 1}, {0, 5010, 1},                  // NAD 1927: U.S. survey feet
      {8, 501, 1},  {8, 4203, 1},                  // states of U.S. survey feet
      {8, 202, 5},  {8, 2113, 5}, {8, 3602, 5},    // states of international feet
      {8, 5001, 2},                                // metres
      {8, 9999, 6}, {8, 5599, 6}, {8, 99, 6}, {8, -501, 6},  // no state
      {12, 501, 6}, {-1, 501, 6},                  // not a state plane datum
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.spheroid) + " " + std::to_string(r.zone));
    EXPECT_EQ(state_plane_legal_unit(r.spheroid, r.zone), r.unit);
  }
}

// ------------------------------------------------------------ conversions

TEST_F(StatePlaneTest, ZonesAgreeWithTheReferenceLibraryInTheirLegalUnits) {
  struct Row {
    Zone zone;
    int spheroid;
    int unit;           // engine unit code
    const char* units;  // the reference's
    double per_metre;   // output units per metre
    double lon0, lat0;  // centre of the points
  } rows[] = {
      {TEXAS_CENTRAL, 0, 6, "us-ft", 1 / US_FOOT, -100.3, 31.0},
      {ILLINOIS_EAST, 0, 2, "", 1.0, -88.3, 39.5},
      {COLORADO_NORTH, 8, 6, "us-ft", 1 / US_FOOT, -105.5, 40.2},
      {ARIZONA_CENTRAL, 8, 6, "ft", 1 / 0.3048, -111.9, 33.5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.zone.name);
    const RefProjection ref(reference_of(r.zone, r.units));
    const double tol = 1e-3 * r.per_metre;
    for (double dlon : {-1.5, 0.0, 1.5}) {
      for (double dlat : {-1.5, 0.0, 1.5}) {
        const double lon = r.lon0 + dlon, lat = r.lat0 + dlat;
        const EngineResult p = to_plane(r.zone.code, r.spheroid, lon, lat, r.unit);
        ASSERT_EQ(p.status, 0) << lon << " " << lat;
        const auto want = ref.forward(lon, lat);
        EXPECT_NEAR(p.x, want[0], tol) << lon << " " << lat;
        EXPECT_NEAR(p.y, want[1], tol) << lon << " " << lat;
        // Inverse of the reference point, and the round trip.
        const EngineResult g = to_geo(r.zone.code, r.spheroid, want[0], want[1], r.unit);
        ASSERT_EQ(g.status, 0);
        EXPECT_NEAR(g.x, lon, 1e-8);
        EXPECT_NEAR(g.y, lat, 1e-8);
        const EngineResult back = to_geo(r.zone.code, r.spheroid, p.x, p.y, r.unit);
        EXPECT_NEAR(back.x, lon, 1e-8);
        EXPECT_NEAR(back.y, lat, 1e-8);
      }
    }
  }
}

TEST_F(StatePlaneTest, ZoneToZoneRunsBothHalves) {
  // Colorado North (U.S. feet) to Arizona Central (international feet),
  // then back: each call sets both zones up again from the file.  The
  // points lie within 2 degrees of Arizona's central meridian, where the
  // transverse Mercator series holds to 1 mm.
  const RefProjection colorado(reference_of(COLORADO_NORTH, "us-ft"));
  const RefProjection arizona(reference_of(ARIZONA_CENTRAL, "ft"));
  for (const auto& [lon, lat] : {std::pair{-110.5, 37.0}, {-112.5, 35.0}, {-111.0, 32.0}}) {
    SCOPED_TRACE(lon);
    const auto in = colorado.forward(lon, lat);
    const auto want = arizona.forward(lon, lat);
    const EngineResult r = convert({in[0], in[1]}, 2, 501, 6, 8, 2, 202, 6);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.x, want[0], 3.3e-3);
    EXPECT_NEAR(r.y, want[1], 3.3e-3);
    const EngineResult back = convert({r.x, r.y}, 2, 202, 6, 8, 2, 501, 1);
    ASSERT_EQ(back.status, 0);
    EXPECT_NEAR(back.x, in[0], 3.3e-3);
    EXPECT_NEAR(back.y, in[1], 3.3e-3);
  }
}

TEST_F(StatePlaneTest, TheZoneIsTheCacheKeyUntilTheSpheroidChanges) {
  const EngineResult first = to_plane(501, 8, -105.2, 40.1);
  ASSERT_EQ(first.status, 0);
  std::filesystem::remove(nad83);
  // The same zone is not read again.
  const EngineResult again = to_plane(501, 8, -105.2, 40.1);
  ASSERT_EQ(again.status, 0);
  EXPECT_EQ(again.x, first.x);
  EXPECT_EQ(again.y, first.y);
  // A change of spheroid sets every projection up again: now from a file
  // that is gone.
  ASSERT_EQ(to_plane(4203, 0, -100.3, 31.0).status, 0);
  EXPECT_EQ(to_plane(501, 8, -105.2, 40.1).status, 21);
}

TEST_F(StatePlaneTest, AZoneLeavesItsProjectionsOwnSetUpAlone) {
  // Lambert (system 4) set up for zone 501 with other parallels keeps its
  // constants across a state plane conversion of zone 501.
  const EngineParams lambert = params_of({0, 0, packed(33), packed(45), -97, 40, 0, 0});
  const EngineResult before = to_projection(4, 501, lambert, 8, -100, 35, logunit);
  ASSERT_EQ(before.status, 0);
  ASSERT_EQ(to_plane(501, 8, -105.2, 40.1).status, 0);
  const EngineResult after = to_projection(4, 501, lambert, 8, -100, 35, logunit);
  ASSERT_EQ(after.status, 0);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
}

TEST_F(StatePlaneTest, ListingNamesTheZoneAfterItsProjection) {
  printflag = 0;
  const std::size_t from = mark();
  ASSERT_EQ(to_plane(4203, 0, -100.3, 31.0).status, 0);
  const std::vector<std::string> want = {
      "0INITIALIZATION PARAMETERS (LAMBERT CONFORMAL CONIC PROJECTION)",
      " SEMI-MAJOR AXIS OF ELLIPSOID =  6378206.40 METERS",
      " ECCENTRICITY SQUARED         = 0.006768658",
      " LATITUDE OF 1ST ST. PARALLEL =   31 53  0.000",
      " LATITUDE OF 2ND ST. PARALLEL =   30  7  0.000",
      " LONGITUDE OF ORIGIN          = -100 20  0.000",
      " LATITUDE OF ORIGIN           =   29 40  0.000",
      " FALSE EASTING                =   609601.22 METERS",
      " FALSE NORTHING               =        0.00 METERS",
      " INITIALIZATION PARAMETERS (STATE PLANE PROJECTION)",
      " ZONE NUMBER = 4203      ZONE NAME = TEXAS CENTRAL                   ",
  };
  EXPECT_EQ(lines_since(from), want);
}

// The kinds whose projections come from routines of their own: set up
// through the registry when it has them, else the engine's "not available".
TEST_F(StatePlaneTest, PolyconicAndObliqueMercatorZonesUseTheirProjections) {
  const Zone guam{5400, "GUAM ISLAND", 3,
                  {CLARKE_A, CLARKE_ES, 0, 0, 1444455.50254, 132820.87887, 0, 50000, 50000}};
  const Zone alaska{5001, "ALASKA ZONE 1", 4,
                    {GRS80_A, GRS80_ES, 0.9999, -365211.6315, -1334000.0, 570000.0, 0, 5000000, -5000000}};
  write_zone_file(nad27, 0, {guam});
  write_zone_file(nad83, 8, {alaska});
  struct Row {
    Zone zone;
    int spheroid, system;
    double lon, lat;
  } rows[] = {{guam, 0, 7, 144.8, 13.5}, {alaska, 8, 20, -134.0, 57.5}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.zone.name);
    const std::size_t from = mark();
    const EngineResult p = to_plane(r.zone.code, r.spheroid, r.lon, r.lat, 2);
    if (find_projection(r.system)) {
      ASSERT_EQ(p.status, 0);
      const EngineResult g = to_geo(r.zone.code, r.spheroid, p.x, p.y, 2);
      ASSERT_EQ(g.status, 0);
      EXPECT_NEAR(g.x, r.lon, 1e-8);
      EXPECT_NEAR(g.y, r.lat, 1e-8);
    } else {
      EXPECT_EQ(p.status, 10 * r.system + 1);
      EXPECT_EQ(lines_since(from), (std::vector<std::string>{pj_error_title(r.system), " PROJECTION NOT AVAILABLE"}));
    }
  }
}

// ---------------------------------------------------------------- failures

TEST_F(StatePlaneTest, SetUpFailures) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto with = [](Zone z, int kind, std::size_t k = 9, double value = 0) {
    z.kind = kind;
    if (k < 9) z.v[k] = value;
    return z;
  };
  const std::string title = "0ERROR PJ02Z0";
  struct Row {
    const char* what;
    int spheroid, zone;
    std::vector<Zone> records;  // file content; none: the file is missing
    int length, unit;
    bool input_side;
    int status;
    std::vector<std::string> lines;  // a line ending in "=" is a prefix
  } rows[] = {
      {"unknown zone", 8, 9999, {COLORADO_NORTH}, 128, 42, false, 21,
       {title, " ILLEGAL ZONE NO. :     9999 FOR SPHEROID NO. :    8"}},
      {"zone of the other datum", 0, 2600, {TEXAS_CENTRAL}, 128, 41, false, 21,
       {title, " ILLEGAL ZONE NO. :     2600 FOR SPHEROID NO. :    0"}},
      {"not a state plane spheroid", 12, 501, {}, 128, 42, false, 21,
       {title, " SPHEROID NO.   12 IS INVALID FOR STATE PLANE TRANSFORMATIONS"}},
      {"missing data file", 8, 501, {}, 128, 42, false, 21,
       {title, " CANNOT OPEN STATE PLANE FILE ON UNIT  42   I/O STATUS =", " FILE = MISSING"}},
      {"missing data file, input side", 8, 501, {}, 128, 42, true, 21,
       {title, " CANNOT OPEN STATE PLANE FILE ON UNIT  42   I/O STATUS =", " FILE = MISSING"}},
      {"unit already open (the log)", 8, 501, {COLORADO_NORTH}, 128, -1, false, 21,
       {title, " CANNOT OPEN STATE PLANE FILE ON UNIT", " FILE = PATH"}},
      {"unit outside the pool", 8, 501, {COLORADO_NORTH}, 128, 100, false, 21,
       {title, " CANNOT OPEN STATE PLANE FILE ON UNIT 100   I/O STATUS =", " FILE = PATH"}},
      {"file ends before the record", 8, 4203, {ARIZONA_CENTRAL}, 128, 42, false, 21,
       {title, " CANNOT READ RECORD  89 OF STATE PLANE FILE ON UNIT  42", " FILE = PATH"}},
      {"record length too short", 8, 501, {COLORADO_NORTH}, 100, 42, false, 21,
       {title, " ILLEGAL STATE PLANE RECORD LENGTH =   100"}},
      {"kind 0 (an empty record)", 8, 501, {with(COLORADO_NORTH, 0)}, 128, 42, false, 21,
       {title, " ILLEGAL ZONE NO. :      501 FOR SPHEROID NO. :    8"}},
      {"kind 5", 8, 501, {with(COLORADO_NORTH, 5)}, 128, 42, false, 21,
       {title, " ILLEGAL ZONE NO. :      501 FOR SPHEROID NO. :    8"}},
      {"eccentricity squared of 1.5", 8, 501, {with(COLORADO_NORTH, 2, 1, 1.5)}, 128, 42, false, 21,
       {title, " BAD STATE PLANE RECORD FOR ZONE NO. :      501"}},
      {"semi-major axis not a number", 8, 501, {with(COLORADO_NORTH, 2, 0, nan)}, 128, 42, false, 21,
       {title, " BAD STATE PLANE RECORD FOR ZONE NO. :      501"}},
      {"parallel of 75 minutes", 8, 501, {with(COLORADO_NORTH, 2, 2, 407500.0)}, 128, 42, false, 21,
       {title, " BAD STATE PLANE RECORD FOR ZONE NO. :      501"}},
      {"opposite parallels", 8, 501, {with(with(COLORADO_NORTH, 2, 2, 300000.0), 2, 3, -300000.0)}, 128, 42,
       false, 41, {"0ERROR PJ04Z0", " EQUAL LATITUDES FOR ST. PARALLELS ON OPPOSITE SIDES OF EQUATOR"}},
  };
  std::optional<FreshLibrary> fresh;  // every case starts with nothing set up
  for (std::size_t n = 0; n < std::size(rows); ++n) {
    const Row& r = rows[n];
    SCOPED_TRACE(r.what);
    fresh.reset();
    fresh.emplace(dir, "case" + std::to_string(n) + ".log");
    log = &*fresh;
    logunit = init3();
    const std::string path = dir.file(r.records.empty() ? "missing.dat" : "row.dat");
    if (!r.records.empty()) write_zone_file(path, r.spheroid, r.records, std::max(r.length, 108));
    nad27 = nad83 = path;
    length = r.length;
    unit27 = unit83 = r.unit < 0 ? logunit : r.unit;
    const std::size_t from = mark();
    const EngineResult res = r.input_side ? to_geo(r.zone, r.spheroid, 1000, 1000, 2)
                                          : to_plane(r.zone, r.spheroid, -105, 40, 2);
    EXPECT_EQ(res.status, r.status);
    const auto lines = lines_since(from);
    ASSERT_EQ(lines.size(), r.lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
      std::string want = r.lines[k];
      if (want == " FILE = MISSING" || want == " FILE = PATH") want = " FILE = " + path;
      if (want.back() == '=' || r.unit < 0) {
        EXPECT_EQ(lines[k].substr(0, want.size()), want);
      } else {
        EXPECT_EQ(lines[k], want);
      }
    }
  }
  // The log's unit was left open and in use.
  m3msg2("still logging");
  EXPECT_EQ(log->log_lines().back(), "     still logging");
}

TEST_F(StatePlaneTest, LegalUnitFailuresAreUnitErrors) {
  msgflag = 1;  // the engine's own messages
  struct Row {
    int insys, inzone, inunit, spheroid, iosys, iozone, iounit;
    int status;
    std::string line;
  } rows[] = {
      {2, 501, 6, 12, 0, 0, 4, 5, " ILLEGAL SOURCE OR TARGET UNIT CODE =      6 /      2"},
      {0, 0, 4, 12, 2, 501, 6, 6, " ILLEGAL SOURCE OR TARGET UNIT CODE =      2 /      6"},
      {0, 0, 4, 8, 2, 9999, 6, 6, " ILLEGAL SOURCE OR TARGET UNIT CODE =      2 /      6"},
      {0, 0, 6, 8, 4, 66, 2, 5, " ILLEGAL SOURCE OR TARGET UNIT CODE =      6 /      0"},  // not state plane
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    const std::size_t from = mark();
    const EngineResult res = convert({1, 1}, r.insys, r.inzone, r.inunit, r.spheroid, r.iosys, r.iozone, r.iounit);
    EXPECT_EQ(res.status, r.status);
    EXPECT_EQ(lines_since(from), (std::vector<std::string>{r.line}));
  }
}

}  // namespace
}  // namespace vanta::test
