// The step store and buffered in-memory files: block allocation, the slots
// of time steps, out-of-order writes, interpolation weights, windows and the
// messages of every refusal.
#include "vanta/storage/buffers.hpp"
#include "vanta/storage/internal/steps.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <netcdf.h>

#include "support/support.hpp"
#include "vanta/foundation/calendar.hpp"
#include "vanta/foundation/log.hpp"
#include "vanta/foundation/text.hpp"
#include "vanta/core/fdesc.hpp"
#include "vanta/store/read.hpp"
#include "vanta/core/internal/table.hpp"
#include "vanta/foundation/internal/state.hpp"

namespace vanta {
namespace {

using test::FreshLibrary;
using test::TempDir;

// File table entry used by every BufferedFile case; fresh_store clears exactly this entry between
// looped cases.
constexpr int kFid = 3;
// Start date of every described file and of record 1; step_time counts later records from here.
constexpr int kStartDate = 2019185;
// One time step: nextime moves a date/time by this amount, so record 5 lands at 2019185:040000
// (four steps after 000000), as the out-of-order log shows.
constexpr int kHour = 10000;

// Empties the table, the step store and the description record, leaving the
// log as it is (for cases run in turn inside one test).
void fresh_store() {
  // Frees every block held for kFid, then clears the table and FDESC3, so each looped case starts
  // from an entry with no blocks and no description.
  bufdel3(kFid);
  reset_open_file_table();
  FDESC3 = FileDescription{};
}

// Matches a whole line exactly, leading spaces included, since every log message is indented.
bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Lines that follow the first line equal to `first` (first included).
std::vector<std::string> lines_from(const std::vector<std::string>& lines, const std::string& first,
                                    std::size_t count) {
  // If `first` never appears the result is empty; if the log ends early it holds fewer than
  // `count` lines. Callers assert the size, which catches both cases.
  auto it = std::find(lines.begin(), lines.end(), first);
  if (it == lines.end()) return {};
  // Caps the count at the lines left, so asking for 5 when only 3 remain returns 3 rather than
  // reading past the end.
  const auto n = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(count), lines.end() - it);
  return {it, it + n};
}

// Gives each test its own temporary directory and a freshly set-up library whose log lines can be
// read back.
class BufferStore : public ::testing::Test {
 protected:
  TempDir dir;
  // Declared after `dir` on purpose: members are built in declaration order, and `lib` is built
  // from `dir`.
  FreshLibrary lib{dir};

  // Returns an empty string when nothing was logged, so a comparison fails cleanly instead of
  // calling back() on an empty vector.
  std::string last_line() const {
    const auto lines = lib.log_lines();
    return lines.empty() ? std::string() : lines.back();
  }
};

// ---------------------------------------------------------------------------
// Buffered files: creation

struct Variable {
  std::string name;
  int type;
};

// Describes a file through FDESC3, creates it as a buffered file under kFid, and writes records
// whose values and times both derive from the record number.
class BufferedFile : public BufferStore {
 protected:
  // Variables fill FDESC3 arrays from index 0, while file().var(k) is 1-based. The vertical levels
  // get nlays + 1 boundaries stepping down by 0.1, so nlays 2 gives 1.0, 0.9, 0.8.
  void describe(int ftype, int ncols, int nrows, int nlays, int nthik, int tstep, const std::vector<Variable>& vars) {
    FDESC3.FTYPE = ftype;
    FDESC3.NCOLS = ncols;
    FDESC3.NROWS = nrows;
    FDESC3.NLAYS = nlays;
    FDESC3.NTHIK = nthik;
    FDESC3.TSTEP = tstep;
    FDESC3.SDATE = kStartDate;
    FDESC3.STIME = 0;
    FDESC3.GDNAM = pad("GRID", NAMLEN3);
    for (int k = 0; k <= nlays && k <= MAXLAYS3; ++k) FDESC3.VGLVLS[static_cast<std::size_t>(k)] = 1.0f - 0.1f * k;
    FDESC3.NVARS = static_cast<int>(vars.size());
    for (std::size_t v = 0; v < vars.size(); ++v) {
      FDESC3.VNAME[v] = pad(vars[v].name, NAMLEN3);
      FDESC3.UNITS[v] = pad("ppmV", NAMLEN3);
      FDESC3.VTYPE[v] = vars[v].type;
    }
  }

  // The logical name set here is the SCRATCH that every creation and write message prints. The
  // result is crtbuf3's own success flag.
  bool create() {
    open_file_table().slot(kFid).LNAME3 = pad("SCRATCH", NAMLEN3);
    return crtbuf3(kFid);
  }

  FileSlot& file() { return open_file_table().slot(kFid); }
  // Values in one step of a variable: 3 columns x 2 rows x 2 layers under GRDDED3 gives 12.
  int whole() { return file().NLAYS * file().HSIZE3; }

  // Values of record r: distinct per record and per position.
  std::vector<float> step_values(int r, float shift = 0) {
    std::vector<float> values(static_cast<std::size_t>(whole()));
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(r * 1000 + i) + shift;
    return values;
  }

  // Record 1 sits at the start time and record r sits r - 1 steps later. nextime updates date and
  // time in place, carrying into the date when needed.
  static std::pair<int, int> step_time(int r) {
    int date = kStartDate, time = 0;
    nextime(date, time, (r - 1) * kHour);
    return {date, time};
  }

  // Writes one variable's step for record r at that record's own time, so the store sees a
  // consistent record and time pair.
  bool write_step(int vid, int r) {
    const auto [date, time] = step_time(r);
    const std::vector<float> values = step_values(r);
    return wrbuf3(kFid, vid, date, time, r, values.data());
  }

