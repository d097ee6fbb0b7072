// The transformation engine's machinery: the registry, packed angles and the
// fatal field check, units, spheroids, set-up caching, error codes and
// messages, parameter listings, and the UTM set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "geo/geo_support.hpp"
#include "support/support.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/geo/engine.hpp"
#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/support.hpp"
#include "vanta/geo/internal/engine.hpp"
#include "vanta/geo/internal/units.hpp"

namespace vanta::test {
namespace {

class EngineTest : public ::testing::Test {
 protected:
  TempDir dir;
  FreshLibrary lib{dir};
  int logunit = init3();

  // Log lines written after the start-up banner.
  std::vector<std::string> lines_since(std::size_t mark) const {
    auto all = lib.log_lines();
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(mark, all.size())), all.end());
  }
  std::size_t mark() const { return lib.log_lines().size(); }
};

EngineParams lambert_params(double lat1, double lat2, double lon0, double lat0, double x0 = 0, double y0 = 0) {
  return params_of({0, 0, packed(lat1), packed(lat2), lon0, lat0, x0, y0});
}

// --------------------------------------------------------------- registry

TEST_F(EngineTest, EveryRegisteredSystemIsReachableAndTheOthersReportNotAvailable) {
  std::set<int> seen;
  for (const ProjectionEntry& e : projection_registry()) {
    SCOPED_TRACE(e.name);
    EXPECT_TRUE(seen.insert(e.system).second) << "registered twice";
    EXPECT_GE(e.system, 1);
    EXPECT_LE(e.system, ENGINE_MAXSYS);
    EXPECT_EQ(find_projection(e.system), &e);
    EXPECT_TRUE(e.setup && e.forward && e.inverse);
    EXPECT_FALSE(e.name.empty());
  }
  // Every system of the engine has its projection.
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}));

  int zone = 100;
  for (int sys = 2; sys <= ENGINE_MAXSYS; ++sys) {
    if (seen.count(sys)) continue;
    SCOPED_TRACE(sys);
    const std::size_t before = mark();
    const EngineResult r = to_projection(sys, ++zone, EngineParams{}, 8, 10, 10, logunit);
    EXPECT_EQ(r.status, 10 * sys + 1);
    const auto lines = lines_since(before);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], pj_error_title(sys));
    EXPECT_EQ(lines[1], " PROJECTION NOT AVAILABLE");
  }
}

// ---------------------------------------------------------- packed angles

TEST(PackedAngles, ConvertBetweenTheirForms) {
  struct Row {
    double packed;
    double seconds;
  } rows[] = {
      {40030015.0, 40 * 3600.0 + 30 * 60 + 15},
      {-97030000.0, -(97 * 3600.0 + 30 * 60)},
      {0.0, 0.0},
      {360000000.0, 1296000.0},
      {59.999, 59.999},           // seconds only
      {60000.0, 3600.0},          // 60 minutes is allowed
      {33059059.9999, 33 * 3600.0 + 59 * 60 + 59.9999},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.packed);
    EXPECT_NEAR(paksz0(r.packed), r.seconds, 1e-6);
    EXPECT_NEAR(pakrz0(r.packed), r.seconds * 4.848136811095359E-6, 1e-12);
  }
  // DDDMMSS.SS of the state plane records.
  EXPECT_DOUBLE_EQ(pakcz0(1203015.5), 120030015.5);
  EXPECT_DOUBLE_EQ(pakcz0(-973000.0), -97030000.0);
  // Parts and back.
  char sign = 0;
  int d = 0, m = 0;
  float s = 0;
  pakdz0(-97030015.25, sign, d, m, s);
  EXPECT_EQ(sign, '-');
  EXPECT_EQ(d, 97);
  EXPECT_EQ(m, 30);
  EXPECT_FLOAT_EQ(s, 15.25f);
  EXPECT_DOUBLE_EQ(dmspz0(sign, d, m, s), -97030015.25);
  // Degrees packed as the projection families do.
  EXPECT_DOUBLE_EQ(pack_degrees(33.5), 33030000.0);
  EXPECT_DOUBLE_EQ(pack_degrees(-97.25), -97015000.0);
  EXPECT_DOUBLE_EQ(pack_degrees(45.0), 45000000.0);
}

TEST(PackedAngles, RadiansForListingsRoundTheSeconds) {
  struct Row {
    double degrees;
    char sign;
    int d, m;
    float s;
  } rows[] = {
      {33.0, ' ', 33, 0, 0.0f},
      {-97.5, '-', 97, 30, 0.0f},
      {40.0 + 30.0 / 60 + 15.0 / 3600, ' ', 40, 30, 15.0f},
      {45.0 - 0.0001 / 3600, ' ', 45, 0, 0.0f},   // 44 59 59.9999 rounds up to 45 00 00
      {-1e-12, ' ', 0, 0, 0.0f},                  // too small for a sign
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.degrees);
    char sign = 0;
    int d = 0, m = 0;
    float s = -1;
    raddz0(r.degrees * DEG, sign, d, m, s);
    EXPECT_EQ(sign, r.sign);
    EXPECT_EQ(d, r.d);
    EXPECT_EQ(m, r.m);
    EXPECT_NEAR(s, r.s, 1e-3);
  }
}

