// The vanta command-line tool run as a process: every subcommand over a
// table of cases, bad use included, against independent oracles (the
// standard library's calendar, published projection examples, points whose
// place on a grid is known exactly).
#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/child.hpp"
#include "support/descriptions.hpp"
#include "support/support.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/geo/internal/state_plane.hpp"
#include "vanta/store/close.hpp"
#include "vanta/core/fdesc.hpp"
#include "vanta/store/open.hpp"
#include "vanta/core/parms.hpp"
#include "vanta/store/write.hpp"
#include "vanta/version.hpp"

namespace {

using vanta::test::ProcessOptions;
using vanta::test::ProcessResult;
using vanta::test::run_process;
using vanta::test::split_lines;
using vanta::test::TempDir;
using vanta::test::write_file;

ProcessResult vanta_run(std::vector<std::string> args, const ProcessOptions& options = {}) {
  args.insert(args.begin(), VANTA_VANTA_CLI_EXE);
  return run_process(args, options);
}

// Runs with `input` on standard input and the log in a new file of `dir`.
ProcessResult vanta_with_input(std::vector<std::string> args, const std::string& input, const TempDir& dir,
                               std::map<std::string, std::string> env = {}) {
  static int runs = 0;
  ProcessOptions options;
  options.stdin_text = input;
  options.set_env = std::move(env);
  options.set_env["LOGFILE"] = dir.file("vanta" + std::to_string(++runs) + ".log");
  return vanta_run(std::move(args), options);
}

// The whitespace-separated numbers of one output line.
std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  std::string token;
  while (in >> token) v.push_back(std::strtod(token.c_str(), nullptr));
  return v;
}

// "X Y" with round-trip digits, as an input line.
std::string point_line(double x, double y) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g %.17g\n", x, y);
  return text;
}

std::string six_digits(int time) {
  char text[16];
  std::snprintf(text, sizeof text, "%06d", time);
  return text;
}

std::string last_line(const std::string& text) {
  const auto lines = split_lines(text);
  return lines.empty() ? std::string() : lines.back();
}

// Bad use: status 2, nothing on standard output, and the tool's one line
// (the last on standard error; the library's banner may precede it).
void expect_bad_use(const ProcessResult& r, const std::string& message_part) {
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  const std::string line = last_line(r.err);
  EXPECT_EQ(line.rfind("vanta: ", 0), 0u) << r.err;
  EXPECT_NE(line.find(message_part), std::string::npos) << line;
}

// ---------------------------------------------------------------------------
// Help and dispatch

