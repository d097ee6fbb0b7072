// The ellipsoid projections polyconic (7), equidistant conic (8), Hotine
// oblique Mercator (20), space oblique Mercator (22) and the modified
// stereographic conformal projection of Alaska (23): published worked
// examples, agreement with the reference library, round trips, set-up and
// run-time failures with their messages, and the parameter listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geo/geo_support.hpp"
#include "support/support.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/geo/engine.hpp"
#include "vanta/geo/internal/projection.hpp"
#include "vanta/geo/internal/support.hpp"
#include "vanta/geo/internal/engine.hpp"

namespace vanta::test {
namespace {

class EllipsoidProjectionTest : public ::testing::Test {
 protected:
  TempDir dir;
  FreshLibrary lib{dir};
  int logunit = init3();
  int zone = 100;  // a fresh zone for every set-up

  std::size_t mark() const { return lib.log_lines().size(); }
  std::vector<std::string> lines_since(std::size_t mark) const {
    auto all = lib.log_lines();
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(mark, all.size())), all.end());
  }
};

// Parameter elements by their 1-based numbers; angles are given in degrees
// and packed here, other values as they are.
struct Element {
  int number;
  double value;
  bool angle = true;
};

EngineParams elements(std::initializer_list<Element> list) {
  EngineParams p{};
  for (const Element& e : list) p[static_cast<std::size_t>(e.number - 1)] = e.angle ? packed(e.value) : e.value;
  return p;
}

Element plain(int number, double value) { return {number, value, false}; }

// Parameter sets used in several tests.
EngineParams polyconic_usa() { return elements({{5, -96}, {6, 30}}); }
EngineParams conic_two(double lat1, double lat2, double lon0, double lat0) {
  return elements({{3, lat1}, {4, lat2}, {5, lon0}, {6, lat0}, plain(9, 1)});
}
EngineParams conic_one(double lat1, double lon0, double lat0) {
  return elements({{3, lat1}, {5, lon0}, {6, lat0}, plain(9, 0)});
}
EngineParams hotine_azimuth(double scale, double azimuth, double lonc, double lat0) {
  return elements({plain(3, scale), {4, azimuth}, {5, lonc}, {6, lat0}, plain(13, 1)});
}
EngineParams hotine_two_points(double scale, double lat0, double lon1, double lat1, double lon2, double lat2) {
  return elements({plain(3, scale), {6, lat0}, {9, lon1}, {10, lat1}, {11, lon2}, {12, lat2}, plain(13, 0)});
}
EngineParams landsat(double satellite, double path) { return elements({plain(3, satellite), plain(4, path)}); }

// ---------------------------------------------------------------------------
// Worked examples of the published manual (ellipsoidal forms, Clarke 1866).
// Its results are printed to 0.1 m.

TEST_F(EllipsoidProjectionTest, WorkedExamplesOfThePublishedManual) {
  struct Row {
    const char* what;
    int sys;
    EngineParams params;
    double lon, lat;
    double x, y;
  } rows[] = {
      {"polyconic", 7, polyconic_usa(), -75, 40, 1776774.5, 1319657.8},
      {"equidistant conic", 8, conic_two(29.5, 45.5, -96, 23), -75, 35, 1885051.9, 1540507.6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const EngineResult r = to_projection(row.sys, ++zone, row.params, 0, row.lon, row.lat, logunit);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.x, row.x, 0.1);
    EXPECT_NEAR(r.y, row.y, 0.1);
    const EngineResult g = to_geographic(row.sys, zone, row.params, 0, row.x, row.y, logunit);
    ASSERT_EQ(g.status, 0);
    EXPECT_NEAR(g.x, row.lon, 2e-6);  // 0.1 m of the printed result
    EXPECT_NEAR(g.y, row.lat, 2e-6);
  }
}

// ---------------------------------------------------------------------------
// Against the reference library.
//
// Tolerances, per projection:
// - Polyconic and equidistant conic: both sides use closed formulas, but the
//   meridian distance here is the engine's common four-term series (to the
//   sixth power of the eccentricity), the reference's a longer one.  The
//   series differ by about 1E-11 of the semi-major axis; in the equidistant
//   conic the difference enters the cone constant and grows with the
//   distance from the centre (3.9 mm at 10000 km, measured), in the
//   polyconic it stays near 1 mm.  Tolerance 5 mm.
// - Oblique Mercator: closed formulas on both sides, the same aposphere;
//   agreement to 1E-8 m is measured, tolerance 1 mm.  The reference puts the
//   origin of the two-point form at the centre instead of the natural
//   origin: that form is compared after one translation, fitted at the
//   first defining point.
// - Space oblique Mercator: the reference's forward stops its iteration
//   early; its own forward-then-inverse closes only to 3.7 cm on these
//   domains (checked below, so that the argument stays true), and the
//   differences from its forward are exactly that large.  Tolerance 10 cm.
//   Its inverse is closer: the forward here of its inverse of a projected
//   point returns that point within 5 mm (measured); tolerance 1 cm.
// - Alaska: the reference fixes the ellipsoid to Clarke 1866 with the
//   eccentricity squared rounded to 0.00676866 (and the sphere to 6370997
//   m), so the ellipsoid is given explicitly with those values; closed
//   formulas and Newton's method on both sides, tolerance 1 mm.

