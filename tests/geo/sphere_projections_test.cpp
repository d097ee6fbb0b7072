// The engine's projections on the sphere (systems 10 to 19 and 21): the
// published worked examples, the reference library over tables of points,
// forward then inverse round trips, the points and inputs each projection
// refuses, the radius taken from each kind of spheroid, and the set-up
// listings.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geo/geo_support.hpp"
#include "support/support.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/geo/engine.hpp"
#include "vanta/geo/internal/support.hpp"

namespace vanta::test {
namespace {

class SphereProjectionTest : public ::testing::Test {
 protected:
  TempDir dir;
  FreshLibrary lib{dir};
  int logunit = init3();

  std::size_t mark() const { return lib.log_lines().size(); }
  std::vector<std::string> lines_since(std::size_t mark) const {
    auto all = lib.log_lines();
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(mark, all.size())), all.end());
  }
};

// Cosine of the angular distance between two points (degrees), computed
// independently of the engine to choose the points a projection can show.
double cos_distance(double lon1, double lat1, double lon2, double lat2) {
  return std::sin(lat1 * DEG) * std::sin(lat2 * DEG) +
         std::cos(lat1 * DEG) * std::cos(lat2 * DEG) * std::cos((lon2 - lon1) * DEG);
}

// Sphere radius of the explicit two-axis figure: its semi-major axis.
constexpr double WGS84_A = 6378137.0;

// Figures of the earth and the sphere each gives the sphere-only
// projections: the sphere itself, 6370000 m for any standard ellipsoid, the
// semi-major axis for an ellipsoid given by two axes.
struct Figure {
  const char* name;
  int code;
  double a1, a2;
  double radius;
};

const std::vector<Figure>& figures() {
  static const std::vector<Figure> f = {
      {"sphere 6370997", 19, 0, 0, 6370997.0},
      {"GRS 1980", 8, 0, 0, 6370000.0},
      {"explicit sphere", -1, 6371007.181, 0, 6371007.181},
      {"explicit two axes", -2, WGS84_A, 6356752.314245, WGS84_A},
  };
  return f;
}

// ---------------------------------------------------------------------------
// Worked examples of the published manual (sphere forms, radius 1 or 3
// units).  The results are printed to seven decimals.

TEST_F(SphereProjectionTest, WorkedExamplesOfThePublishedManual) {
  struct Row {
    const char* what;
    int sys;
    double radius;
    double lon0, lat0;
    double lon, lat;
    double x, y;
  } rows[] = {
      {"stereographic", 10, 1.0, -100, 40, -75, 30, 0.3807224, -0.1263802},
      {"Lambert azimuthal equal-area", 11, 3.0, -100, 40, 100, -20, -4.2339303, 4.0257775},
      {"azimuthal equidistant", 12, 3.0, -100, 40, 100, -20, -5.8311398, 5.5444634},
      {"orthographic", 14, 1.0, -100, 40, -110, 30, -0.1503837, -0.1651911},
      {"sinusoidal", 16, 1.0, -90, 0, -75, -50, 0.1682814, -0.8726646},
  };
  int zone = 100;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const EngineParams params = params_of({row.radius, 0, 0, 0, row.lon0, row.lat0, 0, 0});
    const EngineResult r = to_projection(row.sys, ++zone, params, -1, row.lon, row.lat, logunit);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.x, row.x, 6e-8);
    EXPECT_NEAR(r.y, row.y, 6e-8);
  }
}

// ---------------------------------------------------------------------------
// Against the reference library.  These are closed formulas on the sphere
// evaluated in double precision by both sides, so they agree to rounding:
// about 1E-15 of lengths up to 1E8 m (the stereographic at 150 degrees from
// its centre), well under the millimetre asked.  Robinson is compared in a
// test of its own.

struct Setting {
  const char* what;
  int sys;
  ProjParams p;
  std::string ref;  // reference definition without the figure
  double lon0, lat0;
  double min_cos;   // points compared: at most this far from (lon0, lat0)
  double tol = 1e-3;  // metres
};

