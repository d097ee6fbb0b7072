// firegrid run as a process: the dialogue echo, the detection records, the
// acceptance rule and every fatal input error.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/dialogue.hpp"
#include "support/support.hpp"

namespace {

using vanta::test::ProcessResult;
using vanta::test::run_process;
using vanta::test::split_lines;
using vanta::test::TempDir;
using vanta::test::write_file;

// A dialogue line: a 20-column label, then the value text.
auto& line = vanta::test::dialogue_line;

// The six dialogue values, with defaults, that text() renders in the order firegrid reads them.
// input stays empty until run() fills it with the fixture's detection file.
struct Dialogue {
  std::string date = "2011 07 15";
  std::string size = "30 25 1";
  std::string spacing = "12 -2556 -1728";
  std::string projection = "-97 40 33 45";
  std::string outfile = "FIRE_OUT";
  std::string input;  // set by the fixture

  std::string text() const {
    return line("Key date", date) + line("Grid size", size) + line("Grid spacing", spacing) +
           line("Projection", projection) + line("Output", outfile) + line("Input", input);
  }
};

class FiregridRun : public ::testing::Test {
 protected:
  // The Dialogue is taken by copy, so filling in input does not touch the caller's. With
  // write_detections false, hms.txt is left alone, so a test can point input at another existing
  // file.
  ProcessResult run(Dialogue d, const std::string& detections, bool write_detections = true) {
    const std::string path = dir.file("hms.txt");
    if (write_detections) write_file(path, detections);
    if (d.input.empty()) d.input = path;
    vanta::test::ProcessOptions options;
    options.stdin_text = d.text();
    options.set_env["FIRE_OUT"] = dir.file("fire.nc");
    options.set_env["LOGFILE"] = dir.file("fire.log");
    // Runs in the temporary directory, so relative names the program uses land there.
    options.cwd = dir.path().string();
    std::remove(dir.file("fire.log").c_str());  // a log file must be new
    return run_process({VANTA_FIREGRID_EXE}, options);
  }

  static std::vector<std::string> lines(const ProcessResult& r) { return split_lines(r.out); }

  // The echo lines of the records: everything after the dialogue's seven lines.
  static std::vector<std::string> record_lines(const ProcessResult& r) {
    // The marker line is checked after the push, so the "Opened input" line itself is not
    // collected.
    auto all = lines(r);
    std::vector<std::string> out;
    bool after = false;
    for (const auto& l : all) {
      if (after && l.rfind("     ", 0) != 0) out.push_back(l);  // log lines are indented by five
      if (l.rfind(" Opened input HMS data file: ", 0) == 0) after = true;
    }
    return out;
  }