  // Pre-filled with -1 so any part left uncopied shows up. Layer 0 asks for the whole slot (all
  // NLAYS layers), as GetCopiesTheWholeSlotOrOneLayer shows.
  std::vector<float> slot_contents(int vid, int slot) {
    std::vector<float> values(static_cast<std::size_t>(whole()), -1.0f);
    EXPECT_TRUE(bufget3(kFid, vid, 0, file().NLAYS, file().HSIZE3, slot, values.data()));
    return values;
  }
};

// Per-layer size HSIZE3 depends on the file type: CUSTOM3 takes NCOLS alone, gridded and
// time-series files take NCOLS x NROWS, and boundary files take the perimeter band shown in the
// case comments. Each variable's block has two slots of NLAYS x HSIZE3.
TEST_F(BufferedFile, PerLayerSizeByFileType) {
  struct Case {
    int ftype, ncols, nrows, nthik, hsize;
  } cases[] = {
      {CUSTOM3, 10, 8, 0, 10},
      {GRDDED3, 10, 8, 0, 80},
      {TSRIES3, 10, 8, 0, 80},
      {BNDARY3, 10, 8, 1, 40},   // 2 x (10 + 8 + 2)
      {BNDARY3, 10, 8, -1, 32},  // 2 x (10 + 8 - 2)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "FTYPE " << c.ftype << " NTHIK " << c.nthik);
    fresh_store();
    describe(c.ftype, c.ncols, c.nrows, 3, c.nthik, kHour, {{"O3", M3REAL}, {"NO2", M3REAL}});
    ASSERT_TRUE(create());
    EXPECT_EQ(file().HSIZE3, c.hsize);
    for (int vid : {1, 2}) {
      // blocks() is indexed by variable number directly, so variables 1 and 2 sit at indexes 1 and
      // 2.
      const VariableBlock& block = steps_of(kFid).blocks()[static_cast<std::size_t>(vid)];
      EXPECT_EQ(block.nslots, 2);
      EXPECT_EQ(block.slot_size, static_cast<std::size_t>(3 * c.hsize));
    }
  }
}

// crtbuf3 copies the description into the table entry and marks it with BUFFILE3 as its netCDF id.
// It starts MXREC at 0, and each variable starts with no held step (NOVALUE3 dates, HALF3 0).
TEST_F(BufferedFile, CreationFillsTheEntry) {
  describe(GRDDED3, 4, 3, 2, 0, kHour, {{"O3", M3REAL}, {"COUNT", M3INT}});
  FDESC3.P_ALP = 33.0;
  FDESC3.YCELL = 12000.0;
  FDESC3.VGTYP = 7;
  FDESC3.VGTOP = 5000.0f;
  // Set in the slot before creation: with NLAYS 2 only boundaries 0..2 are copied, so index 3
  // keeps 99.
  open_file_table().slot(kFid).VGLVLS[3] = 99.0f;
  ASSERT_TRUE(create());
  const FileSlot& f = file();
  EXPECT_EQ(f.NCID3, BUFFILE3);
  EXPECT_EQ(f.FTYPE, GRDDED3);
  EXPECT_EQ(f.SDATE, kStartDate);
  EXPECT_EQ(f.TSTEP, kHour);
  EXPECT_EQ(f.MXREC, 0);
  EXPECT_EQ(f.NVARS, 2);
  EXPECT_EQ(f.GDNAM, pad("GRID", NAMLEN3));
  EXPECT_EQ(f.P_ALP, 33.0);
  EXPECT_EQ(f.YCELL, 12000.0);
  EXPECT_EQ(f.VGTYP, 7);
  EXPECT_EQ(f.VGTOP, 5000.0f);
  EXPECT_EQ(f.VGLVLS[2], FDESC3.VGLVLS[2]);
  EXPECT_EQ(f.VGLVLS[3], 99.0f);  // only NLAYS + 1 boundaries are taken
  ASSERT_EQ(f.vars.size(), 2u);
  EXPECT_EQ(f.var(2).VNAME, pad("COUNT", NAMLEN3));
  EXPECT_EQ(f.var(2).VTYPE, M3INT);
  for (const VariableSlot& v : f.vars) {
    EXPECT_EQ(v.DATEA3, NOVALUE3);
    EXPECT_EQ(v.DATEB3, NOVALUE3);
    EXPECT_EQ(v.HALF3, 0);
  }
  // each block takes its own variable's kind of value
  int ints[24];
  float reals[24];
  EXPECT_TRUE(bufget3i(kFid, 2, 0, 2, 12, 1, ints));
  EXPECT_FALSE(bufget3(kFid, 2, 0, 2, 12, 1, reals));
  EXPECT_EQ(last_line(), "     Internal buffer does not fit request for BUFGET3()");
}

// With TSTEP 0 each block has a single slot, and every write overwrites it whatever its date. The
// held dates are recorded as 0, not the written ones, and interpolation copies slot 0 regardless
// of weights.
TEST_F(BufferedFile, TimeIndependentFileHasOneSlotThatEveryWriteReplaces) {
  describe(GRDDED3, 2, 2, 1, 0, 0, {{"HT", M3REAL}});
  ASSERT_TRUE(create());
  EXPECT_EQ(steps_of(kFid).blocks()[1].nslots, 1);
  const std::vector<float> first(4, 1.5f), second(4, 2.5f);
  ASSERT_TRUE(wrbuf3(kFid, 1, 2019185, 0, 1, first.data()));
  ASSERT_TRUE(wrbuf3(kFid, 1, 2020001, 120000, 1, second.data()));
  EXPECT_EQ(slot_contents(1, 0), second);
  const VariableSlot& v = file().var(1);
  EXPECT_EQ(std::vector<int>({v.DATEA3, v.TIMEA3, v.DATEB3, v.TIMEB3}), std::vector<int>({0, 0, 0, 0}));
  float out[4];
  EXPECT_TRUE(bufint3(kFid, 1, 4, 0, 0, 0.5f, 0.5f, out));
  EXPECT_EQ(std::vector<float>(out, out + 4), second);
  EXPECT_FALSE(bufget3(kFid, 1, 0, 1, 4, 1, out));  // there is no second slot
}

// An unsupported file type logs a warning framed by two empty lines on each side, and no block is
// allocated.
TEST_F(BufferedFile, IllegalFileTypeIsRefusedWithItsBlock) {
  describe(IDDATA3, 10, 8, 1, 0, kHour, {{"O3", M3REAL}});
  EXPECT_FALSE(create());
  const std::vector<std::string> expected = {
      "",
      "",
      "     >>> WARNING in subroutine CRTBUF3 <<<",
      "     BUFFERED-file creation error for file SCRATCH         ",
      "     ILLEGAL FILE TYPE.    3",
      "",
      "",
  };
  const auto lines = lib.log_lines();
  ASSERT_GE(lines.size(), expected.size());
  // Compares only the last seven log lines, so output from earlier setup does not matter.
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(expected.size()), lines.end()),
            expected);
  EXPECT_TRUE(steps_of(kFid).blocks().empty());
}

