// vanta pairs run as a process on small tables in trackprobe's layout:
// statistics worked out by hand, the grouping keys, the pairing options,
// missing values and malformed tables as tables of cases.  The comparison
// with numpy on a generated table is pairs_numpy.py, run from here.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "support/support.hpp"
#include "vanta/foundation/fortran_io.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"

namespace {

using vanta::fmt_e;
using vanta::fmt_f;
using vanta::fmt_i;
using vanta::test::ProcessResult;
using vanta::test::run_process;
using vanta::test::split_lines;
using vanta::test::TempDir;
using vanta::test::write_file;

// Model value the tables use to mark a missing model cell; putting it in a block's own cell
// removes that observation's pair.
constexpr double MISSING = vanta::BADVALUE3;

// The two header lines trackprobe writes for `nobs` observed values.
std::string table_header(int nobs) {
  // The units line is 3 + 7 fixed cells, one per OBS column, then two more, so a table with one
  // OBS column has 13 cells per line; the names line has the same count with MODLAY as its tenth
  // name.
  std::string units = vanta::fmt_a("s", 6) + "," + vanta::fmt_a("day ", 5) + "," + vanta::fmt_a("hour ", 12);
  for (const char* c : {"deg", "deg", "m", "col", "row", "lay", "lay"}) units += "," + vanta::fmt_a(c, 12);
  std::string names = vanta::fmt_a("UTC", 6) + "," + vanta::fmt_a("JDAY", 5);
  for (const char* c : {"Time", "LAT", "LONG", "Height", "COL", "ROW", "OBSLAY"}) names += "," + vanta::fmt_a(c, 12);
  names += "," + vanta::fmt_a("MODLAY", 8);
  // Each OBS column adds one cell to both lines; the program checks the units line against the OBS
  // count it finds in the names line.
  for (int i = 0; i < nobs; ++i) {
    units += "," + vanta::fmt_a("unknown", 12);
    names += "," + vanta::fmt_a("OBS", 8);
  }
  // MODEL and SPECNAME are always the last two cells, after every OBS column.
  return units + ",unknown,unknown\n" + names + ",MODEL,SPECNAME\n";
}

// Defaults describe 01:00 UTC on day 2015200 at column 10, row 10, layer 1; `obs` holds one
// observed value per OBS column and sets how many OBS cells each line gets.
struct Obs {
  int utc = 3600, jday = 2015200;
  double time = 1.0;
  int col = 10, row = 10, layer = 1;
  std::vector<double> obs;
};

// The 25 model values of a block: `own` in the observation's cell, `lo` in
// the first cell, `hi` in the last, their middle elsewhere.
std::array<double, 25> around(double own, double lo, double hi) {
  // Index i is column offset i / 5 - 2 and row offset i % 5 - 2, so index 12 is the observation's
  // own cell and indexes 0 and 24 are the opposite corners. For example, around(12, 11, 13) gives
  // 11, then 23 cells of 12, then 13.
  std::array<double, 25> v;
  v.fill((lo + hi) / 2);
  v[0] = lo;
  v[24] = hi;
  v[12] = own;
  return v;
}

// One observation's 25 lines for one species, formatted as trackprobe
// formats them.
std::string block(const Obs& o, const std::string& species, const std::array<double, 25>& model) {
  std::string lines;
  for (int i = 0; i < 25; ++i) {
    std::string line = fmt_i(o.utc, 6) + "," + fmt_i(o.jday, 7) + "," + fmt_f(o.time, 10, 4) + "," +
                       fmt_f(34.05, 10, 4) + "," + fmt_f(-118.25, 10, 4) + "," + fmt_f(150.0, 10, 4) + "," +
                       fmt_i(o.col - 2 + i / 5, 3) + "," + fmt_i(o.row - 2 + i % 5, 3) + "," + fmt_i(o.layer, 2) +
                       "," + fmt_i(o.layer, 2) + ",";
    // Every one of the 25 lines repeats the same observed values, which the reader checks stay
    // constant within a block.
    for (double v : o.obs) line += fmt_f(v, 12, 4) + ",";
    lines += line + fmt_e(model[static_cast<std::size_t>(i)], 12, 4) + "," + vanta::pad(species, 16) + "\n";
  }
  return lines;
}

ProcessResult pairs(const std::string& table, std::vector<std::string> args = {}) {
  // Prepends the executable, the subcommand and the table, so that options in `args` come after
  // the table path.
  args.insert(args.begin(), {VANTA_VANTA_CLI_EXE, "pairs", table});
  return run_process(args);
}

// CSV output as rows of column name -> text.
std::vector<std::map<std::string, std::string>> csv_rows(const std::string& text) {
  // The first line gives the column names and each later line becomes one row.
  const auto lines = split_lines(text);
  std::vector<std::map<std::string, std::string>> rows;
  if (lines.empty()) return rows;
  // Splits at every comma with no quote handling, so n commas give n + 1 cells, with an empty cell
  // after a trailing comma.
  const auto cells = [](const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
      out.push_back(line.substr(start, comma - start));
    out.push_back(line.substr(start));
    return out;
  };
  const auto names = cells(lines[0]);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto values = cells(lines[i]);
    auto& row = rows.emplace_back();
    // Cells beyond the name count are dropped, and a short line leaves keys absent, so a later
    // `.at` on them throws.
    for (std::size_t j = 0; j < names.size() && j < values.size(); ++j) row[names[j]] = values[j];
  }
  return rows;
}