struct Figure {
  const char* name;
  int code;
  double a1, a2;
  std::string axes;
};

const Figure CLARKE{"Clarke 1866", 0, 0, 0, "+a=6378206.4 +b=6356583.8"};
const Figure GRS80{"GRS 1980", 8, 0, 0, "+a=6378137 +b=6356752.31414"};
const Figure SPHERE{"sphere 6370997", 19, 0, 0, "+R=6370997"};
const Figure EXPLICIT{"explicit ellipsoid", -1, 6378388.0, 6356911.94613, "+a=6378388 +b=6356911.94613"};
const Figure EXPLICIT_SPHERE{"explicit sphere", -3, 6370000.0, 0.0, "+R=6370000"};
const Figure ALASKA_CLARKE{"Clarke 1866, rounded", -1, 6378206.4, 0.00676866, ""};

struct Setting {
  const char* what;
  int sys;
  EngineParams params;
  std::string ref;  // reference definition without the figure
  std::vector<Figure> figures;
  double tolerance;  // metres
  // Points compared: a box of longitudes and latitudes, or, when
  // `track` is set, a box of projected coordinates turned into points by
  // the reference's inverse (the swath of a satellite path).
  double lo0, lo1, la0, la1;
  bool track = false;
  bool translated = false;  // two-point oblique Mercator (see above)
};

std::vector<Setting> settings() {
  const std::vector<Figure> all = {CLARKE, GRS80, SPHERE, EXPLICIT, EXPLICIT_SPHERE};
  EngineParams poly_offsets = elements({{5, 145.5}, {6, -20}, plain(7, 5e5), plain(8, 1e6)});
  EngineParams conic_south = conic_two(-20, -50, 135, -35);
  conic_south[6] = -1e5;
  conic_south[7] = 2e5;
  return {
      {"polyconic", 7, polyconic_usa(), "+proj=poly +lon_0=-96 +lat_0=30", all, 5e-3, -156, -36, -89, 89},
      {"polyconic south with offsets", 7, poly_offsets, "+proj=poly +lon_0=145.5 +lat_0=-20 +x_0=5e5 +y_0=1e6",
       all, 5e-3, 90, 200, -89, 89},
      {"equidistant conic, two parallels", 8, conic_two(29.5, 45.5, -96, 23),
       "+proj=eqdc +lat_1=29.5 +lat_2=45.5 +lon_0=-96 +lat_0=23", all, 5e-3, -179, 179, -89, 89},
      {"equidistant conic south with offsets", 8, conic_south,
       "+proj=eqdc +lat_1=-20 +lat_2=-50 +lon_0=135 +lat_0=-35 +x_0=-1e5 +y_0=2e5", all, 5e-3, -179, 179, -89, 89},
      {"equidistant conic, one parallel", 8, conic_one(-40, 100, -30),
       "+proj=eqdc +lat_1=-40 +lat_2=-40 +lon_0=100 +lat_0=-30", all, 5e-3, -79, 279, -89, 89},
      {"oblique Mercator, azimuth", 20, hotine_azimuth(0.9996, 30.25, -100, 40),
       "+proj=omerc +no_uoff +k_0=0.9996 +alpha=30.25 +lonc=-100 +lat_0=40", all, 1e-3, -115, -85, 25, 55},
      {"oblique Mercator, azimuth, south", 20, hotine_azimuth(1.0, -40, 150, -35),
       "+proj=omerc +no_uoff +k_0=1 +alpha=-40 +lonc=150 +lat_0=-35", all, 1e-3, 135, 165, -50, -20},
      {"oblique Mercator, south-east Alaska", 20, hotine_azimuth(0.9999, -36.87, -133.5, 57),
       "+proj=omerc +no_uoff +k_0=0.9999 +alpha=-36.87 +lonc=-133.5 +lat_0=57", all, 1e-3, -142, -128, 52, 62},
      {"oblique Mercator, two points", 20, hotine_two_points(1.0, 40, -122.5, 47.5, -75, 30),
       "+proj=omerc +k_0=1 +lat_0=40 +lon_1=-122.5 +lat_1=47.5 +lon_2=-75 +lat_2=30", all, 1e-3, -125, -72, 25, 52,
       false, true},
      {"oblique Mercator, two points across 180", 20, hotine_two_points(0.9996, -10, 170, -5, -160, -25),
       "+proj=omerc +k_0=0.9996 +lat_0=-10 +lon_1=170 +lat_1=-5 +lon_2=-160 +lat_2=-25", all, 1e-3, 160, 210, -35,
       5, false, true},
      {"oblique Mercator, two points across 180 westward", 20, hotine_two_points(0.9996, -10, -160, -25, 170, -5),
       "+proj=omerc +k_0=0.9996 +lat_0=-10 +lon_1=-160 +lat_1=-25 +lon_2=170 +lat_2=-5", all, 1e-3, 160, 210, -35,
       5, false, true},
      {"Landsat 1, path 15", 22, landsat(1, 15), "+proj=lsat +lsat=1 +path=15", {CLARKE, GRS80, SPHERE}, 0.1,
       1.15e7, 2.85e7, -1e6, 1e6, true},
      {"Landsat 5, path 233", 22, landsat(5, 233), "+proj=lsat +lsat=5 +path=233", {CLARKE, GRS80, SPHERE}, 0.1,
       1.15e7, 2.85e7, -1e6, 1e6, true},
      {"Alaska", 23, elements({}), "+proj=alsk", {ALASKA_CLARKE, SPHERE}, 1e-3, -180, -125, 50, 75},
      {"Alaska with offsets", 23, elements({plain(7, 1e6), plain(8, -2e5)}), "+proj=alsk +x_0=1e6 +y_0=-2e5",
       {ALASKA_CLARKE, SPHERE}, 1e-3, -190, -120, 40, 85},
  };
}