// The variables are recorded in order up to the first double-precision one. NO, after it, keeps
// the QMARK3 placeholder, and the refusal comes before any block is allocated.
TEST_F(BufferedFile, DoublePrecisionVariableIsRefused) {
  describe(GRDDED3, 2, 2, 1, 0, kHour, {{"O3", M3REAL}, {"DENS", M3DBLE}, {"NO", M3REAL}});
  EXPECT_FALSE(create());
  const auto warning = lines_from(lib.log_lines(), "     >>--->> WARNING in subroutine OPEN3/CRTBUF3", 2);
  ASSERT_EQ(warning.size(), 2u);
  EXPECT_EQ(warning[1], "     DOUBLE PRECISION BUFFERRED not supported for DENS");
  // the variables before it stay recorded; no block was allocated
  EXPECT_EQ(file().var(1).VNAME, pad("O3", NAMLEN3));
  EXPECT_EQ(file().var(2).VNAME, pad("DENS", NAMLEN3));
  EXPECT_EQ(file().var(3).VNAME, std::string(QMARK3));
  EXPECT_TRUE(steps_of(kFid).blocks().empty());
}

// The message prints the requested NVARS, here MXVARS3 + 1.
TEST_F(BufferedFile, TooManyVariablesAreRefused) {
  describe(GRDDED3, 2, 2, 1, 0, kHour, {{"O3", M3REAL}});
  FDESC3.NVARS = MXVARS3 + 1;
  EXPECT_FALSE(create());
  EXPECT_TRUE(has_line(lib.log_lines(), "     Bad number of variables for BUFFERED file SCRATCH         :     2049"));
}

// ---------------------------------------------------------------------------
// Buffered files: which steps are held, and where

TEST_F(BufferedFile, HeldStepsAndSlotsAcrossWriteOrders) {
  struct Case {
    const char* name;
    std::vector<int> steps;        // records written in turn
    std::vector<bool> accepted;    // result of each write
    // Cases show the accepted moves. A write one step past the later record shifts the pair
    // forward (1,2,3 holds 2,3). One step before the earlier record shifts it back (3,2,1 holds
    // 1,2). A rewrite of a held record changes nothing. Any gap (5 after 3, 4 after 2) is refused.
    int earlier, later, half;      // held records afterwards (0: none) and the earlier step's slot
  } cases[] = {
      {"1,2,3", {1, 2, 3}, {true, true, true}, 2, 3, 1},
      {"1,2,3 then 5", {1, 2, 3, 5}, {true, true, true, false}, 2, 3, 1},
      {"1,2,3 then 1 again", {1, 2, 3, 1}, {true, true, true, true}, 1, 2, 0},
      {"3,2", {3, 2}, {true, true}, 2, 3, 1},
      {"3,2,1", {3, 2, 1}, {true, true, true}, 1, 2, 0},
      {"only 1 then 5", {1, 5}, {true, false}, 1, 0, 0},
      {"1 rewritten", {1, 1}, {true, true}, 1, 0, 0},
      {"1,2 then 2 rewritten", {1, 2, 2}, {true, true, true}, 1, 2, 0},
      {"1,2 then 4", {1, 2, 4}, {true, true, false}, 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same kFid is reused, so the previous case's blocks and description must go first.
    fresh_store();
    describe(GRDDED3, 3, 2, 2, 0, kHour, {{"O3", M3REAL}});
    ASSERT_TRUE(create());
    for (std::size_t k = 0; k < c.steps.size(); ++k) EXPECT_EQ(write_step(1, c.steps[k]), c.accepted[k]) << k;

    const VariableSlot& v = file().var(1);
    const auto [edate, etime] = step_time(c.earlier);
    EXPECT_EQ(v.DATEA3, edate);
    EXPECT_EQ(v.TIMEA3, etime);
    // With no later step only DATEB3 is checked; TIMEB3 is not part of the rule.
    if (c.later == 0) {
      EXPECT_EQ(v.DATEB3, NOVALUE3);
    } else {
      const auto [ldate, ltime] = step_time(c.later);
      EXPECT_EQ(v.DATEB3, ldate);
      EXPECT_EQ(v.TIMEB3, ltime);
    }
    EXPECT_EQ(v.HALF3, c.half);
    // the slot of record r is (r + 1) mod 2, and the held steps are intact
    EXPECT_EQ(slot_contents(1, (c.earlier + 1) % 2), step_values(c.earlier));
    if (c.later != 0) {
      EXPECT_EQ(slot_contents(1, (c.later + 1) % 2), step_values(c.later));
    }
  }
}

// Record 5 after record 1 skips three steps. The log first shows the refused and last written
// date/times, then the warning, and neither slot changes.
TEST_F(BufferedFile, OutOfOrderWriteIsReportedAndChangesNothing) {
  describe(GRDDED3, 3, 2, 2, 0, kHour, {{"O3", M3REAL}});
  ASSERT_TRUE(create());
  ASSERT_TRUE(write_step(1, 1));
  EXPECT_FALSE(write_step(1, 5));  // 2019185:040000
  const auto lines = lines_from(lib.log_lines(),
                                "     Date/time being written to BUFFERED file SCRATCH         :  2019185:040000", 5);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "     Last date/time  written:  2019185:000000");
  EXPECT_EQ(lines[2], "     ");
  EXPECT_EQ(lines[3], "     >>--->> WARNING in subroutine WRITE3/WRBUF3");
  EXPECT_EQ(lines[4], "     Out-of-order write to BUFFERED file");
  // Record 1 lives in slot (1 + 1) % 2 = 0. Slot 1 reads as zeros, so a freshly allocated block
  // starts zero-filled.
  EXPECT_EQ(slot_contents(1, 0), step_values(1));
  EXPECT_EQ(slot_contents(1, 1), std::vector<float>(static_cast<std::size_t>(whole()), 0.0f));
}

