// Transform objects: set-ups that live side by side, the same points as
// gtpz0, failures through forward(), and conversions from several threads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "geo/geo_support.hpp"
#include "support/support.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/geo/engine.hpp"
#include "vanta/geo/transform.hpp"

namespace vanta::test {
namespace {

constexpr int GRS80 = 8;
const std::string GRS80_AXES = " +a=6378137 +b=6356752.31414";

EngineParams lambert(double lat1, double lat2, double lon0, double lat0) {
  return params_of({0, 0, packed(lat1), packed(lat2), lon0, lat0});
}

std::string lcc(double lat1, double lat2, double lon0, double lat0) {
  return "+proj=lcc +lat_1=" + std::to_string(lat1) + " +lat_2=" + std::to_string(lat2) +
         " +lon_0=" + std::to_string(lon0) + " +lat_0=" + std::to_string(lat0) + GRS80_AXES;
}

// Points over the conterminous United States and beyond.
std::vector<std::array<double, 2>> sample_points() {
  std::vector<std::array<double, 2>> points;
  for (int i = 0; i < 24; ++i) points.push_back({-125.0 + 2.5 * i, 22.0 + 1.3 * i});
  return points;
}

// The two sides of a conversion and its spheroid, as gtpz0 takes them.
struct Sides {
  int insys, inzone;
  EngineParams inp;
  int iosys, iozone;
  EngineParams outp;
  int spheroid;