std::string reference_of(const Setting& s, const Figure& f) {
  if (f.code == ALASKA_CLARKE.code && f.a2 == ALASKA_CLARKE.a2) return s.ref + " +a=6378206.4 +es=0.00676866";
  return s.ref + " " + f.axes;
}

EngineParams with_figure(EngineParams p, const Figure& f) {
  p[0] = f.a1;
  p[1] = f.a2;
  return p;
}

// Geographic points of a setting, degrees.
std::vector<std::array<double, 2>> points_of(const Setting& s, const RefProjection& ref, int steps) {
  std::vector<std::array<double, 2>> pts;
  for (int i = 0; i <= steps; ++i) {
    for (int j = 0; j <= steps; ++j) {
      const double u = s.lo0 + (s.lo1 - s.lo0) * i / steps;
      const double v = s.la0 + (s.la1 - s.la0) * j / steps;
      pts.push_back(s.track ? ref.inverse(u, v) : std::array<double, 2>{u, v});
    }
  }
  return pts;
}

TEST_F(EllipsoidProjectionTest, ForwardAndInverseAgreeWithTheReferenceLibrary) {
  for (const Setting& s : settings()) {
    for (const Figure& f : s.figures) {
      SCOPED_TRACE(std::string(s.what) + " on " + f.name);
      const EngineParams params = with_figure(s.params, f);
      const RefProjection ref(reference_of(s, f));
      ++zone;
      const auto pts = points_of(s, ref, 8);
      // Translation between the two origins of the two-point form.
      double dx = 0, dy = 0;
      if (s.translated) {
        const double lon1 = paksz0(s.params[8]) / 3600.0, lat1 = paksz0(s.params[9]) / 3600.0;
        const EngineResult r = to_projection(s.sys, zone, params, f.code, lon1, lat1, logunit);
        ASSERT_EQ(r.status, 0);
        const auto w = ref.forward(lon1, lat1);
        dx = r.x - w[0];
        dy = r.y - w[1];
      }
      double closure = 0;
      for (const auto& [lon, lat] : pts) {
        const EngineResult r = to_projection(s.sys, zone, params, f.code, lon, lat, logunit);
        ASSERT_EQ(r.status, 0) << lon << " " << lat;
        const auto want = ref.forward(lon, lat);
        EXPECT_NEAR(r.x, want[0] + dx, s.tolerance) << lon << " " << lat;
        EXPECT_NEAR(r.y, want[1] + dy, s.tolerance) << lon << " " << lat;
        // The inverse of the reference point, projected again by the
        // reference, lands on that point.
        const EngineResult g = to_geographic(s.sys, zone, params, f.code, want[0] + dx, want[1] + dy, logunit);
        ASSERT_EQ(g.status, 0);
        const auto again = ref.forward(g.x, g.y);
        EXPECT_NEAR(again[0], want[0], s.tolerance) << lon << " " << lat;
        EXPECT_NEAR(again[1], want[1], s.tolerance) << lon << " " << lat;
        const auto back = ref.inverse(want[0], want[1]);
        const auto there = ref.forward(back[0], back[1]);
        closure = std::max(closure, std::hypot(there[0] - want[0], there[1] - want[1]));
      }
      EXPECT_LT(closure, s.tolerance / 2) << "the reference itself is less accurate than argued";
      if (s.track) {
        for (int i = 0; i <= 8; ++i) {
          for (int j = 0; j <= 8; ++j) {
            const double x = s.lo0 + (s.lo1 - s.lo0) * i / 8.0;
            const double y = s.la0 + (s.la1 - s.la0) * j / 8.0;
            const auto g = ref.inverse(x, y);
            const EngineResult r = to_projection(s.sys, zone, params, f.code, g[0], g[1], logunit);
            EXPECT_NEAR(r.x, x, 0.01) << x << " " << y;
            EXPECT_NEAR(r.y, y, 0.01) << x << " " << y;
          }
        }
      }
    }
  }
}