TEST(VantaCli, HelpForTheToolAndEverySubcommand) {
  const struct {
    std::vector<std::string> args;
    const char* starts;
  } rows[] = {
      {{"--help"}, "usage: vanta SUBCOMMAND"},   {{"-h"}, "usage: vanta SUBCOMMAND"},
      {{"date", "--help"}, "usage: vanta date"}, {{"date", "next", "-h"}, "usage: vanta date"},
      {{"proj", "--help"}, "usage: vanta proj"}, {{"grid", "--help"}, "usage: vanta grid"},
      {{"desc", "--help"}, "usage: vanta desc"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args.back());
    const ProcessResult r = vanta_run(row.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind(row.starts, 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

TEST(VantaCli, VersionIsThePackageVersion) {
  const ProcessResult r = vanta_run({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("vanta (vanta) ") + VANTA_VERSION_STRING + "\n");
  EXPECT_EQ(r.err, "");
}

TEST(VantaCli, BadSubcommandsAreBadUse) {
  expect_bad_use(vanta_run({}), "missing subcommand");
  expect_bad_use(vanta_run({"dates"}), "unknown subcommand \"dates\"");
  expect_bad_use(vanta_run({"date"}), "date: missing operation");
  expect_bad_use(vanta_run({"date", "later"}), "date: unknown operation \"later\"");
}

// ---------------------------------------------------------------------------
// date

struct DateCase {
  std::vector<std::string> args;
  const char* out;  // expected standard output, nullptr for bad use
  const char* message = "";
};

const DateCase DATE_ROWS[] = {
      // Stepping across year ends, leap days and backwards.
      {{"next", "2019365", "230000", "10000"}, "2020001 000000\n"},
      {{"next", "2020001", "0", "-10000"}, "2019365 230000\n"},
      {{"next", "2020059", "120000", "240000"}, "2020060 120000\n"},
      {{"next", "2100059", "0", "240000"}, "2100060 000000\n"},
      {{"next", "2019185", "0", "-5901"}, "2019184 230059\n"},
      {{"next", "2019185", "0", "+1000000"}, "2019189 040000\n"},
      // Step 0 normalises; year 0 day 0 is the last day of year -1.
      {{"next", "2019001", "240000", "0"}, "2019002 000000\n"},
      {{"next", "0", "0", "0"}, "-635 000000\n"},
      {{"diff", "2019365", "230000", "2020001", "0"}, "3600\n"},
      {{"diff", "2021001", "0", "2020001", "0"}, "-31622400\n"},
      {{"str", "2019185", "120000"}, "12:00:00  July 4, 2019\n"},
      {{"str", "2020001", "-10000"}, "23:00:00  Dec. 31, 2019\n"},
      {{"str", "-635", "0"}, "0:00:00   Dec. 31, -001\n"},
      {{"rec", "2019185", "133000", "2019185", "0", "10000"}, "14 2019185 130000\n"},
      {{"rec", "2019186", "0", "2019185", "0", "-10000"}, "25 2019186 000000\n"},
      {{"rec", "2019184", "235959", "2019185", "0", "10000"}, "-1\n"},
      {{"rec", "2030001", "0", "2019185", "0", "0"}, "1 2019185 000000\n"},
      {{"ymd", "20200229"}, "2020060\n"},
      {{"ymd", "21000301"}, "2100060\n"},
      {{"ymd", "00000101"}, "1\n"},
      {{"greg", "2020366"}, "20201231\n"},
      {{"greg", "999001"}, "09990101\n"},
      // Bad use.
      {{"next", "2019001", "0"}, nullptr, "date next: expected DATE TIME STEP"},
      {{"next", "2019001", "0", "1", "2"}, nullptr, "date next: expected DATE TIME STEP"},
      {{"next", "2019001", "0", "1h"}, nullptr, "date next: STEP: not an integer: \"1h\""},
      {{"next", "2019001", "", "1"}, nullptr, "date next: TIME: not an integer"},
      {{"next", "+-5", "0", "1"}, nullptr, "DATE: not an integer"},
      {{"next", "2019001", "0", "-2147483648"}, "1994184 032312\n"},  // 214748 h 36 min 48 s back
      {{"next", "-2147483648", "0", "0"}, nullptr, "DATE: date out of range"},
      {{"next", "2019001", "0", "-2147483649"}, nullptr, "STEP: not an integer"},
      {{"next", "10000000", "0", "0"}, nullptr, "DATE: date out of range"},
      {{"diff", "2019001", "0", "2019001"}, nullptr, "date diff: expected"},
      {{"diff", "2019001", "100000000", "2019001", "0"}, nullptr, "TIME1: time out of range"},
      {{"str", "x", "0"}, nullptr, "date str: DATE"},
      {{"str", "9999366", "0"}, nullptr, "date str: DATE: not a date YYYYDDD: 9999366"},
      {{"str", "2019000", "0"}, nullptr, "date str: DATE: not a date YYYYDDD: 2019000"},
      {{"rec", "2019185", "0", "2019185", "0"}, nullptr, "date rec: expected"},
      // 32-bit seconds from the start would overflow inside the search.
      {{"rec", "2100001", "0", "2019001", "0", "10000"}, nullptr, "more than 60 years"},
      {{"ymd", "20190229"}, nullptr, "not a calendar date"},
      {{"ymd", "20191301"}, nullptr, "not a calendar date"},
      {{"ymd", "20190100"}, nullptr, "not a calendar date"},
      {{"ymd", "-20190101"}, nullptr, "not a calendar date"},
      {{"greg", "2019366"}, nullptr, "not a date"},
      {{"greg", "2019000"}, nullptr, "not a date"},
};

TEST(VantaDate, TableOfOperations) {
  for (const DateCase& row : DATE_ROWS) {
    std::vector<std::string> args{"date"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    std::string trace;
    for (const auto& a : args) trace += a + " ";
    SCOPED_TRACE(trace);
    const ProcessResult r = vanta_run(args);
    if (row.out) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, row.out);
      EXPECT_EQ(r.err, "");
    } else {
      expect_bad_use(r, row.message);
      EXPECT_EQ(split_lines(r.err).size(), 1u);
    }
  }
}

// An operation without its arguments reads them from standard input, one
// set per line: the answers are those of the argument form, line for line.
TEST(VantaDate, OperationsReadTheirArgumentsFromStandardInput) {
  TempDir dir;
  std::map<std::string, std::pair<std::string, std::string>> by_operation;  // input, expected output
  for (const DateCase& row : DATE_ROWS) {
    if (!row.out) continue;
    auto& [input, expected] = by_operation[row.args.front()];
    for (std::size_t i = 1; i < row.args.size(); ++i) input += (i > 1 ? "\t" : "  ") + row.args[i];
    input += "\n\n";  // blank lines are skipped
    expected += row.out;
  }
  ASSERT_EQ(by_operation.size(), 6u);
  for (const auto& [op, io] : by_operation) {
    SCOPED_TRACE(op);
    const ProcessResult r = vanta_with_input({"date", op}, io.first, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, io.second);
  }
  // A bad line ends the run with its number; the answers before it stay.
  const struct {
    const char* op;
    const char* input;
    const char* out;
    const char* message;
  } bad[] = {
      {"next", "2019365 230000 10000\n\n2019001 x 1\n2019001 0 1\n", "2020001 000000\n",
       "vanta: date next: line 3: TIME: not an integer: \"x\""},
      {"str", "2019185 120000 7\n", "", "vanta: date str: line 1: expected DATE TIME"},
      {"greg", "2020366\n2019366", "20201231\n", "vanta: date greg: line 2: not a date YYYYDDD: 2019366"},
  };
  for (const auto& row : bad) {
    SCOPED_TRACE(row.message);
    const ProcessResult r = vanta_with_input({"date", row.op}, row.input, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, row.out);
    EXPECT_EQ(r.err, std::string(row.message) + "\n");
  }
}

// The standard library's calendar as the oracle: instants spread over four
// centuries, stepped and compared, their differences, and the YYYYMMDD
// forms.
namespace chr = std::chrono;

struct Instant {
  chr::sys_seconds t;
  int date() const {
    const auto day = chr::floor<chr::days>(t);
    const chr::year_month_day ymd{day};
    const auto jan1 = chr::sys_days{ymd.year() / chr::January / 1};
    return static_cast<int>(ymd.year()) * 1000 + static_cast<int>((day - jan1).count()) + 1;
  }
  int time() const {
    const chr::hh_mm_ss hms{t - chr::floor<chr::days>(t)};
    return static_cast<int>(hms.hours().count() * 10000 + hms.minutes().count() * 100 + hms.seconds().count());
  }
  int ymd() const {
    const chr::year_month_day d{chr::floor<chr::days>(t)};
    return static_cast<int>(d.year()) * 10000 + static_cast<int>(static_cast<unsigned>(d.month())) * 100 +
           static_cast<int>(static_cast<unsigned>(d.day()));
  }
};

Instant at(int y, unsigned m, unsigned d, int h, int mi, int s) {
  return {chr::sys_days{chr::year{y} / m / d} + chr::hours{h} + chr::minutes{mi} + chr::seconds{s}};
}

TEST(VantaDate, AgreesWithTheStandardCalendar) {
  const Instant instants[] = {at(1899, 12, 31, 23, 59, 59), at(1900, 2, 28, 12, 0, 0), at(1999, 12, 31, 18, 30, 0),
                              at(2000, 2, 29, 0, 0, 1),     at(2019, 7, 4, 12, 0, 0),  at(2024, 12, 31, 23, 0, 0),
                              at(2100, 3, 1, 6, 15, 45),    at(2299, 6, 30, 0, 0, 0),  at(-101, 12, 31, 23, 0, 0),
                              at(0, 2, 29, 12, 0, 0)};
  const int steps[] = {10000, -10000, 1000000, -2350000, 5959, 87600000};
  for (const Instant& a : instants) {
    SCOPED_TRACE(a.date());
    for (int step : steps) {
      const int sign = step < 0 ? -1 : 1;
      const int mag = std::abs(step);
      const chr::seconds span{sign * (mag / 10000 * 3600 + mag / 100 % 100 * 60 + mag % 100)};
      const Instant b{a.t + span};
      const ProcessResult r =
          vanta_run({"date", "next", std::to_string(a.date()), std::to_string(a.time()), std::to_string(step)});
      EXPECT_EQ(r.out, std::to_string(b.date()) + " " + six_digits(b.time()) + "\n") << step;
    }
    if (a.ymd() < 0) continue;  // YYYYMMDD has no negative years
    const ProcessResult ymd = vanta_run({"date", "ymd", std::to_string(a.ymd())});
    EXPECT_EQ(ymd.out, std::to_string(a.date()) + "\n");
    const ProcessResult greg = vanta_run({"date", "greg", std::to_string(a.date())});
    EXPECT_EQ(std::atoi(greg.out.c_str()), a.ymd());
  }
  // Differences, including spans beyond the 68 years that 32-bit seconds
  // hold: the tool sums them in pieces.
  const std::pair<Instant, Instant> pairs[] = {{instants[0], instants[7]}, {instants[7], instants[1]},
                                               {instants[2], instants[3]}, {instants[4], instants[6]},
                                               {instants[8], instants[4]}, {instants[9], instants[8]}};
  for (const auto& [a, b] : pairs) {
    const ProcessResult r = vanta_run({"date", "diff", std::to_string(a.date()), std::to_string(a.time()),
                                       std::to_string(b.date()), std::to_string(b.time())});
    EXPECT_EQ(r.out, std::to_string((b.t - a.t).count()) + "\n") << a.date() << " " << b.date();
  }
}

// ---------------------------------------------------------------------------
// proj

// Packed degrees-minutes-seconds of whole or half degrees.
std::string packed(double degrees) {
  const double d = std::trunc(degrees);
  return std::to_string(static_cast<long long>(d * 1000000 + (degrees - d) * 60 * 1000));
}

std::string params(std::initializer_list<std::string> p) {
  std::string s;
  for (const auto& v : p) s += (s.empty() ? "" : ",") + v;
  return s;
}

// The published worked examples that the engine's own tests use (results to
// 0.1 m), forward through the tool and back.
TEST(VantaProj, WorkedExamplesForwardAndBack) {
  TempDir dir;
  const struct {
    const char* what;
    const char* sys;
    const char* spheroid;
    std::string params;
    double lon, lat, x, y;
  } rows[] = {
      {"Lambert conformal conic", "4", "0", params({"0", "0", packed(33), packed(45), packed(-96), packed(23)}), -75,
       35, 1894410.9, 1564649.5},
      {"Albers equal-area", "3", "0", params({"0", "0", packed(29.5), packed(45.5), packed(-96), packed(23)}), -75, 35,
       1885472.7, 1535925.0},
      {"Mercator", "5", "0", params({"0", "0", "0", "0", packed(-180)}), -75, 35, 11688673.7, 4139145.6},
      {"polar stereographic south", "6", "4", params({"0", "0", "0", "0", packed(-100), packed(-71)}), 150, -75,
       -1540033.6, -560526.4},
      {"transverse Mercator", "9", "0", params({"0", "0", "0.9996", "0", packed(-75), "0"}), -73.5, 40.5, 127106.5,
       4484124.4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const ProcessResult fwd = vanta_with_input(
        {"proj", "--from", "0", "--to", row.sys, "--spheroid", row.spheroid, "--to-params", row.params},
        point_line(row.lon, row.lat), dir);
    ASSERT_EQ(fwd.status, 0) << fwd.err;
    const auto f = numbers(fwd.out);
    ASSERT_EQ(f.size(), 3u) << fwd.out;
    EXPECT_NEAR(f[0], row.x, 0.1);
    EXPECT_NEAR(f[1], row.y, 0.1);
    EXPECT_EQ(f[2], 0);
    // The printed digits carry the point back exactly enough.
    const ProcessResult inv =
        vanta_with_input({"proj", "--from=" + std::string(row.sys), "--to=0", "--spheroid=" + std::string(row.spheroid),
                          "--from-params=" + row.params},
                         fwd.out.substr(0, fwd.out.rfind(' ')) + "\n", dir);
    ASSERT_EQ(inv.status, 0) << inv.err;
    const auto g = numbers(inv.out);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_NEAR(g[0], row.lon, 1e-9);
    EXPECT_NEAR(g[1], row.lat, 1e-9);
  }
}

TEST(VantaProj, OneLinePerPointWithUnitsZonesAndStatus) {
  TempDir dir;
  // Radians to radians passes the values through untouched: the output's
  // digits must give back the very same doubles.
  {
    const ProcessResult r = vanta_with_input({"proj", "--from", "0", "--to", "0", "--from-unit", "0", "--to-unit", "0"},
                                             "0.1 0.33333333333333331\n\n  -1e-300\t2.5  \n", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = split_lines(r.out);
    ASSERT_EQ(lines.size(), 2u);  // the blank line is skipped
    const auto a = numbers(lines[0]), b = numbers(lines[1]);
    EXPECT_EQ(a[0], 0.1);
    EXPECT_EQ(a[1], 1.0 / 3.0);
    EXPECT_EQ(b[0], -1e-300);
    EXPECT_EQ(b[1], 2.5);
    EXPECT_EQ(lines[0].substr(lines[0].size() - 2), " 0");
  }
  // Degrees to arc seconds, and UTM with the zone taken from the point
  // (-75 E lies on the central meridian of zone 18: easting 500000).
  {
    const ProcessResult r = vanta_with_input({"proj", "--from", "0", "--to", "0", "--to-unit", "3"}, "1 -0.5\n", dir);
    EXPECT_EQ(r.out, "3600 -1800 0\n");
    const ProcessResult u = vanta_with_input({"proj", "--from", "0", "--to", "1:0"}, "-75 0\n", dir);
    const auto n = numbers(u.out);
    ASSERT_EQ(n.size(), 3u) << u.out << u.err;
    EXPECT_NEAR(n[0], 500000.0, 1e-6);
    EXPECT_NEAR(n[1], 0.0, 1e-6);
    EXPECT_EQ(n[2], 0);
  }
  // The same projection on both sides with different parameters: each side
  // keeps its own set-up (different default keys), so the point moves.
  {
    const std::string a = params({"0", "0", packed(33), packed(45), packed(-96), packed(23)});
    const std::string b = params({"0", "0", packed(33), packed(45), packed(-96), packed(23), "1000", "2000"});
    const ProcessResult r =
        vanta_with_input({"proj", "--from", "4", "--to", "4", "--from-params", a, "--to-params", b}, "0 0\n5 5\n", dir);
    const auto lines = split_lines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    const auto p = numbers(lines[0]), q = numbers(lines[1]);
    EXPECT_NEAR(p[0], 1000.0, 1e-6);
    EXPECT_NEAR(p[1], 2000.0, 1e-6);
    EXPECT_NEAR(q[0], 1005.0, 1e-6);
    EXPECT_NEAR(q[1], 2005.0, 1e-6);
  }
}

// Every point gets its line with the engine's status.  A set-up that the
// parameters do not allow fails every point alike, and the run then ends
// with status 2 and one line saying what was wrong; a point that fails on
// its own leaves the status 0.
TEST(VantaProj, SetUpFailuresEndTheRunWithStatusTwo) {
  TempDir dir;
  const std::string lcc = params({"0", "0", packed(33), packed(45), packed(-96), packed(23)});
  const std::string symmetric = params({"0", "0", packed(30), packed(-30), packed(-96), "0"});
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* input;
    const char* out;  // standard output begins so; one line per point
    int status;
    const char* message;  // the last line on standard error
  } rows[] = {
      {"standard parallels symmetric about the equator",
       {"--from", "geo", "--to", "lcc", "--to-params", symmetric},
       "-96 0\n-90 10\n",
       "nan nan 41\nnan nan 41\n",
       2,
       "vanta: proj: the conversion cannot be set up (engine status 41: EQUAL LATITUDES FOR ST. PARALLELS ON "
       "OPPOSITE SIDES OF EQUATOR)"},
      {"a projection zone below 61",
       {"--from", "0", "--to", "4:7"},
       "-96 0\n",
       "nan nan 8\n",
       2,
       "vanta: proj: the conversion cannot be set up (engine status 8: ILLEGAL TARGET ZONE NUMBER = 7)"},
      {"UTM zone 0 in without a point",
       {"--from", "utm", "--to", "geo"},
       "500000 0\n",
       "nan nan 11\n",
       2,
       "vanta: proj: the conversion cannot be set up (engine status 11: ILLEGAL ZONE NO. : 0)"},
      {"UTM zone 0 in with the axes in parameters 1 and 2",
       {"--from", "1:0", "--to", "0", "--spheroid", "-1", "--from-params", "6370000"},
       "500000 0\n",
       "nan nan 11\n",
       2,
       "vanta: proj: the conversion cannot be set up (engine status 11: ILLEGAL ZONE NO. : 0)"},
      {"a point that fails on its own: the far pole of the cone",
       {"--from", "0", "--to", "4", "--to-params", lcc},
       "-96 -90\n-96 23\n",
       "nan nan 44\n",
       0,
       nullptr},
      {"a latitude beyond the pole",
       {"--from", "0", "--to", "4", "--to-params", lcc},
       "-96 100\n-96 23\n",
       "nan nan 9\n",
       0,
       nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<std::string> args{"proj"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const ProcessResult r = vanta_with_input(args, row.input, dir);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.out.substr(0, std::strlen(row.out)), row.out);
    EXPECT_EQ(split_lines(r.out).size(), split_lines(row.input).size());
    if (row.message) {
      EXPECT_EQ(last_line(r.err), row.message) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
  }
}

// UTM input in zone 0 takes its zone from the point in parameters 1
// (longitude, radians) and 2 (latitude, whose sign picks the hemisphere) on
// every spheroid.  The rows were a fault: the engine overwrote parameter 1
// with the semi-major axis, and the tool quietly used zone 35 on Clarke
// 1866, 32 on GRS 1980 and 10 on the sphere of code 19.
TEST(VantaProj, UtmZoneZeroTakesItsZoneFromParameterOne) {
  TempDir dir;
  constexpr double DEG = 0.017453292519943295;
  for (const char* spheroid : {"0", "8", "19"}) {
    SCOPED_TRACE(spheroid);
    for (const auto& [lon, lat, zone] : {std::tuple{10.5, 45.0, "32"}, std::tuple{-97.5, -35.0, "-14"}}) {
      SCOPED_TRACE(zone);
      char point[64];
      std::snprintf(point, sizeof point, "%.17g,%.17g", lon * DEG, lat * DEG);
      const std::string en = "500000 5000000\n";
      const ProcessResult by_zero = vanta_with_input(
          {"proj", "--from", "utm", "--to", "geo", "--spheroid", spheroid, "--from-params", point}, en, dir);
      const ProcessResult by_zone =
          vanta_with_input({"proj", "--from", std::string("utm:") + zone, "--to", "geo", "--spheroid", spheroid}, en, dir);
      ASSERT_EQ(by_zone.status, 0) << by_zone.err;
      EXPECT_EQ(by_zero.status, 0) << by_zero.err;
      EXPECT_EQ(by_zero.out, by_zone.out);
    }
  }
}

// Every reference system by its code and by both its names, in any case;
// the names are those the usage text lists.
TEST(VantaProj, SystemsByName) {
  TempDir dir;
  const struct {
    int code;
    const char* name;
    const char* short_name;
  } rows[] = {
      {0, "geographic", "geo"},      {1, "utm", "utm"},
      {2, "state-plane", "spcs"},    {3, "albers", "aea"},
      {4, "lambert-conformal-conic", "lcc"}, {5, "mercator", "merc"},
      {6, "polar-stereographic", "polar"},  {7, "polyconic", "poly"},
      {8, "equidistant-conic", "eqdc"},     {9, "transverse-mercator", "tmerc"},
      {10, "stereographic", "stere"},       {11, "lambert-azimuthal", "laea"},
      {12, "azimuthal-equidistant", "aeqd"}, {13, "gnomonic", "gnom"},
      {14, "orthographic", "ortho"},        {15, "perspective", "nsper"},
      {16, "sinusoidal", "sinu"},           {17, "equirectangular", "eqc"},
      {18, "miller", "mill"},               {19, "van-der-grinten", "vandg"},
      {20, "oblique-mercator", "omerc"},    {21, "robinson", "robin"},
      {22, "space-oblique-mercator", "som"}, {23, "alaska", "alsk"},
  };
  const std::string help = vanta_run({"proj", "--help"}).out;
  // Parameters that every projection can be set up with: elements 3 and 4
  // (standard parallels, or scale and height, or Landsat 1 path 15),
  // centre 10 E 40 N.
  const std::string p = params({"0", "0", "1", "15", packed(10), packed(40), "0", "0", "0", "0", "0", "0", "1"});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string code = std::to_string(row.code);
    const std::string listed = (row.code < 10 ? "   " : "  ") + code + " " + row.name;
    EXPECT_NE(help.find(listed + (row.name == std::string(row.short_name) ? " " : ", " + std::string(row.short_name))),
              std::string::npos);
    const ProcessResult by_code = vanta_with_input({"proj", "--from", "0", "--to", code, "--to-params", p}, "11 41\n", dir);
    for (const std::string& name : {std::string(row.name), vanta::upper(row.name), std::string(row.short_name)}) {
      const ProcessResult by_name =
          vanta_with_input({"proj", "--from", "0", "--to", name, "--to-params", p}, "11 41\n", dir);
      EXPECT_EQ(by_name.out, by_code.out) << name;
      EXPECT_EQ(by_name.status, by_code.status) << name;
    }
  }
  expect_bad_use(vanta_run({"proj", "--from", "lamb", "--to", "0"}), "--from: unknown reference system \"lamb\"");
}

// The output format: 17 significant digits as printf's %.17g writes them
// (the output used to be printf's own), over numbers chosen to be awkward:
// exponents at the format's switch, halfway digits, the extremes of the
// normal range, negative zero, numbers written in other forms.  Radians to
// radians passes each number through untouched.
TEST(VantaProj, NumbersAreWrittenAsPrintfsG17) {
  TempDir dir;
  std::vector<std::string> texts = {"0.1", "-0", "0", "1e16", "1e17", "9.999999999999999e16", "123456789012345678",
                                    "9007199254740993", "0.30000000000000004", "1e-5", "0.0001", "1e21",
                                    "2.2250738585072014e-308", "1.7976931348623157e308", "-1e-300", "+2.5", ".5",
                                    "5.", "1E5", "0x1p-3", "007", "1e-4", "99999.999999999999", "-123.456"};
  std::mt19937_64 bits(20260101);
  while (texts.size() < 4000) {
    const std::uint64_t b = bits();
    double v;
    std::memcpy(&v, &b, sizeof v);
    if (!std::isnormal(v)) continue;
    char text[40];
    std::snprintf(text, sizeof text, texts.size() % 2 ? "%.17g" : "%.6g", v);
    texts.emplace_back(text);
  }
  std::string input, expected;
  for (std::size_t i = 0; i + 1 < texts.size(); i += 2) {
    input += texts[i] + " " + texts[i + 1] + "\n";
    char line[80];
    std::snprintf(line, sizeof line, "%.17g %.17g 0\n", std::strtod(texts[i].c_str(), nullptr),
                  std::strtod(texts[i + 1].c_str(), nullptr));
    expected += line;
  }
  const ProcessResult r =
      vanta_with_input({"proj", "--from", "0", "--to", "0", "--from-unit", "0", "--to-unit", "0"}, input, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
}

// State plane through zone records in a file: NAD 1983 Colorado North
// (Lambert; published parameters), whose origin 39 20 N, 105 30 W lies at
// the false easting and northing, 3000000 and 1000000 U.S. survey feet, its
// legal unit.
TEST(VantaProj, StatePlaneZoneFromItsFile) {
  TempDir dir;
  const std::string nad83 = dir.file("nad83.dat");
  {
    const int record = vanta::state_plane_record_number(8, 501);
    ASSERT_GT(record, 0);
    std::string bytes(static_cast<std::size_t>(record) * vanta::ZONE_RECORD_BYTES, '\0');
    const std::size_t at = static_cast<std::size_t>(record - 1) * vanta::ZONE_RECORD_BYTES;
    std::string name = "COLORADO NORTH";
    name.resize(32, ' ');
    const std::int32_t kind = 2;
    const double v[9] = {6378137.0, 0.00669438002290, 404700.0,   394300.0, -1053000.0, 392000.0,
                         0,         914401.8289,      304800.6096};
    std::memcpy(&bytes[at], name.data(), 32);
    std::memcpy(&bytes[at + 32], &kind, 4);
    std::memcpy(&bytes[at + 36], v, sizeof v);
    write_file(nad83, bytes);
  }
  const std::string origin = "-105.5 39.333333333333336\n";
  const ProcessResult feet =
      vanta_with_input({"proj", "--from", "0", "--to", "2:501", "--to-unit", "6", "--nad83", nad83}, origin, dir);
  const auto f = numbers(feet.out);
  ASSERT_EQ(f.size(), 3u) << feet.err;
  EXPECT_NEAR(f[0], 3000000.0, 1e-3);
  EXPECT_NEAR(f[1], 1000000.0, 1e-3);
  EXPECT_EQ(f[2], 0);
  const ProcessResult back = vanta_with_input(
      {"proj", "--from", "2:501", "--from-unit", "2", "--to", "0", "--nad83", nad83, "--record-length", "108"},
      "914401.8289 304800.6096\n", dir);
  const auto b = numbers(back.out);
  ASSERT_EQ(b.size(), 3u) << back.err;
  EXPECT_NEAR(b[0], -105.5, 1e-9);
  EXPECT_NEAR(b[1], 39.0 + 20.0 / 60.0, 1e-9);
  // No zone file: the zone cannot be set up (21).
  const ProcessResult none = vanta_with_input({"proj", "--from", "0", "--to", "2:501"}, origin, dir);
  EXPECT_EQ(none.out, "nan nan 21\n");
  expect_bad_use(vanta_with_input({"proj", "--from", "0", "--to", "2:501", "--record-length", "100"}, origin, dir),
                 "--record-length: a zone record has 108 bytes");
}

TEST(VantaProj, BadUse) {
  TempDir dir;
  const struct {
    std::vector<std::string> args;
    const char* input;
    const char* message;
  } rows[] = {
      {{"proj"}, "", "--from and --to are required"},
      {{"proj", "--from", "0"}, "", "--from and --to are required"},
      {{"proj", "--from", "0", "--to"}, "", "--to needs a value"},
      {{"proj", "--from", "0", "--to", "4", "--to", "5"}, "", "--to given twice"},
      {{"proj", "--from", "0", "--to", "4", "--zone", "5"}, "", "unknown argument \"--zone\""},
      {{"proj", "--from", "24", "--to", "4"}, "", "reference system code out of range"},
      {{"proj", "--from", "0", "--to", "4:x"}, "", "--to: not an integer"},
      {{"proj", "--from", "0", "--to", "4", "--to-unit", "7"}, "", "unit code out of range"},
      {{"proj", "--from", "0", "--to", "4", "--spheroid", "GRS80"}, "", "--spheroid: not an integer"},
      {{"proj", "--from", "0", "--to", "4", "--to-params", "1,2,,4"}, "", "--to-params: not a finite number: \"\""},
      {{"proj", "--from", "0", "--to", "4", "--to-params", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"},
       "",
       "more than 15 parameters"},
      {{"proj", "--from", "0", "--to", "0"}, "1 2 3\n", "proj: line 1: expected two numbers, found \"1 2 3\""},
      {{"proj", "--from", "0", "--to", "0"}, "\n1\n", "proj: line 2: expected two numbers"},
      {{"proj", "--from", "0", "--to", "0"}, "1 nan\n", "proj: line 1: not a finite number: \"nan\""},
      {{"proj", "--from", "0", "--to", "0"}, "1 2,5\n", "proj: line 1: not a finite number: \"2,5\""},
      {{"proj", "--from", "0", "--to", "0"}, "1 1e999\n", "proj: line 1: not a finite number: \"1e999\""},
      {{"proj", "--from", "0", "--to", "1:-2147483648"}, "", "proj: --to: zone out of range: -2147483648"},
      {{"proj", "--from", "0", "--to", "0"}, "1 +-2\n", "proj: line 1: not a finite number: \"+-2\""},
      {{"proj", "--from", "0", "--to", "4", "--spheroid", "22"}, "", "--spheroid: code out of range 0..21"},
      // A packed angle out of range would stop the engine's process.
      {{"proj", "--from", "0", "--to", "lcc", "--to-params", "0,0,40600000"},
       "",
       "--to-params: parameter 3 is not a packed angle"},
      {{"proj", "--from", "omerc", "--to", "0", "--from-params", "0,0,1,0,0,0,0,0,0,40600000"},
       "",
       "--from-params: parameter 10 is not a packed angle"},
      // The zone keys a set-up: one key cannot hold two sets of parameters.
      {{"proj", "--from", "lcc:70", "--to", "4:70", "--to-params", "0,0,1"},
       "",
       "--from and --to name the same projection and key with different parameters"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    expect_bad_use(vanta_with_input(row.args, row.input, dir), row.message);
  }
  // Points before a bad line have been written already.
  const ProcessResult r = vanta_with_input({"proj", "--from", "0", "--to", "0"}, "1 2\nx y\n", dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "1 2 0\n");
}

// ---------------------------------------------------------------------------
// grid

// A Lambert conformal conic coordinate system centred at 97 W, 40 N: its
// centre projects to x = y = 0, so a grid's X there is 1 - XORIG / XCELL.
const char* const GRIDS =
    "' '\n"
    "'LAM_40N97W'\n 2 33.0 45.0 -97.0 -97.0 40.0\n"
    "'SNYDER_LCC'\n 2 33.0 45.0 -96.0 -96.0 23.0\n"
    "'POL_NORTH'\n 6 1.0 60.0 -98.0 -98.0 90.0\n"
    "'LAM_EQ'\n 2 30.0 -30.0 -97.0 -97.0 0.0\n"
    "' '\n"
    "'US12'\n'LAM_40N97W' -2556000.0 -1728000.0 12000.0 12000.0 459 299 1\n"
    "'EDGE'\n'LAM_40N97W' -12000.0 -6000.0 12000.0 12000.0 10 10 1\n"
    "'EDGE_NEG'\n'LAM_40N97W' 12000.0 24000.0 12000.0 12000.0 10 10 1\n"
    "'SNYDER_KM'\n'SNYDER_LCC' 0.0 0.0 1000.0 1000.0 3000 3000 1\n"
    "'POLAR'\n'POL_NORTH' 0.0 0.0 1000.0 1000.0 10 10 1\n"
    "'EQ_GRID'\n'LAM_EQ' 0.0 0.0 1000.0 1000.0 10 10 1\n"
    "' '\n";

class VantaGrid : public ::testing::Test {
 protected:
  TempDir dir;
  std::string griddesc = dir.file("GRIDDESC.txt");
  void SetUp() override { write_file(griddesc, GRIDS); }
  ProcessResult run(std::vector<std::string> args, const std::string& input,
                    std::map<std::string, std::string> env = {}) {
    args.insert(args.begin(), "grid");
    env["GRIDDESC"] = griddesc;
    if (!env.count("VANTA_ISPH")) env["VANTA_ISPH"] = "19";
    return vanta_with_input(args, input, dir, env);
  }
};

TEST_F(VantaGrid, CellsOfKnownPoints) {
  // The centre: X = 2556000 / 12000 + 1 = 214, Y = 145, in cell 214, 145.
  const ProcessResult r = run({"US12"}, "-97 40\n", {});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "214 145 214 145\n");

  // Cell edges: X = 2 is the first point of cell 2 (1.5 rounds up); Y = 1.5
  // lies in cell 1.  Below the grid the halves go away from zero: X = 0
  // gives -0.5, column -1; Y = -1 gives -1.5, row -2.
  const ProcessResult edge = run({"EDGE"}, "-97 40\n", {});
  EXPECT_EQ(edge.out, "2 1.5 2 1\n");
  // (X comes out within 1E-12 of 0; X - 0.5 is -0.5 in single precision.)
  const ProcessResult neg = run({"EDGE_NEG"}, "-97 40\n", {});
  const auto e = numbers(neg.out);
  ASSERT_EQ(e.size(), 4u) << neg.err;
  EXPECT_NEAR(e[0], 0.0, 1e-9);
  EXPECT_EQ(e[1], -1.0);
  EXPECT_EQ(e[2], -1);
  EXPECT_EQ(e[3], -2);

  // The published Lambert example on Clarke 1866 (VANTA_ISPH 0): x =
  // 1894410.9 m, y = 1564649.5 m, in kilometre cells.
  const ProcessResult snyder = run({"SNYDER_KM"}, "-75 35\n", {{"VANTA_ISPH", "0"}});
  const auto n = numbers(snyder.out);
  ASSERT_EQ(n.size(), 4u) << snyder.err;
  EXPECT_NEAR(n[0], 1894.4109 + 1, 2e-4);
  EXPECT_NEAR(n[1], 1564.6495 + 1, 2e-4);
  EXPECT_EQ(n[2], 1895);
  EXPECT_EQ(n[3], 1565);
}

TEST_F(VantaGrid, InverseGivesBackThePoints) {
  const ProcessResult r = run({"US12", "--inverse"}, "214 145\n", {});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "-97 40\n");
  // Forward then back over a spread of points (single precision).
  const char* points = "-120.5 30.25\n-70 50\n-97.3 39.9\n";
  const ProcessResult fwd = run({"US12"}, points, {});
  std::string cells;
  for (const auto& line : split_lines(fwd.out)) {
    const auto n = numbers(line);
    cells += point_line(n[0], n[1]);
  }
  const ProcessResult back = run({"--inverse", "US12"}, cells, {});
  const auto lines = split_lines(back.out);
  ASSERT_EQ(lines.size(), 3u) << back.err;
  const double expected[3][2] = {{-120.5, 30.25}, {-70, 50}, {-97.3, 39.9}};
  for (int i = 0; i < 3; ++i) {
    const auto n = numbers(lines[static_cast<std::size_t>(i)]);
    EXPECT_NEAR(n[0], expected[i][0], 2e-4);
    EXPECT_NEAR(n[1], expected[i][1], 2e-4);
  }
}

TEST_F(VantaGrid, BadUseAndPointsWithoutACell) {
  const struct {
    std::vector<std::string> args;
    const char* input;
    const char* message;
  } rows[] = {
      {{}, "", "grid: missing grid name"},
      {{"US12", "US13"}, "", "grid: more than one grid name"},
      {{"US12", "--invers"}, "", "grid: unknown option \"--invers\""},
      {{"NO_SUCH_GRID"}, "", "grid: no grid \"NO_SUCH_GRID\" in the grid description file"},
      {{"A_NAME_OF_17_CHAR"}, "", "grid name longer than 16 characters"},
      {{"POLAR"}, "", "cannot set up a Lambert conformal conic projection for the coordinate system \"POL_NORTH\""},
      {{"US12"}, "-97 40 3\n", "grid: line 1: expected two numbers"},
      // The far pole has no place on a northern cone: the library logs a
      // warning and hands back (0, 0), the grid's centre; the tool refuses.
      {{"US12"}, "-97 40\n0 -90\n", "grid: line 2: the projection cannot convert the point"},
      // A cone that cannot be set up fails on the first point.
      {{"EQ_GRID"}, "-97 0\n", "grid: line 1: the projection cannot convert the point"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    const ProcessResult r = run(row.args, row.input);
    EXPECT_EQ(r.status, 2);
    const std::string line = last_line(r.err);
    EXPECT_EQ(line.rfind("vanta: ", 0), 0u) << r.err;
    EXPECT_NE(line.find(row.message), std::string::npos) << line;
    if (std::string(row.input).starts_with("-97 40\n")) {
      EXPECT_EQ(r.out, "214 145 214 145\n");
    } else {
      EXPECT_EQ(r.out, "");
    }
  }
}

// X and Y are trackprobe's x_cord and y_cord plus 0.5 (in single
// precision), and COL and ROW its stcol and strow, as the usage text says:
// both programs on the sample dataset's track.
TEST(VantaGridAndTrackprobe, CellsAreTrackprobesCells) {
  TempDir dir;
  ProcessOptions o;
  o.set_env = {{"vora_conc", dir.file("conc.nc")}, {"metcro_3d", dir.file("met.nc")},
               {"gridcro_2d", dir.file("grid.nc")}, {"LOGFILE", dir.file("make.log")}};
  const ProcessResult made = run_process({VANTA_MAKE_SAMPLE_EXE, dir.file("GRIDDESC"), dir.file("obs.txt")}, o);
  ASSERT_EQ(made.status, 0) << made.err;
  o.set_env["LOGFILE"] = dir.file("trackprobe.log");
  for (const auto& [k, v] : std::map<std::string, std::string>{{"GRIDDESC", dir.file("GRIDDESC")},
                                                              {"gname", "SAMPLE_12KM"},
                                                              {"input_data", "OBSFILE"},
                                                              {"OBSFILE", dir.file("obs.txt")},
                                                              {"output_data", "TABLE"},
                                                              {"TABLE", dir.file("table.csv")},
                                                              {"numberobs", "3"},
                                                              {"nlayers", "6"},
                                                              {"tzone", "0"},
                                                              {"aglopt", "0"}})
    o.set_env[k] = v;
  const ProcessResult probe = run_process({VANTA_TRACKPROBE_EXE}, o);
  ASSERT_EQ(probe.status, 0) << probe.err;
  // trackprobe's placement lines, in record order.
  std::vector<std::array<float, 2>> cords;
  std::vector<std::array<int, 2>> cells;
  for (const auto& line : split_lines(probe.out)) {
    std::istringstream in(line);
    std::string label, other;
    float a = 0, b = 0;
    if (!(in >> label)) continue;
    if (label == "x_cord:" && in >> a >> other >> b) cords.push_back({a, b});
    if (label == "stcol:" && in >> a) cells.push_back({static_cast<int>(a), 0});
    if (label == "strow:" && in >> a) cells.back()[1] = static_cast<int>(a);
  }
  // vanta grid on the same longitudes and latitudes, as the file has them.
  std::istringstream track(vanta::test::read_file(dir.file("obs.txt")));
  std::string line, points;
  std::getline(track, line);
  while (std::getline(track, line)) {
    std::istringstream rec(line);
    std::string jday, utc, lat, lon;
    rec >> jday >> utc >> lat >> lon;
    points += lon + " " + lat + "\n";
  }
  const ProcessResult grid =
      vanta_with_input({"grid", "SAMPLE_12KM"}, points, dir, {{"GRIDDESC", dir.file("GRIDDESC")}});
  ASSERT_EQ(grid.status, 0) << grid.err;
  const auto lines = split_lines(grid.out);
  ASSERT_GT(lines.size(), 10u);
  ASSERT_EQ(cords.size(), lines.size());
  ASSERT_EQ(cells.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    std::istringstream in(lines[i]);
    float x = 0, y = 0;
    int col = 0, row = 0;
    ASSERT_TRUE(in >> x >> y >> col >> row);
    EXPECT_EQ(x - 0.5f, cords[i][0]);
    EXPECT_EQ(y - 0.5f, cords[i][1]);
    EXPECT_EQ(col, cells[i][0]);
    EXPECT_EQ(row, cells[i][1]);
  }
}

// The grid's numbers as printf's %.9g writes a float: nine significant
// digits, which carry the float exactly.
TEST_F(VantaGrid, NumbersAreWrittenAsPrintfsG9) {
  std::string input;
  for (int i = 0; i < 400; ++i) input += point_line(-125.0 + 0.13 * i, 22.0 + 0.07 * i);
  const ProcessResult fwd = run({"US12"}, input);
  ASSERT_EQ(fwd.status, 0) << fwd.err;
  std::string cells;
  for (const auto& line : split_lines(fwd.out)) {
    std::istringstream in(line);
    std::string x, y;
    in >> x >> y;
    for (const std::string& token : {x, y}) {
      char text[32];
      std::snprintf(text, sizeof text, "%.9g", static_cast<double>(std::strtof(token.c_str(), nullptr)));
      EXPECT_EQ(token, text);
    }
    cells += x + " " + y + "\n";
  }
  const ProcessResult inv = run({"US12", "--inverse"}, cells);
  ASSERT_EQ(inv.status, 0) << inv.err;
  for (const auto& line : split_lines(inv.out)) {
    std::istringstream in(line);
    std::string lon, lat;
    in >> lon >> lat;
    for (const std::string& token : {lon, lat}) {
      char text[32];
      std::snprintf(text, sizeof text, "%.9g", static_cast<double>(std::strtof(token.c_str(), nullptr)));
      EXPECT_EQ(token, text);
    }
  }
}

// ---------------------------------------------------------------------------
// desc

// Gridded files made through the library: two variables on a 3 x 2 grid,
// hourly from 2019185:000000, steps 1 and 2 written for both variables and
// step 3 for the first only (so it is not present for the file); and a
// time-independent file of one variable.
class VantaDesc : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.file("conc.nc");
  std::string static_path = dir.file("static.nc");

  void SetUp() override {
    vanta::test::ScopedEnv out("CONC_OUT", path);
    vanta::test::ScopedEnv out_static("STATIC_OUT", static_path);
    vanta::test::ScopedEnv exec("EXECUTION_ID", "desc-test");
    vanta::test::FreshLibrary lib(dir, "create.log");
    vanta::test::SilentStdout silent;  // the start-up banner
    using namespace vanta;
    FileDescription& d = vanta::test::describe_grid(GRDDED3, 3, 2, 1);
    d.NVARS = 2;
    d.GDNAM = pad("SMALL", NAMLEN3);
    for (auto& line : d.FDESC) line = std::string(DESCLEN3, ' ');
    d.FDESC[0] = pad("desc test file", DESCLEN3);
    vanta::test::describe_variable(0, "O3", "ppmV", "ozone mixing ratio", M3REAL);
    vanta::test::describe_variable(1, "COUNT", "1", "samples per cell", M3INT);
    ASSERT_TRUE(open3("CONC_OUT", FSNEW3, "desctest"));
    const float o3[6] = {1, 2, 3, 4, 5, 6};
    const int count[6] = {1, 1, 2, 2, 3, 3};
    for (int t : {0, 10000}) {
      ASSERT_TRUE(write3("CONC_OUT", "O3", 2019185, t, o3));
      ASSERT_TRUE(write3("CONC_OUT", "COUNT", 2019185, t, count));
    }
    ASSERT_TRUE(write3("CONC_OUT", "O3", 2019185, 20000, o3));
    ASSERT_TRUE(close3("CONC_OUT"));

    // Two layers, on a polar stereographic grid.
    d.TSTEP = 0;
    d.NLAYS = 2;
    d.VGLVLS[2] = 0.99f;
    d.GDTYP = 6;
    d.P_ALP = 1;
    d.P_BET = 60;
    d.P_GAM = -98;
    d.XCENT = -98;
    d.YCENT = 90;
    d.XORIG = -0.1;
    d.YORIG = 1.0e-7;
    d.NTHIK = 0;
    d.VGTYP = 2;
    d.VGTOP = 0.1f;
    d.NVARS = 1;
    d.VNAME[0] = pad("HT", NAMLEN3);
    d.UNITS[0] = pad("m", NAMLEN3);
    d.VDESC[0] = pad("terrain height", DESCLEN3);
    ASSERT_TRUE(open3("STATIC_OUT", FSNEW3, "desctest"));
    const float two_layers[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(write3("STATIC_OUT", "HT", 0, 0, two_layers));
    ASSERT_TRUE(close3("STATIC_OUT"));
  }

  ProcessResult desc(const std::string& name, std::map<std::string, std::string> env = {}) {
    return vanta_with_input({"desc", name}, "", dir, std::move(env));
  }
};

TEST_F(VantaDesc, ByLogicalNameAndByPath) {
  const struct {
    const char* what;
    std::string arg;
    std::map<std::string, std::string> env;
    std::string lname;
  } rows[] = {
      {"logical name", "CONC_IN", {{"CONC_IN", path}}, "CONC_IN"},
      {"path", path, {}, "VANTA_DESC"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto env = row.env;
    env["EXECUTION_ID"] = "desc-run";
    const ProcessResult r = desc(row.arg, env);
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = split_lines(r.out);
    ASSERT_EQ(lines.size(), 24u) << r.out;
    // The NetCDF ID line carries the library's id of the open file.
    EXPECT_EQ(lines[6].rfind("NetCDF ID: ", 0), 0u);
    EXPECT_NE(lines[6].find("  opened as READONLY"), std::string::npos);
    lines.erase(lines.begin() + 6);
    const std::vector<std::string> expected = {
        "\"" + row.lname + "\" opened as OLD:READ-ONLY",
        "File name \"" + path + "\"",
        "File type GRDDED3",
        "Execution ID \"desc-test\"",
        "Grid name \"SMALL\"",
        "Dimensions: 2 rows, 3 cols, 1 lays, 2 vbles",
        "Starting date and time  2019185:000000 (0:00:00   July 4, 2019)",
        "Timestep" + std::string(26, ' ') + "010000 (1:00:00 hh:mm:ss)",
        "Maximum current record number         3",
        "Horizontal grid: GDTYP 2 (Lambert conformal conic)",
        "Projection: P_ALP 33, P_BET 45, P_GAM -97, XCENT -97, YCENT 40",
        "Origin: XORIG -2556000, YORIG -1728000",
        "Cell size: XCELL 12000, YCELL 12000",
        "Size: NCOLS 3, NROWS 2, NTHIK 1",
        "Vertical grid: VGTYP 7, VGTOP 5000",
        "Layers: 1 (layer, VGLVLS of its bottom and top)",
        "1 1 0.995",
        "Variables: 2",
        "O3               ppmV             REAL   ozone mixing ratio",
        "COUNT            1                INT    samples per cell",
        "Time steps present: 2",
        "2019185 000000",
        "2019185 010000",
    };
    EXPECT_EQ(lines, expected);
  }
}

TEST_F(VantaDesc, TimeIndependentFileHasOneStepWithoutADate) {
  const ProcessResult r = desc(static_path);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = split_lines(r.out);
  ASSERT_GE(lines.size(), 6u) << r.out;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Time-independent data."), lines.end()) << r.out;
  const std::vector<std::string> tail(lines.end() - 13, lines.end());
  const std::vector<std::string> expected = {
      "Horizontal grid: GDTYP 6 (polar stereographic)",
      "Projection: P_ALP 1, P_BET 60, P_GAM -98, XCENT -98, YCENT 90",
      "Origin: XORIG -0.1, YORIG 1e-07",
      "Cell size: XCELL 12000, YCELL 12000",
      "Size: NCOLS 3, NROWS 2, NTHIK 0",
      "Vertical grid: VGTYP 2, VGTOP 0.1",
      "Layers: 2 (layer, VGLVLS of its bottom and top)",
      "1 1 0.995",
      "2 0.995 0.99",
      "Variables: 1",
      "HT               m                REAL   terrain height",
      "Time steps present: 1",
      "0 000000",
  };
  EXPECT_EQ(tail, expected);
}

// A header without one of its items: the description is written all the
// same, then the run ends with status 2 and the tool's line.
TEST_F(VantaDesc, AnUnreadableHeaderItemIsAFailureAfterTheDescription) {
  int ncid = 0;
  ASSERT_EQ(nc_open(path.c_str(), NC_WRITE, &ncid), NC_NOERR);
  ASSERT_EQ(nc_redef(ncid), NC_NOERR);
  ASSERT_EQ(nc_del_att(ncid, NC_GLOBAL, "UPNAM"), NC_NOERR);
  ASSERT_EQ(nc_close(ncid), NC_NOERR);
  const ProcessResult r = desc(path);
  EXPECT_EQ(r.status, 2);
  const auto lines = split_lines(r.out);
  ASSERT_EQ(lines.size(), 24u) << r.out;
  EXPECT_EQ(lines.back(), "2019185 010000");
  EXPECT_EQ(last_line(r.err), "vanta: desc: some header items of \"" + path + "\" could not be read (see the log)");
}

// Texts of a header are shown on their own line whatever bytes they hold:
// control characters as the log shows them.
TEST_F(VantaDesc, ControlCharactersOfTheHeaderAreShownEscaped) {
  int ncid = -1, varid = -1;
  ASSERT_EQ(nc_open(path.c_str(), NC_WRITE, &ncid), NC_NOERR);
  ASSERT_EQ(nc_redef(ncid), NC_NOERR);
  ASSERT_EQ(nc_inq_varid(ncid, "O3", &varid), NC_NOERR);
  const std::string text = vanta::pad("ozone\nmixing\rratio\x1b", vanta::DESCLEN3);
  ASSERT_EQ(nc_put_att_text(ncid, varid, "var_desc", text.size(), text.data()), NC_NOERR);
  ASSERT_EQ(nc_close(ncid), NC_NOERR);
  const ProcessResult r = desc(path);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("ozone\\x0Amixing\\x0Dratio\\x1B\n"), std::string::npos) << r.out;
  for (char c : r.out) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20);
}

TEST_F(VantaDesc, BadUse) {
  const std::string text_file = dir.file("notes.txt");
  write_file(text_file, "not a gridded file\n");
  expect_bad_use(vanta_run({"desc"}), "desc: expected one file name");
  expect_bad_use(vanta_run({"desc", "A", "B"}), "desc: expected one file name");
  expect_bad_use(desc("NO_SUCH_NAME"), "\"NO_SUCH_NAME\" is neither a logical name that is set nor an existing file");
  expect_bad_use(desc(text_file), "desc: cannot open \"" + text_file + "\"");
  // A logical name whose file is missing.
  expect_bad_use(desc("CONC_IN", {{"CONC_IN", dir.file("missing.nc")}}), "desc: cannot open \"CONC_IN\"");
}

}  // namespace
