// Grid and coordinate-system lookups in the grid description file.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/support.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/geo/griddesc.hpp"
#include "vanta/geo/internal/griddesc.hpp"

namespace vanta::test {
namespace {

// The layout these tests rely on: a header line, then coordinate systems as a name line and a line
// of six numbers, closed by a blank name ' ', then grids as a name line and a line holding a
// system name and seven numbers, closed by a second blank name. The sample adds text after a
// quoted name, commas as separators, an unquoted name, a description split over two lines, a
// second US12 and a grid whose system NOPE is never defined.
const char* const SAMPLE =
    "' '\n"
    "'LAM_40N97W'\n"
    "  2 33.000 45.000 -97.000 -97.000 40.000\n"
    "'POLAR_HEMI', an ignored value\n"
    "  6, 1.0, 60.0, -98.0, -98.0, 90.0\n"
    "' '\n"
    "'US12'\n"
    "'LAM_40N97W' -2556000.0 -1728000.0 12000.0 12000.0 459 299 1\n"
    "US36\n"
    "'LAM_40N97W'\n"
    " -2952000.0 -2772000.0 36000.0\n"
    "   36000.0 172 148 1\n"
    "'US12'\n"
    "'POLAR_HEMI' 0 0 1 1 2 2 0\n"
    "'ORPHAN'\n"
    "'NOPE' 10 20 30 40 5 6 7\n"
    "' '\n"
    "text after the grid section is ignored\n";

// cname starts as sixteen question marks, so an expected "LAM_40N97W" followed by six blanks
// proves dscgrid wrote the whole 16-character field.
struct Grid {
  bool found = false;
  std::string cname = std::string(16, '?');
  int ctype = 0, ncols = 0, nrows = 0, nthik = 0;
  double p_alp = 0, p_bet = 0, p_gam = 0, xcent = 0, ycent = 0, xorig = 0, yorig = 0, xcell = 0, ycell = 0;
};

Grid lookup(std::string_view name) {
  Grid g;
  g.found = dscgrid(name, g.cname, g.ctype, g.p_alp, g.p_bet, g.p_gam, g.xcent, g.ycent, g.xorig, g.yorig,
                    g.xcell, g.ycell, g.ncols, g.nrows, g.nthik);
  return g;
}

struct Coord {
  bool found = false;
  int ctype = 0;
  double p_alp = 0, p_bet = 0, p_gam = 0, xcent = 0, ycent = 0;
};

// Same pattern for dscoord, which gives only the type, the three parameters and the centre.
Coord coord(std::string_view name) {
  Coord c;
  c.found = dscoord(name, c.ctype, c.p_alp, c.p_bet, c.p_gam, c.xcent, c.ycent);
  return c;
}

// Members are built in declaration order: the directory exists before the library and the path are
// made from it, and GRIDDESC points at the path before any test body runs.
class GridDescTest : public ::testing::Test {
 protected:
  TempDir dir;
  FreshLibrary lib{dir};
  // The fault test moves this to a new library per case so the checks read that case's log.
  const FreshLibrary* log = &lib;  // the log being written
  std::string path = dir.file("GRIDDESC.txt");
  ScopedEnv env{"GRIDDESC", path};

  bool logged(std::string_view text) const {
    const auto lines = log->log_lines();
    return std::find(lines.begin(), lines.end(), "     " + std::string(text)) != lines.end();
  }
  // The warning paragraph of DSCGRID holding `text`.
  bool warned(std::string_view caller, std::string_view text) const {
    // A warning is two adjacent lines, a header naming the subroutine and then the indented
    // message; the i + 1 < size bound keeps lines[i + 1] in range and skips an empty log.
    const auto lines = log->log_lines();
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
      if (lines[i] == "     >>--->> WARNING in subroutine " + std::string(caller) &&
          lines[i + 1] == "     " + std::string(text))
        return true;
    return false;
  }
  std::size_t warnings() const {
    const auto lines = log->log_lines();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find(">>--->> WARNING") != std::string::npos;
    }));
  }
};

