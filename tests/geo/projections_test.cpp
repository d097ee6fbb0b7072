// The engine's projections against published worked examples, against the
// reference library over tables of points and parameter sets, and forward
// then inverse round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geo/geo_support.hpp"
#include "support/support.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/geo/engine.hpp"

namespace vanta::test {
namespace {

// Each test gets its own temporary directory and fresh library. Members are built in declaration
// order, so `dir` exists before `lib` is built from it, and `logunit` is set last by `init3()`;
// every engine call below passes `logunit` as its log unit.
class ProjectionTest : public ::testing::Test {
 protected:
  TempDir dir;
  FreshLibrary lib{dir};
  int logunit = init3();
};

// Figures of the earth used in the tables: the engine's code and the
// reference library's axes.
struct Figure {
  const char* name;
  int code;          // engine spheroid code
  // These axes reach the engine only when `code` is negative; rows with a standard code leave them
  // at 0, and the explicit sphere gives only the first element.
  double a1, a2;     // elements 1, 2 for a negative code
  std::string axes;  // reference library's figure
};

// The table is a function-local static, built once on first call and shared by every test that
// walks it. The engine's figure in `code`, `a1` and `a2` must describe the same earth as the
// reference library's `axes` string in the same row.
const std::vector<Figure>& figures() {
  static const std::vector<Figure> f = {
      {"Clarke 1866", 0, 0, 0, "+a=6378206.4 +b=6356583.8"},
      {"GRS 1980", 8, 0, 0, "+a=6378137 +b=6356752.31414"},
      {"International 1909", 4, 0, 0, "+a=6378388 +b=6356911.94613"},
      {"sphere 6370997", 19, 0, 0, "+R=6370997"},
      {"explicit ellipsoid", -1, 6378137.0, 6356752.314245, "+a=6378137 +b=6356752.314245"},
      {"explicit sphere", -3, 6370000.0, 0.0, "+R=6370000"},
  };
  return f;
}

// ---------------------------------------------------------------------------
// Worked examples of the published manual (ellipsoidal forms).  Its results
// are printed to 0.1 m and were computed with about eight significant
// digits, so they bind to 0.1 m; the millimetre is checked against the
// reference library below.

struct WorkedExample {
  const char* what;
  int sys;
  int spheroid;
  ProjParams p;
  double lon, lat;
  // These are the manual's printed values. They bind only to 0.1 m, as the comment above the
  // struct explains.
  double x, y;  // printed results, metres
};

// Each row is projected forward and compared to 0.1 m. The computed x, y is then taken back to
// geographic and must return to the starting point within 1e-9 degrees, about 0.1 mm on the
// ground.
TEST_F(ProjectionTest, WorkedExamplesOfThePublishedManual) {
  const WorkedExample rows[] = {
      {"Lambert conformal conic, Clarke 1866", 4, 0,
       {0, 0, packed(33), packed(45), -96, 23, 0, 0}, -75, 35, 1894410.9, 1564649.5},
      {"Albers equal-area, Clarke 1866", 3, 0,
       {0, 0, packed(29.5), packed(45.5), -96, 23, 0, 0}, -75, 35, 1885472.7, 1535925.0},
      {"Mercator, Clarke 1866", 5, 0, {0, 0, 0, 0, -180, 0, 0, 0}, -75, 35, 11688673.7, 4139145.6},
      {"polar stereographic south, International", 6, 4,
       {0, 0, 0, 0, -100, -71, 0, 0}, 150, -75, -1540033.6, -560526.4},
      {"transverse Mercator, Clarke 1866", 9, 0,
       {0, 0, 0.9996, 0, -75, 0, 0, 0}, -73.5, 40.5, 127106.5, 4484124.4},
  };
  // Rows use zones 101 to 105. Each inverse call reuses the zone of its own forward call, since
  // only the forward call increments it.
  int zone = 100;
  for (const WorkedExample& row : rows) {
    SCOPED_TRACE(row.what);
    const EngineParams params = params_of(row.p);
    const EngineResult r = to_projection(row.sys, ++zone, params, row.spheroid, row.lon, row.lat, logunit);
    // An `ASSERT` inside the loop returns from the whole test, so a nonzero status also skips the
    // rows after it.
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.x, row.x, 0.1);
    EXPECT_NEAR(r.y, row.y, 0.1);
    // And back to the point.
    const EngineResult g = to_geographic(row.sys, zone, params, row.spheroid, r.x, r.y, logunit);
    ASSERT_EQ(g.status, 0);
    EXPECT_NEAR(g.x, row.lon, 1e-9);
    EXPECT_NEAR(g.y, row.lat, 1e-9);
  }
}

// ---------------------------------------------------------------------------
// Against the reference library, to the millimetre.

struct Setting {
  const char* what;
  int sys;
  ProjParams p;
  std::string ref;  // reference definition without the figure
  // Bounds of a 9 by 9 grid of points, ends included. Each setting keeps them inside the region
  // its projection can show.
  double lon_lo, lon_hi, lat_lo, lat_hi;  // points compared
};

// The static table holds 12 projection settings; the forward test and the round-trip test both
// walk it.
const std::vector<Setting>& settings() {
  static const std::vector<Setting> s = {
      {"LCC north", 4, {0, 0, packed(33), packed(45), -97, 40, 0, 0},
       "+proj=lcc +lat_1=33 +lat_2=45 +lon_0=-97 +lat_0=40", -179, 179, -60, 89},
      {"LCC south with offsets", 4, {0, 0, packed(-20), packed(-45.5), 140.25, -30, 5e5, 1e6},
       "+proj=lcc +lat_1=-20 +lat_2=-45.5 +lon_0=140.25 +lat_0=-30 +x_0=5e5 +y_0=1e6", -179, 179, -89, 60},
      {"LCC one parallel", 4, {0, 0, packed(25), packed(25), 10, 25, 0, 0},
       "+proj=lcc +lat_1=25 +lat_2=25 +lon_0=10 +lat_0=25", -169, 189, -50, 89},
      {"Albers north", 3, {0, 0, packed(29.5), packed(45.5), -96, 23, 1000, -2000},
       "+proj=aea +lat_1=29.5 +lat_2=45.5 +lon_0=-96 +lat_0=23 +x_0=1000 +y_0=-2000", -179, 179, -89, 89},
      {"Albers south", 3, {0, 0, packed(-18), packed(-36), 132, 0, 0, 0},
       "+proj=aea +lat_1=-18 +lat_2=-36 +lon_0=132 +lat_0=0", -179, 179, -89, 89},
      {"Mercator equator", 5, {0, 0, 0, 0, 0, 0, 0, 0}, "+proj=merc +lon_0=0", -179, 179, -85, 85},
      {"Mercator true scale 40S", 5, {0, 0, 0, 0, -100, -40, 2e5, 3e5},
       "+proj=merc +lat_ts=-40 +lon_0=-100 +x_0=2e5 +y_0=3e5", -179, 179, -85, 85},
      {"polar north at pole", 6, {0, 0, 0, 0, -98, 90, 0, 0},
       "+proj=stere +lat_0=90 +lat_ts=90 +lon_0=-98", -179, 179, 0, 89.9},
      {"polar north true scale 60N", 6, {0, 0, 0, 0, -45, 60, 1e5, -1e5},
       "+proj=stere +lat_0=90 +lat_ts=60 +lon_0=-45 +x_0=1e5 +y_0=-1e5", -179, 179, 10, 89.9},
      {"polar south true scale 71S", 6, {0, 0, 0, 0, 0, -71, 0, 0},
       "+proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=0", -179, 179, -89.9, -10},
      {"transverse Mercator", 9, {0, 0, 0.9996, 0, -75, 0, 5e5, 0},
       "+proj=tmerc +approx +k_0=0.9996 +lon_0=-75 +lat_0=0 +x_0=5e5", -77, -73, -80, 84},
      {"transverse Mercator origin 49N", 9, {0, 0, 0.9996012717, 0, -2, 49, 4e5, -1e5},
       "+proj=tmerc +approx +k_0=0.9996012717 +lon_0=-2 +lat_0=49 +x_0=4e5 +y_0=-1e5", -4, 0, -10, 80},
  };
  return s;
}

// Every setting runs on every figure, 72 combinations of 81 points each. Both the forward and the
// inverse must match the reference library to 1 mm.
TEST_F(ProjectionTest, ForwardAndInverseAgreeWithTheReferenceLibrary) {
  int zone = 200;
  for (const Setting& s : settings()) {
    for (const Figure& f : figures()) {
      SCOPED_TRACE(std::string(s.what) + " on " + f.name);
      ProjParams p = s.p;
      p.a1 = f.a1;
      // The setting's own parameters are kept, and only the figure elements are overwritten. For a
      // standard spheroid code both are 0.
      p.a2 = f.a2;
      const EngineParams params = params_of(p);
      // The reference definition is the setting's projection string with the figure's axes
      // appended after a space.
      const RefProjection ref(s.ref + " " + f.axes);
      // Combinations use zones 201 onward, one new number each.
      ++zone;
      for (int i = 0; i <= 8; ++i) {
        for (int j = 0; j <= 8; ++j) {
          // Steps are eighths of the range. For "LCC north", i = 1 gives -179 + 358/8 = -134.25,
          // and i = 4 gives 0.
          const double lon = s.lon_lo + (s.lon_hi - s.lon_lo) * i / 8.0;
          const double lat = s.lat_lo + (s.lat_hi - s.lat_lo) * j / 8.0;
          const EngineResult r = to_projection(s.sys, zone, params, f.code, lon, lat, logunit);
          ASSERT_EQ(r.status, 0) << lon << " " << lat;
          const auto want = ref.forward(lon, lat);
          EXPECT_NEAR(r.x, want[0], 1e-3) << lon << " " << lat;
          EXPECT_NEAR(r.y, want[1], 1e-3) << lon << " " << lat;
          // The inverse of the reference point, projected again by the
          // reference library, lands on that point.
          const EngineResult g = to_geographic(s.sys, zone, params, f.code, want[0], want[1], logunit);
          ASSERT_EQ(g.status, 0);
          const auto again = ref.forward(g.x, g.y);
          EXPECT_NEAR(again[0], want[0], 1e-3) << lon << " " << lat;
          EXPECT_NEAR(again[1], want[1], 1e-3) << lon << " " << lat;
        }
      }
    }
  }
}

// UTM is system 1, and the zone is signed: a negative zone is southern, which the reference
// definition expresses as a false northing of 10,000,000 m.
TEST_F(ProjectionTest, UtmAgreesWithTheReferenceLibraryInBothHemispheres) {
  struct Row {
    int zone;
    double lon, lat;
  } rows[] = {{14, -97.5, 35.2}, {14, -101.9, 0.5}, {33, 15.0, 60.0}, {-23, -45.1, -23.5}, {-56, 151.2, -33.9},
              {1, -179.0, 70.0}, {60, 178.5, -0.0}};
  for (const Figure& f : figures()) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(f.name) + " zone " + std::to_string(row.zone));
      // The central meridian is 6|zone| - 183. Zone 14 gives -99, zone -23 gives -45, zone 1 gives
      // -177 and zone 60 gives 177.
      const RefProjection ref("+proj=tmerc +approx +k_0=0.9996 +x_0=500000 +lon_0=" +
                              std::to_string(6 * std::abs(row.zone) - 183) +
                              (row.zone < 0 ? " +y_0=10000000 " : " ") + f.axes);
      // The parameters are value-initialised to zeros, and only the two figure elements are set.
      EngineParams p{};
      p[0] = f.a1;
      p[1] = f.a2;
      const EngineResult r = to_projection(1, row.zone, p, f.code, row.lon, row.lat, logunit);
      ASSERT_EQ(r.status, 0);
      const auto want = ref.forward(row.lon, row.lat);
      EXPECT_NEAR(r.x, want[0], 1e-3);
      EXPECT_NEAR(r.y, want[1], 1e-3);
      const EngineResult g = to_geographic(1, row.zone, p, f.code, r.x, r.y, logunit);
      ASSERT_EQ(g.status, 0);
      // Longitudes are compared directly, since every row's point lies within a few degrees of its
      // zone's meridian.
      EXPECT_NEAR(g.x, row.lon, 1e-9);
      EXPECT_NEAR(g.y, row.lat, 1e-9);
    }
  }
}