  Transform transform() const { return Transform(insys, inzone, inp, iosys, iozone, outp, spheroid); }
};

class TransformTest : public ::testing::Test {
 protected:
  TempDir dir;
  FreshLibrary lib{dir};
  int logunit = init3();
};

// Two Lambert set-ups used alternately: each gives its own points, the
// same as when used alone and as the reference library, both ways.
TEST_F(TransformTest, TwoLambertSetUpsUsedAlternatelyKeepTheirOwnConstants) {
  const EngineParams none{};
  const Transform east(0, 0, none, 4, 66, lambert(33, 45, -97, 40), GRS80);
  const Transform west(0, 0, none, 4, 66, lambert(30, 60, -120, 49), GRS80);
  const Transform east_back(4, 66, lambert(33, 45, -97, 40), 0, 0, none, GRS80);
  const Transform west_back(4, 66, lambert(30, 60, -120, 49), 0, 0, none, GRS80);
  const RefProjection ref_east(lcc(33, 45, -97, 40));
  const RefProjection ref_west(lcc(30, 60, -120, 49));

  const auto points = sample_points();
  std::vector<TransformedPoint> alone;
  for (const auto& p : points) alone.push_back(east.forward(p[0], p[1]));
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& p = points[i];
    SCOPED_TRACE(p[0]);
    const TransformedPoint w = west.forward(p[0], p[1]);
    const TransformedPoint e = east.forward(p[0], p[1]);
    ASSERT_EQ(e.status, 0);
    ASSERT_EQ(w.status, 0);
    EXPECT_EQ(e.x, alone[i].x);
    EXPECT_EQ(e.y, alone[i].y);
    EXPECT_NEAR(e.x, ref_east.forward(p[0], p[1])[0], 1e-3);
    EXPECT_NEAR(e.y, ref_east.forward(p[0], p[1])[1], 1e-3);
    EXPECT_NEAR(w.x, ref_west.forward(p[0], p[1])[0], 1e-3);
    EXPECT_NEAR(w.y, ref_west.forward(p[0], p[1])[1], 1e-3);
    const TransformedPoint eb = east_back.forward(e.x, e.y);
    const TransformedPoint wb = west_back.forward(w.x, w.y);
    EXPECT_NEAR(eb.x, p[0], 1e-9);
    EXPECT_NEAR(eb.y, p[1], 1e-9);
    EXPECT_NEAR(wb.x, p[0], 1e-9);
    EXPECT_NEAR(wb.y, p[1], 1e-9);
  }
}

// gtpz0 on the same sides gives the same numbers, bit for bit, and a
// Transform in between does not change gtpz0's set-ups.
TEST_F(TransformTest, GivesTheNumbersOfGtpz0) {
  const EngineParams none{};
  const EngineParams lam = lambert(33, 45, -97, 40);
  const EngineParams polar = params_of({0, 0, 0, 0, -98, 60});
  const EngineParams tmerc = params_of({0, 0, 0.9996, 0, -93, 0});
  const EngineParams sphere = params_of({6370000.0, 0, packed(30), packed(60), -100, 45});
  struct Row {
    const char* what;
    Sides sides;
    double x, y;
  } rows[] = {
      {"geographic to Lambert", {0, 0, none, 4, 66, lam, GRS80}, -80, 35},
      {"Lambert to geographic", {4, 66, lam, 0, 0, none, GRS80}, 1.2e6, -3.0e5},
      {"Lambert to polar", {4, 66, lam, 6, 71, polar, GRS80}, 1.2e6, -3.0e5},
      {"transverse Mercator to UTM", {9, 76, tmerc, 1, 15, none, GRS80}, 3.0e4, 4.4e6},
      {"UTM zone of the point", {0, 0, none, 1, 0, none, GRS80}, 10.5, 45},
      {"UTM south to geographic", {1, -47, none, 0, 0, none, 12}, 5.0e5, 6.6e6},
      {"axes of a sphere", {0, 0, none, 4, 81, sphere, -1}, -95, 50},
      {"same system and zone", {4, 86, lam, 4, 86, lam, GRS80}, 1234.5, -678.9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Sides& r = row.sides;
    const Transform t = r.transform();
    ASSERT_EQ(t.setup_status(), 0);
    const TransformedPoint got = t.forward(row.x, row.y);
    EnginePoint out{};
    int status = -1;
    gtpz0({row.x, row.y}, r.insys, r.inzone, r.inp, r.insys == 0 ? 4 : 2, r.spheroid, 0, 1, logunit, logunit, out,
          r.iosys, r.iozone, r.outp, r.iosys == 0 ? 4 : 2, 0, 0, "", "", 0, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.x, out[0]);
    EXPECT_EQ(got.y, out[1]);
  }
  // gtpz0 keyed zone 66 to the Lambert set-up above; a Transform with other
  // parallels under the same zone leaves that key alone.
  const Transform other(0, 0, none, 4, 66, lambert(20, 60, -97, 40), GRS80);
  const TransformedPoint o = other.forward(-80, 35);
  const EngineResult again = to_projection(4, 66, lam, GRS80, -80, 35, logunit);
  const RefProjection ref(lcc(33, 45, -97, 40));
  EXPECT_NEAR(again.x, ref.forward(-80, 35)[0], 1e-3);
  EXPECT_GT(std::fabs(o.x - again.x), 1000.0);
}

// Two set-ups under one system and zone number are two set-ups: the point
// goes through geographic coordinates from one to the other, as a pair
// of Transforms through longitude and latitude takes it (but for the last
// bits of the round trip through degrees).
TEST_F(TransformTest, TwoSetUpsUnderOneZoneNumberAreConverted) {
  const EngineParams none{};
  const EngineParams east = lambert(33, 45, -97, 40), west = lambert(30, 60, -120, 49);
  const Transform across(4, 66, east, 4, 66, west, GRS80);
  const Transform to_geographic(4, 66, east, 0, 0, none, GRS80);
  const Transform to_west(0, 0, none, 4, 66, west, GRS80);
  const RefProjection ref_east(lcc(33, 45, -97, 40)), ref_west(lcc(30, 60, -120, 49));
  for (const auto& p : sample_points()) {
    SCOPED_TRACE(p[0]);
    const auto e = ref_east.forward(p[0], p[1]);
    const TransformedPoint got = across.forward(e[0], e[1]);
    const TransformedPoint geo = to_geographic.forward(e[0], e[1]);
    const TransformedPoint two_steps = to_west.forward(geo.x, geo.y);
    ASSERT_EQ(got.status, 0);
    EXPECT_NEAR(got.x, two_steps.x, 1e-6);
    EXPECT_NEAR(got.y, two_steps.y, 1e-6);
    EXPECT_NEAR(got.x, ref_west.forward(p[0], p[1])[0], 1e-3);
    EXPECT_NEAR(got.y, ref_west.forward(p[0], p[1])[1], 1e-3);
  }
}

// A failed set-up fails every point with its status; a point the
// projection cannot take fails alone.  Nothing goes to the log.
TEST_F(TransformTest, FailuresComeBackThroughForward) {
  const EngineParams none{};
  const EngineParams lam = lambert(33, 45, -97, 40);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct SetUp {
    const char* what;
    Sides sides;
    int status;
  } setups[] = {
      {"parallels symmetric about the equator", {0, 0, none, 4, 66, lambert(30, -30, -97, 0), GRS80}, 41},
      {"input system 24", {24, 66, none, 0, 0, none, GRS80}, ENGINE_BAD_INSYS},
      {"output system -1", {0, 0, none, -1, 66, none, GRS80}, ENGINE_BAD_IOSYS},
      {"input zone below 61", {4, 7, lam, 0, 0, none, GRS80}, ENGINE_BAD_INZONE},
      {"output zone below 61", {0, 0, none, 4, 7, lam, GRS80}, ENGINE_BAD_IOZONE},
      {"UTM zone 61", {0, 0, none, 1, 61, none, GRS80}, 11},
      {"spheroid 25", {0, 0, none, 4, 66, lam, 25}, ENGINE_BAD_SPHEROID},
      {"a state plane zone", {0, 0, none, 2, 3101, none, 8}, 21},
  };
  const std::size_t before = lib.log_lines().size();
  for (const SetUp& s : setups) {
    SCOPED_TRACE(s.what);
    const Transform t = s.sides.transform();
    EXPECT_EQ(t.setup_status(), s.status);
    for (const auto& p : {std::array<double, 2>{-97, 40}, std::array<double, 2>{10, 10}}) {
      const TransformedPoint r = t.forward(p[0], p[1]);
      EXPECT_EQ(r.status, s.status);
      EXPECT_TRUE(std::isnan(r.x) && std::isnan(r.y));
    }
  }
  const Transform to_lambert(0, 0, none, 4, 66, lam, GRS80);
  const Transform from_lambert(4, 66, lam, 0, 0, none, GRS80);
  struct Point {
    const char* what;
    const Transform& t;
    double x, y;
    int status;
  } points[] = {
      {"latitude 91", to_lambert, -97, 91, ENGINE_BAD_POINT},
      {"longitude not a number", to_lambert, nan, 40, ENGINE_BAD_POINT},
      {"the far pole of the cone", to_lambert, -97, -90, 44},
      {"metres not a number: the latitude iteration fails", from_lambert, nan, 0, 46},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.what);
    const TransformedPoint r = p.t.forward(p.x, p.y);
    EXPECT_EQ(r.status, p.status);
    EXPECT_TRUE(std::isnan(r.x) && std::isnan(r.y));
    // The next point is not touched by the failure.
    EXPECT_EQ(p.t.forward(-97, 40).status, p.t.setup_status());
  }
  EXPECT_EQ(to_lambert.forward(-97, 40).status, 0);
  EXPECT_EQ(lib.log_lines().size(), before);
}

// Threads converting at once through their own Transforms, and through a
// shared one, get the numbers of one thread.
TEST_F(TransformTest, ThreadsConvertAtOnce) {
  const EngineParams none{};
  const Transform east(0, 0, none, 4, 66, lambert(33, 45, -97, 40), GRS80);
  const Transform west(4, 66, lambert(30, 60, -120, 49), 0, 0, none, GRS80);
  std::vector<std::array<double, 2>> points;
  for (int i = 0; i < 2000; ++i) points.push_back({-120.0 + 0.02 * i, 25.0 + 0.01 * i});
  const auto run = [&](const Transform& t, std::vector<TransformedPoint>& out) {
    out.clear();
    for (int round = 0; round < 5; ++round)
      for (const auto& p : points) out.push_back(t.forward(p[0], p[1]));
  };
  std::vector<TransformedPoint> east_alone, west_alone, a, b, c;
  run(east, east_alone);
  run(west, west_alone);
  const Transform shared = east;  // a copy shares the set-ups
  std::thread ta([&] { run(east, a); });
  std::thread tb([&] { run(west, b); });
  std::thread tc([&] { run(shared, c); });
  ta.join();
  tb.join();
  tc.join();
  ASSERT_EQ(a.size(), east_alone.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].x, east_alone[i].x);
    EXPECT_EQ(a[i].y, east_alone[i].y);
    EXPECT_EQ(c[i].x, east_alone[i].x);
    EXPECT_EQ(c[i].y, east_alone[i].y);
    // Degrees read as metres: points near the west grid's origin.
    ASSERT_EQ(b[i].status, 0);
    EXPECT_EQ(b[i].x, west_alone[i].x);
    EXPECT_EQ(b[i].y, west_alone[i].y);
  }
}

}  // namespace
}  // namespace vanta::test