  TempDir dir;
};

TEST_F(FiregridRun, EchoesTheDialogueInItsFixedLayout) {
  Dialogue d;
  const ProcessResult r = run(d, "header\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto out = lines(r);
  ASSERT_GE(out.size(), 7u);
  // Each echoed value or file name is padded to 150 characters: 10 + 140 here, 8 + 142 after
  // FIRE_OUT, and the path plus the rest of 150 below.
  EXPECT_EQ(out[0], " " + std::string("2011 07 15") + std::string(140, ' '));
  EXPECT_EQ(out[1], "Key date:                2011         7        15   2011196");
  EXPECT_EQ(out[2], "Grid size                  30        25         1");
  EXPECT_EQ(out[3], "Grid spacing              12.    -2556.    -1728.");
  EXPECT_EQ(out[4], "Projection:         -97.       40.       33.       45.");
  EXPECT_EQ(out[5], " Opened netCDF/VANTA output file: FIRE_OUT" + std::string(142, ' '));
  EXPECT_EQ(out[6], " Opened input HMS data file: " + dir.file("hms.txt") +
                        std::string(150 - dir.file("hms.txt").size(), ' '));
}

// The last field is year and day of year. 1 March is 31 + 29 + 1 = day 61 in 2012 and day 60 in
// 2011. 1900 is also taken as leap, commas separate as well as blanks, and 31 December 2011 is day
// 365.
TEST_F(FiregridRun, KeyDateCountsEveryFourthYearAsLeap) {
  struct Case {
    std::string typed;
    std::string echoed;
  };
  const std::vector<Case> cases = {
      {"2012 3 1", "Key date:                2012         3         1   2012061"},
      {"2011 3 1", "Key date:                2011         3         1   2011060"},
      {"1900 3 1", "Key date:                1900         3         1   1900061"},  // no century rule
      {"2011 1 9", "Key date:                2011         1         9   2011009"},
      {"2011,12,31", "Key date:                2011        12        31   2011365"},
  };
  for (const auto& c : cases) {
    Dialogue d;
    d.date = c.typed;
    const ProcessResult r = run(d, "header\n");
    ASSERT_EQ(r.status, 0) << c.typed << r.err;
    EXPECT_EQ(lines(r)[1], c.echoed) << c.typed;
  }
}

// The first line's label columns hold 1999 01 01, which firegrid skips, so the date read from
// column 21 on is 2011 07 15. LOGFILE is not set here.
TEST_F(FiregridRun, LabelColumnsAreSkippedUnread) {
  // Numbers in columns 1-20 belong to the label and are lost with it.
  const std::string dialogue = "1999 01 01  label   2011 07 15\n" + line("Grid size", "3 2 1") +
                               line("Grid spacing", "12 0 0") + line("Projection", "-97 40 33 45") +
                               line("Output", "FIRE_OUT") + line("Input", dir.file("hms.txt"));
  write_file(dir.file("hms.txt"), "header\n");
  vanta::test::ProcessOptions options;
  options.stdin_text = dialogue;
  options.set_env["FIRE_OUT"] = dir.file("fire.nc");
  const ProcessResult r = run_process({VANTA_FIREGRID_EXE}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines(r)[1], "Key date:                2011         7        15   2011196");
}

// Each record is echoed with its value to one decimal. An accepted record is followed by a "!!!!"
// line with the cell's count and stored value before it, then the new value. Column 0, column 4,
// row 3, row -1, and values 0 and -1.5 get no such line. The two lines after the records close the
// time step.
TEST_F(FiregridRun, AcceptsEveryCellOfTheGridIncludingTheLastColumnAndRow) {
  Dialogue d;
  d.size = "3 2 1";
  const ProcessResult r = run(d,
                              "col row value\n"
                              "3 2 4.5\n"     // last column, last row: accepted
                              "1 1 2\n"       // first cell: accepted
                              "0 1 2\n"       // column 0
                              "4 1 2\n"       // beyond the last column
                              "1 3 2\n"       // beyond the last row
                              "2 -1 2\n"      // negative row
                              "2 2 0.0\n"     // value 0
                              "2 2 -1.5\n");  // negative value
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> expected = {
      " 3 2 4.5", " !!!! 3 2 0.0 0.0 4.5", " 1 1 2.0", " !!!! 1 1 0.0 0.0 2.0",
      " 0 1 2.0", " 4 1 2.0",               " 1 3 2.0", " 2 -1 2.0",
      " 2 2 0.0", " 2 2 -1.5", " 1 2011196 0", " KB 2011196 0",
  };
  EXPECT_EQ(record_lines(r), expected);
}

// The smallest grid still accepts its single cell (1,1).
TEST_F(FiregridRun, OneColumnGridReceivesDetections) {
  Dialogue d;
  d.size = "1 1 1";
  const ProcessResult r = run(d, "h\n1 1 3.0\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(record_lines(r),
            (std::vector<std::string>{" 1 1 3.0", " !!!! 1 1 0.0 0.0 3.0", " 1 2011196 0", " KB 2011196 0"}));
}

// Numbers on the header line are skipped with it. A record may run over several lines, including a
// blank one, and words after its third number are ignored. Commas separate too. The lone "9 9" at
// the end of the file is dropped without an error.
TEST_F(FiregridRun, RecordsSpanLinesAndAPartialLastRecordIsDropped) {
  Dialogue d;
  const ProcessResult r = run(d,
                              "header 1 2 3\n"
                              "5 6\n"
                              "\n"
                              "  7.5 trailing words ignored\n"
                              "5, 6, 2.5\n"
                              "9 9\n");  // cut short by the end of the file
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> expected = {" 5 6 7.5", " !!!! 5 6 0.0 0.0 7.5", " 5 6 2.5",
                                             " !!!! 5 6 1.0 7.5 2.5", " 1 2011196 0", " KB 2011196 0"};
  EXPECT_EQ(record_lines(r), expected);
}

// Every case must end with status 2, exactly one line on standard error containing the expected
// text, and no fire.nc. fire.nc is never removed between cases, so an output left by one case
// would also fail the cases after it.
TEST_F(FiregridRun, FatalInputErrorsStopWithOneDiagnosticAndNoOutputFile) {
  struct Case {
    const char* what;
    std::string dialogue;  // empty: the default dialogue
    std::string detections;
    bool write_detections = true;
    std::string expect_in_message;
  };
  Dialogue base;
  base.input = dir.file("hms.txt");
  // Copies the default dialogue, applies one change and returns the rendered text.
  auto with = [&](auto change) {
    Dialogue d = base;
    change(d);
    return d.text();
  };
  const std::vector<Case> cases = {
      {"standard input ends", line("Key date", "2011 7 15") + line("Grid size", "3 2 1"), "h\n", true,
       "dialogue line 3"},
      {"too few numbers", with([](Dialogue& d) { d.size = "3 2"; }), "h\n", true, "dialogue line 2"},
      {"fraction for an integer", with([](Dialogue& d) { d.size = "3.5 2 1"; }), "h\n", true, "\"3.5\""},
      {"word for a real", with([](Dialogue& d) { d.spacing = "12 west 0"; }), "h\n", true, "\"west\""},
      {"huge integer", with([](Dialogue& d) { d.date = "99999999999 1 1"; }), "h\n", true, "\"99999999999\""},
      {"missing input file", with([&](Dialogue& d) { d.input = dir.file("none.txt"); }), "", false,
       "none.txt"},
      {"no header line", "", "", true, "header"},
      {"bad record value", "", "h\n1 2 3\n4 x 5\n", true, "line 3: cannot read \"x\""},
      // An unclosed quote must not take the records after it.
      {"unclosed quote in a record", "", "h\n1 1 2\n1 '2 3\n1 1 4\n", true,
       "line 3: cannot read \"'2 3\" as an integer"},
      {"unclosed quote on a dialogue line", with([](Dialogue& d) { d.spacing = "12 \"0 0"; }), "h\n", true,
       "dialogue line 3: cannot read \"\"0 0"},
      {"binary junk", "", std::string("h\n1 2 3\n\x01\0\xff junk\n", 17), true, "line 3"},
      {"real overflow", "", "h\n1 2 1e999\n", true, "\"1e999\""},
      {"grid too large", with([](Dialogue& d) { d.size = "2000000000 2000000000 1"; }), "h\n", true,
       "too large"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file("hms.txt");
    // Deleting the detection file first keeps one case's file from reaching the next, and makes
    // the missing-file case truly missing.
    std::remove(path.c_str());
    if (c.write_detections) write_file(path, c.detections);
    vanta::test::ProcessOptions options;
    options.stdin_text = c.dialogue.empty() ? base.text() : c.dialogue;
    options.set_env["FIRE_OUT"] = dir.file("fire.nc");
    options.set_env["LOGFILE"] = dir.file("fire.log");
    std::remove(dir.file("fire.log").c_str());
    const ProcessResult r = run_process({VANTA_FIREGRID_EXE}, options);
    EXPECT_EQ(r.status, 2) << c.what;
    const auto err = split_lines(r.err);
    ASSERT_EQ(err.size(), 1u) << c.what << ": " << r.err;
    EXPECT_NE(err[0].find(c.expect_in_message), std::string::npos) << c.what << ": " << err[0];
    EXPECT_FALSE(std::filesystem::exists(dir.file("fire.nc"))) << c.what;
  }
}

// The log ends with a count of the records read and what became of them;
// the counts must add up to the records of the file.
TEST_F(FiregridRun, SummaryInTheLogCountsEveryRecord) {
  // The summary is the log's last line, indented five spaces. The grid bounds are checked before
  // the value, so "9 9 0" counts as outside, while NaN inside the grid counts as not positive. A
  // partial last record only adds a note after the counts.
  struct Case {
    const char* what;
    std::string size;
    std::string detections;
    std::string summary;
  };
  const std::vector<Case> cases = {
      {"header only", "3 2 1", "h\n", "0 detection records read, 0 accepted, 0 outside the grid, 0 not positive"},
      {"each kind", "3 2 1", "h\n3 2 4.5\n1 1 2\n0 1 2\n4 1 2\n1 3 2\n2 -1 2\n2 2 0.0\n2 2 -1.5\n",
       "8 detection records read, 2 accepted, 4 outside the grid, 2 not positive"},
      // A record outside the grid counts there whatever its value.
      {"outside and not positive", "3 2 1", "h\n9 9 0\n1 1 nan\n",
       "2 detection records read, 0 accepted, 1 outside the grid, 1 not positive"},
      {"incomplete last record", "3 2 1", "h\n1 1 2\n2 2\n",
       "1 detection records read, 1 accepted, 0 outside the grid, 0 not positive; an incomplete last record dropped"},
  };
  for (const Case& c : cases) {
    Dialogue d;
    d.size = c.size;
    const ProcessResult r = run(d, c.detections);
    ASSERT_EQ(r.status, 0) << c.what << r.err;
    const auto log = split_lines(vanta::test::read_file(dir.file("fire.log")));
    ASSERT_FALSE(log.empty()) << c.what;
    EXPECT_EQ(log.back(), "     " + c.summary) << c.what;
  }
}

// The bundled sample: the counts against the file read independently.
TEST_F(FiregridRun, SummaryOfTheBundledSampleMatchesItsRecords) {
  // The sample is counted here by the same rules, against the default 30 x 25 grid, without going
  // through firegrid.
  const std::string sample = std::string(VANTA_SOURCE_DIR) + "/examples/firegrid/hms_2011196.txt";
  std::istringstream in(vanta::test::read_file(sample));
  std::string text;
  // Drops the header line, as firegrid does.
  std::getline(in, text);
  // The records are triples of numbers separated by blanks, commas and
  // line ends (some take two lines).
  std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::replace(rest.begin(), rest.end(), ',', ' ');
  std::istringstream fields(rest);
  long read = 0, accepted = 0, outside = 0, not_positive = 0;
  int col = 0, row = 0;
  double value = 0;
  // Extraction stops at the first field that cannot be read, so this count assumes the sample
  // holds only complete numeric triples.
  while (fields >> col >> row >> value) {
    ++read;
    if (col < 1 || col > 30 || row < 1 || row > 25) ++outside;
    else if (value <= 0) ++not_positive;
    else ++accepted;
  }
  // Makes sure the sample reaches the outside-the-grid branch, so that count is really compared.
  ASSERT_GT(outside, 0);
  Dialogue d;
  d.input = sample;
  // Input points at the sample itself, and nothing is written over it.
  const ProcessResult r = run(d, "", false);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto log = split_lines(vanta::test::read_file(dir.file("fire.log")));
  EXPECT_EQ(log.back(), "     " + std::to_string(read) + " detection records read, " + std::to_string(accepted) +
                            " accepted, " + std::to_string(outside) + " outside the grid, " +
                            std::to_string(not_positive) + " not positive");
}

}  // namespace
