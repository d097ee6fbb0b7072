// The projection families: set-ups from names and values, the conversions,
// their counters and messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "geo/geo_support.hpp"
#include "support/support.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/geo/engine.hpp"
#include "vanta/geo/lambert.hpp"
#include "vanta/geo/transform.hpp"
#include "vanta/geo/internal/families.hpp"

namespace vanta::test {
namespace {

// One system per family as the tests pair them with types: 2 Lambert, 6 polar stereographic, 8
// transverse Mercator, 7 equatorial Mercator, 9 Albers, each ending with its centre longitude and
// latitude. POL_SOUTH has pole -1 and a centre off its central meridian; EQM_POLE puts a Mercator
// centre at latitude 90 so its centre step fails.
const char* const GRIDS =
    "' '\n"
    "'LAM_40N97W'\n 2 33.0 45.0 -97.0 -97.0 40.0\n"
    "'POL_NORTH'\n 6 1.0 60.0 -98.0 -98.0 90.0\n"
    "'POL_SOUTH'\n 6 -1.0 71.0 0.0 10.0 -80.0\n"
    "'TRM_75W'\n 8 0.0 0.9996 -75.0 -74.0 40.0\n"
    "'EQM_30N'\n 7 30.0 0.0 -100.0 -90.0 20.0\n"
    "'ALB_23N96W'\n 9 29.5 45.5 -96.0 -96.0 23.0\n"
    "'EQM_POLE'\n 7 0.0 0.0 -100.0 -100.0 90.0\n"
    "' '\n"
    "'US12'\n'LAM_40N97W' -2556000.0 -1728000.0 12000.0 12000.0 459 299 1\n"
    "' '\n";

// Semi-axes appended to each reference definition; with VANTA_ISPH unset the tests expect the
// engine to agree with them to within 0.25 m.
const std::string GRS80 = " +a=6378137 +b=6356752.31414";

class FamilyTest : public ::testing::Test {
 protected:
  TempDir dir;
  FreshLibrary lib{dir};
  std::string path = dir.file("GRIDDESC.txt");
  ScopedEnv griddesc{"GRIDDESC", path};
  // VANTA_ISPH is removed for each test, so only tests that set it choose another sphere.
  ScopedEnv isph{"VANTA_ISPH", std::nullopt};

  // Every test starts with GRIDS in place, and with the counters at their starting values since
  // the library is built per test.
  void SetUp() override { write_file(path, GRIDS); }

  // The message of the last warning paragraph of `caller`, or "".
  std::string last_warning(std::string_view caller) const {
    // Later matches overwrite found, so the last paragraph of that caller wins; substr(5) drops
    // the five-space indent, and no match leaves the string empty.
    const auto lines = lib.log_lines();
    std::string found;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
      if (lines[i] == "     >>--->> WARNING in subroutine " + std::string(caller)) found = lines[i + 1].substr(5);
    return found;
  }
  int warnings() const {
    const auto lines = lib.log_lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find(">>--->> WARNING") != std::string::npos;
    }));
  }
};

// The five angles a set-up by name hands back, in its argument order.
struct Out {
  float a = 0, b = 0, c = 0, x = 0, y = 0;
};

// ------------------------------------------------------- before a set-up