// A statistic from CSV: its number, or NaN for n/a.
double stat(const std::map<std::string, std::string>& row, const std::string& name) {
  const auto it = row.find(name);
  if (it == row.end()) {
    // Records the failure but returns 0, so the test continues and reports every other statistic
    // too.
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
  return it->second == "n/a" ? std::nan("") : std::stod(it->second);
}

void expect_stat(const std::map<std::string, std::string>& row, const std::string& name, double want) {
  const double have = stat(row, name);
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(have)) << name << " = " << have << ", expected n/a";
  } else {
    // Relative tolerance of 1e-12, but never tighter than 1e-12 absolute, so expected values near
    // zero still compare.
    EXPECT_NEAR(have, want, 1e-12 * std::max(1.0, std::fabs(want))) << name;
  }
}

std::string last_line(const std::string& text) {
  const auto lines = split_lines(text);
  return lines.empty() ? std::string() : lines.back();
}

// Three observations; O3 with OBS column 1, NO2 with OBS column 2, CO
// beyond the OBS columns.  NO2 loses the second observation to a missing
// model value and the third to the observed missing value -999.
std::string hand_table() {
  // Each observation sits in a different column (10, 11, 12), so its blocks are distinct; the
  // second OBS value is 0, 0, -999.
  const Obs a{3600, 2015200, 1.0, 10, 10, 1, {10, 0}};
  const Obs b{7200, 2015200, 2.0, 11, 10, 1, {20, 0}};
  const Obs c{10800, 2015200, 3.0, 12, 10, 1, {30, -999}};
  return table_header(2) +  //
         block(a, "O3", around(12, 11, 13)) + block(a, "NO2", around(5, 4, 6)) + block(a, "CO", around(1, 1, 1)) +
         block(b, "O3", around(18, 15, 25)) + block(b, "NO2", around(MISSING, 1, 2)) +
         block(b, "CO", around(1, 1, 1)) +  //
         block(c, "O3", around(36, 30, 40)) + block(c, "NO2", around(7, 6, 8)) + block(c, "CO", around(1, 1, 1));
}