// A single-variable write takes that variable's kind of value, integers here for COUNT. Record 2
// lands in slot (2 + 1) % 2 = 1, which is where it is read back.
TEST_F(BufferedFile, SingleVariableWritesUseTheVariablesType) {
  describe(GRDDED3, 2, 1, 1, 0, kHour, {{"O3", M3REAL}, {"COUNT", M3INT}});
  ASSERT_TRUE(create());
  const int counts[2] = {7, -3};
  ASSERT_TRUE(wrbuf3(kFid, 2, kStartDate, 10000, 2, counts));
  int back[2] = {0, 0};
  ASSERT_TRUE(bufget3i(kFid, 2, 0, 1, 2, 1, back));
  EXPECT_EQ(back[0], 7);
  EXPECT_EQ(back[1], -3);
  EXPECT_EQ(file().var(1).DATEA3, NOVALUE3);  // the other variable is untouched
}

// Variable -1 writes every variable from one buffer, each taking the next NLAYS x HSIZE3 values: 4
// apiece here. Record 3 goes to slot (3 + 1) % 2 = 0, and MXREC advances only because the whole
// write succeeded.
TEST_F(BufferedFile, AllVariableWritesTakeConsecutivePartsOfTheBuffer) {
  describe(GRDDED3, 2, 1, 2, 0, kHour, {{"O3", M3REAL}, {"NO2", M3REAL}});
  ASSERT_TRUE(create());
  const std::vector<float> both = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(wrbuf3(kFid, -1, kStartDate, 20000, 3, both.data()));
  EXPECT_EQ(slot_contents(1, 0), std::vector<float>({1, 2, 3, 4}));
  EXPECT_EQ(slot_contents(2, 0), std::vector<float>({5, 6, 7, 8}));
  EXPECT_EQ(file().MXREC, 3);
  EXPECT_EQ(file().var(2).TIMEA3, 20000);
}

// The all-variable write handles variables in turn and stops at the first integer one. O3 is
// already stored and advanced, the rest are untouched, and MXREC stays 0.
TEST_F(BufferedFile, AllVariableWritesStopAtAnIntegerVariable) {
  describe(GRDDED3, 2, 1, 1, 0, kHour, {{"O3", M3REAL}, {"COUNT", M3INT}, {"NO2", M3REAL}});
  ASSERT_TRUE(create());
  const std::vector<float> all = {1, 2, 3, 4, 5, 6};
  EXPECT_FALSE(wrbuf3(kFid, -1, kStartDate, 0, 1, all.data()));
  const auto warning = lines_from(lib.log_lines(), "     >>--->> WARNING in subroutine WRITE3/WRBUF3", 2);
  ASSERT_EQ(warning.size(), 2u);
  EXPECT_EQ(warning[1], "     ALLVAR3 non-REAL types not supported");
  // the first variable stays written and its state advanced; the rest not
  EXPECT_EQ(slot_contents(1, 0), std::vector<float>({1, 2}));
  EXPECT_EQ(file().var(1).DATEA3, kStartDate);
  EXPECT_EQ(file().var(2).DATEA3, NOVALUE3);
  EXPECT_EQ(file().var(3).DATEA3, NOVALUE3);
  EXPECT_EQ(file().MXREC, 0);
}

// With the integer variable first, the write fails before any variable is stored.
TEST_F(BufferedFile, AllVariableWritesRefuseAnIntegerFirstVariable) {
  describe(GRDDED3, 2, 1, 1, 0, kHour, {{"COUNT", M3INT}, {"O3", M3REAL}});
  ASSERT_TRUE(create());
  const std::vector<float> all = {1, 2, 3, 4};
  EXPECT_FALSE(wrbuf3(kFid, -1, kStartDate, 0, 1, all.data()));
  const auto warning = lines_from(lib.log_lines(), "     >>--->> WARNING in subroutine WRITE3/WRBUF3", 2);
  ASSERT_EQ(warning.size(), 2u);
  EXPECT_EQ(warning[1], "     ALLVAR3 non-REAL types not supported");
  EXPECT_EQ(file().var(2).DATEA3, NOVALUE3);
}

// Swapping block 2's storage for integers makes the real-valued copy into it fail after O3
// succeeded. The message prints the variable name padded to its full width, then the file name.
TEST_F(BufferedFile, AllVariableWriteFailureNamesVariableAndFile) {
  describe(GRDDED3, 2, 1, 1, 0, kHour, {{"O3", M3REAL}, {"NO2", M3REAL}});
  ASSERT_TRUE(create());
  // a block of another kind left under the second variable cannot take reals
  steps_of(kFid).blocks()[2].values = std::vector<int>(4);
  const std::vector<float> all = {1, 2, 3, 4};
  EXPECT_FALSE(wrbuf3(kFid, -1, kStartDate, 0, 1, all.data()));
  const auto warning = lines_from(lib.log_lines(), "     >>--->> WARNING in subroutine WRITE3/WRBUF3", 2);
  ASSERT_EQ(warning.size(), 2u);
  EXPECT_EQ(warning[1], "     Failure writing NO2" + std::string(13, ' ') + " to SCRATCH");
  EXPECT_EQ(slot_contents(1, 0), std::vector<float>({1, 2}));
}

// Writing 3 then 2 leaves record 2 as the earlier step in slot 1. The readers find the weights
// from the requested time: 011500 is a quarter of the way from 010000 to 020000, giving 0.75 of
// record 2 and 0.25 of record 3.
TEST_F(BufferedFile, ReadersInterpolateBetweenTheWrittenSteps) {
  init3();
  describe(GRDDED3, 3, 2, 2, 0, kHour, {{"O3", M3REAL}});
  ASSERT_TRUE(create());
  library_state().NSLOTS3 = kFid;
  // written backwards, so the earlier step sits in slot 1
  ASSERT_TRUE(write_step(1, 3));
  ASSERT_TRUE(write_step(1, 2));
  ASSERT_EQ(file().var(1).HALF3, 1);
  const std::vector<float> two = step_values(2), three = step_values(3);

  std::vector<float> out(static_cast<std::size_t>(whole()));
  ASSERT_TRUE(interp3("SCRATCH", "O3", "TEST", kStartDate, 11500, whole(), out.data()));
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], 0.75f * two[i] + 0.25f * three[i]) << i;
  // A request exactly at the later step's time returns that step unchanged.
  ASSERT_TRUE(interp3("SCRATCH", "O3", "TEST", kStartDate, 20000, whole(), out.data()));
  EXPECT_EQ(out, three);
  float cell = 0;
  // Window of column 2, row 1, layer 2 at record 2's time. Its offset is (2 - 1) x 6 + (1 - 1) x 3
  // + (2 - 1) = 7.
  ASSERT_TRUE(interpx("SCRATCH", "O3", "TEST", 2, 2, 1, 1, 2, 2, kStartDate, 10000, &cell));
  EXPECT_EQ(cell, two[6 + 1]);  // column 2, row 1, layer 2 of a 3 x 2 grid
}