TEST_F(FamilyTest, EveryConversionRefusesBeforeItsFamilyIsSetUp) {
  using Conv = std::function<bool(float&, float&)>;
  // Every conversion, called before any set-up, with the caller path and the exact message it must
  // log; the messages differ per conversion, down to doubled blanks.
  struct Row {
    const char* caller;
    const char* message;
    Conv call;
  } rows[] = {
      {"LL2LAM", "Projection not initialized", [](float& u, float& v) { return ll2lam(1, 2, u, v); }},
      {"LAM2LL", "Projection not initialized", [](float& u, float& v) { return lam2ll(1, 2, u, v); }},
      {"UTM2LAM", "Projection not initialized", [](float& u, float& v) { return utm2lam(1, 2, 14, u, v); }},
      {"LAM2UTM", "Projection not initialized", [](float& u, float& v) { return lam2utm(1, 2, 14, u, v); }},
      {"POL2LAM", "Lambert projection not initialized", [](float& u, float& v) { return pol2lam(1, 2, u, v); }},
      {"LAM2POL", "Lambert projection not initialized", [](float& u, float& v) { return lam2pol(1, 2, u, v); }},
      {"TRM2LAM", "Lambert projection not initialized", [](float& u, float& v) { return trm2lam(1, 2, u, v); }},
      {"LAM2TRM", "Lambert projection not initialized", [](float& u, float& v) { return lam2trm(1, 2, u, v); }},
      {"EQM2LAM", "Lambert projection not initialized", [](float& u, float& v) { return eqm2lam(1, 2, u, v); }},
      {"LAM2EQM", "Lambert projection not initialized", [](float& u, float& v) { return lam2eqm(1, 2, u, v); }},
      {"LL2POL", "Polar projection not initialized", [](float& u, float& v) { return ll2pol(1, 2, u, v); }},
      {"POL2LL", "Polar projection not initialized", [](float& u, float& v) { return pol2ll(1, 2, u, v); }},
      {"UTM2POL", "Polar projection not initialized", [](float& u, float& v) { return utm2pol(1, 2, 14, u, v); }},
      {"POL2UTM", "Projection not initialized", [](float& u, float& v) { return pol2utm(1, 2, 14, u, v); }},
      {"TRM2POL", "Polar projection not initialized", [](float& u, float& v) { return trm2pol(1, 2, u, v); }},
      {"POL2TRM", "Projection not initialized", [](float& u, float& v) { return pol2trm(1, 2, u, v); }},
      {"EQM2POL", "Polar projection not initialized", [](float& u, float& v) { return eqm2pol(1, 2, u, v); }},
      {"POL2EQM", "Projection not initialized", [](float& u, float& v) { return pol2eqm(1, 2, u, v); }},
      {"LL2TRM", "Transverse Mercator projection not initialized", [](float& u, float& v) { return ll2trm(1, 2, u, v); }},
      {"TRM2LL", "Transverse Mercator  projection not initialized", [](float& u, float& v) { return trm2ll(1, 2, u, v); }},
      {"UTM2TRM", "Projection not initialized", [](float& u, float& v) { return utm2trm(1, 2, 14, u, v); }},
      {"TRM2UTM", "Projection not initialized", [](float& u, float& v) { return trm2utm(1, 2, 14, u, v); }},
      {"EQM2TRM", "Transverse Mercator projection not initialized", [](float& u, float& v) { return eqm2trm(1, 2, u, v); }},
      {"TRM2EQM", "Transverse Mercator projection not initialized", [](float& u, float& v) { return trm2eqm(1, 2, u, v); }},
      // Albers and equatorial Mercator start their counters at 65 and 64;
      // they too refuse until set up.
      {"LL2EQM", "Equatorial Mercator projection not initialized", [](float& u, float& v) { return ll2eqm(1, 2, u, v); }},
      {"EQM2LL", "Equatorial Mercator  projection not initialized", [](float& u, float& v) { return eqm2ll(1, 2, u, v); }},
      {"UTM2EQM", "Projection not initialized", [](float& u, float& v) { return utm2eqm(1, 2, 14, u, v); }},
      {"EQM2UTM", "Projection not initialized", [](float& u, float& v) { return eqm2utm(1, 2, 14, u, v); }},
      {"LL2ALB", "Projection not initialized", [](float& u, float& v) { return ll2alb(1, 2, u, v); }},
      {"ALB2LL", "Projection not initialized", [](float& u, float& v) { return alb2ll(1, 2, u, v); }},
  };
  int count = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.caller);
    float u = 7, v = 8;
    EXPECT_FALSE(r.call(u, v));
    EXPECT_EQ(last_warning(std::string("LAMBERT/") + r.caller), r.message);
    // Each refusal adds exactly one warning, and the outputs keep their preset 7 and 8.
    EXPECT_EQ(warnings(), ++count);
    EXPECT_EQ(u, 7);
    EXPECT_EQ(v, 8);
  }
}

// ------------------------------------------------------- Lambert family