using EngineDeathTest = EngineTest;

TEST_F(EngineDeathTest, AnIllegalPackedFieldStopsTheProcessWithCode16) {
  struct Row {
    double field;
    const char* shown;
  } rows[] = {
      {40600000.0, " ILLEGAL DMS FIELD =   40600000.000"},   // 600 minutes
      {361000000.0, " ILLEGAL DMS FIELD =  361000000.000"},  // 361 degrees
      {33000061.0, " ILLEGAL DMS FIELD =   33000061.000"},   // 61 seconds
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.field);
    const std::size_t before = mark();
    std::fflush(nullptr);
    EXPECT_EXIT(
        {
          // Whatever the message flag: 1 here.
          EnginePoint out{};
          int status = 0;
          gtpz0({-97, 40}, 0, 0, EngineParams{}, 4, 8, 1, 1, logunit, logunit, out, 4, 66,
                lambert_params(33, 45, -97, 40), 2, 0, 0, "", "", 0, status);
          EngineParams p = lambert_params(33, 45, -97, 40);
          p[2] = r.field;
          gtpz0({-97, 40}, 0, 0, EngineParams{}, 4, 8, 1, 1, logunit, logunit, out, 4, 71, p, 2, 0, 0, "",
                "", 0, status);
          std::exit(0);
        },
        ::testing::ExitedWithCode(16), "");
    const auto lines = lines_since(before);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "0ERROR PAKSZ0");
    EXPECT_EQ(lines[1], r.shown);
  }
}

// ------------------------------------------------------------------ units

TEST_F(EngineTest, UnitFactorsAndInconsistentPairs) {
  struct Row {
    int from, to;
    double factor;
    int status;
  } rows[] = {
      {0, 4, 57.29577951308231, 0},  {4, 0, 0.0174532925199433, 0}, {4, 3, 3600, 0},
      {2, 1, 3.280833333333333, 0},  {5, 2, 0.3048, 0},             {1, 5, 1.000002000004, 0},
      {2, 4, 0, 12},                 {0, 2, 0, 12},                 {6, 2, 0, 11},
      {2, -1, 0, 11},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.from) + " -> " + std::to_string(r.to));
    double factor = 0;
    int status = -1;
    untfz0(r.from, r.to, factor, status);
    EXPECT_EQ(status, r.status);
    if (r.status == 0) {
      EXPECT_DOUBLE_EQ(factor, r.factor);
    }
  }
}