TEST(VantaPairs, StatisticsWorkedOutByHand) {
  TempDir dir;
  const std::string table = dir.file("table.csv");
  write_file(table, hand_table());
  // -999 is named as the observed missing value, so the third NO2 observation drops out.
  const ProcessResult r = pairs(table, {"--format", "csv", "--obs-missing", "-999"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = csv_rows(r.out);
  ASSERT_EQ(rows.size(), 2u) << r.out;  // CO has no OBS column

  const double nan = std::nan("");
  const struct {
    // Counts are compared as the exact CSV text, statistics as numbers.
    std::vector<std::string> counts;  // species, obs, pairs, model_missing, obs_missing
    std::vector<double> stats;        // as STATS
  } want[] = {
      // O3: O = 10, 20, 30; M = 12, 18, 36.  M - O = 2, -2, 6; deviations
      // from the means (20, 22): O -10, 0, 10 and M -10, -4, 14.
      // |M - Obar| + |O - Obar| = 8 + 10, 2 + 0, 16 + 10.  Block ranges
      // 11-13 (10 outside), 15-25, 30-40 (30 on the edge, inside).
      {{"O3", "1", "3", "0", "0"},
       {20, 22, 2, 6.0 / 60 * 100, 10.0 / 60 * 100, std::sqrt(44.0 / 3), 240 / std::sqrt(200.0 * 312),
        1 - 44.0 / (18 * 18 + 2 * 2 + 26 * 26), 200.0 / 3}},
      // NO2: one pair, O = 0, M = 5: sum(O) is 0 and nothing varies; d is
      // 1 - 25 / (5 + 0)^2.
      {{"NO2", "2", "1", "1", "1"}, {0, 5, 5, nan, nan, 5, nan, 0, 0}},
  };
  const char* const COUNTS[] = {"species", "obs", "pairs", "model_missing", "obs_missing"};
  const char* const STATS[] = {"mean_obs", "mean_model", "mb",  "nmb_pct",     "nme_pct",
                               "rmse",     "r",          "ioa", "in_block_pct"};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(want[i].counts[0]);
    // `at` throws if a column is absent, which fails the test instead of comparing against an
    // empty value.
    for (std::size_t j = 0; j < 5; ++j) EXPECT_EQ(rows[i].at(COUNTS[j]), want[i].counts[j]) << COUNTS[j];
    for (std::size_t j = 0; j < 9; ++j) expect_stat(rows[i], STATS[j], want[i].stats[j]);
  }

  // The same numbers as text and JSON; undefined ones read n/a and null.
  const ProcessResult text = pairs(table, {"--obs-missing", "-999"});
  ASSERT_EQ(text.status, 0) << text.err;
  const auto lines = split_lines(text.out);
  ASSERT_EQ(lines.size(), 11u) << text.out;
  // 227 = 2 header lines + 9 blocks of 25; 9 blocks = 3 observations × 3 species, CO included.
  EXPECT_EQ(lines[1], "lines: 227");
  EXPECT_EQ(lines[3], "blocks: 9");
  // Only the second observation's NO2 block has a missing cell, its own cell, so exactly one line
  // is counted.
  EXPECT_EQ(lines[4], "model_missing_lines: 1");
  // The table rows follow that heading; the O3 row must contain its IOA, 1 - 44 / 1004 = 960 /
  // 1004 ≈ 0.956175, and the NO2 row its n/a values.
  EXPECT_EQ(lines[8].rfind("species  obs  pairs  model_missing  obs_missing  mean_obs", 0), 0u) << lines[8];
  EXPECT_NE(lines[10].find("  n/a  "), std::string::npos) << lines[10];
  EXPECT_NE(lines[9].find(" 0.956175 "), std::string::npos) << lines[9];

  const ProcessResult json = pairs(table, {"--obs-missing", "-999", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"lines\": 227,"), std::string::npos) << json.out;
  // JSON writes undefined statistics as null and whole numbers without decimals; IOA for NO2 is 1
  // - 25 / 25 = 0.
  EXPECT_NE(json.out.find("{\"species\": \"NO2\", \"obs\": 2, \"pairs\": 1, \"model_missing\": 1, \"obs_missing\": 1, "
                          "\"mean_obs\": 0, \"mean_model\": 5, \"mb\": 5, \"nmb_pct\": null, \"nme_pct\": null, "
                          "\"rmse\": 5, \"r\": null, \"ioa\": 0, \"in_block_pct\": 0}"),
            std::string::npos)
      << json.out;
}

TEST(VantaPairs, GroupsBySamplingHourDayAndLayer) {
  // Observed values 1, 2, 4, 8 make every group's mean tell its members.
  //   A: UTC 84600 = 23.5 h rounds to 24 h: 2016001 000000 (after day 365).
  //   B: local time -5 (zone 8): the next day, 2015366 = 2016001, 030000.
  //   C: UTC 5400 = 1.5 h rounds to 2 h: 2015365 020000.
  //   D: UTC 84599 = 23.4997 h: 2015365 230000.
  const Obs a{84600, 2015365, 23.5, 10, 10, 1, {1}};
  // B has local time -5.0 at 03:00 UTC, so its sampling date moves to the next day.
  const Obs b{10800, 2015365, -5.0, 10, 10, 2, {2}};
  const Obs c{5400, 2015365, 1.5, 10, 10, 1, {4}};
  //   E: local time 24.0 (zone -1) on local date 2016001: 23:00 UTC of the
  //      day before, 2015365 230000, with D.
  const Obs d{84599, 2015365, 23.4997, 10, 10, 3, {8}};
  const Obs e{82800, 2016001, 24.0, 10, 10, 3, {16}};
  TempDir dir;
  const std::string table = dir.file("table.csv");
  std::string text = table_header(1);
  // Model values are the same for every observation, so only the observed values distinguish the
  // groups.
  for (const Obs& o : {a, b, c, d, e}) text += block(o, "O3", around(5, 0, 10));
  write_file(table, text);

  const struct {
    const char* by;
    std::vector<std::string> keys;  // the key columns of each group, in order
    std::vector<double> means;
  } rows[] = {
      {"hour", {"2015365 20000", "2015365 230000", "2016001 0", "2016001 30000"}, {4, 12, 1, 2}},
      {"day", {"2015365", "2016001"}, {28.0 / 3, 1.5}},
      {"layer", {"1", "2", "3"}, {2.5, 2, 12}},
      {"species", {""}, {6.2}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.by);
    const ProcessResult r = pairs(table, {"--by", row.by, "--format", "csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto groups = csv_rows(r.out);
    ASSERT_EQ(groups.size(), row.keys.size()) << r.out;
    for (std::size_t i = 0; i < groups.size(); ++i) {
      const auto& g = groups[i];
      std::string key;
      // Joins whichever of the three key columns the row has, in this order and space-separated,
      // so one comparison covers every grouping.
      for (const char* column : {"date", "time", "layer"})
        if (g.count(column)) key += (key.empty() ? "" : " ") + g.at(column);
      EXPECT_EQ(key, row.keys[i]);
      expect_stat(g, "mean_obs", row.means[i]);
    }
  }
}

TEST(VantaPairs, NamedPairingsAndPoints) {
  TempDir dir;
  const std::string table = dir.file("table.csv");
  write_file(table, hand_table());

  // Pairings in the order given; one OBS column may serve two species.
  const ProcessResult r = pairs(table, {"--species", "CO=1", "--species=O3=1", "--format", "csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = csv_rows(r.out);
  ASSERT_EQ(rows.size(), 2u) << r.out;
  EXPECT_EQ(rows[0].at("species"), "CO");
  expect_stat(rows[0], "mean_model", 1);
  expect_stat(rows[0], "mean_obs", 20);
  EXPECT_EQ(rows[1].at("species"), "O3");
  expect_stat(rows[1], "mean_obs", 20);

  // One row per observation: its own cell, the block's range, the sampling
  // time; a missing model value reads n/a.
  const ProcessResult p = pairs(table, {"--points", "--species", "NO2=2", "--format", "csv"});
  ASSERT_EQ(p.status, 0) << p.err;
  const auto points = csv_rows(p.out);
  ASSERT_EQ(points.size(), 3u) << p.out;
  const std::map<std::string, std::string> first = {
      {"species", "NO2"}, {"obs", "2"},     {"line", "28"},         {"jday", "2015200"}, {"utc", "3600"},
      {"date", "2015200"}, {"time", "10000"}, {"col", "10"},         {"row", "10"},       {"layer", "1"},
      {"observed", "0"},  {"model", "5"},    {"block_min", "4"},      {"block_max", "6"},  {"lat", "34.05"}};
  for (const auto& [column, value] : first) EXPECT_EQ(points[0].at(column), value) << column;
  EXPECT_EQ(points[1].at("col"), "11");
  EXPECT_EQ(points[1].at("model"), "n/a");
  // The range ignores the missing own cell, so its minimum is the first cell's 1.
  EXPECT_EQ(points[1].at("block_min"), "1");
  EXPECT_EQ(points[2].at("observed"), "-999");  // not named missing here
}

TEST(VantaPairs, MissingValues) {
  const double nan = std::nan("");
  // One observation: the block holds 10 except the first cell (`other`) and
  // the observation's own cell (`own`).
  const struct {
    const char* what;
    double obs, own, other;
    std::vector<std::string> args;
    // missing_lines counts every model line read as missing, whether or not its observation loses
    // a pair; in_block is NaN when no pair is left.
    int pairs, model_missing, obs_missing, missing_lines;
    double in_block;
  } rows[] = {
      {"a plain pair", 10, 10, 10, {}, 1, 0, 0, 0, 100},
      {"own cell missing: no pair", 10, MISSING, 10, {}, 0, 1, 0, 1, nan},
      {"another cell missing: left out of the range", 5, 10, MISSING, {}, 1, 0, 0, 1, 0},
      {"a missing cell does not widen the range", 10, 10, MISSING, {}, 1, 0, 0, 1, 100},
      {"own cell NaN", 10, nan, 10, {}, 0, 1, 0, 1, nan},
      {"below -9E36 is missing", 10, -9.5e36, 10, {}, 0, 1, 0, 1, nan},
      {"observed missing value named", -999, 10, 10, {"--obs-missing", "-999"}, 0, 0, 1, 0, nan},
      {"named at four decimals", -999, 10, 10, {"--obs-missing", "-999.00004"}, 0, 0, 1, 0, nan},
      {"a different fourth decimal is a value", -999.0001, 10, 10, {"--obs-missing", "-999"}, 1, 0, 0, 0, 0},
      {"not named: a value", -999, 10, 10, {}, 1, 0, 0, 0, 0},
      {"observed too wide for its field (asterisks)", 2.5e7, 10, 10, {}, 0, 0, 1, 0, nan},
      {"observed NaN", nan, 10, 10, {}, 0, 0, 1, 0, nan},
      {"both missing", -999, MISSING, 10, {"--obs-missing=-999"}, 0, 1, 1, 1, nan},
  };
  TempDir dir;
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::array<double, 25> model;
    model.fill(10);
    model[0] = row.other;
    model[12] = row.own;
    const std::string table = dir.file("table" + std::to_string(++n) + ".csv");
    write_file(table, table_header(1) + block({3600, 2015200, 1.0, 10, 10, 1, {row.obs}}, "O3", model));
    auto args = row.args;
    // JSON is used because its counts appear as one contiguous text, which a single `find` can
    // check.
    args.insert(args.end(), {"--format", "json"});
    const ProcessResult r = pairs(table, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"model_missing_lines\": " + std::to_string(row.missing_lines) + ","), std::string::npos)
        << r.out;
    const std::string counts = "\"pairs\": " + std::to_string(row.pairs) +
                               ", \"model_missing\": " + std::to_string(row.model_missing) +
                               ", \"obs_missing\": " + std::to_string(row.obs_missing) + ",";
    EXPECT_NE(r.out.find(counts), std::string::npos) << r.out;
    // %g prints 100 and 0 without decimals, matching how JSON writes whole numbers.
    const std::string in_block = std::isnan(row.in_block) ? "null" : vanta::strprintf("%g", row.in_block);
    EXPECT_NE(r.out.find("\"in_block_pct\": " + in_block + "}"), std::string::npos) << r.out;
  }
}

TEST(VantaPairs, MalformedTablesAndBadUse) {
  TempDir dir;
  const Obs o{3600, 2015200, 1.0, 10, 10, 1, {12.5}};
  const std::string header = table_header(1);
  const std::string good = block(o, "O3", around(5, 0, 10));
  // lines[k] is data line k of the block, which is table line k + 3.
  const auto lines = split_lines(good);
  const auto join = [](const std::vector<std::string>& ls, std::size_t from, std::size_t to) {
    std::string s;
    for (std::size_t i = from; i < to; ++i) s += ls[i] + "\n";
    return s;
  };
  const auto replace = [&](std::size_t index, const std::string& line) {
    auto copy = lines;
    copy[index] = line;
    // Each malformed table is the good block with one line replaced, so the error must come from
    // that line alone.
    return header + join(copy, 0, copy.size());
  };
  const auto swap_cells = [&](std::size_t i, std::size_t j) {
    auto copy = lines;
    std::swap(copy[i], copy[j]);
    return header + join(copy, 0, copy.size());
  };
  std::string other_obs = lines[9];
  other_obs.replace(other_obs.find("12.5000"), 7, "12.6000");
  std::string other_name = lines[20];
  other_name.replace(other_name.find("O3 "), 3, "NO2");
  // Cuts the first line before its MODEL cell, where the model value is 0, leaving 11 of the 13
  // cells.
  std::string short_line = lines[0].substr(0, lines[0].find(",  0."));  // no MODEL, SPECNAME
  std::string bad_model = lines[2];
  // lines[2] holds the middle model value 5; the change makes the exponent unreadable.
  bad_model.replace(bad_model.find("0.5000E+01"), 10, "0.5000E+0x");
  std::string bad_utc = lines[0];
  // The UTC field is the first 6 characters of the line.
  bad_utc.replace(0, 6, "  36.5");
  std::string wide_utc = lines[0];
  wide_utc.replace(0, 6, "******");
  std::string names = split_lines(header)[1];
  names.replace(names.find("LONG"), 4, "LONX");

  const struct {
    const char* what;
    std::string table;
    const char* message;
  } tables[] = {
      {"empty", "", "line 1: the two header lines are missing"},
      {"one header line", split_lines(header)[0] + "\n", "line 1: the two header lines are missing"},
      {"column names", split_lines(header)[0] + "\n" + names + "\n", "line 2: not the column names"},
      {"units for another OBS count", split_lines(table_header(2))[0] + "\n" + split_lines(header)[1] + "\n",
       "line 1: not the units line of a trackprobe table with 1 OBS column:"},
      {"too few cells", header + short_line + "\n", "line 3: expected 13 comma-separated cells, found 11"},
      {"model not a number", replace(2, bad_model), "line 5: MODEL: not a number: \"  0.5000E+0x\""},
      {"UTC not an integer", replace(0, bad_utc), "line 3: UTC: not an integer: \"  36.5\""},
      {"UTC as asterisks", replace(0, wide_utc), "line 3: UTC: written as asterisks"},
      {"cells out of order", swap_cells(1, 5), "line 4: cell 9, 8 where line 2 of the block of 25 lines that "
                                               "starts at line 3 has column 8, row 9"},
      {"observed value changes in a block", replace(9, other_obs),
       "line 12: the observation or species differs from the block of 25 lines that starts at line 3"},
      {"species changes in a block", replace(20, other_name), "line 23: the observation or species differs"},
      {"table ends inside a block", header + join(lines, 0, 20),
       "line 22: the table ends inside the block of 25 lines that starts at line 3"},
      {"empty line", header + good + "\n" + good, "line 28: empty line"},
  };
  int n = 0;
  for (const auto& row : tables) {
    SCOPED_TRACE(row.what);
    const std::string table = dir.file("bad" + std::to_string(++n) + ".csv");
    write_file(table, row.table);
    const ProcessResult r = pairs(table);
    // Every malformed table fails with status 2 and no standard output; the message must start the
    // last line of standard error, after the program prefix and the table path.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(last_line(r.err).rfind("vanta: pairs: " + table + " " + row.message, 0), 0u) << r.err;
  }

  const std::string table = dir.file("good.csv");
  write_file(table, header + good);
  const struct {
    std::vector<std::string> args;
    const char* message;
  } uses[] = {
      {{}, "pairs: missing TABLE"},
      {{table, table}, "pairs: more than one TABLE"},
      {{table, "--bye", "day"}, "pairs: unknown argument \"--bye\""},
      {{table, "--by"}, "pairs: --by needs a value"},
      {{table, "--by", "week"}, "pairs: --by: expected species|hour|day|layer, found \"week\""},
      {{table, "--format", "xml"}, "pairs: --format: expected text|csv|json, found \"xml\""},
      {{table, "--species", "O3"}, "pairs: --species: expected NAME=K: \"O3\""},
      {{table, "--species", "O3=0"}, "pairs: --species O3: OBS columns count from 1"},
      {{table, "--species", "O3=x"}, "pairs: --species O3: not an integer: \"x\""},
      {{table, "--species", "O3=2"}, "pairs: --species O3=2: the table has 1 OBS column"},
      {{table, "--species", "O3=1", "--species", "O3=1"}, "pairs: --species O3 given twice"},
      {{table, "--species", "PM25=1"}, "pairs: --species PM25: no such species in the table (species: O3)"},
      {{table, "--obs-missing", "abc"}, "pairs: --obs-missing: not a finite number: \"abc\""},
      {{table, "--points", "--by", "day"}, "pairs: --by and --points do not go together"},
      {{dir.file("none.csv")}, "pairs: cannot open \""},
  };
  for (const auto& use : uses) {
    SCOPED_TRACE(use.message);
    std::vector<std::string> argv = {VANTA_VANTA_CLI_EXE, "pairs"};
    argv.insert(argv.end(), use.args.begin(), use.args.end());
    const ProcessResult r = run_process(argv);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(last_line(r.err).rfind(std::string("vanta: ") + use.message, 0), 0u) << r.err;
  }

  const ProcessResult help = run_process({VANTA_VANTA_CLI_EXE, "pairs", "--help"});
  EXPECT_EQ(help.status, 0);
  // --help succeeds with status 0 and prints usage on standard output.
  EXPECT_EQ(help.out.rfind("usage: vanta pairs TABLE", 0), 0u);
}

TEST(VantaPairs, AgreesWithNumpyOnAGeneratedTable) {
  TempDir dir;
  const ProcessResult r = run_process({"/usr/bin/python3", std::string(VANTA_SOURCE_DIR) + "/tests/apps/pairs_numpy.py",
                                       VANTA_VANTA_CLI_EXE, dir.path().string(), "3000"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // 9000 blocks × 25 lines + 2 header lines = 225002; the script prints "agree" only after its own
  // comparison.
  EXPECT_NE(r.out.find("9000 blocks, 225002 lines: agree"), std::string::npos) << r.out << r.err;
}

}  // namespace

// Names in the output as other programs read them: JSON that Python's json
// module loads (bytes that are not UTF-8 as \u00XX), CSV that its csv
// module splits into the same rows, text with control bytes shown as the
// log shows them.
TEST(VantaPairs, OutputOtherProgramsCanParse) {
  TempDir dir;
  const std::string table = dir.file("table.csv");
  // The names hold bytes that are not valid UTF-8, a carriage return, a control byte and a double
  // quote.
  const std::vector<std::string> names = {"O3\xff", "N\rO2", "C\x01O", "Q\"X", "\xc3\xa9t\xc3"};
  Obs o{3600, 2015200, 1.0, 10, 10, 1, {1, 2, 3, 4, 5}};
  std::string text = table_header(5);
  // Five names and five OBS columns, so each name gets its own group.
  for (const std::string& n : names) text += block(o, n, around(5, 0, 10));
  write_file(table, text);

  vanta::test::ProcessOptions json_check;
  // The JSON must decode as strict UTF-8, and each species must read back as the escaped form
  // expected below.
  json_check.stdin_text = pairs(table, {"--format", "json"}).out;
  json_check.set_env["PYTHONIOENCODING"] = "utf-8";
  const ProcessResult json = run_process(
      {"/usr/bin/python3", "-c",
       "import json, sys\n"
       "rows = json.load(open(0, encoding='utf-8', errors='strict'))['groups']\n"
       "print('|'.join(ascii(r['species']) for r in rows))"},
      json_check);
  ASSERT_EQ(json.status, 0) << json.err << json_check.stdin_text;
  EXPECT_EQ(json.out, "'O3\\xff'|'N\\rO2'|'C\\x01O'|'Q\"X'|'\\xe9t\\xc3'\n");

  vanta::test::ProcessOptions csv_check;
  csv_check.stdin_text = pairs(table, {"--format", "csv"}).out;
  const ProcessResult csv = run_process(
      {"/usr/bin/python3", "-c",
       "import csv, sys\n"
       "rows = list(csv.DictReader(open(0, encoding='latin-1', newline='')))\n"
       "print(len(rows), '|'.join(ascii(r['species']) for r in rows))"},
      csv_check);
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out, "5 'O3\\xff'|'N\\rO2'|'C\\x01O'|'Q\"X'|'\\xc3\\xa9t\\xc3'\n");

  const ProcessResult plain = pairs(table);
  ASSERT_EQ(plain.status, 0) << plain.err;
  // Text output may hold no byte below 0x20 except the newline.
  for (char c : plain.out) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << plain.out;
  EXPECT_NE(plain.out.find("N\\x0DO2"), std::string::npos) << plain.out;
  EXPECT_NE(plain.out.find("C\\x01O"), std::string::npos) << plain.out;
}

// Lines trackprobe writes for no record are refused with their reason
// instead of being grouped under dates that do not exist; numbers below
// the normal range are numbers.
TEST(VantaPairs, TimesAndNumbersAtTheirEdges) {
  TempDir dir;
  const std::string table = dir.file("table.csv");
  struct Case {
    Obs o;
    // An empty message means the table must be read successfully.
    std::string err;  // "" for a table that is read
  };
  const std::vector<Case> cases = {
      {{2147483647, 2015200, 1.0, 10, 10, 1, {1}}, "UTC: 2147483647 is outside 0..86399"},
      {{-1, 2015200, 1.0, 10, 10, 1, {1}}, "UTC: -1 is outside 0..86399"},
      {{3600, 2015366, 1.0, 10, 10, 1, {1}}, "JDAY: 2015366 is not a date YYYYDDD"},
      {{3600, -2147483647, 1.0, 10, 10, 1, {1}}, "JDAY: -2147483647 is not a date YYYYDDD"},
      {{3600, 2015200, 1.0, 10, 10, 1, {1e-310}}, ""},
  };
  for (const Case& c : cases) {
    std::string text = table_header(1) + block(c.o, "O3", around(5, 0, 10));
    // Fields wider than trackprobe's widths are still fields.
    const auto widen = [&](const std::string& from, const std::string& to) {
      // The search resumes after the inserted text, so a replacement is never matched again.
      for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    };
    // Writes UTC and JDAY unpadded, so values too wide for their fixed widths still appear as
    // decimal numbers rather than being rejected for their width.
    widen(fmt_i(c.o.utc, 6) + ",", std::to_string(c.o.utc) + ",");
    widen("," + fmt_i(c.o.jday, 7) + ",", "," + std::to_string(c.o.jday) + ",");
    // At four decimals 1e-310 prints as 0.0000, so the OBS cell is rewritten to hold the subnormal
    // itself.
    if (c.o.obs[0] < 1e-300) widen("      0.0000,", "      1e-310,");
    write_file(table, text);
    const ProcessResult r = pairs(table, {"--by", "day"});
    if (c.err.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
    } else {
      EXPECT_EQ(r.status, 2) << c.err;
      EXPECT_NE(r.err.find("line 3: " + c.err), std::string::npos) << r.err;
    }
  }
  // Reuses the last table, the subnormal one; a subnormal passed as --obs-missing must be accepted
  // as a finite number.
  const ProcessResult missing = pairs(table, {"--obs-missing", "4.9e-324"});
  EXPECT_EQ(missing.status, 0) << missing.err;
  // A block's cells are counted from its first line's: at the end of int
  // there is no cell after it.
  std::string text = table_header(1) + block({3600, 2015200, 1.0, 10, 10, 1, {1}}, "O3", around(5, 0, 10));
  // Replaces the first line's column 8 with the largest int, so the block's later cells would need
  // columns past it.
  text.replace(text.find(",  8,  8,"), 9, ",2147483647,  8,");
  write_file(table, text);
  const ProcessResult edge = pairs(table);
  EXPECT_EQ(edge.status, 2);
  EXPECT_NE(edge.err.find("line 3: COL: 2147483647 leaves no cell after it"), std::string::npos) << edge.err;
}