TEST_F(FamilyTest, LambertByGridNameConvertsLikeTheReferenceLibrary) {
  std::string name = "US12";
  Out o;
  // The grid name is resolved to its coordinate system, whose angles come back as floats.
  ASSERT_TRUE(lambert(name, o.a, o.b, o.c, o.x, o.y));
  EXPECT_EQ(name, "LAM_40N97W      ");  // replaced by the grid's coordinate system
  EXPECT_EQ(o.a, 33.0f);
  EXPECT_EQ(o.b, 45.0f);
  EXPECT_EQ(o.c, -97.0f);
  EXPECT_EQ(o.x, -97.0f);
  EXPECT_EQ(o.y, 40.0f);
  const ProjectionFamilies& s = projection_families();
  // Family counters start at 61 to 65 and move in steps of 5, so one Lambert set-up takes 61 + 5 =
  // 66; stepping by 5 keeps each family's numbers in its own class modulo 5, apart from the
  // others'.
  EXPECT_EQ(s.LZONE, 66);
  // Angles are stored packed as degrees × 1000000 plus minutes × 1000 plus seconds, so 33 degrees
  // is 33000000.
  EXPECT_EQ(s.P_ALPL, 33000000.0);
  EXPECT_EQ(s.P_GAML, -97000000.0);
  EXPECT_EQ(s.YCENTL, 40000000.0);

  const RefProjection ref("+proj=lcc +lat_1=33 +lat_2=45 +lon_0=-97 +lat_0=40" + GRS80);
  const float points[][2] = {{-97, 40}, {-80.5f, 25.25f}, {-120, 49}, {-67, 47}, {-100, 20}};
  for (const auto& p : points) {
    float x = 0, y = 0, lon = 0, lat = 0;
    ASSERT_TRUE(ll2lam(p[0], p[1], x, y));
    const auto want = ref.forward(p[0], p[1]);
    // The outputs are floats, which step by 0.25 m between 2^21 and 2^22 m, so this tolerance
    // allows about one float step; the round trip must come back within 1e-5 degrees.
    EXPECT_NEAR(x, want[0], 0.25);
    EXPECT_NEAR(y, want[1], 0.25);
    ASSERT_TRUE(lam2ll(x, y, lon, lat));
    EXPECT_NEAR(lon, p[0], 1e-5);
    EXPECT_NEAR(lat, p[1], 1e-5);
  }
  EXPECT_EQ(warnings(), 0);
}

TEST_F(FamilyTest, TheSphereComesFromTheEnvironment) {
  // Sphere code 19 is held to a reference sphere of radius 6370997 m.
  ScopedEnv sphere("VANTA_ISPH", "19");
  std::string name = "LAM_40N97W";
  Out o;
  ASSERT_TRUE(lambert(name, o.a, o.b, o.c, o.x, o.y));
  float x = 0, y = 0;
  ASSERT_TRUE(ll2lam(-80, 35, x, y));
  const RefProjection ref("+proj=lcc +lat_1=33 +lat_2=45 +lon_0=-97 +lat_0=40 +R=6370997");
  EXPECT_NEAR(x, ref.forward(-80, 35)[0], 0.25);
  EXPECT_NEAR(y, ref.forward(-80, 35)[1], 0.25);
}

TEST_F(FamilyTest, ABadSphereIsReportedAndTheSetUpGoesOn) {
  // A value that is not a whole sphere code is warned about, and the set-up still succeeds.
  ScopedEnv sphere("VANTA_ISPH", "8.5");
  std::string name = "LAM_40N97W";
  Out o;
  EXPECT_TRUE(lambert(name, o.a, o.b, o.c, o.x, o.y));
  EXPECT_EQ(last_warning("LAMBERT"), "Bad geodetic sphere info");
}

TEST_F(FamilyTest, NameSetUpFailures) {
  Out o;
  std::string missing = "NOWHERE";
  // An unknown name fails both set-ups by name; this Albers message is logged under ALBERS, while
  // its type message below comes under LAMBERT/ALBERS.
  EXPECT_FALSE(lambert(missing, o.a, o.b, o.c, o.x, o.y));
  EXPECT_EQ(last_warning("LAMBERT"), "Projection not found in GRIDDESC");
  EXPECT_FALSE(albers(missing, o.a, o.b, o.c, o.x, o.y));
  EXPECT_EQ(last_warning("ALBERS"), "Projection not found in GRIDDESC");

  struct Row {
    std::function<bool(std::string&, float&, float&, float&, float&, float&)> setup;
    const char* caller;
    const char* message;
  } rows[] = {
      {lambert, "LAMBERT", "Projection not Lambert:  type          6"},
      {albers, "LAMBERT/ALBERS", "Projection not Albers:  type          6"},
      {polste, "LAMBERT/POLSTE", "Projection not POLSTE:  type          2"},
      {trmerc, "LAMBERT/TRMERC", "Projection not TRMERC:  type          2"},
      {eqmerc, "LAMBERT/EQMERC", "Projection not EQMERC:  type          2"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.caller);
    // Lambert and Albers get the polar system (type 6), the other three the Lambert system (type
    // 2), so each meets a type it refuses.
    std::string name = std::string(r.caller) == "LAMBERT" || std::string(r.caller) == "LAMBERT/ALBERS"
                           ? "POL_NORTH"
                           : "LAM_40N97W";
    EXPECT_FALSE(r.setup(name, o.a, o.b, o.c, o.x, o.y));
    EXPECT_EQ(last_warning(r.caller), r.message);
  }
  // Nothing was set up.
  const ProjectionFamilies& s = projection_families();
  // Failed set-ups leave all counters at their starting values.
  EXPECT_EQ(s.LZONE, 61);
  EXPECT_EQ(s.PZONE, 62);
  EXPECT_EQ(s.TZONE, 63);
}