TEST_F(GridDescTest, FindsGridsAndCoordinateSystems) {
  write_file(path, SAMPLE);
  const Grid us12 = lookup("US12");
  ASSERT_TRUE(us12.found);
  // Names come back padded with blanks to 16 characters.
  EXPECT_EQ(us12.cname, "LAM_40N97W      ");
  EXPECT_EQ(us12.ctype, 2);
  EXPECT_EQ(us12.p_alp, 33.0);
  EXPECT_EQ(us12.p_bet, 45.0);
  EXPECT_EQ(us12.p_gam, -97.0);
  EXPECT_EQ(us12.xcent, -97.0);
  EXPECT_EQ(us12.ycent, 40.0);
  EXPECT_EQ(us12.xorig, -2556000.0);
  EXPECT_EQ(us12.yorig, -1728000.0);
  EXPECT_EQ(us12.xcell, 12000.0);
  EXPECT_EQ(us12.ycell, 12000.0);
  EXPECT_EQ(us12.ncols, 459);
  EXPECT_EQ(us12.nrows, 299);
  EXPECT_EQ(us12.nthik, 1);

  // A bare name, and a description line continued over two lines.
  const Grid us36 = lookup("US36  ");
  // The asked-for name had trailing blanks and still matched the bare US36 entry.
  ASSERT_TRUE(us36.found);
  EXPECT_EQ(us36.xcell, 36000.0);
  EXPECT_EQ(us36.ycell, 36000.0);
  EXPECT_EQ(us36.ncols, 172);
  EXPECT_EQ(us36.nthik, 1);

  // POLAR_HEMI's line had text after its quoted name and commas between numbers; both still parse.
  const Coord polar = coord("POLAR_HEMI");
  ASSERT_TRUE(polar.found);
  EXPECT_EQ(polar.ctype, 6);
  EXPECT_EQ(polar.p_bet, 60.0);
  EXPECT_EQ(polar.ycent, 90.0);

  // Absent names and case: false without a message.
  EXPECT_FALSE(lookup("us12").found);
  EXPECT_FALSE(lookup("NOWHERE").found);
  EXPECT_FALSE(coord("LAM_40N97").found);
  // Misses are silent: not a single warning header in the log.
  EXPECT_EQ(warnings(), 0u);
}

TEST_F(GridDescTest, TheFirstOfTwoGridsOfOneNameWins) {
  write_file(path, SAMPLE);
  // SAMPLE's second US12 uses POLAR_HEMI with 2 by 2 cells; these values show the first entry is
  // returned.
  const Grid g = lookup("US12");
  EXPECT_EQ(g.cname, "LAM_40N97W      ");
  EXPECT_EQ(g.ncols, 459);
}

TEST_F(GridDescTest, AGridWithoutItsCoordinateSystemIsFoundWithMissingValues) {
  write_file(path, SAMPLE);
  const Grid g = lookup("ORPHAN");
  ASSERT_TRUE(g.found);
  EXPECT_EQ(g.cname, "NOPE            ");
  // A missing system leaves -9999 for the type and the single-precision -9.999E36, widened to
  // double, for the angles, so a double literal -9.999E36 would not compare equal.
  EXPECT_EQ(g.ctype, -9999);
  const double bad = static_cast<double>(-9.999E36f);
  EXPECT_EQ(g.p_alp, bad);
  EXPECT_EQ(g.p_bet, bad);
  EXPECT_EQ(g.p_gam, bad);
  EXPECT_EQ(g.xcent, bad);
  EXPECT_EQ(g.ycent, bad);
  EXPECT_EQ(g.xorig, 10.0);
  EXPECT_EQ(g.nthik, 7);
  EXPECT_TRUE(warned("DSCGRID", "Missing coord system \"NOPE\" for grid \"ORPHAN\" in GRIDDEFS"));
}

// A grid whose cells no layer buffer can hold is refused where it is
// described, for every program and tool that asks for it.
TEST_F(GridDescTest, GridsWithoutAUsableSizeAreRefused) {
  // Both sizes must be at least 1 and their product at most 2147483647: 46341 × 46340 = 2147441940
  // fits, 46341 × 46341 = 2147488281 does not, 2147483647 × 1 sits exactly on the limit, and
  // 2147483647 × 20 overflows.
  const struct {
    const char* size;
    bool found;
  } rows[] = {
      {"1 1", true},          {"46341 46340", true},  {"0 20", false},        {"-40 20", false},
      {"20 0", false},        {"20 -1", false},       {"2147483647 20", false}, {"46341 46341", false},
      {"2147483647 1", true},
  };
  std::string file = "h\n'LAM'\n2 33 45 -97 -97 40\n' '\n";
  for (std::size_t i = 0; i < std::size(rows); ++i)
    file += "'G" + std::to_string(i) + "'\n'LAM' 0 0 1000 1000 " + rows[i].size + " 1\n";
  write_file(path, file + "' '\n");
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const std::string name = "G" + std::to_string(i);
    EXPECT_EQ(lookup(name).found, rows[i].found) << rows[i].size;
    if (!rows[i].found) {
      // nrows is taken from the whole "NCOLS NROWS" string before ncols is cut at the blank, so
      // this declaration order matters.
      std::string ncols(rows[i].size), nrows = ncols.substr(ncols.find(' ') + 1);
      ncols.resize(ncols.find(' '));
      EXPECT_TRUE(warned("DSCGRID", "Grid \"" + name + "\" has no usable size: NCOLS " + ncols + ", NROWS " + nrows +
                                        " (each at least 1, at most 2147483647 cells in all)"))
          << rows[i].size;
    }
  }
}