TEST_F(EllipsoidProjectionTest, ForwardThenInverseReturnsThePoint) {
  for (const Setting& s : settings()) {
    for (const Figure& f : s.figures) {
      SCOPED_TRACE(std::string(s.what) + " on " + f.name);
      const EngineParams params = with_figure(s.params, f);
      const RefProjection ref(reference_of(s, f));
      ++zone;
      for (const auto& [lon, lat] : points_of(s, ref, 20)) {
        const EngineResult r = to_projection(s.sys, zone, params, f.code, lon, lat, logunit);
        ASSERT_EQ(r.status, 0) << lon << " " << lat;
        const EngineResult g = to_geographic(s.sys, zone, params, f.code, r.x, r.y, logunit);
        ASSERT_EQ(g.status, 0) << lon << " " << lat;
        EXPECT_NEAR(lon_diff(g.x, lon), 0, 1e-9) << lon << " " << lat;
        EXPECT_NEAR(g.y, lat, 1e-9) << lon << " " << lat;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Special points.

// Length of the meridian between two latitudes (degrees) on the ellipsoid
// of axes a and b, by Simpson's rule on the meridian's radius of curvature.
double meridian_arc(double a, double b, double lat1, double lat2) {
  const double es = 1.0 - (b / a) * (b / a);
  const auto radius = [&](double lat) {
    const double s = std::sin(lat * DEG);
    return a * (1.0 - es) / std::pow(1.0 - es * s * s, 1.5);
  };
  constexpr int N = 2000;
  const double h = (lat2 - lat1) / N;
  double sum = radius(lat1) + radius(lat2);
  for (int i = 1; i < N; ++i) sum += (i % 2 ? 4.0 : 2.0) * radius(lat1 + i * h);
  return sum * h / 3.0 * DEG;
}

TEST_F(EllipsoidProjectionTest, PolesEquatorAndCentres) {
  // Polyconic: the equator is straight, the pole a point on the central
  // meridian at its meridian distance.
  const EngineParams poly = elements({{5, -96}, {6, 30}, plain(7, 1000), plain(8, 2000)});
  const RefProjection ref_poly("+proj=poly +lon_0=-96 +lat_0=30 +x_0=1000 +y_0=2000 " + GRS80.axes);
  const int pz = ++zone;
  for (double lon : {-150.0, -96.0, 0.0}) {
    SCOPED_TRACE(lon);
    const EngineResult eq = to_projection(7, pz, poly, 8, lon, 0, logunit);
    EXPECT_NEAR(eq.x, ref_poly.forward(lon, 0)[0], 1e-3);
    EXPECT_NEAR(eq.y, ref_poly.forward(lon, 0)[1], 1e-3);
    const EngineResult pole = to_projection(7, pz, poly, 8, lon, 90, logunit);
    EXPECT_NEAR(pole.x, 1000, 1e-6);
    EXPECT_NEAR(pole.y, ref_poly.forward(-96, 90)[1], 1e-3);
    const EngineResult back = to_geographic(7, pz, poly, 8, eq.x, eq.y, logunit);
    EXPECT_NEAR(back.y, 0, 1e-12);
    EXPECT_NEAR(lon_diff(back.x, lon), 0, 1e-9);
  }
  // Equidistant conic: the latitude of origin on the central meridian is
  // the false origin; the meridians are true to scale, so the pole is an
  // arc at the meridian distance from the origin.
  const EngineParams conic = elements({{3, 29.5}, {4, 45.5}, {5, -96}, {6, 23}, plain(7, 10), plain(8, 20), plain(9, 1)});
  const EngineResult origin = to_projection(8, ++zone, conic, 0, -96, 23, logunit);
  EXPECT_NEAR(origin.x, 10, 1e-6);
  EXPECT_NEAR(origin.y, 20, 1e-6);
  const EngineResult pole = to_projection(8, zone, conic, 0, -96, 90, logunit);
  const EngineResult pole_side = to_projection(8, zone, conic, 0, 0, 90, logunit);
  EXPECT_NEAR(pole.x, 10, 1e-6);
  EXPECT_GT(std::hypot(pole_side.x - pole.x, pole_side.y - pole.y), 1e6);
  EXPECT_NEAR(pole.y - origin.y, meridian_arc(6378206.4, 6356583.8, 23, 90), 1e-3);
  // Alaska: the centre is the false origin.
  const EngineParams alaska = elements({plain(7, 300), plain(8, -400)});
  for (int sphere : {0, 19}) {
    const EngineResult c = to_projection(23, ++zone, alaska, sphere, -152, 64, logunit);
    EXPECT_NEAR(c.x, 300, 1e-6);
    EXPECT_NEAR(c.y, -400, 1e-6);
    const EngineResult g = to_geographic(23, zone, alaska, sphere, 300, -400, logunit);
    EXPECT_NEAR(g.x, -152, 1e-12);
    EXPECT_NEAR(g.y, 64, 1e-12);
  }
  // Space oblique Mercator: the origin is the ascending node of the path,
  // on the equator at 128.87 - 360 p / 251 degrees (satellites 1 to 3) or
  // 129.30 - 360 p / 233 degrees (4 and 5).  Just south of it the point
  // belongs to the end of the revolution: the map breaks there.
  struct Node {
    double satellite, path, lon;
  } nodes[] = {{1, 15, 128.87 - 360.0 * 15 / 251}, {3, 251, 128.87 - 360.0}, {5, 233, 129.30 - 360.0}};
  for (const Node& n : nodes) {
    SCOPED_TRACE(n.path);
    const EngineParams sat = elements({plain(3, n.satellite), plain(4, n.path), plain(7, 50), plain(8, 60)});
    const EngineResult node = to_geographic(22, ++zone, sat, 8, 50, 60, logunit);
    ASSERT_EQ(node.status, 0);
    EXPECT_NEAR(lon_diff(node.x, n.lon), 0, 1e-12);
    EXPECT_NEAR(node.y, 0, 1e-12);
    const EngineResult north = to_projection(22, zone, sat, 8, n.lon, 1e-6, logunit);
    const EngineResult south = to_projection(22, zone, sat, 8, n.lon, -1e-6, logunit);
    EXPECT_NEAR(north.x, 50, 1.0);
    EXPECT_GT(south.x - north.x, 3.9e7);  // one revolution further along the track
  }
  // Oblique Mercator: the poles project to finite points off the central
  // line, and their inverse is the pole.
  const EngineParams hom = hotine_azimuth(0.9996, 30.25, -100, 40);
  const RefProjection ref_hom("+proj=omerc +no_uoff +k_0=0.9996 +alpha=30.25 +lonc=-100 +lat_0=40 " + CLARKE.axes);
  for (double lat : {90.0, -90.0}) {
    SCOPED_TRACE(lat);
    const EngineResult pole = to_projection(20, ++zone, hom, 0, 17, lat, logunit);
    ASSERT_EQ(pole.status, 0);
    const auto want = ref_hom.forward(17, lat * (1 - 1e-12));
    EXPECT_NEAR(pole.x, want[0], 1e-2);
    EXPECT_NEAR(pole.y, want[1], 1e-2);
    EXPECT_NEAR(to_geographic(20, zone, hom, 0, pole.x, pole.y, logunit).y, lat, 1e-9);
  }
}

// ---------------------------------------------------------------------------
// Failures: set-up checks and run-time errors, each with its message.

TEST_F(EllipsoidProjectionTest, SetUpFailures) {
  const std::vector<std::string> opposite = {"0ERROR PJ08Z0",
                                             " EQUAL LATITUDES FOR ST. PARALLELS ON OPPOSITE SIDES OF EQUATOR"};
  const std::vector<std::string> hotine = {"0ERROR PJ20Z0", " INPUT DATA ERROR"};
  auto landsat_text = [](const char* numbers) {
    return std::vector<std::string>{"0ERROR PJ22Z0", std::string(" LANDSAT NUMBER ") + numbers};
  };
  struct Row {
    const char* what;
    int sys;
    EngineParams params;
    int status;
    std::vector<std::string> lines;
  } rows[] = {
      {"conic, parallels 30 and -30", 8, conic_two(30, -30, -96, 0), 81, opposite},
      {"conic, one parallel, elements 3 and 4 opposite", 8, elements({{3, 20}, {4, -20}, plain(9, 0)}), 81,
       opposite},
      {"conic, one parallel on the equator", 8, elements({{3, 0}, {4, 10}, plain(9, 0)}), 81, opposite},
      {"conic, both parallels on the equator", 8, conic_two(0, 0, 0, 0), 81, opposite},
      {"two points of one latitude", 20, hotine_two_points(1, 40, -120, 45, -80, 45), 202, hotine},
      {"first point on the equator", 20, hotine_two_points(1, 40, -120, 0, -80, 45), 202, hotine},
      {"first point at the pole", 20, hotine_two_points(1, 40, -120, -90, -80, 45), 202, hotine},
      {"two points, centre at the pole", 20, hotine_two_points(1, 90, -120, 30, -80, 45), 202, hotine},
      {"azimuth, centre on the equator", 20, hotine_azimuth(1, 30, -100, 0), 201, hotine},
      {"azimuth, centre at the pole", 20, hotine_azimuth(1, 30, -100, -90), 201, hotine},
      {"Landsat 4, path 240", 22, landsat(4, 240), 221,
       landsat_text(" 4 AND / OR PATH NUMBER  240 ARE OUT OF RANGE")},
      {"Landsat 3, path 252", 22, landsat(3, 252), 221,
       landsat_text(" 3 AND / OR PATH NUMBER  252 ARE OUT OF RANGE")},
      {"Landsat 6", 22, landsat(6, 1), 221, landsat_text(" 6 AND / OR PATH NUMBER    1 ARE OUT OF RANGE")},
      {"Landsat 0", 22, landsat(0, 10), 221, landsat_text(" 0 AND / OR PATH NUMBER   10 ARE OUT OF RANGE")},
      {"path 0", 22, landsat(1, 0.5), 221, landsat_text(" 1 AND / OR PATH NUMBER    0 ARE OUT OF RANGE")},
      {"Landsat 3.99999995 is 4", 22, landsat(3.99999995, 240), 221,
       landsat_text(" 4 AND / OR PATH NUMBER  240 ARE OUT OF RANGE")},
      {"path far out of range", 22, landsat(2, 1e12), 221,
       landsat_text(" 2 AND / OR PATH NUMBER **** ARE OUT OF RANGE")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    for (int call = 0; call < 2; ++call) {  // a failed set-up is tried again
      const std::size_t before = mark();
      EXPECT_EQ(to_projection(r.sys, ++zone, r.params, 8, -100, 45, logunit).status, r.status);
      EXPECT_EQ(lines_since(before), r.lines);
      EXPECT_EQ(default_engine().setups[static_cast<std::size_t>(r.sys)].projection().zone(), 0);
    }
  }
}

TEST_F(EllipsoidProjectionTest, SetUpLimitsThatAreAccepted) {
  struct Row {
    const char* what;
    int sys;
    EngineParams params;
  } rows[] = {
      {"Landsat 1, path 251", 22, landsat(1, 251)},
      {"Landsat 5, path 233", 22, landsat(5, 233)},
      {"path 0.99999995 is 1", 22, landsat(1, 0.99999995)},
      {"Landsat 4, path 1", 22, landsat(4, 1)},
      {"conic, one parallel, element 4 ignored", 8, elements({{3, 30}, {4, 70}, plain(9, 0)})},
      {"azimuth form near the equator", 20, hotine_azimuth(1, 30, -100, 0.001)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(to_projection(r.sys, ++zone, r.params, 8, -100, 45, logunit).status, 0);
  }
  // The one-parallel form does not read element 4.
  const EngineResult a = to_projection(8, ++zone, elements({{3, 30}, {4, 70}, plain(9, 0)}), 8, -90, 50, logunit);
  const EngineResult b = to_projection(8, ++zone, elements({{3, 30}, {4, 30}, plain(9, 1)}), 8, -90, 50, logunit);
  EXPECT_NEAR(a.x, b.x, 1e-6);
  EXPECT_NEAR(a.y, b.y, 1e-6);
}

TEST_F(EllipsoidProjectionTest, RunTimeFailures) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* what;
    int sys;
    EngineParams params;
    int sphere;
    bool inverse;
    double u, v;
    int status;
    std::vector<std::string> first_lines;
  } rows[] = {
      // On a sphere the pole of the central line, 90 degrees from it, lies
      // exactly at infinity: the line heads east at 45 N, 0 E.
      {"oblique Mercator, pole of the central line", 20, hotine_azimuth(1, 90, 0, 45), 19, false, 0, -45, 205,
       {"0ERROR PJ20Z0", " POINT PROJECTS INTO INFINITY"}},
      {"Alaska, antipode of the centre", 23, elements({}), 19, false, 28, -64, 233,
       {"0ERROR PJ23Z0", " POINT PROJECTS INTO INFINITY"}},
      {"polyconic inverse without a latitude", 7, polyconic_usa(), 0, true, nan, 1e6, 74,
       {"0ERROR PHI4Z0", " LATITUDE FAILED TO CONVERGE AFTER 15 ITERATIONS"}},
      {"conic inverse without a latitude", 8, conic_two(29.5, 45.5, -96, 23), 0, true, 0, nan, 85,
       {"0ERROR PHI3Z0", " LATITUDE FAILED TO CONVERGE AFTER 15 ITERATIONS"}},
      {"oblique Mercator inverse without a latitude", 20, hotine_azimuth(1, 30, -100, 40), 0, true, 0, nan, 2,
       {"0ERROR PHI2Z0", " LATITUDE FAILED TO CONVERGE AFTER 15 ITERATIONS"}},
      {"space oblique Mercator inverse", 22, landsat(1, 15), 0, true, nan, 0, 223,
       {"0ERROR PJ22Z0", " 50 ITERATIONS WITHOUT CONVERGENCE."}},
      {"Alaska inverse", 23, elements({}), 0, true, nan, 0, 235,
       {"0ERROR PJ23Z0", " TOO MANY ITERATIONS IN ITERATING INVERSE"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::size_t before = mark();
    const EngineResult e = r.inverse ? to_geographic(r.sys, ++zone, r.params, r.sphere, r.u, r.v, logunit)
                                     : to_projection(r.sys, ++zone, r.params, r.sphere, r.u, r.v, logunit);
    EXPECT_EQ(e.status, r.status);
    auto lines = lines_since(before);
    ASSERT_GE(lines.size(), r.first_lines.size());
    lines.resize(r.first_lines.size());
    EXPECT_EQ(lines, r.first_lines);
  }
  // The space oblique Mercator forward fails its iteration only for a
  // longitude that is not a number, which the engine refuses before any
  // projection sees it (9): the routine is called on its own.
  ASSERT_EQ(to_projection(22, ++zone, landsat(1, 15), 0, -100, 40, logunit).status, 0);
  const std::size_t before = mark();
  EnginePoint out{};
  EXPECT_EQ(find_projection(22)->forward(*default_engine().setups[22].projection().record(), {nan, 40 * DEG}, out,
                                       EngineReport::process()), 223);
  EXPECT_EQ(lines_since(before), (std::vector<std::string>{"0ERROR PJ22Z0", " 50 ITERATIONS WITHOUT CONVERGENCE."}));
}

// The registry rows: names and the codes of a routine called before its
// set-up.
TEST(EllipsoidProjectionRegistry, RowsCarryTheirNotInitializedCodes) {
  struct Row {
    int sys;
    int forward, inverse;
  } rows[] = {{7, 72, 73}, {8, 83, 84}, {20, 204, 206}, {22, 222, 224}, {23, 232, 234}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sys);
    const ProjectionEntry* e = find_projection(r.sys);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->forward_not_set, r.forward);
    EXPECT_EQ(e->inverse_not_set, r.inverse);
  }
}

// ---------------------------------------------------------------------------
// Parameter listings.

TEST_F(EllipsoidProjectionTest, SetUpListings) {
  EngineParams poly = elements({{5, -96}, {6, 30.5}, plain(7, 1000), plain(8, -2000)});
  EngineParams conic2 = conic_two(29.5, 45.5, -96, 23);
  EngineParams conic1 = conic_one(-40, 100, -30.25);
  EngineParams az = hotine_azimuth(0.9996, 30.25, -100, 40);
  az[6] = 5e6;
  az[7] = -5e6;
  EngineParams two = hotine_two_points(1, 40, -122.5, 47.5, -75, 30);
  EngineParams sat = landsat(5, 100);
  sat[6] = 12.5;
  EngineParams alaska = elements({plain(7, 1), plain(8, 2)});
  const std::string clarke_a = " SEMI-MAJOR AXIS OF ELLIPSOID =  6378206.40 METERS";
  const std::string clarke_es = " ECCENTRICITY SQUARED         = 0.006768658";
  const std::string grs_a = " SEMI-MAJOR AXIS OF ELLIPSOID =  6378137.00 METERS";
  const std::string grs_es = " ECCENTRICITY SQUARED         = 0.006694380";
  const std::string no_fe = " FALSE EASTING                =        0.00 METERS";
  const std::string no_fn = " FALSE NORTHING               =        0.00 METERS";
  struct Row {
    int sys;
    EngineParams params;
    int sphere;
    std::vector<std::string> listing;
  } rows[] = {
      {7, poly, 0,
       {"0INITIALIZATION PARAMETERS (POLYCONIC PROJECTION)", clarke_a, clarke_es,
        " LONGITUDE OF ORIGIN          = - 96  0  0.000", " LATITUDE OF ORIGIN           =   30 30  0.000",
        " FALSE EASTING                =     1000.00 METERS", " FALSE NORTHING               =    -2000.00 METERS"}},
      {8, conic2, 0,
       {"0INITIALIZATION PARAMETERS (EQUIDISTANT CONIC PROJECTION)", clarke_a, clarke_es,
        " LATITUDE OF 1ST ST. PARALLEL =   29 30  0.000", " LATITUDE OF 2ND ST. PARALLEL =   45 30  0.000",
        " LONGITUDE OF ORIGIN          = - 96  0  0.000", " LATITUDE OF ORIGIN           =   23  0  0.000", no_fe,
        no_fn}},
      {8, conic1, 8,
       {"0INITIALIZATION PARAMETERS (EQUIDISTANT CONIC PROJECTION)", grs_a, grs_es,
        " LATITUDE OF ST. PARALLEL     = - 40  0  0.000", " LONGITUDE OF ORIGIN          =  100  0  0.000",
        " LATITUDE OF ORIGIN           = - 30 15  0.000", no_fe, no_fn}},
      {20, az, 0,
       {"0INITIALIZATION PARAMETERS (OBLIQUE MERCATOR 'HOTINE' PROJECTION)", clarke_a, clarke_es,
        " SCALE AT CENTER              = 0.999600000", " AZIMUTH OF CENTRAL LINE      =   30 15  0.000",
        " LONGITUDE OF ORIGIN          = -100  0  0.000", " LATITUDE OF ORIGIN           =   40  0  0.000",
        " FALSE EASTING                =  5000000.00 METERS", " FALSE NORTHING               = -5000000.00 METERS"}},
      {20, two, 8,
       {"0INITIALIZATION PARAMETERS (OBLIQUE MERCATOR 'HOTINE' PROJECTION)", grs_a, grs_es,
        " SCALE AT CENTER              = 1.000000000", " LONGITUDE OF 1ST POINT       = -122 30  0.000",
        " LATITUDE OF 1ST POINT        =   47 30  0.000", " LONGITUDE OF 2ND POINT       = - 75  0  0.000",
        " LATITUDE OF 2ND POINT        =   30  0  0.000", " LATITUDE OF ORIGIN           =   40  0  0.000", no_fe,
        no_fn}},
      {22, sat, 8,
       {"0INITIALIZATION PARAMETERS (SPACE OBL. MERCATOR PROJECTION)", grs_a, grs_es,
        " LANDSAT NO.                  =   5", " PATH                         =   100",
        " FALSE EASTING                =       12.50 METERS", no_fn}},
      {23, alaska, 0,
       {"0INITIALIZATION PARAMETERS (MOD. STEREOGRAPHIC CONFORMAL PROJECTION, ALASKA)", clarke_a, clarke_es,
        " LONGITUDE OF CENTER          = -152  0  0.000", " LATITUDE  OF CENTER          =   64  0  0.000",
        " FALSE EASTING                =        1.00 METERS", " FALSE NORTHING               =        2.00 METERS"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.listing.front());
    const std::size_t before = mark();
    EnginePoint out{};
    int status = -1;
    gtpz0({-100, 45}, 0, 0, EngineParams{}, 4, r.sphere, 0, 0, logunit, logunit, out, r.sys, ++zone, r.params, 2, 0,
          0, "", "", 0, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lines_since(before), r.listing);
  }
}

}  // namespace
}  // namespace vanta::test