TEST_F(FamilyTest, SetLamTakesEffectAtOnceAndKeepsTheLastGoodSetUp) {
  // setlam takes the angles directly, with no GRIDDESC lookup, and is in force for the next
  // conversion.
  ASSERT_TRUE(setlam(33, 45, -97, -97, 40));
  EXPECT_EQ(projection_families().LZONE, 66);
  float x1 = 0, y1 = 0;
  ASSERT_TRUE(ll2lam(-80, 35, x1, y1));
  ASSERT_TRUE(setlam(30, 60, -97, -97, 40));
  // A second set-up moves the counter a further 5, and ll2lam now follows the new parallels.
  EXPECT_EQ(projection_families().LZONE, 71);
  float x2 = 0, y2 = 0;
  ASSERT_TRUE(ll2lam(-80, 35, x2, y2));
  const RefProjection ref("+proj=lcc +lat_1=30 +lat_2=60 +lon_0=-97 +lat_0=40" + GRS80);
  EXPECT_NEAR(x2, ref.forward(-80, 35)[0], 0.25);
  EXPECT_NEAR(y2, ref.forward(-80, 35)[1], 0.25);

  // Refused values leave the second set-up in force.
  struct Row {
    // Each row breaks one rule: first latitude -91, A above B, second latitude 90, central
    // longitude 181 or NaN, origin longitude -180.5, origin latitude 90 or 1e20.
    float a, b, c, x, y;
    const char* message;
  } rows[] = {
      {-91, 45, -97, -97, 40, "Bad first latitude A =   -91.000"},
      {45, 33, -97, -97, 40, "Bad latitudes A     45.000    B =    33.000"},
      {33, 90, -97, -97, 40, "Bad second latitude B =    90.000"},
      {33, 45, 181, -97, 40, "Bad central longitude C =    181.00"},
      {33, 45, -97, -180.5f, 40, "Bad origin longitude X =   -180.50"},
      {33, 45, -97, -97, 90, "Bad origin latitude Y =    90.000"},
      {33, 45, -97, -97, 1e20f, "Bad origin latitude Y =    1.0000E+20"},
      {33, 45, std::nanf(""), -97, 40, "Bad central longitude C =           NaN"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.message);
    EXPECT_FALSE(setlam(r.a, r.b, r.c, r.x, r.y));
    EXPECT_EQ(last_warning("LAMBERT/SETLAM"), r.message);
  }
  // The refusals left both the counter and the projection alone: the same point gives
  // bit-identical results.
  EXPECT_EQ(projection_families().LZONE, 71);
  float x3 = 0, y3 = 0;
  ASSERT_TRUE(ll2lam(-80, 35, x3, y3));
  EXPECT_EQ(x3, x2);
  EXPECT_EQ(y3, y2);
}