TEST_F(GridDescTest, NameLengthChecks) {
  write_file(path, SAMPLE);
  // A long field holding a short name is fine for grids ...
  EXPECT_TRUE(lookup(pad("US12", 20)).found);
  // ... but not for coordinate systems, whose field may not exceed 16.
  EXPECT_FALSE(coord(pad("LAM_40N97W", 20)).found);
  // The coordinate check counts the whole field, blanks included, and reports 20.
  EXPECT_TRUE(warned("DSCOORD", "Coord sys \"LAM_40N97W          \" Max name length 16; actual:     20"));
  // Seventeen letters and three blanks: the grid check measures up to the last non-blank, finds 17
  // and refuses it.
  EXPECT_FALSE(lookup("ABCDEFGHIJKLMNOPQ   ").found);
  EXPECT_TRUE(warned("DSCGRID", "Grid \"ABCDEFGHIJKLMNOPQ   \" Max name length 16; actual:     17"));
}

// Faults of the file: the message, a false result, and a fresh read at the
// next call (the file is mended between the two).
TEST_F(GridDescTest, FaultsOfTheFileAreReportedAndTheNextCallReadsAgain) {
  struct Row {
    const char* what;
    std::string text;
    std::string message;
  } rows[] = {
      {"empty file", "", "Error      -1   reading coord header at line 1"},
      {"end of file in the coordinate section", "' '\n'LAM'\n2 33 45 -97 -97 40\n",
       "Error      -1  reading coord names at line      4"},
      {"end of file inside a coordinate description", "' '\n'LAM'\n2 33 45\n",
       "Error     -1  reading coord descriptions at line      3"},
      {"no terminator after the coordinate systems",
       "' '\n'LAM'\n2 33 45 -97 -97 40\n'US12'\n'LAM' 0 0 1 1 2 2 0\n",
       "Error      1  reading coord descriptions at line      5"},
      {"a malformed grid description",
       "' '\n'LAM'\n2 33 45 -97 -97 40\n' '\n'G'\n'LAM' 0 0 1 1 2.5 2 0\n",
       "Error      1  reading grid descriptions at line      6"},
  };
  // A library per case makes each faulty file be read anew; resetting first destroys the previous
  // library before the next is built.
  std::optional<FreshLibrary> fresh;  // every case reads the file anew
  for (std::size_t n = 0; n < std::size(rows); ++n) {
    const Row& r = rows[n];
    SCOPED_TRACE(r.what);
    fresh.reset();
    fresh.emplace(dir, "case" + std::to_string(n) + ".log");
    log = &*fresh;
    write_file(path, r.text);
    EXPECT_FALSE(lookup("US12").found);
    EXPECT_TRUE(warned("DSCGRID", r.message)) << log->log_text();
    // A failed read leaves nothing cached: once the file is mended, the next lookup in the same
    // library reads it again and succeeds.
    write_file(path, SAMPLE);
    EXPECT_TRUE(lookup("US12").found);
    EXPECT_FALSE(griddesc_tables().FIRSTIME);
  }
}

TEST_F(GridDescTest, AtMost32CoordinateSystems) {
  std::string text = "header\n";
  for (int i = 1; i <= 33; ++i) text += "'C" + std::to_string(i) + "'\n2 33 45 -97 -97 40\n";
  text += "' '\n";
  write_file(path, text);
  // Exceeding the limit fails the whole read, so even the first system is not found.
  EXPECT_FALSE(coord("C1").found);
  EXPECT_TRUE(warned("DSCGRID", "Max number     32  of coord systems exceeded at line     66"));
}

TEST_F(GridDescTest, AtMost256Grids) {
  std::string text = "header\n'LAM'\n2 33 45 -97 -97 40\n' '\n";
  for (int i = 1; i <= 257; ++i) text += "'G" + std::to_string(i) + "'\n'LAM' 0 0 1 1 2 2 0\n";
  write_file(path, text);
  EXPECT_FALSE(lookup("G1").found);
  EXPECT_TRUE(warned("DSCGRID", "Max number    256  of grids exceeded at line    517"));
}

TEST_F(GridDescTest, AFileEndingAfterTheCoordinateSectionHasNoGrids) {
  write_file(path, "' '\n'LAM'\n2 33 45 -97 -97 40\n' '\n");
  EXPECT_FALSE(lookup("US12").found);
  EXPECT_TRUE(coord("LAM").found);
  // Ending right after the coordinate terminator is an empty grid section, not a fault.
  EXPECT_EQ(griddesc_tables().NGRIDS, 0);
  EXPECT_EQ(warnings(), 0u);
}

TEST_F(GridDescTest, TheFileIsReadOnce) {
  write_file(path, SAMPLE);
  EXPECT_TRUE(lookup("US12").found);
  // Emptying the file after the first read changes nothing; the tables from that read still
  // answer.
  write_file(path, "");
  EXPECT_TRUE(lookup("US36").found);
}

TEST_F(GridDescTest, AMissingFileIsReported) {
  // With no file, even a coordinate lookup is reported under DSCGRID, and the path tried is logged
  // too.
  EXPECT_FALSE(coord("LAM").found);
  EXPECT_TRUE(warned("DSCGRID", "Could not open GRIDDESC file"));
  EXPECT_TRUE(logged("Path name \"" + path + "\""));
}

}  // namespace
}  // namespace vanta::test