// ---------------------------------------------------------------------------
// Round trips over the valid domain of each setting.

TEST_F(ProjectionTest, ForwardThenInverseReturnsThePoint) {
  // Combinations use zones 401 onward, one new number each.
  int zone = 400;
  for (const Setting& s : settings()) {
    for (const Figure& f : figures()) {
      SCOPED_TRACE(std::string(s.what) + " on " + f.name);
      ProjParams p = s.p;
      p.a1 = f.a1;
      p.a2 = f.a2;
      const EngineParams params = params_of(p);
      ++zone;
      // The grid here is denser, 25 by 25 points with ends included, spanning the same bounds as
      // the comparison test.
      for (int i = 0; i <= 24; ++i) {
        for (int j = 0; j <= 24; ++j) {
          const double lon = s.lon_lo + (s.lon_hi - s.lon_lo) * i / 24.0;
          const double lat = s.lat_lo + (s.lat_hi - s.lat_lo) * j / 24.0;
          const EngineResult r = to_projection(s.sys, zone, params, f.code, lon, lat, logunit);
          ASSERT_EQ(r.status, 0);
          const EngineResult g = to_geographic(s.sys, zone, params, f.code, r.x, r.y, logunit);
          ASSERT_EQ(g.status, 0);
          // Longitude is compared through `lon_diff` rather than a plain difference. The "LCC one
          // parallel" grid runs to longitude 189, which the inverse may give back as a different
          // but equivalent value.
          EXPECT_NEAR(lon_diff(g.x, lon), 0, 1e-9) << lon << " " << lat;
          EXPECT_NEAR(g.y, lat, 1e-9) << lon << " " << lat;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vanta::test