// The Lambert family keeps the set-up of its last set-up call, whatever
// other Lambert set-ups run in between: gtpz0 calls keyed with the zone
// number the family takes (once they made ll2lam convert with the other
// parallels), a Transform, and the family's own next set-up.
TEST_F(FamilyTest, ALambertGridKeepsItsPointsBesideOtherLambertSetUps) {
  // init3's log unit is passed to the engine so its messages land in the same log.
  const int logunit = init3();
  const RefProjection ref_a("+proj=lcc +lat_1=33 +lat_2=45 +lon_0=-97 +lat_0=40" + GRS80);
  const RefProjection ref_b("+proj=lcc +lat_1=30 +lat_2=60 +lon_0=-120 +lat_0=49" + GRS80);
  // System B has zero spheroid elements, parallels 30 and 60 packed by hand into elements 3 and 4,
  // and a centre of -120, 49 packed by params_of.
  const EngineParams b = params_of({0, 0, packed(30), packed(60), -120, 49});
  // A Transform keyed to zone 66, the very number the Lambert family takes at its first set-up
  // below.
  const Transform grid_b(0, 0, EngineParams{}, 4, 66, b, 8);
  // System B must match its reference to 1 mm through gtpz0 and give bit-identical numbers through
  // the Transform.
  const auto expect_b = [&](double lon, double lat) {
    const EngineResult direct = to_projection(4, 66, b, 8, lon, lat, logunit);
    EXPECT_NEAR(direct.x, ref_b.forward(lon, lat)[0], 1e-3);
    EXPECT_NEAR(direct.y, ref_b.forward(lon, lat)[1], 1e-3);
    const TransformedPoint t = grid_b.forward(lon, lat);
    EXPECT_EQ(t.x, direct.x);
    EXPECT_EQ(t.y, direct.y);
  };
  const auto expect_a = [&](double lon, double lat, float& x, float& y) {
    ASSERT_TRUE(ll2lam(static_cast<float>(lon), static_cast<float>(lat), x, y));
    EXPECT_NEAR(x, ref_a.forward(lon, lat)[0], 0.25);
    EXPECT_NEAR(y, ref_a.forward(lon, lat)[1], 0.25);
  };

  expect_b(-100, 45);
  ASSERT_TRUE(setlam(33, 45, -97, -97, 40));
  // The family now shares zone 66 with system B.
  ASSERT_EQ(projection_families().LZONE, 66);
  float first_x = 0, first_y = 0;
  // Three rounds of A then B: A's results stay identical every round, so B's calls under zone 66
  // never replace the family's parallels.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    float x = 0, y = 0;
    expect_a(-100, 45, x, y);
    if (round == 0) {
      first_x = x;
      first_y = y;
    }
    EXPECT_EQ(x, first_x);
    EXPECT_EQ(y, first_y);
    expect_b(-100, 45);
    float lon = 0, lat = 0;
    ASSERT_TRUE(lam2ll(x, y, lon, lat));
    EXPECT_NEAR(lon, -100, 1e-4);
    EXPECT_NEAR(lat, 45, 1e-4);
  }

  // Two grids through the family alternate by setting each up again.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Re-running setlam switches the family to B's values and back; A's point then returns to its
    // first result.
    ASSERT_TRUE(setlam(30, 60, -120, -120, 49));
    float x = 0, y = 0;
    ASSERT_TRUE(ll2lam(-100, 45, x, y));
    EXPECT_NEAR(x, ref_b.forward(-100, 45)[0], 0.25);
    EXPECT_NEAR(y, ref_b.forward(-100, 45)[1], 0.25);
    ASSERT_TRUE(setlam(33, 45, -97, -97, 40));
    expect_a(-100, 45, x, y);
    EXPECT_EQ(x, first_x);
    EXPECT_EQ(y, first_y);
  }
}

TEST_F(FamilyTest, AnglesAreSavedPacked) {
  // 33.5 is 33°30', 45.25 is 45°15', -97.25 is -97°15' and 40.75 is 40°45', giving 33030000,
  // 45015000, -97015000 and 40045000.
  ASSERT_TRUE(setlam(33.5f, 45.25f, -97.25f, -97.25f, 40.75f));
  const ProjectionFamilies& s = projection_families();
  EXPECT_EQ(s.P_ALPL, 33030000.0);
  EXPECT_EQ(s.P_BETL, 45015000.0);
  EXPECT_EQ(s.P_GAML, -97015000.0);
  EXPECT_EQ(s.YCENTL, 40045000.0);
}

TEST_F(FamilyTest, EngineErrorsAreWarningsAndTheResultIsFalse) {
  ASSERT_TRUE(setlam(-30, 30, -97, -97, 0));  // parallels symmetric about the equator
  float x = 5, y = 6;
  // The set-up accepted these; the engine refuses only when a point is converted, since parallels
  // of equal and opposite latitude give a cone constant of zero.
  EXPECT_FALSE(ll2lam(-97, 10, x, y));
  EXPECT_EQ(last_warning("LAMBERT/LL2LAM"), "Projection-specific error");
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  const auto lines = lib.log_lines();
  // The engine's own error line is written to the log beside the warning.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "0ERROR PJ04Z0"), lines.end());
}

