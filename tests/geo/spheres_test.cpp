// The current earth figure: from VANTA_ISPH, from setsphere, and as handed
// to the conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/support.hpp"
#include "vanta/geo/spheres.hpp"
#include "vanta/geo/internal/spheres.hpp"

namespace vanta::test {
namespace {

// The log lines of the sphere routines (those naming them).
std::vector<std::string> sphere_lines(const FreshLibrary& lib) {
  std::vector<std::string> out;
  // Only lines naming the sphere routines are kept, plus the bad-number message; substr(5) drops
  // the log's five-space indent, so the expected lines in the tests are written without it.
  for (const std::string& l : lib.log_lines())
    if (l.rfind("     INITSPHERES:", 0) == 0 || l.rfind("     SETSPHERE:", 0) == 0 ||
        l.find("Bad standard input sphere-number") != std::string::npos)
      out.push_back(l.substr(5));
  return out;
}

// The figure as spheredat reports it: its code, then the first two entries of its axis arrays.
struct State {
  int code;
  double major, minor;
};

State current() {
  State s{};
  // Both arrays start at -1 and must come back equal, so a slot spheredat leaves unwritten or
  // fills differently fails the checks below.
  double first[2] = {-1, -1}, second[2] = {-1, -1};
  EXPECT_TRUE(spheredat(s.code, first, second));
  EXPECT_EQ(first[0], second[0]);
  EXPECT_EQ(first[1], second[1]);
  s.major = first[0];
  s.minor = first[1];
  return s;
}

TEST(Spheres, ChoiceFromTheEnvironment) {
  // Each row holds the variable's value (nullopt leaves it unset), what initspheres returns, the
  // figure then reported and the sphere log lines. A value within about 1.13E-4 of a code selects
  // that code and is kept as major: 7.9999 gives code 8 with major 7.9999. The values 8.5 and
  // 7.999 are refused and code 8 stays. The values 21.5 and 22, a large axis, or a pair are taken
  // as explicit axes with code -2.
  struct Row {
    std::optional<std::string> value;
    bool ok;
    State state;
    std::vector<std::string> lines;
  } rows[] = {
      {std::nullopt, true, {8, 8.0, 0}, {"INITSPHERES:  input sphere GRS 1980"}},
      {"19", true, {19, 19.0, 0}, {"INITSPHERES:  input sphere Normal Sphere, R_Earth=6370997"}},
      {"  0 ", true, {0, 0.0, 0}, {"INITSPHERES:  input sphere Clarke 1866"}},
      {"6370000.0", true, {-2, 6370000.0, 0},
       {"INITSPHERES:  major axis    6.3700000000000000D+06",
        "INITSPHERES:  minor axis/eccentricity^2    0.0000000000000000D+00"}},
      {"6378137.0   6356752.31414", true, {-2, 6378137.0, 6356752.31414},
       {"INITSPHERES:  major axis    6.3781370000000000D+06",
        "INITSPHERES:  minor axis/eccentricity^2    6.3567523141400004D+06"}},
      {"6378137.0 0.00669438", true, {-2, 6378137.0, 0.00669438},
       {"INITSPHERES:  major axis    6.3781370000000000D+06",
        "INITSPHERES:  minor axis/eccentricity^2    6.6943799999999998D-03"}},
      {"8.5", false, {8, 0, 0}, {"Bad standard input sphere-number"}},
      {"7.9999", true, {8, 7.9999, 0}, {"INITSPHERES:  input sphere GRS 1980"}},  // within 1.13E-4 of 8
      {"7.999", false, {8, 0, 0}, {"Bad standard input sphere-number"}},
      {"21.5", true, {-2, 21.5, 0},
       {"INITSPHERES:  major axis    2.1500000000000000D+01",
        "INITSPHERES:  minor axis/eccentricity^2    0.0000000000000000D+00"}},
      {"22", true, {-2, 22.0, 0},
       {"INITSPHERES:  major axis    2.2000000000000000D+01",
        "INITSPHERES:  minor axis/eccentricity^2    0.0000000000000000D+00"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value.value_or("(unset)"));
    TempDir dir;
    ScopedEnv env("VANTA_ISPH", r.value);
    // A fresh library for each row, made after the variable is set, makes the next initspheres
    // call the first one.
    FreshLibrary lib(dir);
    EXPECT_EQ(initspheres(), r.ok);
    const State s = current();
    EXPECT_EQ(s.code, r.state.code);
    EXPECT_EQ(s.major, r.state.major);
    EXPECT_EQ(s.minor, r.state.minor);
    EXPECT_EQ(sphere_lines(lib), r.lines);
    // Later calls neither read nor log, and always succeed.
    EXPECT_TRUE(initspheres());
    EXPECT_EQ(sphere_lines(lib), r.lines);
  }
}

TEST(Spheres, BeforeAnyChoiceTheFigureIsGrs1980WithoutAxes) {
  TempDir dir;
  FreshLibrary lib(dir);
  const State s = current();
  // Code 8 with zero axes holds before any initspheres or setsphere call.
  EXPECT_EQ(s.code, 8);
  EXPECT_EQ(s.major, 0);
  EXPECT_EQ(s.minor, 0);
}

TEST(Spheres, SetSphereTakesPrecedenceOverTheEnvironment) {
  TempDir dir;
  ScopedEnv env("VANTA_ISPH", "19");
  FreshLibrary lib(dir);
  double v = 12, w = 0;
  // setsphere before initspheres wins: code 12 is reported and only the SETSPHERE line is logged,
  // so the later initspheres neither reads VANTA_ISPH nor logs.
  EXPECT_TRUE(setsphere(v, w));
  EXPECT_TRUE(initspheres());
  EXPECT_EQ(current().code, 12);
  EXPECT_EQ(sphere_lines(lib), std::vector<std::string>{"SETSPHERE:  sphere WGS 84"});

  // A refused value leaves the figure as it was.
  double bad = 3.3;
  EXPECT_FALSE(setsphere(bad, w));
  EXPECT_EQ(current().code, 12);
}

TEST(Spheres, EachExplicitFigureGetsACodeOfItsOwn) {
  TempDir dir;
  FreshLibrary lib(dir);
  double a = 6370000, b = 0;
  EXPECT_TRUE(setsphere(a, b));
  // Each setsphere of axes adds 2 to NCALLS, and the reported code matches 1 minus NCALLS: -1
  // after the first call and -3 after the second.
  EXPECT_EQ(current().code, -1);
  EXPECT_EQ(sphere_state().NCALLS, 2);
  double c = 6371200, d = 0;
  EXPECT_TRUE(setsphere(c, d));
  EXPECT_EQ(current().code, -3);
  EXPECT_EQ(sphere_state().NCALLS, 4);
  EXPECT_EQ(current().major, 6371200);
  // Explicit axes are logged once per call, major axis first and then minor axis or eccentricity
  // squared, in Fortran D notation.
  EXPECT_EQ(sphere_lines(lib), (std::vector<std::string>{
                                   "SETSPHERE:  major axis    6.3700000000000000D+06",
                                   "SETSPHERE:  minor axis/eccentricity^2    0.0000000000000000D+00",
                                   "SETSPHERE:  major axis    6.3712000000000000D+06",
                                   "SETSPHERE:  minor axis/eccentricity^2    0.0000000000000000D+00"}));
}

}  // namespace
}  // namespace vanta::test