const std::vector<Setting>& settings() {
  static const std::vector<Setting> s = {
      {"stereographic oblique", 10, {0, 0, 0, 0, -100, 40, 1000, -2000},
       "+proj=stere +lat_0=40 +lon_0=-100 +k_0=1 +x_0=1000 +y_0=-2000", -100, 40, -0.85},
      {"stereographic north polar", 10, {0, 0, 0, 0, 20, 90, 0, 0}, "+proj=stere +lat_0=90 +lon_0=20", 20, 90, -0.85},
      {"Lambert azimuthal oblique", 11, {0, 0, 0, 0, 10, 52, 4321000, 3210000},
       "+proj=laea +lat_0=52 +lon_0=10 +x_0=4321000 +y_0=3210000", 10, 52, -0.99},
      {"Lambert azimuthal south polar", 11, {0, 0, 0, 0, 0, -90, 0, 0}, "+proj=laea +lat_0=-90 +lon_0=0", 0, -90,
       -0.99},
      {"azimuthal equidistant oblique", 12, {0, 0, 0, 0, 151.5, -33.75, 0, 500},
       "+proj=aeqd +lat_0=-33.75 +lon_0=151.5 +y_0=500", 151.5, -33.75, -0.99},
      {"azimuthal equidistant equatorial", 12, {0, 0, 0, 0, -60, 0, 0, 0}, "+proj=aeqd +lat_0=0 +lon_0=-60", -60, 0,
       -0.99},
      {"gnomonic oblique", 13, {0, 0, 0, 0, -80, 35, 0, 0}, "+proj=gnom +lat_0=35 +lon_0=-80", -80, 35, 0.2},
      {"gnomonic north polar", 13, {0, 0, 0, 0, 0, 90, 0, 0}, "+proj=gnom +lat_0=90 +lon_0=0", 0, 90, 0.2},
      {"orthographic oblique", 14, {0, 0, 0, 0, 30, 45, 100, 200},
       "+proj=ortho +lat_0=45 +lon_0=30 +x_0=100 +y_0=200", 30, 45, 1e-9},
      {"orthographic equatorial", 14, {0, 0, 0, 0, -120, 0, 0, 0}, "+proj=ortho +lat_0=0 +lon_0=-120", -120, 0, 1e-9},
      {"near-side perspective oblique", 15, {0, 0, 3.0e6, 0, -75, 40, 0, 0},
       "+proj=nsper +h=3000000 +lat_0=40 +lon_0=-75", -75, 40, 0.70},
      {"near-side perspective geostationary", 15, {0, 0, 35785831, 0, 0, 0, 0, 0},
       "+proj=nsper +h=35785831 +lat_0=0 +lon_0=0", 0, 0, 0.16},
      {"sinusoidal", 16, {0, 0, 0, 0, -90, 0, 700, -800}, "+proj=sinu +lon_0=-90 +x_0=700 +y_0=-800", -90, 0, -2},
      {"equirectangular", 17, {0, 0, 0, 0, 10, 30.5, 0, 0}, "+proj=eqc +lat_ts=30.5 +lon_0=10", 10, 0, -2},
      {"Miller cylindrical", 18, {0, 0, 0, 0, 0, 0, 0, 0}, "+proj=mill +lon_0=0", 0, 0, -2},
      {"Van der Grinten I", 19, {0, 0, 0, 0, -56, 0, 1e5, 2e5}, "+proj=vandg +lon_0=-56 +x_0=1e5 +y_0=2e5", -56, 0,
       -2, 0.05},
  };
  return s;
}

// The points of the tables: offsets from the central meridian and
// latitudes, including the poles, the equator and points near both.
const std::vector<double> LON_OFFSETS = {-179, -150, -120, -90, -60, -30, -7.5, -1e-6, 0, 0.25, 15, 45, 89, 135, 179.9};
const std::vector<double> LATITUDES = {-90, -89.9, -75, -60, -45, -30, -12, -1e-4, 0, 1e-7, 5, 20, 40, 65, 80, 89.99, 90};

// Calls `check` with every table point a setting can show.
void for_each_point(const Setting& s, const std::function<void(double, double)>& check) {
  for (double dlon : LON_OFFSETS) {
    for (double lat : LATITUDES) {
      const double lon = std::remainder(s.lon0 + dlon, 360.0);
      if (cos_distance(s.lon0, s.lat0, lon, lat) < s.min_cos) continue;
      check(lon, lat);
    }
  }
}