// Points that no projection can take are refused, whatever the family,
// and the output point is left as it was (the engine's empty result would
// put them at the projection's origin).
TEST_F(FamilyTest, PointsTheProjectionCannotTakeAreRefused) {
  // All four families are set up, so each refusal below comes from the point and not from a
  // missing set-up.
  ASSERT_TRUE(setlam(33, 45, -97, -97, 40));
  ASSERT_TRUE(setpol(1, 60, -98, -98, 90));
  ASSERT_TRUE(settrm(0, 0.9996f, -75, -74, 40));
  ASSERT_TRUE(setalb(29.5f, 45.5f, -96, -96, 23));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char* what;
    std::function<bool(float, float, float&, float&)> convert;
    float lon, lat;
  };
  const std::vector<Row> rows = {
      {"LL2LAM latitude 91", ll2lam, -97, 91},
      {"LL2LAM latitude -90 (the far pole)", ll2lam, -97, -90},
      {"LL2LAM latitude 1e30", ll2lam, -97, 1e30f},
      {"LL2LAM latitude NaN", ll2lam, -97, nan},
      {"LL2LAM longitude NaN", ll2lam, nan, 40},
      {"LAM2LL NaN", lam2ll, nan, 0},
      {"LL2POL latitude 91", ll2pol, -98, 91},
      {"LL2TRM latitude NaN", ll2trm, -75, nan},
      {"LL2ALB latitude 91", ll2alb, -96, 91},
  };
  for (const Row& r : rows) {
    float u = 7, v = 8;
    EXPECT_FALSE(r.convert(r.lon, r.lat, u, v)) << r.what;
    EXPECT_EQ(u, 7) << r.what;
    EXPECT_EQ(v, 8) << r.what;
  }
  float u = 0, v = 0;
  // (-97, 40) is the Lambert centre, so it lands at the origin.
  EXPECT_TRUE(ll2lam(-97, 40, u, v));  // a good point still converts
  EXPECT_NEAR(u, 0, 0.01);
  EXPECT_NEAR(v, 0, 0.01);
}

// -------------------------------------------- other families and UTM

TEST_F(FamilyTest, UtmConversionsThroughLambert) {
  ASSERT_TRUE(setlam(33, 45, -97, -97, 40));
  // UTM zone 14 has central meridian -183 + 6 × 14 = -99, with a false easting of 500000 m.
  const RefProjection utm("+proj=tmerc +approx +k_0=0.9996 +lon_0=-99 +x_0=500000" + GRS80);
  const RefProjection lcc("+proj=lcc +lat_1=33 +lat_2=45 +lon_0=-97 +lat_0=40" + GRS80);
  const auto u = utm.forward(-98.5, 36.5);
  float x = 0, y = 0;
  // The result is compared with the Lambert reference at the original geographic point.
  ASSERT_TRUE(utm2lam(static_cast<float>(u[0]), static_cast<float>(u[1]), 14, x, y));
  EXPECT_NEAR(x, lcc.forward(-98.5, 36.5)[0], 0.25);
  EXPECT_NEAR(y, lcc.forward(-98.5, 36.5)[1], 0.25);
  float ue = 0, un = 0;
  ASSERT_TRUE(lam2utm(x, y, 14, ue, un));
  EXPECT_NEAR(ue, u[0], 0.5);
  EXPECT_NEAR(un, u[1], 0.5);
  // Zone 0 on the UTM side: to UTM it takes the point's zone (14 here);
  // from UTM there is no point to take one from (the engine would read the
  // sphere's first value as a longitude), so the conversion is refused.
  float uz = 0, vz = 0;
  ASSERT_TRUE(lam2utm(x, y, 0, uz, vz));
  EXPECT_EQ(uz, ue);
  EXPECT_EQ(vz, un);
  float xz = 7, yz = 8;
  EXPECT_FALSE(utm2lam(ue, un, 0, xz, yz));
  EXPECT_EQ(last_warning("LAMBERT/UTM2LAM"), "Illegal  input zone code INZONE");
  EXPECT_EQ(xz, 7);
}