TEST_F(EngineTest, GeographicToGeographicPassesThroughTheUnitsOnly) {
  EnginePoint out{};
  int status = -1;
  gtpz0({-97.5, 40.25}, 0, 0, EngineParams{}, 4, 8, 0, 1, logunit, logunit, out, 0, 0, EngineParams{}, 3, 0, 0,
        "", "", 0, status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(out[0], -97.5 * 3600, 1e-8);
  EXPECT_NEAR(out[1], 40.25 * 3600, 1e-8);
}

// Codes and messages of gtpz0 itself, written when the message flag is not 0.
TEST_F(EngineTest, BadCodesGiveTheirStatusAndMessage) {
  const EngineParams lcc = lambert_params(33, 45, -97, 40);
  struct Row {
    int insys, inzone, inunit, iosys, iozone, iounit;
    int status;
    std::vector<std::string> lines;
  } rows[] = {
      {24, 0, 4, 4, 66, 2, 1, {" ILLEGAL SOURCE REFERENCE SYSTEM CODE =     24"}},
      {0, 0, 4, -1, 66, 2, 2, {" ILLEGAL TARGET REFERENCE SYSTEM CODE =     -1"}},
      {0, 0, 7, 4, 66, 2, 3, {" ILLEGAL SOURCE UNIT CODE =      7"}},
      {0, 0, 4, 4, 66, 9, 4, {" ILLEGAL TARGET UNIT CODE =      9"}},
      {0, 0, 2, 4, 66, 2, 5, {" INCONSISTENT UNIT CODES =      2 /      0"}},
      {0, 0, 4, 4, 66, 4, 6, {" INCONSISTENT UNIT CODES =      2 /      4"}},
      {0, 0, 6, 4, 66, 2, 5, {" ILLEGAL SOURCE OR TARGET UNIT CODE =      6 /      0"}},
      {4, 60, 2, 0, 0, 4, 7, {" ILLEGAL SOURCE ZONE NUMBER =     60"}},
      {0, 0, 4, 4, 12, 2, 8, {" ILLEGAL TARGET ZONE NUMBER =     12"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.status);
    const std::size_t before = mark();
    EnginePoint out{123, 456};
    int status = -1;
    gtpz0({-97, 40}, r.insys, r.inzone, lcc, r.inunit, 8, 1, 1, logunit, logunit, out, r.iosys, r.iozone, lcc,
          r.iounit, 0, 0, "", "", 0, status);
    EXPECT_EQ(status, r.status);
    EXPECT_EQ(lines_since(before), r.lines);
    EXPECT_EQ(out, (EnginePoint{123, 456}));
  }
}

// -------------------------------------------------------------- spheroids

TEST_F(EngineTest, SpheroidCodesAndExplicitAxes) {
  struct Row {
    int code;
    double p1, p2;
    double a, es, radius;
  } rows[] = {
      {0, 0, 0, 6378206.4, 1 - std::pow(6356583.8 / 6378206.4, 2), 6370000},
      {8, 0, 0, 6378137.0, 1 - std::pow(6356752.31414 / 6378137.0, 2), 6370000},
      {19, 0, 0, 6370997.0, 0, 6370997.0},
      {21, 0, 0, 6371200.0, 0, 6371200.0},
      {-1, 6378137.0, 0.00669438, 6378137.0, 0.00669438, 0},              // eccentricity squared
      {-2, 6378137.0, -6356752.314, 6378137.0, 1 - std::pow(6356752.314 / 6378137.0, 2), 0},  // minor axis
      {-3, -6370000.0, 0, 6370000.0, 0, 6370000.0},                        // sphere
      {-4, 0, 5, 6378206.4, 1 - std::pow(6356583.8 / 6378206.4, 2), 0},    // Clarke, no radius
      {-5, 0, 0, 6378206.4, 1 - std::pow(6356583.8 / 6378206.4, 2), 6370000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    EngineParams p{};
    p[0] = r.p1;
    p[1] = r.p2;
    int code = r.code;
    sphdz0(code, p);
    const CurrentSpheroid& st = default_engine().spheroid;
    EXPECT_DOUBLE_EQ(st.ellipsoid().A, r.a);
    EXPECT_NEAR(st.ellipsoid().ES, r.es, 1e-15);
    EXPECT_NEAR(st.ellipsoid().E, std::sqrt(r.es), 1e-15);
    EXPECT_DOUBLE_EQ(st.sphere_radius(), r.radius);
    EXPECT_DOUBLE_EQ(p[0], r.a);
    EXPECT_NEAR(p[1], r.es, 1e-15);
  }
}

TEST_F(EngineTest, ASpheroidCodeAbove21IsResetToClarke1866) {
  engine_settings().IPEMSG = 0;
  engine_settings().IPELUN = logunit;
  const std::size_t before = mark();
  int code = 22;
  EngineParams p{};
  const int status = sphdz0(code, p);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(status, ENGINE_BAD_SPHEROID);
  EXPECT_DOUBLE_EQ(p[0], 6378206.4);
  EXPECT_EQ(lines_since(before), std::vector<std::string>{"0ERROR SPHDZ0:  SPHEROID CODE OF   22 RESET TO 0"});
}

// ----------------------------------------------------------------- caching

TEST_F(EngineTest, TheZoneNumberKeysTheSetUp) {
  const EngineParams first = lambert_params(33, 45, -97, 40);
  const EngineParams second = lambert_params(30, 60, -97, 40);
  const EngineResult a = to_projection(4, 66, first, 8, -80, 35, logunit);
  // Same zone, new parallels: still the constants of the first set-up.
  const EngineResult b = to_projection(4, 66, second, 8, -80, 35, logunit);
  EXPECT_EQ(b.x, a.x);
  EXPECT_EQ(b.y, a.y);
  // A new zone number takes the new parallels.
  const EngineResult c = to_projection(4, 71, second, 8, -80, 35, logunit);
  EXPECT_GT(std::fabs(c.x - a.x), 1000.0);
  const RefProjection ref("+proj=lcc +lat_1=30 +lat_2=60 +lon_0=-97 +lat_0=40 +a=6378137 +b=6356752.31414");
  EXPECT_NEAR(c.x, ref.forward(-80, 35)[0], 1e-3);
}

TEST_F(EngineTest, AChangeOfSpheroidSetsEveryProjectionUpAgain) {
  const EngineParams p = lambert_params(33, 45, -97, 40);
  const EngineResult grs = to_projection(4, 66, p, 8, -80, 35, logunit);
  const EngineResult sphere = to_projection(4, 66, p, 19, -80, 35, logunit);
  const EngineResult again = to_projection(4, 66, p, 8, -80, 35, logunit);
  const RefProjection ref("+proj=lcc +lat_1=33 +lat_2=45 +lon_0=-97 +lat_0=40 +R=6370997");
  EXPECT_NEAR(sphere.x, ref.forward(-80, 35)[0], 1e-3);
  EXPECT_NEAR(sphere.y, ref.forward(-80, 35)[1], 1e-3);
  EXPECT_EQ(again.x, grs.x);
  EXPECT_EQ(again.y, grs.y);
}

// --------------------------------------------------- Lambert conformal conic

TEST_F(EngineTest, LambertConeConstantOnASphere) {
  // With the listing: the cone constant is not printed, so it is checked
  // through a point on the central meridian, where X is 0 and Y follows
  // from NS alone.
  const EngineParams p = lambert_params(33, 45, 0, 33);
  const double ns = std::log(std::cos(33 * DEG) / std::cos(45 * DEG)) /
                    std::log(std::tan(28.5 * DEG) / std::tan(22.5 * DEG));
  const double r = 6370997.0;
  const double f = std::cos(33 * DEG) / (ns * std::pow(std::tan(28.5 * DEG), ns));
  const double rho = [&](double lat) { return r * f * std::pow(std::tan((45 - lat / 2) * DEG), ns); }(50);
  const double rh = r * f * std::pow(std::tan(28.5 * DEG), ns);
  const EngineResult e = to_projection(4, 66, p, 19, 0, 50, logunit);
  EXPECT_NEAR(e.x, 0, 1e-6);
  EXPECT_NEAR(e.y, rh - rho, 1e-6);
}

TEST_F(EngineTest, LambertPolesAndLongitudesBeyond180) {
  const EngineParams p = lambert_params(33, 45, -97, 40, 1000, 2000);
  // North pole on a cone opening north: the apex (X0, RH + Y0).
  const EngineResult pole = to_projection(4, 66, p, 8, 10, 90, logunit);
  ASSERT_EQ(pole.status, 0);
  EXPECT_NEAR(pole.x, 1000, 1e-6);
  const RefProjection ref(
      "+proj=lcc +lat_1=33 +lat_2=45 +lon_0=-97 +lat_0=40 +x_0=1000 +y_0=2000 +a=6378137 +b=6356752.31414");
  EXPECT_NEAR(pole.y, ref.forward(-97, 89.9999999999)[1], 1e-3);
  // 190 degrees east is 170 west: the difference 287 is reduced to -73.
  const EngineResult east = to_projection(4, 66, p, 8, 190, 50, logunit);
  const EngineResult west = to_projection(4, 66, p, 8, -170, 50, logunit);
  EXPECT_NEAR(east.x, west.x, 1e-6);
  EXPECT_NEAR(east.y, west.y, 1e-6);
  // The south pole cannot be projected.
  const std::size_t before = mark();
  EXPECT_EQ(to_projection(4, 66, p, 8, 10, -90, logunit).status, 44);
  EXPECT_EQ(lines_since(before), (std::vector<std::string>{"0ERROR PJ04Z0", " POINT CANNOT BE PROJECTED"}));
  // The inverse of the apex gives the pole.
  const EngineResult back = to_geographic(4, 66, p, 8, pole.x, pole.y, logunit);
  EXPECT_NEAR(back.y, 90, 1e-9);
}

TEST_F(EngineTest, LambertParallelsSymmetricAboutTheEquatorFailAtSetUp) {
  const EngineParams p = lambert_params(30, -30, -97, 0);
  for (int call = 0; call < 2; ++call) {  // a failed set-up is tried again
    const std::size_t before = mark();
    EXPECT_EQ(to_projection(4, 66, p, 8, -97, 10, logunit).status, 41);
    EXPECT_EQ(lines_since(before),
              (std::vector<std::string>{"0ERROR PJ04Z0",
                                        " EQUAL LATITUDES FOR ST. PARALLELS ON OPPOSITE SIDES OF EQUATOR"}));
    EXPECT_EQ(default_engine().setups[4].projection().zone(), 0);
  }
}

TEST_F(EngineTest, SetUpListingsAreWrittenWhenAsked) {
  struct Row {
    int sys;
    EngineParams params;
    int sphere;
    std::vector<std::string> listing;
  } rows[] = {
      {4, lambert_params(33, 45, -97.5, 40.25, 1000, -2000), 0,
       {"0INITIALIZATION PARAMETERS (LAMBERT CONFORMAL CONIC PROJECTION)",
        " SEMI-MAJOR AXIS OF ELLIPSOID =  6378206.40 METERS",
        " ECCENTRICITY SQUARED         = 0.006768658",
        " LATITUDE OF 1ST ST. PARALLEL =   33  0  0.000",
        " LATITUDE OF 2ND ST. PARALLEL =   45  0  0.000",
        " LONGITUDE OF ORIGIN          = - 97 30  0.000",
        " LATITUDE OF ORIGIN           =   40 15  0.000",
        " FALSE EASTING                =     1000.00 METERS",
        " FALSE NORTHING               =    -2000.00 METERS"}},
      {3, lambert_params(33, 45, -97.5, 40.25, 1000, -2000), 0,
       {"0INITIALIZATION PARAMETERS (ALBERS CONICAL EQUAL-AREA PROJECTION)",
        " SEMI-MAJOR AXIS OF ELLIPSOID =  6378206.40 METERS",
        " ECCENTRICITY SQUARED         = 0.006768658",
        " LATITUDE OF 1ST ST. PARALLEL =   33  0  0.000",
        " LATITUDE OF 2ND ST. PARALLEL =   45  0  0.000",
        " LONGITUDE OF ORIGIN          = - 97 30  0.000",
        " LATITUDE OF ORIGIN           =   40 15  0.000",
        " FALSE EASTING                =     1000.00 METERS",
        " FALSE NORTHING               =    -2000.00 METERS"}},
      {5, lambert_params(0, 0, -97.5, 40.25, 1000, -2000), 0,
       {"0INITIALIZATION PARAMETERS (MERCATOR PROJECTION)",
        " SEMI-MAJOR AXIS OF ELLIPSOID =  6378206.40 METERS",
        " ECCENTRICITY SQUARED         = 0.006768658",
        " LATITUDE OF TRUE SCALE       =   40 15  0.000",
        " CENTRAL LONGITUDE            = - 97 30  0.000",
        " FALSE EASTING                =     1000.00 METERS",
        " FALSE NORTHING               =    -2000.00 METERS"}},
      {6, lambert_params(0, 0, -97.5, 40.25, 1000, -2000), 0,
       {"0INITIALIZATION PARAMETERS (POLAR STEREOGRAPHIC PROJECTION)",
        " SEMI-MAJOR AXIS OF ELLIPSOID =  6378206.40 METERS",
        " ECCENTRICITY SQUARED         = 0.006768658",
        " LONGITUDE OF Y-AXIS          = - 97 30  0.000",
        " LATITUDE OF TRUE SCALE       =   40 15  0.000",
        " FALSE EASTING                =     1000.00 METERS",
        " FALSE NORTHING               =    -2000.00 METERS"}},
      {9, params_of({0, 0, 0.9996, 0, -75, 0, 500000, 0}), 19,
       {"0INITIALIZATION PARAMETERS (TRANSVERSE MERCATOR PROJECTION)",
        " SEMI-MAJOR AXIS OF ELLIPSOID =  6370997.00 METERS",
        " ECCENTRICITY SQUARED         = 0.000000000",
        " SCALE FACTOR AT C. MERIDIAN  = 0.999600",
        " LONGITUDE OF C. MERIDIAN     = - 75  0  0.000",
        " LATITUDE OF ORIGIN           =    0  0  0.000",
        " FALSE EASTING                =   500000.00 METERS",
        " FALSE NORTHING               =        0.00 METERS"}},
      {1, EngineParams{}, 8,
       {"0INITIALIZATION PARAMETERS (U T M PROJECTION)",
        " ZONE = -14",
        " SEMI-MAJOR AXIS OF ELLIPSOID =   6378137.00 METERS",
        " ECCENTRICITY SQUARED         =  0.006694380023012",
        " SCALE FACTOR AT C. MERIDIAN  =  0.999600",
        " LONGITUDE OF CENTRAL MERIDIAN= - 99  0  0.000",
        " FALSE EASTING                =    500000.00 METERS",
        " FALSE NORTHING               =  10000000.00 METERS"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sys);
    const std::size_t before = mark();
    EnginePoint out{};
    int status = -1;
    gtpz0({-97, -40}, 0, 0, EngineParams{}, 4, r.sphere, 0, 0, logunit, logunit, out, r.sys,
          r.sys == 1 ? -14 : 66, r.params, 2, 0, 0, "", "", 0, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lines_since(before), r.listing);
  }
}

// --------------------------------------------------------------------- UTM

TEST_F(EngineTest, UtmZoneFromThePointAndIllegalZones) {
  // Zone 0 takes the zone of the point: -97.5 lies in zone 14.
  EngineParams none{};
  const EngineResult by_point = to_projection(1, 0, none, 8, -97.5, 35, logunit);
  const EngineResult by_zone = to_projection(1, 14, none, 8, -97.5, 35, logunit);
  ASSERT_EQ(by_point.status, 0);
  EXPECT_EQ(default_engine().setups[1].projection().zone(), 14);
  EXPECT_NEAR(by_point.x, by_zone.x, 1e-9);
  EXPECT_NEAR(by_point.y, by_zone.y, 1e-9);
  const std::size_t before = mark();
  EXPECT_EQ(to_projection(1, 61, none, 8, -97.5, 35, logunit).status, 11);
  EXPECT_EQ(lines_since(before), (std::vector<std::string>{"0ERROR PJ01Z0", " ILLEGAL ZONE NO. :         61"}));
}

// UTM input in zone 0 takes its zone from the point in elements 1
// (longitude, radians) and 2 (latitude: its sign picks the hemisphere), on
// every spheroid.  Each row was a fault: the spheroid's set-up overwrote
// element 1 with the semi-major axis, which then picked zone 32 (or 35, or
// 10) whatever the point, and the conversion reported success.
TEST_F(EngineTest, UtmInputZoneZeroTakesItsZoneFromElementOne) {
  const struct {
    int sphere;
    double lon, lat;  // degrees; the point in elements 1 and 2
    int zone;         // the zone it lies in
  } rows[] = {
      {8, 10.5, 45, 32},      {0, -97.5, 35, 14},   {12, 100, -30, -47},
      {19, -179.9, 10, 1},    {20, 179.9, -1, -60}, {21, 0.0001, 60, 31},
      {8, 10.5 - 360, 45, 32},  // a longitude beyond -180 names the same zone
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.sphere);
    SCOPED_TRACE(r.lon);
    EngineParams point{};
    point[0] = r.lon * DEG;
    point[1] = r.lat * DEG;
    const EngineParams caller = point;
    const EngineResult by_zone = to_projection(1, r.zone, EngineParams{}, r.sphere, r.lon + 1, r.lat, logunit);
    ASSERT_EQ(by_zone.status, 0);
    const EngineResult back = to_geographic(1, 0, point, r.sphere, by_zone.x, by_zone.y, logunit);
    ASSERT_EQ(back.status, 0);
    EXPECT_EQ(default_engine().setups[1].projection().zone(), r.zone);
    EXPECT_NEAR(lon_diff(back.x, r.lon + 1), 0, 1e-8);
    EXPECT_NEAR(back.y, r.lat, 1e-8);
    EXPECT_EQ(point, caller);
  }
  // No point: element 1 = 0 marks none, and with a negative spheroid code
  // elements 1 and 2 are the axes.  Zone 0 is then an illegal zone.
  EngineParams axes{};
  axes[0] = 6370000.0;
  for (const auto& [sphere, params] : {std::pair{8, EngineParams{}}, std::pair{-1, axes}}) {
    SCOPED_TRACE(sphere);
    const std::size_t before = mark();
    EXPECT_EQ(to_geographic(1, 0, params, sphere, 500000, 0, logunit).status, 11);
    EXPECT_EQ(lines_since(before), (std::vector<std::string>{"0ERROR PJ01Z0", " ILLEGAL ZONE NO. :          0"}));
    EXPECT_TRUE(engine_outcome().failed_in_setup);
  }
}

// Output in zone 0 takes the zone of the point, its longitude first
// brought into [-180, 180] (-200 once gave zone -3, a southern zone, for a
// northern point).
TEST_F(EngineTest, UtmOutputZoneZeroTakesTheZoneOfThePoint) {
  for (const double lon : {-200.0, 160.0}) {
    SCOPED_TRACE(lon);
    const EngineResult r = to_projection(1, 0, EngineParams{}, 8, lon, 10, logunit);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(default_engine().setups[1].projection().zone(), 57);
    const EngineResult z = to_projection(1, 57, EngineParams{}, 8, 160, 10, logunit);
    EXPECT_NEAR(r.x, z.x, 1e-6);
    EXPECT_NEAR(r.y, z.y, 1e-6);
  }
}

// Failures that were reported as success, and how each failure is told
// apart: a set-up failure meets every point of the conversion alike, a
// point failure only that point.
TEST_F(EngineTest, FailuresAreReportedAndToldApart) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const EngineParams lcc = lambert_params(33, 45, -97, 40);
  const EngineParams symmetric = lambert_params(30, -30, -97, 0);
  const EngineParams merc = params_of({0, 0, 0, 0, -97, 0});
  struct Row {
    const char* what;
    int sys, zone;
    EngineParams params;
    int sphere;
    bool inverse;
    double u, v;
    int status;
    bool in_setup;
  } rows[] = {
      // A latitude beyond a pole gave nan with status 0 (Lambert, Mercator)
      // or a point elsewhere (UTM).
      {"Lambert, latitude 100", 4, 66, lcc, 8, false, -97, 100, ENGINE_BAD_POINT, false},
      {"Mercator, latitude -100", 5, 66, merc, 8, false, 0, -100, ENGINE_BAD_POINT, false},
      {"UTM, latitude 95", 1, 14, EngineParams{}, 8, false, -99, 95, ENGINE_BAD_POINT, false},
      {"Lambert, longitude not a number", 4, 66, lcc, 8, false, nan, 40, ENGINE_BAD_POINT, false},
      {"Lambert, a pole exactly", 4, 66, lcc, 8, false, -97, 90, 0, false},
      {"the far pole of the cone", 4, 66, lcc, 8, false, -97, -90, 44, false},
      {"symmetric parallels", 4, 71, symmetric, 8, false, -97, 10, 41, true},
      {"zone below 61", 4, 7, lcc, 8, false, -97, 10, ENGINE_BAD_IOZONE, true},
      // A spheroid code above 21 was replaced by Clarke 1866 and the
      // conversion reported success.
      {"spheroid 25", 4, 76, lcc, 25, false, -80, 35, ENGINE_BAD_SPHEROID, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const EngineResult e = r.inverse ? to_geographic(r.sys, r.zone, r.params, r.sphere, r.u, r.v, logunit)
                                     : to_projection(r.sys, r.zone, r.params, r.sphere, r.u, r.v, logunit);
    EXPECT_EQ(e.status, r.status);
    EXPECT_EQ(engine_outcome().status, r.status);
    EXPECT_EQ(engine_outcome().failed_in_setup, r.in_setup);
  }
  // The point of a spheroid code above 21 is computed on Clarke 1866, as
  // its message says.
  const EngineResult bad = to_projection(4, 81, lcc, 25, -80, 35, logunit);
  const EngineResult clarke = to_projection(4, 86, lcc, 0, -80, 35, logunit);
  EXPECT_EQ(bad.x, clarke.x);
  EXPECT_EQ(bad.y, clarke.y);
  // A result that is not a number: geographic radians through no
  // projection at all.
  EnginePoint out{};
  int status = 0;
  gtpz0({nan, 0.5}, 0, 0, EngineParams{}, 0, 8, 0, 1, logunit, logunit, out, 0, 0, EngineParams{}, 0, 0, 0, "", "",
        0, status);
  EXPECT_EQ(status, ENGINE_BAD_POINT);
  EXPECT_FALSE(engine_outcome().failed_in_setup);
  // What the last message said, without its title line.
  EXPECT_EQ(to_projection(4, 91, symmetric, 8, -97, 10, logunit).status, 41);
  EXPECT_EQ(engine_outcome().message, " EQUAL LATITUDES FOR ST. PARALLELS ON OPPOSITE SIDES OF EQUATOR");
}

// UTM works on the spheroid the caller names (it used to keep whatever
// spheroid the last other projection had set).
TEST_F(EngineTest, UtmUsesTheSpheroidOfTheCall) {
  const RefProjection clarke("+proj=tmerc +approx +k_0=0.9996 +lon_0=-99 +x_0=500000 +a=6378206.4 +b=6356583.8");
  const RefProjection grs("+proj=tmerc +approx +k_0=0.9996 +lon_0=-99 +x_0=500000 +a=6378137 +b=6356752.31414");
  EngineParams none{};
  // GRS 1980 for Lambert, then Clarke 1866 for UTM, then GRS 1980 again.
  ASSERT_EQ(to_projection(4, 66, lambert_params(33, 45, -97, 40), 8, -97, 40, logunit).status, 0);
  const EngineResult c = to_projection(1, 14, none, 0, -97.5, 35, logunit);
  EXPECT_NEAR(c.x, clarke.forward(-97.5, 35)[0], 1e-3);
  EXPECT_NEAR(c.y, clarke.forward(-97.5, 35)[1], 1e-3);
  const EngineResult g = to_projection(1, 14, none, 8, -97.5, 35, logunit);
  EXPECT_NEAR(g.x, grs.forward(-97.5, 35)[0], 1e-3);
  EXPECT_NEAR(g.y, grs.forward(-97.5, 35)[1], 1e-3);
  // UTM to UTM across spheroid-setting systems: the inverse side as well.
  const EngineResult back = to_geographic(1, 14, none, 0, c.x, c.y, logunit);
  EXPECT_NEAR(back.x, -97.5, 1e-9);
  EXPECT_NEAR(back.y, 35, 1e-9);
}

// A transverse Mercator conversion between two UTM conversions of the same
// zone must not leave UTM computing with the transverse Mercator constants.
TEST_F(EngineTest, UtmKeepsItsConstantsAcrossATransverseMercatorSetUp) {
  EngineParams none{};
  const EngineResult first = to_projection(1, 14, none, 8, -97.5, 35, logunit);
  const EngineParams tm = params_of({0, 0, 1.0, 0, 10, 45, 123456, 654321});
  ASSERT_EQ(to_projection(9, 66, tm, 8, 11, 46, logunit).status, 0);
  const EngineResult second = to_projection(1, 14, none, 8, -97.5, 35, logunit);
  EXPECT_EQ(second.x, first.x);
  EXPECT_EQ(second.y, first.y);
  const EngineResult back = to_geographic(1, 14, none, 8, first.x, first.y, logunit);
  EXPECT_NEAR(back.x, -97.5, 1e-9);
  EXPECT_NEAR(back.y, 35, 1e-9);
  // And the transverse Mercator set-up is intact after the UTM calls.
  const RefProjection ref("+proj=tmerc +approx +k_0=1 +lon_0=10 +lat_0=45 +x_0=123456 +y_0=654321 "
                          "+a=6378137 +b=6356752.31414");
  const EngineResult t = to_projection(9, 66, tm, 8, 11, 46, logunit);
  EXPECT_NEAR(t.x, ref.forward(11, 46)[0], 1e-3);
  EXPECT_NEAR(t.y, ref.forward(11, 46)[1], 1e-3);
}

// ------------------------------------------------ the other four in brief

TEST_F(EngineTest, ProjectionSpecificFailuresAndSpecialPoints) {
  // Albers: the origin point goes to the false origin; symmetric parallels fail.
  const EngineParams alb = params_of({0, 0, packed(29.5), packed(45.5), -96, 23, 1000, 2000});
  const EngineResult origin = to_projection(3, 66, alb, 8, -96, 23, logunit);
  EXPECT_NEAR(origin.x, 1000, 1e-6);
  EXPECT_NEAR(origin.y, 2000, 1e-6);
  EXPECT_EQ(to_projection(3, 71, params_of({0, 0, packed(20), packed(-20), -96, 0, 0, 0}), 8, -96, 23, logunit)
                .status,
            31);

  // Mercator: the pole fails, 89.9999 degrees projects.
  const EngineParams merc = params_of({0, 0, 0, 0, 0, 0, 0, 0});
  std::size_t before = mark();
  EXPECT_EQ(to_projection(5, 66, merc, 8, 10, 90, logunit).status, 53);
  EXPECT_EQ(lines_since(before),
            (std::vector<std::string>{"0ERROR PJ05Z0", " TRANSFORMATION CANNOT BE COMPUTED AT THE POLES"}));
  EXPECT_EQ(to_projection(5, 66, merc, 8, 10, 89.9999, logunit).status, 0);

  // Polar stereographic south: the false origin is the pole, at longitude
  // -LON0 (FAC * LON0, not reduced).
  const EngineParams south = params_of({0, 0, 0, 0, 70, -71, 500, 600});
  const EngineResult pole = to_geographic(6, 66, south, 8, 500, 600, logunit);
  ASSERT_EQ(pole.status, 0);
  EXPECT_NEAR(pole.y, -90, 1e-12);
  EXPECT_NEAR(pole.x, -70, 1e-12);

  // Transverse Mercator on a sphere: 90 degrees from the central meridian
  // on the equator projects into infinity.
  const EngineParams tm = params_of({0, 0, 1.0, 0, 0, 0, 0, 0});
  before = mark();
  EXPECT_EQ(to_projection(9, 66, tm, 19, 90, 0, logunit).status, 93);
  EXPECT_EQ(lines_since(before), (std::vector<std::string>{"0ERROR PJ09Z0", " POINT PROJECTS INTO INFINITY"}));
  // Without a scale factor every point goes to the false origin.
  const EngineParams flat = params_of({0, 0, 0, 0, 0, 0, 77, 88});
  const EngineResult any = to_projection(9, 71, flat, 8, 1, 10, logunit);
  EXPECT_NEAR(any.x, 77, 1e-9);
  EXPECT_NEAR(any.y, 88, 1e-9);
}

TEST_F(EngineTest, PolarTrueScaleAtThePoleAndNearItAgree) {
  // Exactly 90 degrees uses the pole formula; 89 59 59.999 the true-scale
  // formula (whose terms both vanish at the pole, so it loses digits
  // there); the two agree to a few centimetres.
  const EngineResult at = to_projection(6, 66, params_of({0, 0, 0, 0, -98, 90, 0, 0}), 8, -80, 60, logunit);
  EngineParams near = params_of({0, 0, 0, 0, -98, 0, 0, 0});
  near[5] = 89059059.999;
  const EngineResult close = to_projection(6, 71, near, 8, -80, 60, logunit);
  EXPECT_NEAR(at.x, close.x, 0.1);
  EXPECT_NEAR(at.y, close.y, 0.1);
  EXPECT_NE(at.x, close.x);
}

}  // namespace
}  // namespace vanta::test