TEST_F(SphereProjectionTest, ForwardAndInverseAgreeWithTheReferenceLibrary) {
  int zone = 200;
  for (const Setting& s : settings()) {
    for (const Figure& f : figures()) {
      SCOPED_TRACE(std::string(s.what) + " on " + f.name);
      ProjParams p = s.p;
      p.a1 = f.a1;
      p.a2 = f.a2;
      const EngineParams params = params_of(p);
      const RefProjection ref(s.ref + " +R=" + std::to_string(f.radius));
      ++zone;
      int compared = 0;
      for_each_point(s, [&](double lon, double lat) {
        // The reference library evaluates the published Van der Grinten
        // differences as they stand, which lose digits near the central
        // meridian (3 cm off at 5 degrees north, 1E-6 degrees from it) and
        // near the equator (4 mm off at 1E-4 degrees; a point 1E-7 degrees
        // north taken for the equator, 1 cm off; an infinite easting at one
        // point).  Its tolerance is 5 cm, the hundredth of a degree around
        // the equator is left out, and all of those points are checked
        // against high-precision values below instead.
        if (s.sys == 19 && std::fabs(lat) < 0.01) return;
        const EngineResult r = to_projection(s.sys, zone, params, f.code, lon, lat, logunit);
        ASSERT_EQ(r.status, 0) << lon << " " << lat;
        const auto want = ref.forward(lon, lat);
        EXPECT_NEAR(r.x, want[0], s.tol) << lon << " " << lat;
        EXPECT_NEAR(r.y, want[1], s.tol) << lon << " " << lat;
        // The inverse of the reference point, projected again by the
        // reference library, lands on that point.  (At a pole of the Van
        // der Grinten map the northing grows like the square root of the
        // distance from the pole, so there the latitude is compared.)
        const EngineResult g = to_geographic(s.sys, zone, params, f.code, want[0], want[1], logunit);
        ASSERT_EQ(g.status, 0) << lon << " " << lat;
        if (s.sys == 19 && std::fabs(lat) == 90) {
          EXPECT_NEAR(g.y, lat, 1e-8);
          return;
        }
        const auto again = ref.forward(g.x, g.y);
        EXPECT_NEAR(again[0], want[0], s.tol) << lon << " " << lat;
        EXPECT_NEAR(again[1], want[1], s.tol) << lon << " " << lat;
        ++compared;
      });
      EXPECT_GT(compared, 20);
    }
  }
}

// Van der Grinten I where its published formulas are differences of nearly
// equal terms (near the equator, the central meridian and the poles),
// against the same formulas evaluated with 50 significant digits, on the
// unit sphere: to 1E-12 units (under 0.01 mm on the earth).
TEST_F(SphereProjectionTest, VanDerGrintenKeepsItsDigitsWhereTheFormulasCancel) {
  struct Row {
    double dlon, lat;
    double x, y;
  } rows[] = {
      {1e-06, 0.01, 1.7453292466075108e-8, 0.00017453292573811483},
      {154, -0.0001, 2.6878070480707886, -1.7453299617381561e-6},
      {125, 1e-07, 2.181661564992912, 1.7453292524619353e-9},
      {0.25, 89.9999, 1.2989540581761729e-5, 3.1369129425292108},
      {179.9, 40, 3.0089436713306821, 0.89741644171374673},
      {-104, 50, -1.6638299524726043, 1.0365811060903673},
      {-30, -60, -0.44774735568237654, -1.2098462109398056},
  };
  const EngineParams params = params_of({1.0, 0, 0, 0, -56, 0, 0, 0});
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.dlon) + " " + std::to_string(row.lat));
    const EngineResult r = to_projection(19, 66, params, -1, -56 + row.dlon, row.lat, logunit);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.x, row.x, 1e-12);
    EXPECT_NEAR(r.y, row.y, 1e-12);
    const EngineResult g = to_geographic(19, 66, params, -1, row.x, row.y, logunit);
    ASSERT_EQ(g.status, 0);
    EXPECT_NEAR(lon_diff(g.x, -56 + row.dlon), 0, 1e-9);
    EXPECT_NEAR(g.y, row.lat, 1e-9);
  }
}