// The polar and Mercator families put the centre point at the origin: the
// false easting and northing are the negated projected centre.
TEST_F(FamilyTest, CentredFamiliesPutTheirCentreAtTheOrigin) {
  // The expected point is the reference's projection of the point minus its projection of the
  // centre.
  struct Row {
    const char* name;
    std::function<bool(std::string&, float&, float&, float&, float&, float&)> setup;
    std::function<bool(float, float, float&, float&)> forward;
    std::function<bool(float, float, float&, float&)> inverse;
    std::string ref;
    float cx, cy;  // centre
    float px, py;  // a point
  } rows[] = {
      {"POL_NORTH", polste, ll2pol, pol2ll, "+proj=stere +lat_0=90 +lat_ts=60 +lon_0=-98", -98, 90, -80, 55},
      // A pole of -1: the southern projection.
      {"POL_SOUTH", polste, ll2pol, pol2ll, "+proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=0", 10, -80, 40, -65},
      {"TRM_75W", trmerc, ll2trm, trm2ll, "+proj=tmerc +approx +k_0=0.9996 +lon_0=-75 +lat_0=0", -74, 40, -76, 41},
      {"EQM_30N", eqmerc, ll2eqm, eqm2ll, "+proj=merc +lat_ts=30 +lon_0=-100", -90, 20, -95, 25},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string name = r.name;
    Out o;
    ASSERT_TRUE(r.setup(name, o.a, o.b, o.c, o.x, o.y));
    // Preset to 1 so a result near 0 shows the centre really was written as the origin.
    float x = 1, y = 1;
    ASSERT_TRUE(r.forward(r.cx, r.cy, x, y));
    EXPECT_NEAR(x, 0, 0.01);
    EXPECT_NEAR(y, 0, 0.01);
    const RefProjection ref(r.ref + GRS80);
    const auto c = ref.forward(r.cx, r.cy);
    const auto p = ref.forward(r.px, r.py);
    ASSERT_TRUE(r.forward(r.px, r.py, x, y));
    EXPECT_NEAR(x, p[0] - c[0], 0.25);
    EXPECT_NEAR(y, p[1] - c[1], 0.25);
    float lon = 0, lat = 0;
    ASSERT_TRUE(r.inverse(x, y, lon, lat));
    // The inverse must recover the point to 1e-5 degrees after the centre shift is undone.
    EXPECT_NEAR(lon, r.px, 1e-5);
    EXPECT_NEAR(lat, r.py, 1e-5);
  }
  EXPECT_EQ(warnings(), 0);
  // Each centre step advanced the counter twice.
  EXPECT_EQ(projection_families().PZONE, 82);
  // Polar ran twice, 62 + 2 × 2 × 5 = 82; transverse and equatorial Mercator ran once each, 63 +
  // 10 = 73 and 64 + 10 = 74.
  EXPECT_EQ(projection_families().TZONE, 73);
  EXPECT_EQ(projection_families().EZONE, 74);
}

TEST_F(FamilyTest, AlbersAndConversionsBetweenFamilies) {
  std::string alb = "ALB_23N96W";
  std::string lam = "LAM_40N97W";
  Out o;
  // Albers and Lambert are set up by name, the other three by value; each family keeps its own
  // set-up.
  ASSERT_TRUE(albers(alb, o.a, o.b, o.c, o.x, o.y));
  ASSERT_TRUE(lambert(lam, o.a, o.b, o.c, o.x, o.y));
  // Centring on (-75, 0), the projection's own origin, makes the false offsets zero, so the plain
  // tm reference below applies.
  ASSERT_TRUE(settrm(0, 0.9996f, -75, -75, 0));
  ASSERT_TRUE(setpol(1, 60, -98, -98, 90));
  ASSERT_TRUE(seteqm(0, 0, -100, -100, 0));  // true scale at the equator

  const RefProjection aea("+proj=aea +lat_1=29.5 +lat_2=45.5 +lon_0=-96 +lat_0=23" + GRS80);
  float ax = 0, ay = 0;
  ASSERT_TRUE(ll2alb(-75, 35, ax, ay));
  EXPECT_NEAR(ax, aea.forward(-75, 35)[0], 0.25);
  EXPECT_NEAR(ay, aea.forward(-75, 35)[1], 0.25);
  float lon = 0, lat = 0;
  ASSERT_TRUE(alb2ll(ax, ay, lon, lat));
  EXPECT_NEAR(lon, -75, 1e-5);
  EXPECT_NEAR(lat, 35, 1e-5);

  // Lambert to each other family and back.
  float lx = 0, ly = 0;
  ASSERT_TRUE(ll2lam(-76, 42, lx, ly));
  using Pair = std::pair<std::function<bool(float, float, float&, float&)>,
                         std::function<bool(float, float, float&, float&)>>;
  // Each pair goes from Lambert to another family and back, and must return within 0.5 m.
  const Pair pairs[] = {{lam2pol, pol2lam}, {lam2trm, trm2lam}, {lam2eqm, eqm2lam}};
  for (const Pair& p : pairs) {
    float u = 0, v = 0, bx = 0, by = 0;
    ASSERT_TRUE(p.first(lx, ly, u, v));
    ASSERT_TRUE(p.second(u, v, bx, by));
    EXPECT_NEAR(bx, lx, 0.5);
    EXPECT_NEAR(by, ly, 0.5);
  }
  const RefProjection tm("+proj=tmerc +approx +k_0=0.9996 +lon_0=-75" + GRS80);
  float tx = 0, ty = 0;
  // Lambert to transverse Mercator is compared with the reference at the original geographic
  // point.
  ASSERT_TRUE(lam2trm(lx, ly, tx, ty));
  EXPECT_NEAR(tx, tm.forward(-76, 42)[0], 0.5);
  EXPECT_NEAR(ty, tm.forward(-76, 42)[1], 0.5);
  EXPECT_EQ(warnings(), 0);
}