// ---------------------------------------------------------------------------
// The store: allocation, copies and refusals

TEST_F(BufferStore, PutAllocatesOnFirstUse) {
  const float values[3] = {1, 2, 3};
  ASSERT_TRUE(bufput3(5, 7, 3, 1, kHour, values));
  const VariableBlock& block = steps_of(5).blocks()[7];
  EXPECT_EQ(block.nslots, 2);
  EXPECT_EQ(block.slot_size, 3u);
  ASSERT_TRUE(bufput3d(5, 8, 3, 0, 0, std::vector<double>{1, 2, 3}.data()));
  EXPECT_EQ(steps_of(5).blocks()[8].nslots, 1);
  EXPECT_FALSE(bufput3d(5, 8, 3, 1, 0, std::vector<double>{1, 2, 3}.data()));  // no slot 1
  EXPECT_EQ(last_line(), "     Internal buffer does not fit request for BUFPUT3D()");
}

// A block of 4 values per slot refuses an 8-value put. It also refuses a layer beyond its layers
// (layer 3 with 2 x 2), a slot index of 2, and a NOVALUE3 slot, each with a "does not fit"
// message.
TEST_F(BufferStore, RequestsBeyondTheBlockAreRefused) {
  const std::vector<float> values(8, 1.0f);
  ASSERT_TRUE(bufput3(1, 1, 4, 0, kHour, values.data()));
  EXPECT_FALSE(bufput3(1, 1, 8, 0, kHour, values.data()));  // more than a slot
  EXPECT_EQ(last_line(), "     Internal buffer does not fit request for BUFPUT3()");
  std::vector<float> out(8);
  EXPECT_FALSE(bufget3(1, 1, 3, 2, 2, 0, out.data()));  // layer 3 of a 2 x 2 slot
  EXPECT_FALSE(bufint3(1, 1, 4, 2, kHour, 0.5f, 0.5f, out.data()));  // slot 2
  EXPECT_FALSE(bufint3(1, 1, 4, NOVALUE3, kHour, 1.0f, 0.0f, out.data()));
  EXPECT_EQ(last_line(), "     Internal buffer does not fit request for BUFINT3()");
}