// Robinson.  The reference library draws the same map at another scale
// (x = 0.8487 R X dlon, y = 1.3523 R Y against x = 0.9858 R X dlon,
// y = (pi/2) R Y here), so it is given the radius R (pi/2) / 1.3523, and
// its eastings are scaled by the small remaining ratio of the x factors.
// On the tabled latitudes both use the published table values, which the
// reference library keeps in single precision (7 digits): 1 m on a map
// 3.4E4 km wide.  Between them the reference library uses cubic splines
// and this engine quadratic interpolation.  A quadratic through three
// tabled values departs from a smooth curve through them by about the
// third difference of the table times f(f-1)(f+1)/6, at most 0.0641 (f the
// fraction of the 5-degree step); the largest third differences are 0.0093
// (lengths of the parallels) and 0.0048 (distances from the equator).
TEST_F(SphereProjectionTest, RobinsonAgreesWithTheReferenceLibrary) {
  const double y_scale = HALF_PI / 1.3523;
  const double x_ratio = 0.9858 / (0.8487 * y_scale);
  int zone = 300;
  for (const Figure& f : figures()) {
    SCOPED_TRACE(f.name);
    const EngineParams params = params_of({f.a1, f.a2, 0, 0, 15, 0, 1000, 2000});
    const RefProjection ref("+proj=robin +lon_0=15 +R=" + std::to_string(f.radius * y_scale));
    ++zone;
    for (double dlon : LON_OFFSETS) {
      for (double lat = -90; lat <= 90; lat += 1.25) {
        const double lon = 15 + dlon;
        const bool tabled = std::fmod(std::fabs(lat), 5.0) == 0;
        const double x_tol = tabled ? 1.0 : 1.0 + 0.0641 * 0.0093 * 0.9858 * f.radius * std::fabs(dlon) * DEG;
        const double y_tol = tabled ? 1.0 : 1.0 + 0.0641 * 0.0048 * HALF_PI * f.radius;
        const EngineResult r = to_projection(21, zone, params, f.code, lon, lat, logunit);
        ASSERT_EQ(r.status, 0);
        const auto want = ref.forward(lon, lat);
        EXPECT_NEAR(r.x - 1000, want[0] * x_ratio, x_tol) << lon << " " << lat;
        EXPECT_NEAR(r.y - 2000, want[1], y_tol) << lon << " " << lat;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Round trips over every point each setting can show.

TEST_F(SphereProjectionTest, ForwardThenInverseReturnsThePoint) {
  std::vector<Setting> all = settings();
  all.push_back({"Robinson", 21, {0, 0, 0, 0, 15, 0, 1000, 2000}, "", 15, 0, -2});
  int zone = 400;
  for (Setting s : all) {
    // At the horizon of the orthographic and perspective views the radial
    // scale is 0, and a rounding step moves the inverse by the square root
    // of the rounding: those points are kept just inside it.
    if (s.sys == 14) s.min_cos = 0.002;
    if (s.sys == 15) s.min_cos += 0.002;
    for (const Figure& f : figures()) {
      SCOPED_TRACE(std::string(s.what) + " on " + f.name);
      ProjParams p = s.p;
      p.a1 = f.a1;
      p.a2 = f.a2;
      const EngineParams params = params_of(p);
      ++zone;
      for_each_point(s, [&](double lon, double lat) {
        const EngineResult r = to_projection(s.sys, zone, params, f.code, lon, lat, logunit);
        ASSERT_EQ(r.status, 0) << lon << " " << lat;
        const EngineResult g = to_geographic(s.sys, zone, params, f.code, r.x, r.y, logunit);
        ASSERT_EQ(g.status, 0) << lon << " " << lat;
        EXPECT_NEAR(g.y, lat, 1e-8) << lon << " " << lat;
        // Every longitude of a pole is the same point.
        if (std::fabs(lat) < 90) {
          EXPECT_NEAR(lon_diff(g.x, lon), 0, 1e-8) << lon << " " << lat;
        }
      });
    }
  }
}

// ---------------------------------------------------------------------------
// What each projection refuses, with its code and message; and the nearest
// points it still takes.

TEST_F(SphereProjectionTest, PointsAndInputsThatCannotBeConverted) {
  const EngineParams centre = params_of({0, 0, 0, 0, -100, 40, 0, 0});
  const EngineParams high = params_of({0, 0, 3.0e6, 0, -100, 40, 0, 0});
  const EngineParams world = params_of({0, 0, 0, 0, -100, 0, 0, 0});
  const double r = 6370997.0;
  struct Row {
    const char* what;
    int sys;
    EngineParams params;
    bool inverse;
    double a, b;  // lon, lat in degrees, or x, y in metres
    int status;
    std::vector<std::string> lines;
  } rows[] = {
      {"stereographic antipode", 10, centre, false, 80, -40, 103,
       {"0ERROR PJ10Z0", " POINT PROJECTS INTO INFINITY"}},
      {"stereographic 179 degrees away", 10, centre, false, 79, -40, 0, {}},
      {"equal-area antipode", 11, centre, false, 80, -40, 113,
       {" POINT PROJECTS INTO A CIRCLE OF RADIUS = 12741994.00 METERS"}},
      {"equal-area beyond its circle", 11, centre, true, 2 * r * 0.8, 2 * r * 0.61, 115,
       {"0ERROR PJ11Z0", " INPUT DATA ERROR"}},
      {"equal-area on its circle", 11, centre, true, 0, -2 * r, 0, {}},
      {"equidistant antipode", 12, centre, false, 80, -40, 123,
       {" POINT PROJECTS INTO CIRCLE OF RADIUS = 20015077.37 METERS"}},
      {"equidistant beyond its circle", 12, centre, true, -3.2 * r, 0, 125, {"0ERROR PJ12Z0", " INPUT DATA ERROR"}},
      {"gnomonic 90 degrees away", 13, centre, false, 80, 50, 133, {" POINT PROJECTS INTO INFINITY"}},
      {"gnomonic far side", 13, centre, false, 80, -40, 133, {" POINT PROJECTS INTO INFINITY"}},
      {"gnomonic 89 degrees away", 13, centre, false, -100, -49, 0, {}},
      {"orthographic far side", 14, centre, false, 80, 0, 143, {" POINT CANNOT BE PROJECTED"}},
      {"orthographic horizon", 14, centre, false, -100, -50, 0, {}},
      {"orthographic beyond its circle", 14, centre, true, 0.8 * r, 0.61 * r, 145,
       {"0ERROR PJ14Z0", " INPUT DATA ERROR"}},
      {"perspective beyond the horizon", 15, high, false, -100, -10, 153, {" POINT CANNOT BE PROJECTED"}},
      {"perspective inside the horizon", 15, high, false, -100, 0, 0, {}},
      {"perspective beyond the horizon's image", 15, high, true, 0.7 * r, 0, 155,
       {"0ERROR PJ15Z0", " INPUT DATA ERROR"}},
      {"sinusoidal beyond the pole", 16, world, true, 0, 1.6 * r, 164, {"0ERROR PJ16Z0", " INPUT DATA ERROR"}},
      {"sinusoidal at the pole", 16, world, true, 0, -HALF_PI * r, 0, {}},
      {"equirectangular beyond the pole", 17, world, true, 0, -1.6 * r, 174, {"0ERROR PJ17Z0", " INPUT DATA ERROR"}},
      {"Van der Grinten beyond its circle", 19, world, true, 2.3 * r, 2.3 * r, 194,
       {"0ERROR PJ19Z0", " INPUT DATA ERROR"}},
      {"Van der Grinten on its circle", 19, world, true, 0, -PI * r, 0, {}},
      {"Robinson beyond the pole line", 21, world, true, 0, 1.01 * HALF_PI * r, 214,
       {"0ERROR PJ21Z0", " TOO MANY ITERATIONS FOR INVERSE ROBINSON"}},
      {"Robinson on the pole line", 21, world, true, 1000, HALF_PI * r, 0, {}},
  };
  int zone = 500;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::size_t before = mark();
    const EngineResult res = row.inverse ? to_geographic(row.sys, ++zone, row.params, 19, row.a, row.b, logunit)
                                         : to_projection(row.sys, ++zone, row.params, 19, row.a, row.b, logunit);
    EXPECT_EQ(res.status, row.status);
    EXPECT_EQ(lines_since(before), row.lines);
    if (row.status == 0) {
      EXPECT_TRUE(std::isfinite(res.x) && std::isfinite(res.y));
    }
  }
}

TEST_F(SphereProjectionTest, APerspectivePointOnTheSphereSeesNothing) {
  const EngineParams ground = params_of({0, 0, 0, 0, 10, 20, 0, 0});
  EXPECT_EQ(to_projection(15, 66, ground, 19, 10, 20, logunit).status, 153);
  EXPECT_EQ(to_geographic(15, 66, ground, 19, 1000, 0, logunit).status, 155);
}

// ---------------------------------------------------------------------------
// Set-up listings: each projection's title and values, with the radius its
// spheroid gives.

TEST_F(SphereProjectionTest, SetUpListingsAreWrittenWhenAsked) {
  const std::string radius19 = " RADIUS OF SPHERE             =  6370997.00 METERS";
  const std::vector<std::string> centre = {" LONGITUDE OF CENTER          = -100 30  0.000",
                                           " LATITUDE  OF CENTER          =   40 15  0.000"};
  const std::vector<std::string> meridian = {" LONGITUDE OF C. MERIDIAN     = -100 30  0.000"};
  const std::vector<std::string> origin = {" FALSE EASTING                =     1000.00 METERS",
                                           " FALSE NORTHING               =    -2000.00 METERS"};
  const auto title = [](const std::string& name) { return "0INITIALIZATION PARAMETERS (" + name + " PROJECTION)"; };
  const auto join = [](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  struct Row {
    int sys;
    int sphere;
    double a1, a2;
    std::vector<std::string> listing;
  } rows[] = {
      {10, 19, 0, 0, join({{title("STEREOGRAPHIC"), radius19}, centre, origin})},
      {11, 8, 0, 0,
       join({{title("LAMBERT AZIMUTHAL EQUAL-AREA"), " RADIUS OF SPHERE             =  6370000.00 METERS"}, centre,
             origin})},
      {12, -1, WGS84_A, 6356752.314245,
       join({{title("AZIMUTHAL EQUIDISTANT"), " RADIUS OF SPHERE             =  6378137.00 METERS"}, centre, origin})},
      {13, 19, 0, 0, join({{title("GNOMONIC"), radius19}, centre, origin})},
      {14, 19, 0, 0, join({{title("ORTHOGRAPHIC"), radius19}, centre, origin})},
      {15, 19, 0, 0,
       join({{title("GENERAL VERTICAL NEAR-SIDE PERSPECTIVE"), radius19, " HEIGHT OF PERSPECTIVE POINT",
              " ABOVE SPHERE                 =  3000000.00 METERS"},
             centre, origin})},
      {16, 19, 0, 0, join({{title("SINUSOIDAL"), radius19}, meridian, origin})},
      {17, 19, 0, 0,
       join({{title("EQUIRECTANGULAR"), radius19, " LATITUDE OF TRUE SCALE       =  4015  0.000",
              " LONGITUDE OF CENTRAL MERIDIAN= -100 30  0.000"},
             origin})},
      {18, 19, 0, 0, join({{title("MILLER CYLINDRICAL"), radius19}, meridian, origin})},
      {19, 19, 0, 0, join({{title("VAN DER GRINTEN I"), radius19}, meridian, origin})},
      {21, 19, 0, 0, join({{title("ROBINSON"), radius19}, meridian, origin})},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sys);
    const EngineParams params = params_of({r.a1, r.a2, 3.0e6, 0, -100.5, 40.25, 1000, -2000});
    const std::size_t before = mark();
    EnginePoint out{};
    int status = -1;
    gtpz0({-100.5, 40.25}, 0, 0, EngineParams{}, 4, r.sphere, 0, 0, logunit, logunit, out, r.sys, 66, params, 2, 0,
          0, "", "", 0, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lines_since(before), r.listing);
    // The centre (or a point of the central meridian) maps to the false
    // origin.
    EXPECT_NEAR(out[0], 1000, 1e-6);
    if (r.sys <= 15) {
      EXPECT_NEAR(out[1], -2000, 1e-6);
    }
  }
}

}  // namespace
}  // namespace vanta::test