TEST_F(FamilyTest, SetUpChecksOfTheOtherFamilies) {
  struct Row {
    // Each row breaks one set-up rule: pole 0.4, secant latitude 91, a southern pole with origin
    // latitude -1, a transverse Mercator origin latitude of 91, scale factor 0 or 1.5, a
    // true-scale latitude of 90, origin longitude 200, or Albers latitudes with A above B.
    std::function<bool()> call;
    const char* caller;
    const char* message;
  } rows[] = {
      {[] { return setpol(0.4f, 60, -98, -98, 90); }, "LAMBERT/SETPOL", "Bad pole A =   0.40000"},
      {[] { return setpol(1, 91, -98, -98, 90); }, "LAMBERT/SETPOL", "Bad secant latitude B =    91.000"},
      {[] { return setpol(-1, 60, -98, -98, -1); }, "LAMBERT/SETPOL", "Bad origin latitude Y =   -1.0000"},
      {[] { return settrm(91, 1, -75, -75, 40); }, "LAMBERT/SETTRM", "Bad origin latitude    91.000"},
      {[] { return settrm(0, 0, -75, -75, 40); }, "LAMBERT/SETTRM", "Bad scale factor B =    0.0000"},
      {[] { return settrm(0, 1.5f, -75, -75, 40); }, "LAMBERT/SETTRM", "Bad scale factor B =    1.5000"},
      {[] { return seteqm(90, 0, -100, -100, 0); }, "LAMBERT/SETEQM", "Bad latitude of true scale A =    90.000"},
      {[] { return seteqm(0, 0, -100, 200, 0); }, "LAMBERT/SETEQM", "Bad origin longitude X =    200.00"},
      {[] { return setalb(20, 10, -96, -96, 23); }, "LAMBERT/SETALB", "Bad latitudes A     20.000    B =    10.000"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.message);
    EXPECT_FALSE(r.call());
    EXPECT_EQ(last_warning(r.caller), r.message);
  }
  const ProjectionFamilies& s = projection_families();
  // None of the refused set-ups moved a counter.
  EXPECT_EQ(s.PZONE, 62);
  EXPECT_EQ(s.TZONE, 63);
  EXPECT_EQ(s.EZONE, 64);
  EXPECT_EQ(s.AZONE, 65);
}

TEST_F(FamilyTest, AFailedCentreStepIsReported) {
  // The centre of an equatorial Mercator family at a pole cannot be
  // projected: the set-up fails, the angles are kept, the counter moved once.
  std::string name = "EQM_POLE";
  Out o;
  // Mercator cannot place latitude 90 at a finite y, so the centre step fails.
  EXPECT_FALSE(eqmerc(name, o.a, o.b, o.c, o.x, o.y));
  EXPECT_EQ(last_warning("LAMBERT/EQMERC"), "Projection-specific error");
  // 64 + 5 = 69: the set-up step ran, and the centre step that would add another 5 did not.
  EXPECT_EQ(projection_families().EZONE, 69);
  // The central longitude -100 was stored packed before the failure.
  EXPECT_EQ(projection_families().P_GAME, -100000000.0);
}

}  // namespace
}  // namespace vanta::test