// Negative sizes and variable numbers beyond MXVARS3 cannot be allocated. Each message names the
// routine that tried.
TEST_F(BufferStore, AllocationFailuresAreReported) {
  const float reals[1] = {0};
  const double doubles[1] = {0};
  const int ints[1] = {0};
  const int types[2] = {M3REAL, M3REAL};
  struct Case {
    std::function<bool()> call;
    const char* message;
  } cases[] = {
      {[&] { return bufput3(1, 1, -1, 0, kHour, reals); }, "Error allocating internal buffer for BUFPUT3()"},
      {[&] { return bufput3i(1, 1, -1, 0, kHour, ints); }, "Error allocating internal buffer for BUFPUT3I()"},
      {[&] { return bufput3d(1, 1, -1, 0, kHour, doubles); }, "Error allocating internal buffer for BUFPUT3D()"},
      {[&] { return bufput3(1, MXVARS3 + 1, 1, 0, kHour, reals); }, "Error allocating internal buffer for BUFPUT3()"},
      {[&] { return bufvgt3(1, 1, false, nullptr, nullptr, -4, 0, kHour); },
       "Error allocating internal buffer for BUFVGTP3()"},
      {[&] { return bufvgt3d(1, 1, false, nullptr, nullptr, -4, 0, kHour); },
       "Error allocating internal buffer for BUFVGT3D()"},
      {[&] { return bufcre3(1, 2, 2, -5, types, kHour); }, "Error allocating internal buffer for BUFCRE3()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(last_line(), std::string("     ") + c.message);
  }
}

// Each reader fails on a file and variable with no block. Get and extract say "not yet allocated"
// (extract with a period), while difference and interpolation say "Error referencing".
// Out-of-range file and variable numbers get the same treatment.
TEST_F(BufferStore, EmptyEntriesAreReportedByEveryReader) {
  float f[4];
  double d[4];
  int i[4];
  const int dims[3] = {2, 2, 1}, lo[3] = {1, 1, 1}, hi[3] = {2, 2, 1};
  struct Case {
    std::function<bool()> call;
    const char* message;
  } cases[] = {
      {[&] { return bufget3(1, 1, 0, 1, 4, 0, f); }, "BUFFERED file not yet allocated"},
      {[&] { return bufget3i(1, 1, 0, 1, 4, 0, i); }, "BUFFERED file not yet allocated"},
      {[&] { return bufget3d(1, 1, 0, 1, 4, 0, d); }, "BUFFERED file not yet allocated"},
      {[&] { return bufxtr3(1, 1, 1, 1, 1, 2, 1, 2, 1, 2, 2, 0, f); }, "BUFFERED file not yet allocated."},
      {[&] { return bufxtr3i(1, 1, 1, 1, 1, 2, 1, 2, 1, 2, 2, 0, i); }, "BUFFERED file not yet allocated."},
      {[&] { return bufxtr3d(1, 1, 1, 1, 1, 2, 1, 2, 1, 2, 2, 0, d); }, "BUFFERED file not yet allocated."},
      {[&] { return bufddt3(1, 1, 4, 0, 0, 1.0f, f); }, "Error referencing internal buffer for DDTVAR3()"},
      {[&] { return bufddt3d(1, 1, 4, 0, 0, 1.0, d); }, "Error referencing internal buffer for DDTVAR3()"},
      {[&] { return bufint3(1, 1, 4, 0, kHour, 0.5f, 0.5f, f); }, "Error referencing internal buffer for INTERP3()"},
      {[&] { return bufint3d(1, 1, 4, 0, kHour, 0.5, 0.5, d); }, "Error referencing internal buffer for INTERP3()"},
      {[&] { return bufintxd(1, 1, 4, 0, kHour, dims, lo, hi, 0.5, 0.5, d); },
       "Error referencing internal buffer for INTERP3()"},
      {[&] { return bufintx(1, 1, 4, 0, kHour, dims, lo, hi, 0.5f, 0.5f, f); },
       "Error referencing internal buffer for INTERPX()"},
      // entries outside the table are empty ones
      {[&] { return bufget3(MAXFILES3 + 1, 1, 0, 1, 4, 0, f); }, "BUFFERED file not yet allocated"},
      {[&] { return bufint3(1, MXVARS3 + 1, 4, 0, kHour, 1.0f, 0.0f, f); },
       "Error referencing internal buffer for INTERP3()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(last_line(), std::string("     ") + c.message);
  }
}

// Layer 0 copies the whole slot. Layer 2 copies just that layer's 3 values to the start of the
// output and leaves the rest as they were.
TEST_F(BufferStore, GetCopiesTheWholeSlotOrOneLayer) {
  const std::vector<float> slot1 = {10, 11, 12, 20, 21, 22};  // 2 layers of 3
  ASSERT_TRUE(bufput3(2, 1, 6, 1, kHour, slot1.data()));
  std::vector<float> out(6, -1.0f);
  ASSERT_TRUE(bufget3(2, 1, 0, 2, 3, 1, out.data()));
  EXPECT_EQ(out, slot1);
  std::fill(out.begin(), out.end(), -1.0f);
  ASSERT_TRUE(bufget3(2, 1, 2, 2, 3, 1, out.data()));
  EXPECT_EQ(out, std::vector<float>({20, 21, 22, -1, -1, -1}));
}

// Earlier step in slot 1, later in slot 0. The result is (later - earlier) x 0.5, so element 0 is
// (4 - 1) x 0.5 = 1.5 and element 1 is (8 - 2) x 0.5 = 3.
TEST_F(BufferStore, TimeDifferenceIsLaterMinusEarlierScaled) {
  const std::vector<double> earlier = {1, 2, 3}, later = {4, 8, 3};
  ASSERT_TRUE(bufput3d(2, 1, 3, 1, kHour, earlier.data()));
  ASSERT_TRUE(bufput3d(2, 1, 3, 0, kHour, later.data()));
  std::vector<double> out(3);
  ASSERT_TRUE(bufddt3d(2, 1, 3, 1, 0, 0.5, out.data()));
  EXPECT_EQ(out, std::vector<double>({1.5, 3.0, 0.0}));
  ASSERT_TRUE(bufput3(2, 2, 3, 0, 0, std::vector<float>{1, 2, 3}.data()));
  std::vector<float> fout(3);
  EXPECT_FALSE(bufddt3(2, 2, 3, 0, 0, 1.0f, fout.data()));  // a one-slot block has no difference
}

// With zero variables bufcre3 succeeds without allocating. Once variable 1 already has a block, it
// neither resizes that block nor allocates variable 2.
TEST_F(BufferStore, CreateLeavesExistingBlocksAlone) {
  const int types[2] = {M3REAL, M3INT};
  ASSERT_TRUE(bufcre3(4, 0, 2, 3, types, kHour));  // no variables: nothing to do
  EXPECT_TRUE(steps_of(4).blocks().empty());
  ASSERT_TRUE(bufput3(4, 1, 2, 0, kHour, std::vector<float>{5, 6}.data()));
  ASSERT_TRUE(bufcre3(4, 2, 2, 3, types, kHour));
  EXPECT_EQ(steps_of(4).blocks()[1].slot_size, 2u);
  EXPECT_EQ(steps_of(4).blocks().size(), 2u);  // the second variable got nothing either
}

// Deleting releases the file's storage outright (capacity 0), including a block at the highest
// variable number. Blocks of other files stay readable.
TEST_F(BufferStore, DeleteFreesEveryBlockOfTheFile) {
  ASSERT_TRUE(bufput3(6, 1, 2, 0, kHour, std::vector<float>{1, 2}.data()));
  ASSERT_TRUE(bufput3(6, MXVARS3, 2, 0, kHour, std::vector<float>{1, 2}.data()));
  ASSERT_TRUE(bufput3(7, 1, 2, 0, kHour, std::vector<float>{1, 2}.data()));
  bufdel3(6);
  EXPECT_TRUE(steps_of(6).blocks().empty());
  EXPECT_EQ(steps_of(6).blocks().capacity(), 0u);
  float out[2];
  EXPECT_FALSE(bufget3(6, 1, 0, 1, 2, 0, out));
  EXPECT_TRUE(bufget3(7, 1, 0, 1, 2, 0, out));  // other files keep theirs
}

// ---------------------------------------------------------------------------
// Interpolation

TEST_F(BufferStore, InterpolationWeightsAndExactCopies) {
  const float nan = std::bit_cast<float>(std::uint32_t{0x7fc01234});  // a NaN with a payload
  const float inf = std::numeric_limits<float>::infinity();
  // earlier step in slot 1, later step in slot 0
  const std::vector<float> earlier = {nan, -inf, 4.0f, 8.0f};
  const std::vector<float> later = {1.0f, 2.0f, 8.0f, 16.0f};
  ASSERT_TRUE(bufput3(1, 1, 4, 1, kHour, earlier.data()));
  ASSERT_TRUE(bufput3(1, 1, 4, 0, kHour, later.data()));
  // Compares bit patterns, because NaN never compares equal with ==.
  auto bits = [](const std::vector<float>& v) {
    std::vector<std::uint32_t> b;
    for (float x : v) b.push_back(std::bit_cast<std::uint32_t>(x));
    return b;
  };
  std::vector<float> out(4);

  ASSERT_TRUE(bufint3(1, 1, 4, 1, kHour, 1.0f, 0.0f, out.data()));
  EXPECT_EQ(bits(out), bits(earlier));  // Q = 0: unchanged, non-finite values included
  ASSERT_TRUE(bufint3(1, 1, 4, 1, kHour, 0.0f, 1.0f, out.data()));
  EXPECT_EQ(out, later);
  ASSERT_TRUE(bufint3(1, 1, 4, 1, kHour, 0.25f, 0.75f, out.data()));
  // Non-finite inputs stay non-finite under blending: NaN stays NaN and -inf stays -inf.
  EXPECT_TRUE(std::isnan(out[0]));
  EXPECT_EQ(out[1], -inf);
  EXPECT_EQ(out[2], 7.0f);   // 1 + 6: the later step weighs three times as much
  EXPECT_EQ(out[3], 14.0f);
  // Q = 0 copies the earlier slot even when P is not 1
  ASSERT_TRUE(bufint3(1, 1, 4, 1, kHour, 0.5f, 0.0f, out.data()));
  EXPECT_EQ(bits(out), bits(earlier));
  // a time-independent request copies slot 0 whatever the weights
  ASSERT_TRUE(bufint3(1, 1, 4, 1, 0, 0.25f, 0.75f, out.data()));
  EXPECT_EQ(out, later);
}

// Here the earlier step is in slot 0. The values 1e300 and -1e300 are beyond float range, so they
// only survive because the double path stores eight-byte values. 0.5 x 0.1 + 0.5 x 0.7 is 0.4 up
// to rounding, hence DOUBLE_EQ.
TEST_F(BufferStore, DoublePrecisionInterpolationKeepsEightByteValues) {
  const std::vector<double> earlier = {0.1, 1e300}, later = {0.7, -1e300};
  ASSERT_TRUE(bufput3d(1, 2, 2, 0, kHour, earlier.data()));
  ASSERT_TRUE(bufput3d(1, 2, 2, 1, kHour, later.data()));
  std::vector<double> out(2);
  ASSERT_TRUE(bufint3d(1, 2, 2, 0, kHour, 0.5, 0.5, out.data()));
  EXPECT_DOUBLE_EQ(out[0], 0.4);
  EXPECT_EQ(out[1], 0.0);
  ASSERT_TRUE(bufint3d(1, 2, 2, 0, kHour, 1.0, 0.0, out.data()));
  EXPECT_EQ(out, earlier);
}

// ---------------------------------------------------------------------------
// Windows

class Windows : public BufferStore {
 protected:
  static constexpr int kCols = 4, kRows = 3, kLays = 2, kSize = kCols * kRows * kLays;
  // value at (c, r, l) of a slot, written independently of the offset rule
  static float at(int slot, int c, int r, int l) { return static_cast<float>(1000 * slot + 100 * l + 10 * r + c); }

  void SetUp() override {
    for (int slot : {0, 1}) {
      std::vector<float> values;
      for (int l = 1; l <= kLays; ++l)
        for (int r = 1; r <= kRows; ++r)
          for (int c = 1; c <= kCols; ++c) values.push_back(at(slot, c, r, l));
      ASSERT_TRUE(bufput3(2, 3, kSize, slot, kHour, values.data()));
    }
  }

  struct Box {
    int col0, col1, row0, row1, lay0, lay1;
  };

  // The window's values of slot `slot`, columns fastest.
  static std::vector<float> expected(const Box& b, const std::function<float(int, int, int)>& value) {
    std::vector<float> out;
    for (int l = b.lay0; l <= b.lay1; ++l)
      for (int r = b.row0; r <= b.row1; ++r)
        for (int c = b.col0; c <= b.col1; ++c) out.push_back(value(c, r, l));
    return out;
  }
};

// bufxtr3 takes layer, row and column ranges (1-based, inclusive) plus the grid sizes and a slot.
// bufintx takes column, row and layer triples instead. Both must match a window built straight
// from at(), and the guard value past the window must stay -1.
TEST_F(Windows, ExtractAndInterpolateMatchWholeSlotValues) {
  const Box boxes[] = {
      {1, 4, 1, 3, 1, 2},  // everything
      {2, 2, 3, 3, 2, 2},  // one cell of the top layer
      {2, 3, 1, 2, 2, 2},  // interior block of one layer
      {4, 4, 1, 3, 1, 2},  // one column across rows and layers
      {1, 4, 2, 2, 1, 1},  // one row
  };
  for (const Box& b : boxes) {
    SCOPED_TRACE(testing::Message() << b.col0 << ".." << b.col1 << " " << b.row0 << ".." << b.row1 << " "
                                    << b.lay0 << ".." << b.lay1);
    const std::size_t n = static_cast<std::size_t>((b.col1 - b.col0 + 1) * (b.row1 - b.row0 + 1) *
                                                   (b.lay1 - b.lay0 + 1));
    std::vector<float> out(n + 1, -1.0f);  // one guard value past the window
    ASSERT_TRUE(bufxtr3(2, 3, b.lay0, b.lay1, b.row0, b.row1, b.col0, b.col1, kLays, kRows, kCols, 1, out.data()));
    std::vector<float> want = expected(b, [](int c, int r, int l) { return at(1, c, r, l); });
    want.push_back(-1.0f);
    EXPECT_EQ(out, want);

    const int dims[3] = {kCols, kRows, kLays}, lo[3] = {b.col0, b.row0, b.lay0}, hi[3] = {b.col1, b.row1, b.lay1};
    std::fill(out.begin(), out.end(), -1.0f);
    // Slot 1 is the earlier step, so 0.25 weights slot 1 and 0.75 weights slot 0.
    ASSERT_TRUE(bufintx(2, 3, kSize, 1, kHour, dims, lo, hi, 0.25f, 0.75f, out.data()));
    want = expected(b, [](int c, int r, int l) { return 0.25f * at(1, c, r, l) + 0.75f * at(0, c, r, l); });
    want.push_back(-1.0f);
    EXPECT_EQ(out, want);

    std::fill(out.begin(), out.end(), -1.0f);
    ASSERT_TRUE(bufintx(2, 3, kSize, 1, kHour, dims, lo, hi, 0.0f, 1.0f, out.data()));
    want = expected(b, [](int c, int r, int l) { return at(0, c, r, l); });
    want.push_back(-1.0f);
    EXPECT_EQ(out, want);
  }
}

// Refused windows: column 5 on a 4-column grid, a layer range running backwards, and row 0, since
// indexes start at 1.
TEST_F(Windows, WindowsOutsideTheGridAreRefused) {
  std::vector<float> out(kSize * 2);
  EXPECT_FALSE(bufxtr3(2, 3, 1, 1, 1, 1, 1, kCols + 1, kLays, kRows, kCols, 0, out.data()));
  EXPECT_EQ(last_line(), "     Internal buffer does not fit request for BUFXTR3()");
  EXPECT_FALSE(bufxtr3(2, 3, 2, 1, 1, 1, 1, 1, kLays, kRows, kCols, 0, out.data()));  // LAY1 < LAY0
  EXPECT_FALSE(bufxtr3(2, 3, 1, 1, 0, 1, 1, 1, kLays, kRows, kCols, 0, out.data()));  // ROW0 = 0
  // a grid larger than the block itself
  const int dims[3] = {kCols, kRows, kLays + 1}, lo[3] = {1, 1, 3}, hi[3] = {1, 1, 3};
  EXPECT_FALSE(bufintx(2, 3, kSize, 0, kHour, dims, lo, hi, 0.5f, 0.5f, out.data()));
  EXPECT_EQ(last_line(), "     Internal buffer does not fit request for BUFINTX()");
}

// ---------------------------------------------------------------------------
// Reading a step from a file into a block

TEST_F(BufferStore, VariableFetchAllocatesAndReportsAFailedRead) {
  FileSlot& f = open_file_table().slot(kFid);
  f.LNAME3 = pad("MODEL", NAMLEN3);
  f.NCID3 = 987654;  // not an open netCDF file: every read fails
  f.FTYPE = GRDDED3;
  f.NCOLS = 2;
  f.NROWS = 2;
  f.NLAYS = 1;
  f.NVARS = 1;
  f.vars.assign(1, VariableSlot{});
  f.var(1).VNAME = pad("O3", NAMLEN3);
  f.var(1).VTYPE = M3REAL;

  ASSERT_TRUE(bufvgt3(kFid, 1, false, nullptr, nullptr, 4, 0, kHour));
  EXPECT_EQ(steps_of(kFid).blocks()[1].nslots, 2);
  EXPECT_EQ(steps_of(kFid).blocks()[1].slot_size, 4u);

  const int start[4] = {1, 1, 1, 5}, two[4] = {2, 2, 1, 2}, one[4] = {2, 2, 1, 1};
  EXPECT_FALSE(bufvgt3(kFid, 1, true, start, two, 4, 1, kHour));  // two steps from slot 1 do not fit
  EXPECT_EQ(last_line(), "     Internal buffer does not fit request for BUFVGT3()");
  EXPECT_FALSE(bufvgt3(kFid, 1, true, start, one, 4, 1, kHour));
  EXPECT_EQ(last_line(), "     netCDF error 0 reading file");

  // A time step of 0 allocates a single slot, and a fresh block reads back successfully.
  ASSERT_TRUE(bufvgt3d(kFid, 2, false, nullptr, nullptr, 4, 0, 0));
  EXPECT_EQ(steps_of(kFid).blocks()[2].nslots, 1);
  double d[4];
  EXPECT_TRUE(bufget3d(kFid, 2, 0, 1, 4, 0, d));
}

// Dimensions are defined as TSTEP, LAY, ROW, COL, so columns vary fastest, matching the store's
// layout. Value i of record r is 100 x r + i.
TEST_F(BufferStore, VariableFetchReadsNetcdfRecordsIntoTheirSlots) {
  // an hourly gridded file of 3 x 2 x 2 values per record, written with the
  // netCDF library itself
  const std::string path = dir.file("model.nc");
  int ncid = -1, dims[4], varid = -1;
  ASSERT_EQ(nc_create(path.c_str(), NC_CLOBBER, &ncid), NC_NOERR);
  ASSERT_EQ(nc_def_dim(ncid, "TSTEP", NC_UNLIMITED, &dims[0]), NC_NOERR);
  ASSERT_EQ(nc_def_dim(ncid, "LAY", 2, &dims[1]), NC_NOERR);
  ASSERT_EQ(nc_def_dim(ncid, "ROW", 2, &dims[2]), NC_NOERR);
  ASSERT_EQ(nc_def_dim(ncid, "COL", 3, &dims[3]), NC_NOERR);
  ASSERT_EQ(nc_def_var(ncid, "O3", NC_FLOAT, 4, dims, &varid), NC_NOERR);
  ASSERT_EQ(nc_enddef(ncid), NC_NOERR);
  auto record = [](int r) {
    std::vector<float> v(12);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(100 * r) + static_cast<float>(i);
    return v;
  };
  for (int r = 1; r <= 3; ++r) {
    const std::size_t start[4] = {static_cast<std::size_t>(r - 1), 0, 0, 0}, count[4] = {1, 2, 2, 3};
    ASSERT_EQ(nc_put_vara_float(ncid, varid, start, count, record(r).data()), NC_NOERR);
  }

  // No crtbuf3 here: the entry is filled by hand, including HSIZE3 = 3 x 2, and points at the real
  // netCDF id and variable id.
  FileSlot& f = open_file_table().slot(kFid);
  f.LNAME3 = pad("MODEL", NAMLEN3);
  f.NCID3 = ncid;
  f.FTYPE = GRDDED3;
  f.NCOLS = 3;
  f.NROWS = 2;
  f.NLAYS = 2;
  f.HSIZE3 = 6;
  f.TSTEP = kHour;
  f.NVARS = 1;
  f.vars.assign(1, VariableSlot{});
  f.var(1).VNAME = pad("O3", NAMLEN3);
  f.var(1).VTYPE = M3REAL;
  f.var(1).VARID3 = varid;

  // records 1 and 2 in one read fill slots 0 and 1
  const int start[4] = {1, 1, 1, 1}, pair[4] = {3, 2, 2, 2};
  ASSERT_TRUE(bufvgt3(kFid, 1, true, start, pair, 12, 0, kHour));
  std::vector<float> out(12);
  ASSERT_TRUE(bufget3(kFid, 1, 0, 2, 6, 0, out.data()));
  EXPECT_EQ(out, record(1));
  ASSERT_TRUE(bufget3(kFid, 1, 0, 2, 6, 1, out.data()));
  EXPECT_EQ(out, record(2));
  // record 3 then replaces the step in slot 0 and leaves slot 1 alone
  const int third[4] = {1, 1, 1, 3}, one[4] = {3, 2, 2, 1};
  ASSERT_TRUE(bufvgt3(kFid, 1, true, third, one, 12, 0, kHour));
  ASSERT_TRUE(bufget3(kFid, 1, 0, 2, 6, 0, out.data()));
  EXPECT_EQ(out, record(3));
  ASSERT_TRUE(bufget3(kFid, 1, 0, 2, 6, 1, out.data()));
  EXPECT_EQ(out, record(2));
  EXPECT_EQ(nc_close(ncid), NC_NOERR);
}

}  // namespace
}  // namespace vanta
